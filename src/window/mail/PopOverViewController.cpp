/*
 * Lays a small frame over its parent sheet, places it near an anchor widget and hides it after a
 * time or on a press outside. The caller sets the title, then calls addSavedLabel() and
 * showRelativeTo(), which measures, places and shows the panel. An event filter on the whole
 * application notices presses that go to other widgets.
 */
#include "window/mail/PopOverViewController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PopOverViewController::PopOverViewController(QWidget *sheet) : QFrame(sheet)
{
    setObjectName(QStringLiteral("PopOverViewController"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    m_title = makeNamed<QLineEdit>(QStringLiteral("mailingListTitleTextField"), this);
    m_title->setReadOnly(true);
    m_title->setMinimumWidth(180);
    m_save = makeNamed<QPushButton>(QStringLiteral("saveMailingListButton"),
                                    StringTables::localized(QStringLiteral("Save Mailing List")), this);
    m_save->setEnabled(false); // the list is saved already; the label covers it
    layout->addWidget(m_title);
    layout->addWidget(m_save);
    hide();
}

PopOverViewController::~PopOverViewController()
{
    qApp->removeEventFilter(this);
}

void PopOverViewController::addSavedLabel()
{
    // The label stays outside the layout and is reused by later calls; its geometry is copied from
    // the button by hand.
    if (!m_savedLabel) {
        m_savedLabel = makeNamed<QLabel>(QStringLiteral("savedLabel"), this);
    }
    m_savedLabel->setText(StringTables::localized(QStringLiteral("Saved!")));
    m_savedLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_savedLabel->font();
    font.setPointSize(12);
    font.setBold(true);
    m_savedLabel->setFont(font);
    QPalette palette = m_savedLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    // An opaque background keeps the button's text from showing through.
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    m_savedLabel->setPalette(palette);
    m_savedLabel->setAutoFillBackground(true);
    m_savedLabel->setGeometry(m_save->geometry());
    m_savedLabel->raise();
    m_savedLabel->show();
}

void PopOverViewController::showRelativeTo(QWidget *anchor)
{
    QWidget *sheet = parentWidget();
    // Before the first show the size is not settled, and the placing below needs the real width
    // and height.
    layout()->activate();
    adjustSize();
    QPoint at = sheet->rect().topLeft();
    if (anchor) {
        const QRect a(anchor->mapTo(sheet, QPoint(0, 0)), anchor->size());
        // In a sheet 560 wide, an anchor at x 400, 80 wide, has right() 479, so a panel 200 wide
        // would start at 483 and end past the edge. It moves to x 279, above the anchor.
        at = QPoint(a.right() + 4, a.center().y() - height() / 2);
        if (at.x() + width() > sheet->width()) // no room on the right: above the button
            at = QPoint(a.right() - width(), a.top() - height() - 4);
    }
    // The inner max() keeps the upper bound from falling below 0, which std::clamp requires; a
    // panel wider than the sheet starts at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, sheet->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, sheet->height() - height())));
    move(at);
    raise();
    show();
    // The label covers the button where the layout put it.
    layout()->activate();
    if (m_savedLabel) {
        m_savedLabel->setGeometry(m_save->geometry());
        m_savedLabel->raise();
    }
    qApp->installEventFilter(this);
    // With this as context, the timer does nothing once the panel is deleted.
    QTimer::singleShot(kShownMs, this, &QWidget::hide);
}

bool PopOverViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Transient: a press anywhere else closes it.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Presses on the panel or its children keep it open, and the cast skips receivers that are
        // not widgets.
        if (w && w != this && !isAncestorOf(w)) {
            hide();
            qApp->removeEventFilter(this);
        }
    }
    return QFrame::eventFilter(watched, event);
}
