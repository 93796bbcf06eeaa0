// The edition's toolbar and hidden controls, title localisation, ruler
// units, and the canvas presets and mail widths.
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "window/SKTWindowController.h"
#include "window/WindowSheets.h"
#include "window/WindowPrintStock.h"
#include "window/WindowPageSettings.h"
#include "site/SiteSession.h"
#include "edition/EditionFamily.h"
#include "model/BaseTemplate.h"
#include "pagefile/PageRename.h"
#include "window/PageFileAnswers.h"
#include "platform/NotificationCenter.h"
#include "window/dialogs/FeedbackWindowController.h"
#include "window/media/FileCatalogSettingsWindowController.h"
#include "window/media/PhotoCatalogSettingsWindowController.h"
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
#include "model/SKTSlideshow.h"
#include "canvas/SKTCanvasEditor.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "print/TemplateSelection.h"
#include "window/EditionChrome.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

// The three canvas presets as width and height, in the order of the toolbar's Mobile, Full and
// Wide segments. They reach the graphic view through setCanvasFrame and are not written to the
// document, so choosing a preset is no change to the page.
constexpr double kChromeMobileWidth = 450, kChromeMobileHeight = 5000;
constexpr double kFullWidth = 1250, kFullHeight = 10000;
constexpr double kWideWidth = 2500, kWideHeight = 50000;
// The two widths adjustCanvasSizeType gives a mail page: 700 for the type "Standard" and 900 for
// other types, so "Extra Wide" and "Flex" share one width and differ by type name alone.
constexpr int kStandardMailWidth = 700;
constexpr int kWideMailWidth = 900;

// The type name as the document holds it and as the comparisons below expect it. It must stay
// untranslated; the segment title with the same word goes through localized separately.
const QString kStandard = QStringLiteral("Standard");

// The e-mail toolbar items by command: title and object name.
const std::map<QString, std::pair<const char *, const char *>> &mailToolbarItems()
{
    // Built at the first call and kept, so returning a reference is sound. The key does double
    // duty: it is matched against the edition's toolbar items and later handed unchanged to
    // MailCommands::perform. The titles are English and are translated when the button is made.
    static const std::map<QString, std::pair<const char *, const char *>> items{
        {QStringLiteral("sendHTMLEmail:"), {"Send", "sendMailToolbarItem"}},
        {QStringLiteral("showRecipientSettings:"), {"Recipients", "recipientsToolbarItem"}},
        {QStringLiteral("toggleSavedMailingListDrawer:"), {"Mailing Lists", "mailingListsToolbarItem"}},
        {QStringLiteral("showMailSettings:"), {"Sender Settings", "senderSettingsToolbarItem"}},
    };
    return items;
}

} // namespace

// Makes the pop-ups that selectWhichToolBarToUse later asks for with templatePopup. An item for
// which that call gives null is left out of the toolbar without notice, and a toolbar once built
// is not filled a second time, so this belongs before the first toolbar choice.
void SKTWindowController::buildChrome()
{
    m_printStock->makeTemplatePopups();
}

// Searches the toolbars built so far by object name. Null means that none of that name has been
// built yet, which selectWhichToolBarToUse takes as the sign to build it.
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

// Works out the toolbar name for the current edition, builds that toolbar if it is not there yet,
// swaps it in for the one on show, hides the controls the edition does without and translates the
// titles. It can run again after a change of edition: toolbars already built are found by name and
// reused.
void SKTWindowController::selectWhichToolBarToUse()
{
    const int edition = EditionSettings::shared().edition();
    // A choice made for this very edition wins; otherwise the name comes from the edition's
    // layout. The list of controls to hide exists only with a choice, so an edition that falls
    // back to its layout hides nothing further down.
    const std::optional<EditionChrome::Choice> choice = EditionChrome::choiceForEdition(edition);
    const QString name = choice ? choice->toolbar
                                : EditionChrome::layoutToolbar(EditionChrome::layoutForEdition(edition));
    QToolBar *toolbar = toolbarNamed(name);
    if (!toolbar) {
        // Toolbars are built when first chosen: most windows only ever show one.
        toolbar = new QToolBar(localized(QStringLiteral("Toolbar")), this);
        // This name is what toolbarNamed compares. Without it the next call would not find the
        // toolbar and would build a second one.
        toolbar->setObjectName(name);
        toolbar->setMovable(false);
        toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The items are command names, taken in the order the buttons shall have. Each goes
        // through the chain of tests below to the first that matches; an item that none of them
        // knows adds nothing.
        for (const QString &item : EditionChrome::toolbarItems(name)) {
            if (item == QLatin1String("toggleInspector:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Inspector")));
                a->setObjectName(QStringLiteral("toggleInspector"));
                connect(a, &QAction::triggered, this, &SKTWindowController::toggleInspector);
            } else if (item == QLatin1String("setCanvasSize:")) {
                // The control is made once and held in a member because setCanvasSize reads the
                // selected segment back from it.
                if (!m_canvasSizeToolbarItem) {
                    m_canvasSizeToolbarItem = new SegmentedControl(
                        {localized(QStringLiteral("Mobile")), localized(QStringLiteral("Full")),
                         localized(QStringLiteral("Wide"))});
                    m_canvasSizeToolbarItem->setObjectName(QStringLiteral("canvasSizeToolbarItem"));
                    // The segment number the signal carries is dropped here: setCanvasSize takes
                    // no argument and asks the control itself. The mail control further down is
                    // wired the other way and passes its segment number straight to
                    // setMailCanvasSize.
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
                // Has to come before the two fetches below, since they hand the card sheet
                // controls to the toolbar at once, without a test for null.
                m_printStock->makeCardSheetControls();
                toolbar->addWidget(m_printStock->paperSizeSegmentedControl());
                toolbar->addWidget(m_printStock->numOfCardsPerSheetSegmentedControl());
            } else if (item == QLatin1String("showContacts:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Address Book")));
                a->setObjectName(QStringLiteral("addressBookToolbarItem"));
                // The commands are made after the toolbar; the menu item
                // may be hidden in these editions, so the picker opens directly.
                connect(a, &QAction::triggered, this, [this] {
                    // The lookup happens at each click and not when the button is made. As long as
                    // the window has no RecordCommands child, or once it is detached, a click does
                    // nothing.
                    if (auto *records = findChild<RecordCommands *>(); records && !m_detached)
                        records->launchContactList();
                });
            } else if (const auto mail = mailToolbarItems().find(item); mail != mailToolbarItems().end()) {
                QAction *a = toolbar->addAction(localized(QString::fromLatin1(mail->second.first)));
                a->setObjectName(QString::fromLatin1(mail->second.second));
                // The mail commands are made after the toolbar.
                connect(a, &QAction::triggered, this, [this, item] {
                    // The lambda holds its own copy of the item, because the loop's reference is
                    // gone by the time the button is pressed. For the Send button, perform thus
                    // receives "sendHTMLEmail:".
                    if (auto *mail = findChild<MailCommands *>(); mail && !m_detached)
                        mail->perform(item);
                });
            } else if (item == QLatin1String("showPublishMenu:")) {
                // A tool button instead of a plain action, because a press has to open a menu at
                // once. The menu is a child of the button and the button a child of the toolbar,
                // so Qt deletes them together.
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
                    // m_publish is tested at the moment of the click, as it may still be null when
                    // the toolbar is built.
                    if (m_publish)
                        m_publish->publishSinglePageWithImages();
                });
                QAction *settings = menu->addAction(localized(QStringLiteral("Publishing Settings...")));
                settings->setObjectName(QStringLiteral("publishingSettingsToolbarMenuItem"));
                connect(settings, &QAction::triggered, this, [this] {
                    if (m_publish)
                        m_publish->showPreferencesPanel();
                });
                // The state of Publish Page is worked out afresh each time the menu opens: it is
                // greyed without publishing commands and while an upload is running. Publishing
                // Settings stays enabled in both cases and does nothing without m_publish.
                connect(menu, &QMenu::aboutToShow, this, [this, page] {
                    page->setEnabled(m_publish && !m_publish->isUploading());
                });
                button->setMenu(menu);
                toolbar->addWidget(button);
            } else if (item == QLatin1String("launchPrintSettings:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Print...")));
                a->setObjectName(QStringLiteral("printSettingsToolbarItem"));
                connect(a, &QAction::triggered, this, [this] {
                    // The settings open even while a print job is running; the two label sheet
                    // buttons that follow test isRunning as well.
                    if (!m_detached)
                        PrintCommands::of(*this)->launchPrintSettings();
                });
            } else if (item == QLatin1String("printSheetWithDifferentLabels:")) {
                QAction *a = toolbar->addAction(localized(QStringLiteral("Print Sheet of Different Labels...")));
                a->setObjectName(QStringLiteral("printDifferentLabelsToolbarItem"));
                connect(a, &QAction::triggered, this, [this] {
                    // The detached test stands first so that PrintCommands::of is not called for a
                    // detached window. The second test keeps a click from starting another job
                    // while one is under way.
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
                // The signal goes straight to the print stock object with no lambda between, so
                // m_printStock must exist before a toolbar is built. Qt drops the connection when
                // that object is destroyed.
                connect(a, &QAction::triggered, m_printStock.get(), &WindowPrintStock::showLabelTemplateSelectionWindow);
            } else if (QComboBox *popup = m_printStock->templatePopup(item)) {
                toolbar->addWidget(popup);
            }
        }
        m_toolbars.append(toolbar);
    }
    // Nothing is moved when the right toolbar is already in place, so a repeated call for the same
    // edition leaves the window's layout alone. Qt's removeToolBar takes the old toolbar out of
    // the layout without deleting it, which is what allows its later reuse.
    if (m_currentToolbar != toolbar) {
        if (m_currentToolbar) {
            removeToolBar(m_currentToolbar);
            m_currentToolbar->hide();
        }
        addToolBar(Qt::TopToolBarArea, toolbar);
        // A toolbar that was on show before was hidden when it was swapped out, and addToolBar
        // alone does not bring a hidden toolbar back.
        toolbar->show();
        m_currentToolbar = toolbar;
    }
    // Runs after the toolbar is in the window, so that controls on the new toolbar are found as
    // well as those elsewhere in the window. Each name is tried as an action and as a widget,
    // since it may belong to either; a name with no match is skipped.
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
    // The entries of a pop-up are not actions, so the loop above does not reach them. findChildren
    // searches the toolbar at every depth, which matters because a pop-up may sit inside another
    // widget.
    for (QComboBox *popup : toolbar->findChildren<QComboBox *>())
        for (int i = 0; i < popup->count(); ++i)
            popup->setItemText(i, localized(popup->itemText(i)));
}

// Translates in place, with the text on show as the key for the lookup. The toolbar may still be
// missing and is tested for; the page listing menu and the context menu are used without a test
// and must exist before this is called.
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

// ------------------------------------------------------------ rulers

void SKTWindowController::updateRulers(const QString &unitName)
{
    // Both rulers are given the same unit in one step, so the two directions cannot drift apart.
    // The name is then stored as the user's preference.
    m_scrollView->horizontalRuler()->setMeasurementUnits(unitName);
    m_scrollView->verticalRuler()->setMeasurementUnits(unitName);
    // The value is the first argument and the key the second; swapped, the unit name would become
    // the key.
    UserDefaults::standard().setString(unitName, QStringLiteral("RulerUnits"));
}

// ------------------------------------------------------------ canvas presets

void SKTWindowController::setCanvasFrame(double width, double height)
{
    // The page itself keeps its size; the next size change of the page
    // sets the frame back.
    m_graphicView->setCanvasSize(QSizeF(width, height));
    // Comes after the new size is set, so that the scroll view is brought up to date with the new
    // frame and not with the old one.
    resetZoomScrollViewSize();
}

// Turns the selected segment into a preset: 1 gives 1250 by 10000, 2 gives 2500 by 50000. Zero, a
// negative number for no selection, and a window whose toolbar has no such control lead to the
// mobile preset of 450 by 5000.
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

// The three preset methods work without the toolbar control and do not move its selection. Code
// that calls one of them directly has to set the segment itself if the toolbar is to agree.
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

// The toolbar control and the width sheet both end here, so the numbers 0, 1 and 2 must keep
// meaning Standard, Extra Wide and Flex in both. Another number, such as -1 for no selection,
// changes nothing.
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

// Offers the mail widths in a sheet, starting from the page's present type, and applies the answer
// through setMailCanvasSize just as a click in the toolbar would.
void SKTWindowController::showMailCanvasSize()
{
    if (m_detached)
        return;
    const QString &type = m_document->mailCanvasSizeType();
    // Type name to segment number, the reverse of setMailCanvasSize; a type outside the three
    // gives -1. The same mapping stands in adjustCanvasSizeType, so a new type has to be added in
    // all three places.
    const int current = type == kStandard ? 0 : type == QLatin1String("Extra Wide") ? 1 : type == QLatin1String("Flex") ? 2 : -1;
    auto *sheet = new MailCanvasWidthSheet(current, this);
    // open() returns at once and the answer comes later by signal, so the sheet cannot be a local
    // variable. With this attribute Qt deletes it after it closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet still exists while accepted is being delivered, because Qt puts the deletion off
    // until later, so its choice can be read here. Cancelling does not emit this signal and leaves
    // the page alone.
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        if (sheet->chosen() >= 0)
            setMailCanvasSize(sheet->chosen());
    });
    sheet->open();
}

// Stores the type first and then lets adjustCanvasSizeType derive width, segment and frame from
// it. The change is counted only when the type differs, so picking the present type again does not
// count as an edit, yet it still sets the frame back to the mail width, for instance after a
// canvas preset.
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

// The literal must match, letter for letter, the names compared in showMailCanvasSize and
// adjustCanvasSizeType, and like them it is not translated.
void SKTWindowController::setExtraWideMailCanvasSize()
{
    setDocumentMailWidth(QStringLiteral("Extra Wide"));
}

// Takes the same 900 as Extra Wide. The difference lies in the type name stored with the page and
// in the segment selected for it.
void SKTWindowController::setFlexMailCanvasSize()
{
    setDocumentMailWidth(QStringLiteral("Flex"));
}

// Brings the width, the toolbar segment and the canvas frame into line with the type the document
// already holds. It does not alter the type, so it can also serve where the type was set by other
// means. A toolbar without the mail control just skips the middle step.
void SKTWindowController::adjustCanvasSizeType()
{
    // Only "Standard" is tested, so an empty or unknown type also ends up at 900, while its
    // segment below becomes -1.
    const int width = m_document->mailCanvasSizeType() == kStandard ? kStandardMailWidth : kWideMailWidth;
    m_document->setMailCanvasWidth(width);
    if (m_mailCanvasSizeControl) {
        const QString &type = m_document->mailCanvasSizeType();
        m_mailCanvasSizeControl->setSelectedSegment(type == kStandard                      ? 0
                                                    : type == QLatin1String("Extra Wide") ? 1
                                                    : type == QLatin1String("Flex")       ? 2
                                                                                          : -1);
    }
    // The width follows the mail type but the height is the page's own default, unlike the canvas
    // presets, which fix both.
    setCanvasFrame(width, m_document->pageDefaultCanvasHeight());
}

// ------------------------------------------------------------ Page and Help menus

void SKTWindowController::installSheetCommands()
{
    // The small tests here are handed to buildMenu with the commands and are asked again later, so
    // they must read the present state each time and keep no copy of it. Each command also names a
    // selector, by which actionForSelector finds its action afterwards.
    auto always = [] { return true; };
    auto oneSlideshow = [this] {
        // The count is tested before first() is called, since an empty list has no first element.
        // Two selected slideshows disable the command just as none does.
        const SKTGraphicList selected = m_editor->selectedGraphics();
        return selected.size() == 1 && dynamic_cast<SKTSlideshow *>(selected.first().get());
    };
    auto hasSection = [this] { return m_sheets->sectionForVideo() != nullptr; };
    auto catalogEdition = [] { return EditionSettings::shared().simplifiedGalleryEdition; };
    // Print layout belongs to editions with label template pages, and to others as soon as a page
    // stock is set. The same test serves for enabling the command and for showing it at all.
    auto printEdition = [this] {
        return EditionSettings::shared().labelTemplatePages || !m_printStock->pageStock().isEmpty();
    };
    QMenu *page = buildMenu(localized("Page"), {
        {localized("Canvas Size..."), {}, [this] { m_sheets->showAdjustCanvasSheet(); }, always,
         QStringLiteral("showAdjustCanvasSheet:")},
        {localized("Page Title..."), {}, [this] { m_sheets->showAdjustPageNumberSheet(); }, always,
         QStringLiteral("showAdjustPageNumberSheet:")},
        {localized("Print Layout..."), {}, [this] { setupPrintLayoutView(); }, printEdition,
         QStringLiteral("setupPrintLayoutView:")},
        {},
        {localized("Background Video..."), {}, [this] { m_sheets->launchVideoBackgroundWindowController(); },
         hasSection,
         QStringLiteral("launchVideoBackgroundWindowController:")},
        {localized("Link Current Slide..."), {}, [this] { m_sheets->linkCurrentSlide(); }, oneSlideshow,
         QStringLiteral("linkCurrentSlide:")},
        {},
        {localized("Catalog a Folder..."), {}, [this] {
             const QString folder = FilePanel::chooseFolder(localized("Choose a folder to catalog"));
             // An empty path means that the user left the panel without choosing, and nothing is
             // opened.
             if (folder.isEmpty())
                 return;
             // Two kinds of catalogue share this command. The menu entry depends on
             // simplifiedGalleryEdition, and fileCatalogEdition then decides which settings window
             // gets the folder.
             if (!EditionSettings::shared().fileCatalogEdition) {
                 // The photo and video grids: the folder receives the pages.
                 PhotoCatalogSettingsWindowController::showShared(folder);
                 return;
             }
             FileCatalogSettingsWindowController::showForFolder(folder, this);
         }, catalogEdition, QStringLiteral("launchSimplifiedWindowController:")},
    });
    page->setObjectName(QStringLiteral("pageMenu"));
    // Visibility is settled once, from the state at the time the menu is built, whereas the
    // enabling test is kept for later. An edition the command does not apply to thus has no greyed
    // entry in its menu.
    if (QAction *layout = actionForSelector(QStringLiteral("setupPrintLayoutView:")))
        layout->setVisible(printEdition());
    if (QAction *catalog = actionForSelector(QStringLiteral("launchSimplifiedWindowController:")))
        catalog->setVisible(catalogEdition());
    QMenu *help = buildMenu(localized("Help"), {
        {localized("Send Feedback..."), {}, [this] { FeedbackWindowController::launchFeedbackModalSheet(this); },
         always, QStringLiteral("launchFeedbackModalSheet:")},
        {localized("Suggest a Feature"), {}, [] { FeedbackWindowController::suggestFeature(); }, always,
         QStringLiteral("suggestFeature:")},
    });
    help->setObjectName(QStringLiteral("feedbackMenu"));
}

// ------------------------------------------------------------ print and template commands

void SKTWindowController::installTemplateCommands()
{
    // Commands the main menu and toolbar reach; they sit in no window menu.
    auto command = [this](const QString &title, const QString &selector, std::function<void()> perform,
                          std::function<bool()> enabled) {
        // The window owns the action, so it lives as long as the window although no menu holds it.
        // The selector property identifies the command, and the object name is the English title,
        // which stays the same in each language while the visible text is translated.
        auto *a = new QAction(localized(title), this);
        a->setObjectName(title);
        a->setProperty("selector", selector);
        connect(a, &QAction::triggered, this, std::move(perform));
        // The test is stored beside its action and not run here. A new QAction starts out enabled
        // and stays so until the validations are gone through.
        m_validations.emplace_back(a, std::move(enabled));
        return a;
    };
    auto hasStock = [this] { return !m_printStock->pageStock().isEmpty(); };
    command(QStringLiteral("Rotate Canvas"), QStringLiteral("rotateCanvas:"), [this] { m_printStock->rotateCanvas(); }, hasStock);
    // Needs templates to offer and not a stock already set, since choosing the stock is what this
    // window is for.
    command(QStringLiteral("Select Template..."), QStringLiteral("showLabelTemplateSelectionWindow:"),
            [this] { m_printStock->showLabelTemplateSelectionWindow(); },
            [] { return !EditionSettings::shared().offeredLabelTemplates.isEmpty(); });
    // The label maker's stock chooser, with the label maker's templates.
    command(QStringLiteral("Open in Pelorin Label Maker"), QStringLiteral("launchLabelMaker:"),
            [this] { m_printStock->showLabelTemplateSelectionWindow(); }, [] { return true; });

    command(QStringLiteral("E-mail Canvas Width..."), QStringLiteral("showMailCanvasSize:"),
            [this] { showMailCanvasSize(); }, [this] { return !m_detached; });

    // Printing, sheets and books.
    PrintCommands *print = PrintCommands::of(*this);
    auto always = [] { return true; };
    auto idle = [print] { return !print->isRunning(); };
    // An edition without a print stock asks for the label stock at the command.
    auto stockIdle = [print] { return !print->isRunning() && print->sheetsPossible(); };
    // For commands that work on a folder of pages: without page tiles there is nothing to gather.
    auto siteIdle = [this, print] { return !print->isRunning() && !pageTiles().isEmpty(); };
    command(QStringLiteral("Print..."), QStringLiteral("printDocument:"), [print] { print->printDocument(); }, idle);
    // Without a card stock the open page prints as it is, whether or not a
    // folder of pages is open.
    auto cardIdle = [this, print] {
        // With pages open, a card can be printed whenever no job runs. With no tiles it depends on
        // the window: if it is attached and pageStockRow is null the command is enabled, but with
        // a stock row set it is disabled.
        return !print->isRunning() && (!pageTiles().isEmpty() || (!m_detached && !m_printStock->pageStockRow()));
    };
    command(QStringLiteral("Print Card..."), QStringLiteral("printCard:"), [print] { print->printCard(); }, cardIdle);
    command(QStringLiteral("Print Manual..."), QStringLiteral("printManual:"), [print] { print->printManual(); },
            siteIdle);
    command(QStringLiteral("Print Business Card..."), QStringLiteral("printBusinessCard:"),
            [print] { print->printBusinessCard(); }, stockIdle);
    command(QStringLiteral("Print Sheet..."), QStringLiteral("printSheetWithSameLabels:"),
            [print] { print->printSheetWithSameLabels(); }, stockIdle);
    command(QStringLiteral("Print Sheet of Different Labels..."), QStringLiteral("printSheetWithDifferentLabels:"),
            [print] { print->printSheetWithDifferentLabels(); }, stockIdle);
    command(QStringLiteral("Print Last Sheet..."), QStringLiteral("startPrinting:"), [print] { print->startPrinting(); },
            stockIdle);
    command(QStringLiteral("Export Pages as PDF..."), QStringLiteral("putTogetherPDFFiles:"),
            [print] { print->putTogetherPDFFiles(); }, siteIdle);
    // Selector and method names do not run in parallel here: "exportSingleLabel:" calls
    // exportSingleLabelSheet, and "exportSingleLabelRepeat:" below calls exportSheetSameLabel.
    // Search by selector when tracing a menu command.
    command(QStringLiteral("Export Single Label..."), QStringLiteral("exportSingleLabel:"),
            [print] { print->exportSingleLabelSheet(); }, stockIdle);
    command(QStringLiteral("Export Sheet of Same Labels..."), QStringLiteral("exportSingleLabelRepeat:"),
            [print] { print->exportSheetSameLabel(); }, stockIdle);
    command(QStringLiteral("Export Sheet of Different Labels..."), QStringLiteral("exportDifferentLabels:"),
            [print] { print->exportSheetDifferentLabels(); }, stockIdle);
    command(QStringLiteral("Export Sheet as PDF..."), QStringLiteral("exportPDFSheetCopy:"),
            [print] { print->exportPDFSheetCopy(); }, stockIdle);
    command(QStringLiteral("Export All Pages as PDF..."), QStringLiteral("generateTruePDFFile:"),
            [print] { print->generateTruePDFFile(); }, siteIdle);
    command(QStringLiteral("Fast PDF Book..."), QStringLiteral("generateTruePDFFileFast:"),
            [print] { print->generateTruePDFFileFast(); }, siteIdle);
    command(QStringLiteral("Generate Personalized Copies"), QStringLiteral("populatePersonalizedDocuments:"),
            [print] { print->populatePersonalizedDocuments(); }, idle);
    // Always enabled, also during a print job, as with the Print button of the toolbar.
    command(QStringLiteral("Print Settings..."), QStringLiteral("launchPrintSettings:"),
            [print] { print->launchPrintSettings(); }, always);

    NotificationCenter &nc = NotificationCenter::defaultCenter();
    // The cast is not checked at run time, so whoever posts this name must pass a
    // LabelTemplateSelectionWindowController as the object; another type would be read as one.
    nc.addObserver(QStringLiteral("selectedLabelTemplate"), this, [this](const NotificationCenter::Notification &n) {
        // Only the label template chooser posts it, as itself.
        m_printStock->labelTemplateSelectionUpdated(static_cast<const LabelTemplateSelectionWindowController *>(n.object));
    });
    nc.addObserver(QStringLiteral("callRefreshTabs"), this,
                   [this](const NotificationCenter::Notification &) { m_printStock->callRefreshTabs(); });
}

// ------------------------------------------------------------ page and website settings commands

void SKTWindowController::installPagePreferenceCommands()
{
    auto always = [] { return true; };
    // The File menu belongs to the window, not to its menu bar.
    QMenu *file = findChild<QMenu *>(QStringLiteral("fileMenu"));
    // A File menu already in the window is extended; a new one is built only if none is found, so
    // the window does not end up with two.
    if (!file)
        file = buildMenu(localized("File"), {});
    // Decided once, when the commands are installed, and captured by value. The method called, the
    // selector and the lookup after it all depend on this flag and must agree, or the action would
    // not be found again.
    const bool responsive = EditionFamily::is(EditionFamily::Family::ResponsivePagePreferences);
    file->addSeparator();
    addMenuItems(file, {
        {localized("Page Preferences..."), {}, [this, responsive] {
             responsive ? m_pageSettings->showPagePreferences_Responsive() : m_pageSettings->showPagePreferences();
         },
         always, responsive ? QStringLiteral("showPagePreferences_Responsive:") : QStringLiteral("showPagePreferences:")},
    });
    // Both variants receive the same object name, so other code can find the item without knowing
    // which kind of preferences the edition uses.
    if (QAction *a = actionForSelector(responsive ? QStringLiteral("showPagePreferences_Responsive:")
                                                  : QStringLiteral("showPagePreferences:")))
        a->setObjectName(QStringLiteral("pagePreferencesMenuItem"));

    QMenu *website = menuBar()->findChild<QMenu *>(QStringLiteral("websiteMenu"));
    // An edition without a website menu gets neither the website preferences nor the base template
    // switch; the page preferences above do not depend on it.
    if (website) {
        website->addSeparator();
        addMenuItems(website, {
            {localized("Website Preferences..."), {}, [this] { m_pageSettings->showWebsitePreferences(); },
             [this] { return !siteSession().openWebsiteFolderPath.isEmpty(); }, QStringLiteral("showWebsitePreferences:")},
        });
        if (QAction *a = actionForSelector(QStringLiteral("showWebsitePreferences:")))
            a->setObjectName(QStringLiteral("websitePreferencesMenuItem"));
        // The page's use of the base template, turned over in one step.
        addMenuItems(website, {
            {localized("Use Base Template"), {}, [this] {
                 // The way to save a page is passed in as a function, so the switch can write the
                 // page without knowing the window. pageWasRead follows only after the switch has
                 // returned, so that the window takes up the finished state.
                 PageRename::switchBaseTemplate(*m_document, pageReadOptions(),
                                                [](SKTDocument &d, const QString &path) { return PageFileAnswers::savePageTo(d, path); });
                 pageWasRead();
             },
             [this] {
                 // Three conditions must hold: the site has a base template, the page has been
                 // loaded from a file, and it is not the base template itself, which cannot be
                 // based on itself.
                 return siteSession().baseTemplateExistFlag && !m_document->loadedFileURL().isEmpty()
                        && m_document->pageName() != kBaseTemplateName;
             },
             QStringLiteral("switchBaseTemplate:")},
        });
        if (QAction *a = actionForSelector(QStringLiteral("switchBaseTemplate:"))) {
            a->setObjectName(QStringLiteral("switchBaseTemplateMenuItem"));
            a->setCheckable(true);
            // Qt turns the mark of a checkable action over at each click, whatever became of the
            // command. Setting it from the document each time the menu opens keeps the mark true
            // to the page on show. The action is the receiver, so the connection ends with it.
            connect(website, &QMenu::aboutToShow, a, [this, a] { a->setChecked(m_document->useBaseTemplateFlag() == 1); });
        }
    }
    // Settings windows of a page never outlive it: they close when the page
    // is read again or another page is opened.
    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("pageWillLoad"), this,
        [this](const NotificationCenter::Notification &) { m_pageSettings->hideAllDocPanels(); }, m_document.get());
}
