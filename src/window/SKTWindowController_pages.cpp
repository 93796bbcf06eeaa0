// The document window's pages of the website: the File menu (the
// application's commands and adding pages), the add-page dialog and its
// name checks, and deleting, duplicating and inserting pages.
#include "pagefile/PageFileSave.h"
#include "window/SKTWindowController.h"
#include "window/WindowPrintStock.h"
#include "window/WindowSheets.h"

#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "model/BaseTemplate.h"
#include "window/page/AddNewPageViewController.h"
#include "window/ApplicationCommands.h"
#include "widgets/SegmentedControl.h"
#include "window/SiteWindowState.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PagePackage.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "platform/Workspace.h"
#include "window/PageFileAnswers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>

namespace {

// The extension of new pages: the edition's second one when it has one.
QString newPageType()
{
    // An edition without a second extension leaves legacyPageDocumentExtension empty, and new
    // pages then take pageDocumentExtension.
    const EditionSettings &e = EditionSettings::shared();
    return e.legacyPageDocumentExtension.isEmpty() ? e.pageDocumentExtension : e.legacyPageDocumentExtension;
}

// An empty error shows nothing, so a caller may pass its error on without testing it first, as
// deletePage() does after both a good and a failed deletion.
void showSiteError(const SiteError &error)
{
    if (!error.isEmpty())
        Alert::run(error.title, error.text, {localized("OK")});
}

} // namespace

// Fills two menus: File in the menu bar, and the page listing's own menu, whose commands work on
// the page name determined when that menu opens.
void SKTWindowController::installPageCommands()
{
    QMenu *file = new QMenu(localized("File"), this);
    file->setObjectName(QStringLiteral("fileMenu"));
    // File goes in front of the menu that is first at this moment. On an empty bar the null action
    // makes insertMenu() append it instead.
    QAction *before = menuBar()->actions().isEmpty() ? nullptr : menuBar()->actions().first();
    menuBar()->insertMenu(before, file);

    auto always = [] { return true; };
    std::vector<MenuItem> items;
    for (const ApplicationCommands::Command &c : ApplicationCommands::commands()) {
        // The lambda below captures this copy by value, so it does not depend on the loop's
        // reference when the item is triggered later.
        const QString selector = c.selector;
        items.push_back({c.title, c.shortcut, [this, selector] { ApplicationCommands::perform(selector, this); }, always,
                         selector});
    }
    // An empty item stands between the application's commands and the page items. Without commands
    // it is left out, so the menu does not begin with it.
    if (!items.empty())
        items.push_back({});
    const std::vector<MenuItem> pageItems = {
        {localized("Add Page..."), {}, [this] { showAddNewPageWindow(); }, always, QStringLiteral("showAddNewPageWindow:")},
        {localized("Add Page From Template..."), {}, [this] { showAddNewFromTemplateWindow(); }, always,
         QStringLiteral("showAddNewFromTemplateWindow:")},
        {localized("Add Form Page..."), {}, [this] { showAddNewFormWindow(); }, always,
         QStringLiteral("showAddNewFormWindow:")},
        {localized("Add Base Template..."), {}, [this] { showAddBaseTemplateWindow(); }, always,
         QStringLiteral("showAddBaseTemplateWindow:")},
        {localized("Add Website Header..."), {}, [this] { showAddWebsiteHeader(); }, always,
         QStringLiteral("showAddWebsiteHeader:")},
        {localized("Add Website Footer..."), {}, [this] { showAddWebsiteFooter(); }, always,
         QStringLiteral("showAddWebsiteFooter:")},
        // A blank page joins the open site's listing: outside a site there is none.
        {localized("New Blank Page"), {}, [this] { directlyAddBlankPage(); },
         [this] { return !siteSession().openWebsiteFolderPath.isEmpty(); }, QStringLiteral("directlyAddBlankPage:")},
        // Page documents from elsewhere join the site as a drop on the listing does.
        {localized("Import Multiple Pages..."), {}, [this] {
             const EditionSettings &settings = EditionSettings::shared();
             const QStringList paths = FilePanel::openFiles(localized("Import Multiple Pages"), {},
                                                            {settings.pageDocumentExtension,
                                                             PagePackage::kFormsDocumentExtension});
             for (const QString &path : paths)
                 grabDraggedInPage(nullptr, true, path);
         }, [this] { return !siteSession().openWebsiteFolderPath.isEmpty(); }, QStringLiteral("importMultiplePages:")},
    };
    items.insert(items.end(), pageItems.begin(), pageItems.end());
    // The shared header and footer belong to responsive sites.
    if (EditionSettings::shared().responsiveMode) {
        items.push_back({localized("Add Shared Header"), {}, [this] { directlyAddHeader(); }, always,
                         QStringLiteral("directlyAddHeader:")});
        items.push_back({localized("Add Shared Footer"), {}, [this] { directlyAddFooter(); }, always,
                         QStringLiteral("directlyAddFooter:")});
    }
    addMenuItems(file, items);

    // The page commands act on the tile under the pointer when the menu opened.
    connect(m_pageListingMenu, &QMenu::aboutToShow, this, [this] {
        // The name left from the last opening is cleared before the tile is determined, so it
        // cannot pass for the present choice. The actions are validated last, when the new name is
        // known.
        siteState().selectedPageName.clear();
        determinePageClicked();
        validateActions();
    });
    addMenuItems(m_pageListingMenu, {
        {localized("Duplicate Page"), {}, [this] { duplicatePage(); }, always, QStringLiteral("duplicatePage:")},
        {localized("Delete Page"), {}, [this] { deletePage(); }, always, QStringLiteral("deletePage:")},
        {localized("Insert Blank Page"), {}, [this] { insertBlankPage(); }, always, QStringLiteral("insertBlankPage:")},
    });
}

// ------------------------------------------------------------ the add-page dialog

AddNewPageViewController *SKTWindowController::addNewPageViewController() const
{
    // Gives null when there is no dialog, so callers that have not just made one must test the
    // result.
    return qobject_cast<AddNewPageViewController *>(siteState().addNewPageViewController.data());
}

// Replaces the window's add-page dialog with a fresh one, so no text, template or file type
// carries over from the last use. The old dialog is deleted here, and a pointer to it kept across
// this call must not be used.
AddNewPageViewController *SKTWindowController::makeAddNewPageDialog()
{
    SiteWindowState &state = siteState();
    delete state.addNewPageViewController.data();
    auto *dialog = new AddNewPageViewController(this);
    state.addNewPageViewController = dialog;
    dialog->basicSetup();
    connect(dialog->cancelButton(), &QPushButton::clicked, this, &SKTWindowController::cancelAddNewPageWindowControllerSheet);
    connect(dialog->addNewPageButton(), &QPushButton::clicked, this, [this] { saveNewPage(true); });
    // Choosing a template goes out as an application command. The choice comes back through
    // saveNewPageAndChooseTemplate(), which finds this dialog again and still reads the name and
    // title typed in it.
    connect(dialog->chooseTemplateButton(), &QPushButton::clicked, this,
            [this] { ApplicationCommands::perform(QStringLiteral("showTemplate:"), this); });
    return dialog;
}

namespace {

// Decides which buttons the dialog offers: Blank and Form can be added at once, FromTemplate,
// Header and Footer go on through choosing a template, and BaseTemplate offers both ways.
enum class AddKind { Blank, FromTemplate, Form, BaseTemplate, Header, Footer };

} // namespace

// Sets the values of a plain blank page first, then lets the switch override what differs for the
// kind. A new kind therefore starts out with the blank template, the default page name and an
// empty title.
static void presetDialog(SKTWindowController &window, AddNewPageViewController &d, AddKind kind)
{
    const EditionSettings &e = EditionSettings::shared();
    const bool baseTemplate = window.siteSession().baseTemplateExists();
    const QString blank = QStringLiteral("Blank.") + e.pageDocumentExtension;
    d.selectedTemplateName = blank;
    d.selectedTemplateCategoryFolder = QStringLiteral("blank");
    d.pageFileType = newPageType();
    d.chooseTemplateButton()->setVisible(kind != AddKind::Blank && kind != AddKind::Form);
    // Without this button the way on is the template chooser, which keeps the preset blank
    // template from being added for these three kinds.
    d.addNewPageButton()->setVisible(kind != AddKind::FromTemplate && kind != AddKind::Header
                                     && kind != AddKind::Footer);
    d.mainLaunchpageCheckbox()->setHidden(e.hideMainLaunchPageCheckbox);
    d.applyBaseTemplateCheckbox()->setVisible(baseTemplate);
    // The box starts ticked where the site has a base template. For FromTemplate it is shown but
    // starts unticked, so inheriting is left to the user.
    d.applyBaseTemplateCheckbox()->setChecked(baseTemplate && kind != AddKind::FromTemplate);
    QString title;
    // This proposal stays for Blank, FromTemplate and Form; the other three kinds replace it below
    // with their fixed names.
    QString fileName = window.siteSession().generateDefaultPageName();
    switch (kind) {
    case AddKind::Blank:
    case AddKind::FromTemplate:
        break;
    case AddKind::Form:
        d.pageFileType = PagePackage::kFormsDocumentExtension;
        d.selectedTemplateName = QStringLiteral("Blank.") + PagePackage::kFormsDocumentExtension;
        // The category is a folder name in the template path that launchUsingBaseTemplate() puts
        // together, so it must match where the edition keeps its blank form.
        d.selectedTemplateCategoryFolder = EditionFamily::is(EditionFamily::Family::FormsInBlankCategory) ? QStringLiteral("blank")
                                                                                              : QStringLiteral("forms");
        d.addNewPageButton()->setText(localized("Add Form"));
        break;
    case AddKind::BaseTemplate:
    case AddKind::Header:
    case AddKind::Footer:
        if (kind == AddKind::BaseTemplate) {
            // Takes the edition's main extension, even where newPageType() has just chosen the
            // second one.
            d.pageFileType = e.pageDocumentExtension;
            d.addNewPageButton()->setText(localized("Add Blank"));
            title = QStringLiteral("Base Template");
            fileName = QString(kBaseTemplateName);
        } else {
            title = kind == AddKind::Header ? QStringLiteral("Header") : QStringLiteral("Footer");
            fileName = kind == AddKind::Header ? SiteSession::kSharedHeaderName : SiteSession::kSharedFooterName;
        }
        // Hiding is not enough: launchUsingBaseTemplate() reads the box whether or not it can be
        // seen, so it is unticked as well, and these pages do not inherit from the base template.
        d.applyBaseTemplateCheckbox()->setVisible(false);
        d.applyBaseTemplateCheckbox()->setChecked(false);
        d.fileNameGenerationSegmentedControl()->setVisible(false);
        d.mainLaunchpageCheckbox()->setVisible(false);
        d.pageTitleTextField()->setReadOnly(true);
        d.pageTitleTextField()->setEnabled(false);
        // The fixed name is not typed over.
        d.pageFileNameTextField()->setReadOnly(true);
        break;
    }
    d.pageTitleTextField()->setText(title);
    d.pageFileNameTextField()->setText(fileName);
}

// Presets and opens the dialog that makeAddNewPageDialog() has just made. The pointer is used
// without a test, so that call must come first, as it does in the six methods below.
static void showAddDialog(SKTWindowController &window, AddKind kind, bool savesFirst)
{
    // A document with no loaded file is not saved here, so an untitled page does not go through
    // this step before the dialog opens.
    if (savesFirst && window.document() && !window.document()->loadedFileURL().isEmpty())
        PageFileAnswers::savePage(*window.document(), window.savePanel());
    AddNewPageViewController *d = window.addNewPageViewController();
    presetDialog(window, *d, kind);
    d->open();
}

// Saves the open page before the dialog appears, as the template and form commands also do; the
// base template, header and footer commands pass false and leave that out.
void SKTWindowController::showAddNewPageWindow()
{
    makeAddNewPageDialog();
    showAddDialog(*this, AddKind::Blank, true);
}

void SKTWindowController::showAddNewFromTemplateWindow()
{
    makeAddNewPageDialog();
    showAddDialog(*this, AddKind::FromTemplate, true);
}

void SKTWindowController::showAddNewFormWindow()
{
    makeAddNewPageDialog();
    showAddDialog(*this, AddKind::Form, true);
}

// Nothing is saved ahead of the dialog here. With a site open, launchUsingBaseTemplate() still
// asks the open page to save itself before the new file is added.
void SKTWindowController::showAddBaseTemplateWindow()
{
    makeAddNewPageDialog();
    showAddDialog(*this, AddKind::BaseTemplate, false);
}

void SKTWindowController::showAddWebsiteHeader()
{
    makeAddNewPageDialog();
    showAddDialog(*this, AddKind::Header, false);
}

void SKTWindowController::showAddWebsiteFooter()
{
    makeAddNewPageDialog();
    showAddDialog(*this, AddKind::Footer, false);
}

// Goes straight to the template chooser. The dialog is made but not opened: it merely carries the
// name, type and template until saveNewPageAndChooseTemplate() picks them up.
void SKTWindowController::addNewDirectlyFromTemplate()
{
    AddNewPageViewController *d = makeAddNewPageDialog();
    d->directlySelectFileName = siteSession().generateDefaultPageName();
    d->pageFileType = newPageType();
    d->selectedTemplateName = QStringLiteral("Blank.") + EditionSettings::shared().pageDocumentExtension;
    d->selectedTemplateCategoryFolder = QStringLiteral("blank");
    ApplicationCommands::perform(QStringLiteral("showTemplate:"), this);
}

// Takes the template chosen by the user and carries on with saving. With a dialog present its name
// and title are kept, and just the template and type change.
void SKTWindowController::saveNewPageAndChooseTemplate(const QString &categoryFolder, const QString &fileName)
{
    AddNewPageViewController *d = addNewPageViewController();
    if (!d) {
        // A template chosen for this window without the dialog.
        d = makeAddNewPageDialog();
        d->directlySelectFileName = siteSession().generateDefaultPageName();
    }
    d->selectedTemplateName = fileName;
    d->selectedTemplateCategoryFolder = categoryFolder;
    // The new page takes the type of its template, the part after the last dot: "Plain.v2.qmt"
    // gives "qmt".
    d->pageFileType = QFileInfo(fileName).suffix();
    saveNewPage();
}

// Hides the dialog without deleting it. saveNewPage() relies on this, as it hides the dialog first
// and launchUsingBaseTemplate() reads its fields afterwards.
void SKTWindowController::cancelAddNewPageWindowControllerSheet()
{
    if (AddNewPageViewController *d = addNewPageViewController())
        d->hide();
}

// Checks the name before any file is made, then hands the dialog to launchUsingBaseTemplate(). The
// flag says whether the call came from the dialog's own button, which decides where a refusal is
// shown.
void SKTWindowController::saveNewPage(bool fromDialog)
{
    AddNewPageViewController *d = addNewPageViewController();
    if (!d)
        return;
    // The typed name wins over the one set for direct template choice: "about" with the type "qmt"
    // is checked as "about.qmt". With neither name present, the check receives an empty string.
    QString candidate;
    if (!d->pageFileNameTextField()->text().isEmpty())
        candidate = d->pageFileNameTextField()->text() + u'.' + d->pageFileType;
    else if (!d->directlySelectFileName.isEmpty())
        candidate = d->directlySelectFileName + u'.' + d->pageFileType;
    SiteError error;
    if (!siteSession().runNewFileCreationChecks(candidate, &error)) {
        // A refused name stays in the open dialog with the reason beside it.
        if (fromDialog && d->isVisible()) {
            d->showRefusal(error.title, error.text);
            return;
        }
        // The dialog is put away before the alert runs, so the two are not on screen together.
        cancelAddNewPageWindowControllerSheet();
        showSiteError(error);
        return;
    }
    cancelAddNewPageWindowControllerSheet();
    launchUsingBaseTemplate(d);
}

// Makes the same check as saveNewPage(), but reports a refusal in an alert, for callers without a
// dialog to show it in.
bool SKTWindowController::runNewFileCreationChecks(const QString &fileName)
{
    SiteError error;
    if (siteSession().runNewFileCreationChecks(fileName, &error))
        return true;
    showSiteError(error);
    return false;
}

// Makes the page from the dialog's values. With a site open the template is added to the site and
// opened in this window; without one it is copied to the received pages folder and opened in a new
// window as an untitled page.
void SKTWindowController::launchUsingBaseTemplate(AddNewPageViewController *d)
{
    if (!d)
        return;
    if (d->isVisible())
        cancelAddNewPageWindowControllerSheet();
    const EditionSettings &e = EditionSettings::shared();
    // The path is resources, template folder, category, file name, so a preset blank page ends in
    // "blank/Blank." and the edition's extension.
    const QString templatePackage = Bundle::resourcePath() + u'/' + e.templateFolderName + u'/'
        + d->selectedTemplateCategoryFolder + u'/' + d->selectedTemplateName;
    QString ext = d->pageFileType;
    // A form page keeps the form extension: its page file is PHP.
    if (e.responsiveMode && ext != PagePackage::kFormsDocumentExtension)
        ext = e.legacyPageDocumentExtension.isEmpty() ? QStringLiteral("qmt") : e.legacyPageDocumentExtension;
    const QString typed = d->pageFileNameTextField()->text();
    const QString fileName = !typed.isEmpty() ? typed + u'.' + ext : d->directlySelectFileName + u'.' + d->pageFileType;
    const bool inherit = d->applyBaseTemplateCheckbox()->isChecked();

    SiteSession &session = siteSession();
    if (!session.openWebsiteFolderPath.isEmpty()) {
        siteState().opener.askPageToSaveItself(false);
        // The stock is copied now, because opening the added page gives the document that page's
        // values; finishAddedPage() puts this copy back.
        const LabelTemplateHelper stock = m_document->labelTemplateHelper();
        SiteError error;
        if (!session.addPageFromTemplate(templatePackage, fileName, d->pageTitleTextField()->text(), inherit, &error)) {
            showSiteError(error);
            return;
        }
        // When the page cannot be opened, finishAddedPage() must not run: it would apply the stock
        // to whichever page is still in the window.
        if (openAddedPage(fileName))
            finishAddedPage(stock, false);
        return;
    }
    // No site: an untitled page in a window of its own.
    const QString folder = PagePackage::receivedPagesFolder();
    QDir().mkpath(folder);
    QString target = folder + u'/' + fileName;
    const QFileInfo info(fileName);
    // QFile::copy() does not overwrite, so a free name is found first. If "page.qmt" is taken,
    // "page0.qmt" is tried, then "page1.qmt", and so on.
    for (int n = 0; QFileInfo::exists(target); ++n)
        target = folder + u'/' + QStringLiteral("%1%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
    if (!QFile::copy(templatePackage, target))
        return;
    auto *window = new SKTWindowController;
    // Once shown, the window deletes itself on closing. One that fails to open its page is not
    // shown, so it has to be deleted by hand below.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QString error;
    if (!window->openPage(target, &error)) {
        delete window;
        Alert::run(localized("The page could not be opened"), error, {localized("OK")});
        return;
    }
    // Both calls come after openPage(), which loads the copy. Clearing the file URL then makes the
    // page untitled, instead of belonging to the file in the received pages folder.
    window->document()->setUseBaseTemplateFlag(inherit ? 1 : 0);
    window->document()->setFileURL(QString());
    window->show();
}

// The listing is refreshed first, since a file just added has no tile to find until then. The
// result is true when the tile was found and its page was launched.
bool SKTWindowController::openAddedPage(const QString &fileName)
{
    refreshWebsite();
    ZibNSButton *tile = grabZibButtonWithPageName(fileName);
    return tile && launchSelected(tile);
}

// Completes a page that openAddedPage() has already opened, so m_document now stands for the new
// page while the stock passed in comes from the page before it. The placeholder flag is true for
// blank pages and false for pages made from a template.
void SKTWindowController::finishAddedPage(const LabelTemplateHelper &stock, bool placeholder)
{
    const EditionSettings &e = EditionSettings::shared();
    if (e.labelTemplatePages) {
        // The new page was read with the edition's default stock. A page
        // open before it without any stock has none to hand on.
        if (!stock.templateDescription.isEmpty()) {
            // The document takes the stock first, then the print canvas is reset to it, and the
            // canvas size is read last. The conversion to int drops fractions, so a width of 612.5
            // is confirmed as 612.
            m_document->setLabelTemplateHelper(stock);
            m_printStock->resetPrintCanvas(DataCentre::grabLabelHelper(stock.templateDescription));
            const QSizeF size = m_document->canvasSize();
            m_sheets->setConfirmedCanvasSize(int(size.width()), int(size.height()));
        }
        if (placeholder && wantsPlaceHolder()) {
            m_inserter->addLabelPlaceholder_drag(QPointF(10, 10));
            m_graphicView->update();
        }
    }
    SiteWindowState &state = siteState();
    state.opener.askPageToSaveItself(false);
    refreshWebsite();
    state.opener.askPageToSaveItself(false);
}

// The test for an empty page also keeps a second box from being added to a page that already has
// one.
bool SKTWindowController::wantsPlaceHolder() const
{
    return EditionFamily::is(EditionFamily::Family::LabelMaker) && !m_detached
        && m_document->graphics().empty();
}

void SKTWindowController::addPlaceHolder(bool newProject)
{
    if (!wantsPlaceHolder())
        return;
    // The box comes with the page a site opens on: the user has edited
    // nothing, so nothing is written until they do.
    UndoManager *undo = m_document->undoManager();
    // Registration is off just while the box is added, so undo cannot remove it. There must be no
    // return between this call and the one that enables it again, or later edits would not be
    // recorded.
    undo->disableUndoRegistration();
    m_inserter->addLabelPlaceholder_drag(QPointF(10, 10));
    m_graphicView->update();
    undo->enableUndoRegistration();
    // An existing page, or one without a file, is kept as opened, and its URL is noted if it has
    // one. A page of a new project that has a file goes on to be saved.
    if (!newProject || m_document->fileURL().isEmpty()) {
        pageSave().keepAsOpened();
        if (!m_document->fileURL().isEmpty())
            siteState().pagesShownWithAddressBox.insert(m_document->fileURL());
        return;
    }
    // A page the project was just made with is no page of the user's yet:
    // it holds its box from now on, as an added blank page does.
    m_document->updateChangeCount(SKTDocument::ChangeType::Done);
    siteState().opener.askPageToSaveItself(false);
}

// ------------------------------------------------------------ page commands

void SKTWindowController::deletePage()
{
    // The name was determined when the listing's menu opened. With no name or no open site there
    // is nothing to delete.
    const QString name = selectedPageName();
    SiteSession &session = siteSession();
    if (name.isEmpty() || session.openWebsiteFolderPath.isEmpty())
        return;
    siteState().opener.askPageToSaveItself(false);
    // Compares the whole file name with its extension, unlike duplicatePage(), which compares the
    // name without it. The result merely adds a warning to the question.
    const bool isBaseTemplate = name == EditionSettings::shared().baseTemplateFileName;
    const QString text = QStringLiteral("%1\n%2\n\n%3")
                             .arg(localized("Are you sure you want to delete selected?"),
                                  session.openWebsiteFolderPath + u'/' + name,
                                  isBaseTemplate ? QStringLiteral("This is the base template, deleting this file will "
                                                                  "also impact any documents that are inheriting "
                                                                  "content from the base template.")
                                                 : QString());
    // Delete is the first button, so any other answer leaves the file alone.
    if (Alert::run(localized("Confirm File Deletion"), text, {localized("Delete"), localized("Cancel")})
        != Alert::FirstButton)
        return;
    bool addedBlank = false;
    SiteError error;
    // The listing is refreshed whether or not the deletion succeeded, so it shows what the folder
    // holds before a message appears. addedBlank reports that the session put in a starter page
    // because none was left.
    session.deletePageArray({name}, &addedBlank, &error);
    refreshWebsite();
    showSiteError(error);
    if (addedBlank)
        Alert::run(localized("Active project needs at least one file"),
                   QStringLiteral("You have deleted all the files in this folder.\n\nAn active project needs to have "
                                  "at least one file, a default starter document has been added."),
                   {localized("OK")});
}

void SKTWindowController::duplicatePage()
{
    const QString name = selectedPageName();
    SiteSession &session = siteSession();
    if (name.isEmpty() || session.openWebsiteFolderPath.isEmpty())
        return;
    // completeBaseName() drops just the last extension, so the base template is recognised
    // whichever page extension it has.
    if (QFileInfo(name).completeBaseName() == kBaseTemplateName)
        m_document->setDuplicateBasetemplateFlag(true);
    siteState().opener.askPageToSaveItself(false);
    const QString text = QStringLiteral("Are you sure you wish to duplicate \"%1\"?\n\nThis file is located at\n%2")
                             .arg(name, session.openWebsiteFolderPath + u'/' + name);
    if (Alert::run(localized("Confirm File Duplication"), text, {localized("Copy"), localized("Cancel")})
        != Alert::FirstButton)
        return;
    SiteError error;
    // An empty name means the copy failed, and the error then holds the reason.
    const QString copy = session.duplicatePage(name, &error);
    if (copy.isEmpty()) {
        showSiteError(error);
        return;
    }
    openAddedPage(copy);
    // The order is written after openAddedPage() has refreshed the listing, when the copy can have
    // its place in it.
    if (EditionSettings::shared().orderedPages)
        session.writePageOrderIndexFile();
}

// Adds a page without the dialog: the session picks the name and returns it, or returns an empty
// string on failure. Unlike a page from the dialog, this one may receive the label placeholder.
void SKTWindowController::directlyAddBlankPage()
{
    SiteSession &session = siteSession();
    if (session.openWebsiteFolderPath.isEmpty())
        return;
    siteState().opener.askPageToSaveItself(false);
    const LabelTemplateHelper stock = m_document->labelTemplateHelper();
    SiteError error;
    const QString added = session.directlyAddBlankPage(&error);
    if (added.isEmpty()) {
        showSiteError(error);
        return;
    }
    if (openAddedPage(added))
        finishAddedPage(stock, true);
}

void SKTWindowController::insertBlankPage()
{
    SiteSession &session = siteSession();
    if (session.openWebsiteFolderPath.isEmpty())
        return;
    determinePageClicked();
    // The position is taken before the page is added, because the refresh below can shift the
    // tiles.
    const int position = session.indexOfTile(selectedPageName());
    siteState().opener.askPageToSaveItself(false);
    const LabelTemplateHelper stock = m_document->labelTemplateHelper();
    const QString added = session.generateDefaultPageName() + u'.' + EditionSettings::shared().pageDocumentExtension;
    SiteError error;
    if (!session.addBlankPage(added, &error)) {
        showSiteError(error);
        return;
    }
    refreshWebsite();
    const int now = session.indexOfTile(added);
    // If either tile is not found, the new page stays where the refresh put it.
    if (position >= 0 && now >= 0) {
        // The new page takes the place of the clicked one, which moves back by one. With tiles A,
        // B, C and the new page last, clicking B gives position 1 and now 3, and the move makes A,
        // new, B, C.
        session.siteIconArray.move(now, position);
        if (EditionSettings::shared().orderedPages)
            session.writePageOrderIndexFile();
    }
    if (openAddedPage(added))
        finishAddedPage(stock, true);
}

void SKTWindowController::showMultiDocEditorAlert()
{
    // The command as this edition's bar holds it.
    const QString open = menuPathOf(QStringLiteral("openWebsite:"));
    // The menu path is added below the text when the edition's menus have the command; otherwise
    // the message ends with the sentence itself.
    const int answer = Alert::run(localized("Currently running in single document mode"),
                                  QStringLiteral("Please open website in multi-doc editor mode to add header and footer.")
                                      + (open.isEmpty() ? QString() : QStringLiteral("\n\n") + open),
                                  {localized("Show Me How"), localized("OK")});
    if (answer != Alert::FirstButton)
        return;
    // The edition's video tutorials show opening a website; editions without
    // them have their web page.
    const EditionSettings &e = EditionSettings::shared();
    const QString link = e.videoTutorialsLink.isEmpty() ? e.editionWebsiteLink : e.videoTutorialsLink;
    // Strict mode makes a malformed link an invalid URL instead of having Qt try to correct it. An
    // edition with neither link opens nothing.
    if (!link.isEmpty())
        Workspace::openURL(QUrl(link, QUrl::StrictMode));
}

// Adds a shared header or footer to the site and opens it. Without page tiles there is no site
// listing to add to, so the user is told how to open a website. The page does not pass through
// finishAddedPage(), so it gets neither the earlier page's stock nor a placeholder.
static void addSharedPage(SKTWindowController &window, const QString &templateName)
{
    if (window.pageTiles().isEmpty()) {
        window.showMultiDocEditorAlert();
        return;
    }
    // The open page is saved first, because launching the new tile puts another page in this
    // window.
    if (window.document() && !window.document()->loadedFileURL().isEmpty())
        PageFileAnswers::savePage(*window.document(), window.savePanel());
    SiteError error;
    const QString added = window.siteSession().addWebsiteHeaderPage(templateName, &error);
    if (added.isEmpty()) {
        showSiteError(error);
        return;
    }
    window.refreshWebsite();
    if (ZibNSButton *tile = window.grabZibButtonWithPageName(added))
        window.launchSelected(tile);
}

// The extension is fixed here and does not follow the edition's page extensions, and the same
// holds for the footer.
void SKTWindowController::directlyAddHeader()
{
    addSharedPage(*this, SiteSession::kSharedHeaderName + QStringLiteral(".qmt"));
}

void SKTWindowController::directlyAddFooter()
{
    addSharedPage(*this, SiteSession::kSharedFooterName + QStringLiteral(".qmt"));
}
