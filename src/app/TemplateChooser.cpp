/*
 * Provides the window in which a template is chosen, and the button that paints one template's
 * image. The window lays out a category list beside a scrolling template area, with a row of
 * buttons below, but puts no content into either scroll area. It signals presses beside the
 * controls and changes in the room for templates, leaving the response to whoever listens.
 * Keyboard choices are turned into button clicks, so they take the same path as the mouse.
 */
#include "app/TemplateChooser.h"
#include "widgets/SegmentedControl.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TemplateIconButton::TemplateIconButton(const QString &fileName, const QString &categoryFolder, const QImage &image,
                                       QWidget *parent)
    : QAbstractButton(parent), m_fileName(fileName), m_categoryFolder(categoryFolder), m_image(image)
{
    // The folder is part of the name, so equal file names in two categories stay distinct: blank
    // and a.html give "templateIcon:blank/a.html".
    setObjectName(QStringLiteral("templateIcon:") + categoryFolder + u'/' + fileName);
    setCursor(Qt::PointingHandCursor);
    // Starts at the image's own size, or 0 by 0 for a null image. If the button is resized later,
    // paintEvent scales the image to fit.
    setGeometry(0, 0, image.width(), image.height());
}

void TemplateIconButton::setBorderFlag(bool flag)
{
    if (m_borderFlag == flag)
        return;
    m_borderFlag = flag;
    update();
}

void TemplateIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // White shows through transparent parts of the image, and stands alone when there is no image.
    p.fillRect(rect(), Qt::white);
    if (!m_image.isNull())
        p.drawImage(rect(), m_image);
    if (m_borderFlag) {
        // A 10-point line centred on the edge: half of it shows.
        QPen pen(DataCentre::colorWithHexString(QStringLiteral("33A1C9")), 10);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // The outline is drawn over the image, so a filled rectangle would cover the picture.
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect());
    }
}

TemplateWindowController::TemplateWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ChooseTemplate"));
    WindowPlacement::remember(this, QStringLiteral("ChooseTemplate"));
    auto localized = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    setWindowTitle(localized("Choose a Template"));
    resize(1000, 720); // room for three template columns beside the categories

    m_categoryScrollView = makeNamed<QScrollArea>(QStringLiteral("categoryScrollView"), this);
    m_categoryScrollView->setFixedWidth(250);
    // A bar that is always present keeps the width left for categories the same, however many
    // there are.
    m_categoryScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_categoryScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryScrollView->setStyleSheet(QStringLiteral("QScrollArea { background: #F5F5F5; }"));

    m_scrollView = makeNamed<QScrollArea>(QStringLiteral("scrollView"), this);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is watched rather than the scroll area, because a vertical bar that appears
    // narrows the viewport while the scroll area keeps its size.
    m_scrollView->viewport()->installEventFilter(this);
    // The icons and their names lie on the window's own background.
    m_scrollView->setBackgroundRole(QPalette::Window);

    m_baseTemplateCheckbox = makeNamed<QCheckBox>(QStringLiteral("baseTemplateCheckbox"),
                                                  localized("Base Template"), this);
    m_baseTemplateCheckbox->setToolTip(QStringLiteral(
        "Each website may contain one base template, designed for common components such as headers and menus that "
        "you wish to appear consistently on multiple pages."));
    m_editorType = new SegmentedControl({localized("Single Document"), localized("Website")}, this);
    m_editorType->setObjectName(QStringLiteral("editorTypeSegmentedControl"));
    m_editorType->setSelectedSegment(1);
    m_openButton = makeNamed<QPushButton>(QStringLiteral("openButton"), localized("Open..."), this);
    m_cancelButton = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    m_blankPageButton = makeNamed<QPushButton>(QStringLiteral("blankPageButton"), localized("Blank Page"), this);
    m_blankPageButton->setToolTip(QStringLiteral("Start an untitled page from this category's blank page."));
    m_selectButton = makeNamed<QPushButton>(QStringLiteral("selectButton"), localized("Select"), this);
    // Outside a QDialog this flag does not let Return reach the button from other widgets;
    // keyPressEvent does that.
    m_selectButton->setDefault(true);

    const EditionSettings &e = EditionSettings::shared();
    // The edition settings are read once, here, so a later change to them does not alter a window
    // already built.
    m_openButton->setHidden(e.templateViewerMode);
    m_editorType->setVisible(e.offerEditorTypeChoice);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(m_categoryScrollView);
    // Extra width goes to the templates, as the category list is fixed at 250.
    top->addWidget(m_scrollView, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_baseTemplateCheckbox);
    bottom->addWidget(m_editorType);
    bottom->addStretch(1);
    bottom->addWidget(m_blankPageButton);
    bottom->addWidget(m_openButton);
    bottom->addWidget(m_cancelButton);
    bottom->addWidget(m_selectButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

// Null until a widget has been set on the scroll area, so callers must allow for that.
QWidget *TemplateWindowController::gridView() const
{
    return m_scrollView->widget();
}

// Also runs for presses that a child widget leaves unhandled, and for any mouse button.
void TemplateWindowController::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    Q_EMIT clickedBeside();
}

// Sees only keys that the focused child did not accept.
void TemplateWindowController::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the chooser as its Cancel does, templates or themes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The key counts as handled even if Cancel is disabled, in which case click() does
        // nothing.
        m_cancelButton->click();
        return;
    }
    // Return presses the default button, Select, as in a dialog; a push
    // button that holds the focus presses itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The modifier test above ignores the keypad flag, so the numeric Enter counts too, while
        // Shift+Return does not. The cast gives null for other widgets: with focus on the check
        // box Select is pressed, with focus on Cancel it is Cancel.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *button = focused && focused->isVisible() && focused->isEnabled() ? focused : m_selectButton;
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Focus on anything but a push button is left as it was. The scroll area is no push button, so
// keyPressEvent then falls back to Select.
void TemplateWindowController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is kept between choices: a button focused last time (Cancel)
    // must not take this time's Return from Select.
    if (qobject_cast<QPushButton *>(focusWidget()))
        m_scrollView->setFocus(Qt::OtherFocusReason);
}

bool TemplateWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollView->viewport() && event->type() == QEvent::Resize)
        Q_EMIT gridRoomChanged();
    // The resize must be passed on, since returning true would keep it from the scroll area, which
    // needs it to adjust its content and bars.
    return QWidget::eventFilter(watched, event);
}
