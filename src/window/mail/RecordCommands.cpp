// Personalised designs and person records: the merge-tag boxes of the
// Personalization menu, the contact picker, and the record forms that make
// and edit record pages.
#include "window/mail/RecordCommands.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageThumbnails.h"
#include "model/BaseTemplate.h"

#include "window/JobWindow.h"

#include "canvas/SKTGraphicView.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "insertion/PersonalizationBoxes.h"
#include "model/SKTDocument.h"
#include "window/PageFileAnswers.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/ImageResources.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "site/RecordPages.h"
#include "site/SiteSession.h"
#include "window/ApplicationOwned.h"
#include "window/DocumentWindows.h"
#include "window/mail/AddNewHumanPatientViewController.h"
#include "window/mail/ContactViewController.h"
#include "window/print/PrintCommands.h"
#include "window/listing/ZibNSButton.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {

// The deleter posts deleteLater instead of deleting at once, because the last reference can be
// dropped while one of the widget's own signals, such as a Save click, is still running. The
// QPointer covers the other way a widget ends: if its Qt parent has destroyed it first, the
// deleter finds null and does nothing. T has to be a QObject for both to work.
template <class T> std::shared_ptr<T> heldByDocument(T *controller)
{
    QPointer<T> guard(controller);
    return std::shared_ptr<T>(controller, [guard](T *) {
        if (guard)
            guard->deleteLater();
    });
}

// The template is recognised by its page name alone, so renaming a page can turn this answer
// around.
bool isBaseTemplate(const SKTDocument &d)
{
    return d.pageName() == kBaseTemplateName;
}

void refuseBaseTemplate()
{
    Alert::run(localized("This is the base template"),
               localized("You're currently editing the base template, this is not a patient profile.\n\nBase template "
                         "is reserved for common clinic information that you wish to be included on all profiles.  "
                         "Examples are clinic name, contact information and operating hours.\n\nOnly one base "
                         "template is allowed per patient database."),
               {localized("OK")});
}

// True means the user has already been told, so a caller just returns. The save methods ask this,
// not the methods that open a form, so in a read-only edition a record can still be looked at in
// its form.
bool recordsAreReadOnly()
{
    if (!EditionSettings::shared().readOnlyDocuments)
        return false;
    Alert::run(localized("Records cannot be changed"), localized("This edition shows records without changing them."),
               {localized("OK")});
    return true;
}

// The form's photo wins over the edition's logo. With neither, the result is a null image, which
// callers test for before they store or show it.
QImage recordThumbnail(const RecordFormView *form)
{
    if (!form->photo().isNull())
        return form->photo();
    const QString logo = EditionSettings::shared().editionLogoImage;
    return logo.isEmpty() ? QImage() : ImageResources::named(logo);
}

} // namespace

// The main window is the QObject parent. That ends this object with its window, and it also makes
// it the direct child that keepTicksOfAnsweringWindow searches for.
RecordCommands::RecordCommands(JobWindow *window, Hooks hooks)
    : QObject(window->mainWindow()), m_window(window), m_hooks(std::move(hooks))
{
}

// The returned entries capture this object and its window as plain pointers, so they must not be
// called once either is gone.
std::vector<RecordCommands::Command> RecordCommands::commands()
{
    JobWindow *w = m_window;
    // The test runs each time isEnabled is called, not when the list is built, so one set of
    // commands follows the window as pages open and close.
    auto pageOpen = [w] { return !w->isDetached(); };
    struct Tag
    {
        const char *selector;
        const char *title;
        const char *tag;
    };
    static const Tag tags[] = {
        {"addPersonalizationFirstName:", "First Name", "[FIRST_NAME]"},
        {"addPersonalizationLastName:", "Last Name", "[LAST_NAME]"},
        {"addPersonalizationTitle:", "Title", "[TITLE]"},
        {"addPersonalizationCompanyName:", "Company Name", "[COMPANY_NAME]"},
        {"addPersonalizationJobTitle:", "Job Title", "[JOB_TITLE]"},
        {"addPersonalizationEmail:", "Email", "[EMAIL]"},
        {"addPersonalizationPhone:", "Phone", "[PHONE]"},
        {"addPersonalizationAddressStreet:", "Street", "[STREET]"},
        {"addPersonalizationAddressCity:", "City", "[CITY]"},
        {"addPersonalizationAddressState:", "State", "[STATE]"},
        {"addPersonalizationAddressZipCode:", "Zip Code", "[ZIPCODE]"},
        {"addPersonalizationAddressCountry:", "Country", "[COUNTRY]"},
    };
    std::vector<Command> items;
    for (const Tag &t : tags) {
        // Each entry keeps its own copy of the tag. Choosing First Name hands m_hooks.insert a
        // function that adds "[FIRST_NAME]"; the inserter is looked up when that function runs,
        // not here.
        const QString tag = QString::fromLatin1(t.tag);
        items.push_back({localized(t.title), QString::fromLatin1(t.selector),
                         [this, w, tag] {
                             m_hooks.insert([w, tag] { PersonalizationBoxes::addPersonTag(*w->inserter(), tag); });
                         },
                         pageOpen});
    }
    items.push_back({localized("Address"), QStringLiteral("addPersonalizationAddress:"),
                     [this, w] { m_hooks.insert([w] { PersonalizationBoxes::addPerson_FullAddress(*w->inserter()); }); },
                     pageOpen});
    items.push_back({localized("Address Book..."), QStringLiteral("showContacts:"), [this] { launchContactList(); },
                     pageOpen});
    // Record commands need an open site folder as well as a page, since a new record becomes a
    // page of that site.
    auto inSite = [w] { return !w->isDetached() && !w->siteSession().openWebsiteFolderPath.isEmpty(); };
    items.push_back({localized("Add New Patient..."), QStringLiteral("showAddNewHumanPatientWindow:"),
                     [this] { showAddNewHumanPatientWindow(); }, inSite});
    // The patient and profile entries come in pairs with equal titles; the selector is what tells
    // the person form from the pet form.
    items.push_back({localized("Add New Patient..."), QStringLiteral("showAddNewPatientWindow:"),
                     [this] { showAddNewPatientWindow(); }, inSite});
    items.push_back({localized("Update Profile..."), QStringLiteral("showUpdateHumanPatientProfileWindow:"),
                     [this] { showUpdateRecordWindow(false); }, inSite});
    items.push_back({localized("Update Profile..."), QStringLiteral("showUpdatePatientProfileWindow:"),
                     [this] { showUpdateRecordWindow(true); }, inSite});
    return items;
}

// ------------------------------------------------------------ contact picker

namespace {

// The one picker of the application, held by it; each window keeps its own
// ticks, shown again when the picker opens for it. A window that closes
// leaves its ticks to the next window that opens the picker afresh, as when
// a single document makes way for its folder. `making` is set while a large
// book is read for it, so a second Address Book... leaves that one to come up.
struct ApplicationContactPicker
{
    QPointer<ContactViewController> picker;
    QList<ContactViewController::PersonTicks> leftByClosedWindow;
    bool making = false;
};

ApplicationContactPicker &applicationContactPicker()
{
    return applicationOwned<ApplicationContactPicker>();
}

} // namespace

// A window without ticks leaves the list of an earlier closed window as it is; one with ticks
// replaces that list rather than adding to it.
RecordCommands::~RecordCommands()
{
    // Once the picker has ended with the application there is none to hand on to.
    if (m_pickerTicks.isEmpty() || !QCoreApplication::instance())
        return;
    ApplicationContactPicker &held = applicationContactPicker();
    if (held.picker)
        held.leftByClosedWindow = m_pickerTicks;
}

// Static, because the picker outlives the window that made it and knows just the window it answers
// now. The RecordCommands to update is found through that window; with no window, or none among
// its direct children, the ticks are not kept.
void RecordCommands::keepTicksOfAnsweringWindow(const ContactViewController &picker)
{
    QWidget *window = picker.answeringWindow();
    if (auto *records = window ? window->findChild<RecordCommands *>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
        records->m_pickerTicks = picker.ticks();
}

void RecordCommands::launchContactList()
{
    // A large book is read while the picker is made, under its progress
    // window; a second Address Book... meanwhile leaves that one to come up.
    ApplicationContactPicker &held = applicationContactPicker();
    if (!held.picker && held.making)
        return;
    if (!held.picker) {
        // held.picker stays null until the constructor has returned, so this flag is the one sign
        // a nested call has that a picker is on its way.
        held.making = true;
        auto *picker = new ContactViewController(m_window->mainWindow());
        held.making = false;
        held.picker = picker;
        // Closed, the picker leaves its window: a window that then closes
        // (the single document making way for a folder) would take the
        // picker with it. The window keeps the ticks it closes with.
        auto leaveWindow = [picker] {
            // The ticks are read first, while the picker still has the window they belong to. The
            // windowFlags argument below matters: setParent without it would reset the flags that
            // make the picker a window.
            keepTicksOfAnsweringWindow(*picker);
            picker->hide();
            if (picker->parentWidget())
                picker->setParent(nullptr, picker->windowFlags());
        };
        // The picker is the context of these connections, and the lambdas capture it rather than
        // `this`: they are made once, by whichever window opens the picker first, and go on
        // working after that window has closed.
        connect(picker, &QDialog::finished, picker, leaveWindow);
        // The picks are the merge list of the window the picker answers;
        // another window keeps its own.
        connect(picker, &ContactViewController::recordsPicked, picker, [picker](const QList<MergeRecord> &records) {
            // The window is asked for when the signal arrives, so the picks go to the present one.
            // The cast gives null for no window or one of another class, and the picks are then
            // dropped.
            if (auto *window = dynamic_cast<JobWindow *>(picker->answeringWindow()))
                PrintCommands::of(*window)->setMergeRecords(records);
        });
        connect(picker, &ContactViewController::commandSent, picker, [picker, leaveWindow](const QString &selector) {
            if (selector == QLatin1String("cancelModalSheet:")) {
                leaveWindow();
                return;
            }
            // The main window's document makes the copies.
            auto *window = dynamic_cast<JobWindow *>(picker->answeringWindow());
            // Any other selector is run as the window's own action, and just when that action is
            // enabled, so the picker cannot start something the menu would refuse.
            QAction *a = window ? window->actionForSelector(selector) : nullptr;
            if (a && a->isEnabled())
                a->trigger();
            else
                qCInfo(lcMail) << "no document answers" << selector;
        });
    }
    ContactViewController *picker = held.picker;
    QWidget *window = m_window->mainWindow();
    // Open for this window already: it comes to the front as it is.
    if (picker->isVisible() && picker->answeringWindow() == window) {
        // Returning here also skips showTicks, which would replace the ticks the user has just
        // made with the older copy in m_pickerTicks.
        picker->raise();
        return;
    }
    // This has to come before setAnsweringWindow. If the picker is open for window A and is now
    // wanted by B, A's ticks must be stored while the picker still names A; afterwards they would
    // land in B.
    if (picker->isVisible())
        keepTicksOfAnsweringWindow(*picker);
    // Qt hides a widget when its parent changes, so a picker moved from another window needs the
    // open() below to be seen again.
    if (picker->parentWidget() != window)
        picker->setParent(window, picker->windowFlags());
    picker->setAnsweringWindow(window);
    // The first opening for a window takes the ticks left by a closed one and empties that list.
    // If A closes with three ticks, B's first opening shows those three, and C's first opening
    // after that finds none. Later openings keep to the window's own ticks, even when there are
    // none.
    if (!std::exchange(m_pickerShown, true))
        m_pickerTicks = std::exchange(held.leftByClosedWindow, {});
    picker->showTicks(m_pickerTicks);
    picker->open();
    picker->raise();
}

// Null until the picker has first been opened, and again after discardContactList.
ContactViewController *RecordCommands::contactViewController()
{
    return applicationContactPicker().picker.data();
}

// Deleting clears the QPointer, so a later launch would make a new picker, and windows that close
// afterwards see there is none and hand nothing on. Deleting null does nothing, so a picker that
// was never made is no special case.
void RecordCommands::discardContactList()
{
    ApplicationContactPicker &held = applicationContactPicker();
    delete held.picker.data();
    held.leftByClosedWindow.clear();
}

// ------------------------------------------------------------ new records

void RecordCommands::prepareNewRecordForm(RecordFormView *form)
{
    const EditionSettings &e = EditionSettings::shared();
    form->selectedTemplateCategoryFolder = QStringLiteral("blank");
    // saveNewRecord joins these two parts into the template path: the resource folder, the
    // template folder, "blank", then "Blank." with the page extension.
    form->selectedTemplateName = QStringLiteral("Blank.") + e.pageDocumentExtension;
    form->prepareNewRecord(m_window->siteSession().generateDefaultPageName());
}

void RecordCommands::showAddNewHumanPatientWindow()
{
    if (m_window->isDetached())
        return;
    // The open page is saved before the form shows, because a successful Save there goes on to
    // open the new page in this window.
    m_hooks.saveOpenPage();
    openPersonRecordSheet([this](RecordFormView *form) { prepareNewRecordForm(form); }, &RecordCommands::saveNewRecord);
}

// Serves new and existing records alike: `fill` sets the starting values and `save` is the member
// function the Save button calls. The document's slot holds the sheet, so it stays alive between
// this call and the click.
void RecordCommands::openPersonRecordSheet(const std::function<void(RecordFormView *)> &fill, SaveRecord save)
{
    SKTDocument &d = *m_window->document();
    if (const auto &old = DocumentWindowSlots::of(d).addNewHumanPatientViewController())
        old->hide();
    auto *sheet = new AddNewHumanPatientViewController(m_window->mainWindow());
    DocumentWindowSlots::of(d).setAddNewHumanPatientViewController(heldByDocument(sheet));
    if (!EditionFamily::is(EditionFamily::Family::NarrowRecordSheet))
        sheet->resize(700, sheet->sizeHint().height());
    fill(sheet->form());
    // Save gets the sheet as its container and decides itself when to close it, which is how a
    // refused save can leave the form open. Cancel rejects the sheet without calling any save.
    connect(sheet->saveButton(), &QPushButton::clicked, this, [this, sheet, save] { (this->*save)(sheet->form(), sheet); });
    connect(sheet->cancelButton(), &QPushButton::clicked, sheet, &QDialog::reject);
    sheet->open();
}

void RecordCommands::showAddNewPatientWindow()
{
    if (m_window->isDetached())
        return;
    m_hooks.saveOpenPage();
    openPetRecordPopover([this](RecordFormView *form) { prepareNewRecordForm(form); }, &RecordCommands::saveNewRecord);
}

// The pet counterpart of openPersonRecordSheet. The form is made without a parent and is shown by
// the window's popover, so Cancel closes the widget where the sheet is rejected.
void RecordCommands::openPetRecordPopover(const std::function<void(RecordFormView *)> &fill, SaveRecord save)
{
    SKTDocument &d = *m_window->document();
    auto *form = new AddNewPatientViewController;
    DocumentWindowSlots::of(d).setAddNewPatientViewController(heldByDocument(form));
    if (!EditionFamily::is(EditionFamily::Family::CompactPetRecordForm))
        form->setMinimumWidth(670);
    fill(form->form());
    connect(form->saveButton(), &QPushButton::clicked, this, [this, form, save] { (this->*save)(form->form(), form); });
    connect(form->cancelButton(), &QPushButton::clicked, form, &QWidget::close);
    m_window->showZibPopOver(form);
}

void RecordCommands::saveNewRecord(RecordFormView *form, QWidget *container)
{
    if (recordsAreReadOnly())
        return;
    const EditionSettings &e = EditionSettings::shared();
    const QString fileName = form->pageFileNameTextField->text() + u'.' + e.pageDocumentExtension;
    // A refused name keeps the form open with everything typed.
    if (!m_window->runNewFileCreationChecks(fileName))
        return;
    m_window->graphicView()->setFocus();
    const QString templatePackage = Bundle::resourcePath() + u'/' + e.templateFolderName + u'/'
                                    + form->selectedTemplateCategoryFolder + u'/' + form->selectedTemplateName;
    SiteError error;
    // A failure returns before the container is closed, so the typed record is still there after
    // the alert.
    if (!RecordPages::addRecordPage(m_window->siteSession(), templatePackage, fileName, form->recordText(), form->creationTitle(), &error)) {
        Alert::run(error.title, error.text, {localized("OK")});
        return;
    }
    // The picture is taken out of the form first, since the form is not used again once its
    // container has closed.
    const QImage thumbnail = recordThumbnail(form);
    container->close();
    // PageThumbnails works on the window's current document, which is the new page once
    // openAddedPage has succeeded. Without that test the picture could be stored for the page that
    // was open before.
    if (m_hooks.openAddedPage(fileName) && !thumbnail.isNull())
        PageThumbnails(*m_window->document()).saveCustomScreenshot(thumbnail);
    if (ZibNSButton *tile = m_window->findCurrentlySelectedZibButton(fileName); tile && !thumbnail.isNull())
        tile->setImage(thumbnail);
}

// ------------------------------------------------------------ open records

void RecordCommands::showUpdateRecordWindow(bool veterinary)
{
    if (m_window->isDetached())
        return;
    SKTDocument &d = *m_window->document();
    if (isBaseTemplate(d)) {
        refuseBaseTemplate();
        return;
    }
    const QString fileName = QFileInfo(d.fileURL()).fileName();
    ZibNSButton *tile = m_window->findCurrentlySelectedZibButton(fileName);
    // The photo is used when the tile really belongs to this page; a tile of another page would
    // put a stranger's picture in the form. Otherwise the form starts with no photo.
    const QImage photo = tile && tile->pageName() == fileName ? tile->image() : QImage();
    // The document is captured by reference, which holds because both open methods run `fill`
    // before they return.
    auto fill = [&d, photo](RecordFormView *form) { form->fillFromRecord(d.profileDictionary(), d.pageName(), photo); };
    if (veterinary)
        openPetRecordPopover(fill, &RecordCommands::saveUpdatedRecord);
    else
        openPersonRecordSheet(fill, &RecordCommands::saveUpdatedRecord);
}

void RecordCommands::saveUpdatedRecord(RecordFormView *form, QWidget *container)
{
    SKTDocument &d = *m_window->document();
    if (recordsAreReadOnly())
        return;
    // The form's values are laid over the stored record, so keys the form does not have survive. A
    // person form has no "Pet Name", for example, and saving it leaves any stored one untouched.
    QVariantMap record = d.profileDictionary();
    const QVariantMap values = form->values();
    for (auto it = values.begin(); it != values.end(); ++it)
        record.insert(it.key(), it.value());
    d.setProfileDictionary(record);
    // A taken name keeps the old one (after its own alert); the values are
    // saved either way.
    const QString newName = form->pageFileNameTextField->text();
    // An unchanged name skips the rename altogether. The steps below ask the document for its URL
    // and name again instead of reusing earlier ones, as both may be new after this.
    const bool renamed = newName != d.pageName() && PageFileAnswers::renamePageFile(d, newName);
    const QImage thumbnail = recordThumbnail(form);
    if (!thumbnail.isNull())
        PageThumbnails(d).saveCustomScreenshot(thumbnail);
    QString error;
    if (!PageFileSave(d).saveThisPage(d.fileURL(), false, &error) && !error.isEmpty())
        Alert::run(localized("The record could not be saved"), error, {localized("OK")});
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    if (renamed)
        nc.post(QStringLiteral("websiteUpdated"), &d);
    // The pet form is itself in a popover, so it closes before the profile popover is asked for.
    // The person sheet stays until the tile has been updated at the end.
    if (form->kind() == RecordFormView::Kind::Veterinary)
        container->close();
    // Checked again although the template was refused when the form opened, since the rename above
    // can change the page's name.
    if (!isBaseTemplate(d) && EditionSettings::shared().profilePopoverEnabled)
        nc.post(QStringLiteral("displayProfilePopover"), &d);
    updateCurrentPageTitle();
    if (ZibNSButton *tile = m_window->findCurrentlySelectedZibButton(QFileInfo(d.fileURL()).fileName()); tile && !thumbnail.isNull())
        tile->setImage(thumbnail);
    if (form->kind() == RecordFormView::Kind::Human)
        container->close();
}

void RecordCommands::updateCurrentPageTitle()
{
    const QString fileName = QFileInfo(m_window->document()->fileURL()).fileName();
    ZibNSButton *tile = m_window->findCurrentlySelectedZibButton(fileName);
    // Without the name test, a tile standing for another page would be given this page's title.
    if (!tile || tile->pageName() != fileName)
        return;
    // The tile's stored info and its visible label are set from the same name, so that they agree;
    // a tile may have no label.
    tile->tileInfo().pageTitle = m_window->document()->pageOfficialName();
    if (QLabel *label = tile->pageTitleLabel()) {
        label->setText(m_window->document()->pageOfficialName());
        label->update();
    }
}
