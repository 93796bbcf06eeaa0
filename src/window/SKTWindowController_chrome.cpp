// The edition's toolbar and hidden controls, title localisation, ruler
// units, and the canvas presets and mail widths.
#include "window/SKTWindowController.h"
#include "window/mail/MailCanvasWidthSheet.h"
#include "window/mail/MailCommands.h"
#include "window/print/PrintCommands.h"
#include "window/mail/RecordCommands.h"
#include "window/site/PublishCommands.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTRulerView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "print/TemplateSelection.h"
#include "window/EditionChrome.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

constexpr double kChromeMobileWidth = 450, kChromeMobileHeight = 5000;
constexpr double kFullWidth = 1250, kFullHeight = 10000;
constexpr double kWideWidth = 2500, kWideHeight = 50000;
constexpr int kStandardMailWidth = 700;
constexpr int kWideMailWidth = 900;

const QString kStandard = QStringLiteral("Standard");

// The e-mail toolbar items by command: title and object name.
const std::map<QString, std::pair<const char *, const char *>> &mailToolbarItems()
{
    static const std::map<QString, std::pair<const char *, const char *>> items{
        {QStringLiteral("sendHTMLEmail:"), {"Send", "sendMailToolbarItem"}},
        {QStringLiteral("showRecipientSettings:"), {"Recipients", "recipientsToolbarItem"}},
        {QStringLiteral("toggleSavedMailingListDrawer:"), {"Mailing Lists", "mailingListsToolbarItem"}},
        {QStringLiteral("showMailSettings:"), {"Sender Settings", "senderSettingsToolbarItem"}},
    };
    return items;
}

} // namespace

void SKTWindowController::buildChrome()
{
    for (const QString &name : EditionChrome::templatePopupNames()) {
        // Placed by the toolbar that carries it; the others stay off screen.
        auto *popup = new QComboBox;
        popup->setObjectName(name);
        m_templatePopups.append(popup);
    }
}

QToolBar *SKTWindowController::toolbarNamed(const QString &name) const
{
    for (QToolBar *toolbar : m_toolbars)
        if (toolbar->objectName() == name)
            return toolbar;
    return nullptr;
}

QToolBar *SKTWindowController::currentToolbar() const
{
    return m_currentToolbar;
}

QComboBox *SKTWindowController::templatePopup(const QString &name) const
{
    for (QComboBox *popup : m_templatePopups)
        if (popup->objectName() == name)
            return popup;
    return nullptr;
}

void SKTWindowController::selectWhichToolBarToUse()
{
    const int edition = EditionSettings::shared().edition();
    const std::optional<EditionChrome::Choice> choice = EditionChrome::choiceForEdition(edition);
    const QString name = choice ? choice->toolbar
                                : EditionChrome::layoutToolbar(EditionChrome::layoutForEdition(edition));
    QToolBar *toolbar = toolbarNamed(name);
    if (!toolbar) {
        // Toolbars are built when first chosen: most windows only ever show one.
        toolbar = new QToolBar(localized(QStringLiteral("Toolbar")), this);
        toolbar->setObjectName(name);
        toolbar->setMovable(false);
        toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (const QString &item : EditionChrome::toolbarItems(name)) {
            if (item == QLatin1String("toggleInspector:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Inspector")));
                a->setObjectName(QStringLiteral("toggleInspector"));
                connect(a, &QAction::triggered, this, &SKTWindowController::toggleInspector);
            } else if (item == QLatin1String("setCanvasSize:")) {
                if (!m_canvasSizeToolbarItem) {
                    m_canvasSizeToolbarItem = new SegmentedControl(
                        {localized(QStringLiteral("Mobile")), localized(QStringLiteral("Full")),
                         localized(QStringLiteral("Wide"))});
                    m_canvasSizeToolbarItem->setObjectName(QStringLiteral("canvasSizeToolbarItem"));
                    connect(m_canvasSizeToolbarItem, &SegmentedControl::activated, this,
                            [this] { setCanvasSize(); });
                }
                toolbar->addWidget(m_canvasSizeToolbarItem);
            } else if (item == QLatin1String("setMailCanvasSize:")) {
                if (!m_mailCanvasSizeControl) {
                    m_mailCanvasSizeControl = new SegmentedControl(
                        {localized(QStringLiteral("Standard")), localized(QStringLiteral("Extra Wide")),
                         localized(QStringLiteral("Flex"))});
                    m_mailCanvasSizeControl->setObjectName(QStringLiteral("mailCanvasSizeSegmentedControl"));
                    connect(m_mailCanvasSizeControl, &SegmentedControl::activated, this,
                            &SKTWindowController::setMailCanvasSize);
                }
                toolbar->addWidget(m_mailCanvasSizeControl);
            } else if (item == QLatin1String("adjustPageSize:")) {
                if (!m_paperSizeSegmentedControl) {
                    m_paperSizeSegmentedControl = new SegmentedControl(
                        {localized(QStringLiteral("Letter")), localized(QStringLiteral("A4"))});
                    m_paperSizeSegmentedControl->setObjectName(QStringLiteral("paperSizeSegmentedControl"));
                    m_numOfCardsPerSheetSegmentedControl = new SegmentedControl(
                        {localized(QStringLiteral("10 Per Sheet")), localized(QStringLiteral("8 Per Sheet"))});
                    m_numOfCardsPerSheetSegmentedControl->setObjectName(
                        QStringLiteral("numOfCardsPerSheetSegmentedControl"));
                    showCardSheetChoice();
                    for (SegmentedControl *control : {m_paperSizeSegmentedControl, m_numOfCardsPerSheetSegmentedControl})
                        connect(control, &SegmentedControl::activated, this, [this] {
                            if (!m_detached)
                                cardSheetChoiceChanged();
                        });
                }
                toolbar->addWidget(m_paperSizeSegmentedControl);
                toolbar->addWidget(m_numOfCardsPerSheetSegmentedControl);
            } else if (item == QLatin1String("showContacts:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Address Book")));
                a->setObjectName(QStringLiteral("addressBookToolbarItem"));
                // The commands are made after the toolbar; the menu item
                // may be hidden in these editions, so the picker opens directly.
                connect(a, &QAction::triggered, this, [this] {
                    if (auto *records = findChild<RecordCommands *>(); records && !m_detached)
                        records->launchContactList();
                });
            } else if (const auto mail = mailToolbarItems().find(item); mail != mailToolbarItems().end()) {
                QAction *a = toolbar->addAction(localized(QString::fromLatin1(mail->second.first)));
                a->setObjectName(QString::fromLatin1(mail->second.second));
                // The mail commands are made after the toolbar.
                connect(a, &QAction::triggered, this, [this, item] {
                    if (auto *mail = findChild<MailCommands *>(); mail && !m_detached)
                        mail->perform(item);
                });
            } else if (item == QLatin1String("showPublishMenu:")) {
                auto *button = new QToolButton(toolbar);
                button->setObjectName(QStringLiteral("publishToolbarItem"));
                button->setText(localized(QStringLiteral("Publish")));
                button->setPopupMode(QToolButton::InstantPopup);
                auto *menu = new QMenu(button);
                menu->setObjectName(QStringLiteral("publishToolbarMenu"));
                // The publishing commands are installed after the toolbar.
                QAction *page = menu->addAction(localized(QStringLiteral("Publish Page")));
                page->setObjectName(QStringLiteral("publishPageToolbarMenuItem"));
                connect(page, &QAction::triggered, this, [this] {
                    if (m_publish)
                        m_publish->publishSinglePageWithImages();
                });
                QAction *settings = menu->addAction(localized(QStringLiteral("Publishing Settings...")));
                settings->setObjectName(QStringLiteral("publishingSettingsToolbarMenuItem"));
                connect(settings, &QAction::triggered, this, [this] {
                    if (m_publish)
                        m_publish->showPreferencesPanel();
                });
                connect(menu, &QMenu::aboutToShow, this, [this, page] {
                    page->setEnabled(m_publish && !m_publish->isUploading());
                });
                button->setMenu(menu);
                toolbar->addWidget(button);
            } else if (item == QLatin1String("launchPrintSettings:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Print...")));
                a->setObjectName(QStringLiteral("printSettingsToolbarItem"));
                connect(a, &QAction::triggered, this, [this] {
                    if (!m_detached)
                        PrintCommands::of(*this)->launchPrintSettings();
                });
            } else if (item == QLatin1String("printSheetWithDifferentLabels:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Print Sheet of Different Labels...")));
                a->setObjectName(QStringLiteral("printDifferentLabelsToolbarItem"));
                connect(a, &QAction::triggered, this, [this] {
                    if (!m_detached && !PrintCommands::of(*this)->isRunning())
                        PrintCommands::of(*this)->printSheetWithDifferentLabels();
                });
            } else if (item == QLatin1String("exportDifferentLabels:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Export Sheet of Different Labels...")));
                a->setObjectName(QStringLiteral("exportDifferentLabelsToolbarItem"));
                connect(a, &QAction::triggered, this, [this] {
                    if (!m_detached && !PrintCommands::of(*this)->isRunning())
                        PrintCommands::of(*this)->exportSheetDifferentLabels();
                });
            } else if (item == QLatin1String("showLabelTemplateSelectionWindow:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Select Template...")));
                a->setObjectName(QStringLiteral("selectTemplateToolbarItem"));
                connect(a, &QAction::triggered, this, &SKTWindowController::showLabelTemplateSelectionWindow);
            } else if (QComboBox *popup = templatePopup(item)) {
                toolbar->addWidget(popup);
            }
        }
        m_toolbars.append(toolbar);
    }
    if (m_currentToolbar != toolbar) {
        if (m_currentToolbar) {
            removeToolBar(m_currentToolbar);
            m_currentToolbar->hide();
        }
        addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->show();
        m_currentToolbar = toolbar;
    }
    if (choice) {
        for (const QString &control : choice->hidden) {
            if (QAction *a = findChild<QAction *>(control))
                a->setVisible(false);
            if (QWidget *w = findChild<QWidget *>(control))
                w->hide();
        }
    }
    // Titles of the chosen toolbar in the user's language.
    for (QAction *a : toolbar->actions())
        a->setText(localized(a->text()));
    for (QComboBox *popup : toolbar->findChildren<QComboBox *>())
        for (int i = 0; i < popup->count(); ++i)
            popup->setItemText(i, localized(popup->itemText(i)));
}

void SKTWindowController::prepareToLocalizeToolbarAndStuff()
{
    if (m_currentToolbar) {
        for (QAction *a : m_currentToolbar->actions())
            a->setText(localized(a->text()));
    }
    for (QAction *a : m_pageListingMenu->actions())
        a->setText(localized(a->text()));
    for (QAction *a : m_contextMenu->actions()) {
        a->setText(localized(a->text()));
        // One level of submenus.
        if (QMenu *sub = a->menu())
            for (QAction *s : sub->actions())
                s->setText(localized(s->text()));
    }
}

void SKTWindowController::fillTemplatePopups()
{
    const QStringList titles = TemplateSelection::titles(EditionSettings::shared().offeredLabelTemplates);
    for (QComboBox *popup : m_templatePopups) {
        const QSignalBlocker block(popup);
        popup->clear();
        popup->addItems(titles);
    }
    connectTemplatePopups();
    if (!m_document->labelTemplateHelper().templateDescription.isEmpty())
        setCurrentTemplateSelectionValue();
}

// ------------------------------------------------------------ rulers

void SKTWindowController::updateRulers(const QString &unitName)
{
    m_scrollView->horizontalRuler()->setMeasurementUnits(unitName);
    m_scrollView->verticalRuler()->setMeasurementUnits(unitName);
    UserDefaults::standard().setString(unitName, QStringLiteral("RulerUnits"));
}

// ------------------------------------------------------------ canvas presets

void SKTWindowController::setCanvasFrame(double width, double height)
{
    // The page itself keeps its size; the next size change of the page
    // sets the frame back.
    m_graphicView->setCanvasSize(QSizeF(width, height));
    resetZoomScrollViewSize();
}

void SKTWindowController::setCanvasSize()
{
    const int segment = m_canvasSizeToolbarItem ? m_canvasSizeToolbarItem->selectedSegment() : 0;
    if (segment <= 0)
        setMobileCanvasSize();
    else if (segment == 1)
        setFullCanvasSize();
    else
        setWideCanvasSize();
}

void SKTWindowController::setMobileCanvasSize()
{
    setCanvasFrame(kChromeMobileWidth, kChromeMobileHeight);
}

void SKTWindowController::setFullCanvasSize()
{
    setCanvasFrame(kFullWidth, kFullHeight);
}

void SKTWindowController::setWideCanvasSize()
{
    setCanvasFrame(kWideWidth, kWideHeight);
}

void SKTWindowController::setMailCanvasSize(int segment)
{
    switch (segment) {
    case 0:
        setStandardMailCanvasSize();
        break;
    case 1:
        setExtraWideMailCanvasSize();
        break;
    case 2:
        setFlexMailCanvasSize();
        break;
    default:
        break;
    }
}

void SKTWindowController::showMailCanvasSize()
{
    if (m_detached)
        return;
    const QString &type = m_document->mailCanvasSizeType();
    const int current = type == kStandard ? 0 : type == QLatin1String("Extra Wide") ? 1 : type == QLatin1String("Flex") ? 2 : -1;
    auto *sheet = new MailCanvasWidthSheet(current, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        if (sheet->chosen() >= 0)
            setMailCanvasSize(sheet->chosen());
    });
    sheet->open();
}

void SKTWindowController::setDocumentMailWidth(const QString &type)
{
    // The width type and the width stay with this page (its markers carry
    // the type); other open pages keep theirs.
    if (m_document->mailCanvasSizeType() != type) {
        m_document->setMailCanvasSizeType(type);
        m_document->updateChangeCount(SKTDocument::ChangeType::Done);
    }
    adjustCanvasSizeType();
}

void SKTWindowController::setStandardMailCanvasSize()
{
    setDocumentMailWidth(kStandard);
}

void SKTWindowController::setExtraWideMailCanvasSize()
{
    setDocumentMailWidth(QStringLiteral("Extra Wide"));
}

void SKTWindowController::setFlexMailCanvasSize()
{
    setDocumentMailWidth(QStringLiteral("Flex"));
}

void SKTWindowController::adjustCanvasSizeType()
{
    const int width = m_document->mailCanvasSizeType() == kStandard ? kStandardMailWidth : kWideMailWidth;
    m_document->setMailCanvasWidth(width);
    if (m_mailCanvasSizeControl) {
        const QString &type = m_document->mailCanvasSizeType();
        m_mailCanvasSizeControl->setSelectedSegment(type == kStandard                      ? 0
                                                    : type == QLatin1String("Extra Wide") ? 1
                                                    : type == QLatin1String("Flex")       ? 2
                                                                                          : -1);
    }
    setCanvasFrame(width, EditionSettings::shared().defaultCanvasHeight);
}
