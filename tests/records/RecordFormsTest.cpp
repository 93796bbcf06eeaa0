// Person and pet records made and edited from the Profile menu of the
// record editions, in a real site folder: the form, the record page it
// writes, what the page reads back, and the refusals.
#include "RecordsTestSupport.h"
#include "pagefile/PageFileRead.h"

#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "platform/NotificationCenter.h"
#include "widgets/SegmentedControl.h"
#include "window/choosers/ProfileViewController.h"
#include "window/listing/ZibNSButton.h"
#include "window/DocumentWindows.h"
#include "window/mail/AddNewHumanPatientViewController.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using recordstest::RecordsAppTest;

// Takes record forms through their whole life in a running edition: opened from the Profile menu,
// filled by key events, saved by a click, then checked in the window, in the document and in the
// file on disk. openSite() builds the folder and must come first, since it also sets the path the
// tests use to find pages. choose() runs a menu command, shownForm() finds the form it brought up,
// and saveOf() finds the button that ends it. Checks of saved values often read the page again
// first, so that they test the file and not what the document still holds in memory.
class RecordFormsTest : public RecordsAppTest
{
protected:
    // The site gets a base template and one ordinary page, "page1", which later serves as a name
    // already taken. On failure the result is null and the alerts raised so far are printed.
    SKTWindowController *openSite(const QString &edition)
    {
        startEdition(edition);
        const QString folder = siteWith(root + QStringLiteral("/records"), {QStringLiteral("basetemplate"),
                                                                          QStringLiteral("page1")});
        site = folder;
        SKTWindowController *w = delegate->launchSelectedWebsite(folder, false);
        EXPECT_NE(w, nullptr) << alertTitles().join(u';').toStdString();
        return w;
    }
    // Hides the base class method of the same name, hence the qualified call inside. A failed
    // ASSERT leaves only this helper and not the test, so callers go on to check that the form
    // they expect is there.
    void choose(SKTWindowController *w, const QStringList &path)
    {
        QString why;
        ASSERT_TRUE(RecordsAppTest::choose(w, path, &why)) << why.toStdString();
        settle();
    }
    // Forms that are hidden are passed over, so a form left from an earlier command is not
    // mistaken for the current one. Null means no form is on screen, which one test uses to show
    // that a command was refused.
    static RecordFormView *shownForm(SKTWindowController *w)
    {
        for (RecordFormView *f : w->findChildren<RecordFormView *>())
            if (f->isVisible())
                return f;
        // The form may sit in a top-level window that is not a child of w, so the search widens to
        // all of them. It could then find a form of another window, so a form should not be left
        // showing.
        for (QWidget *top : QApplication::topLevelWidgets())
            for (RecordFormView *f : top->findChildren<RecordFormView *>())
                if (f->isVisible())
                    return f;
        return nullptr;
    }
    // Keys go in at the cursor and replace a selection, so callers use selectAll() first when they
    // want to overwrite. Unlike setText(), they have no effect on a disabled field.
    static void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        // Letters beyond ASCII arrive as key events carrying their text.
        for (const QChar c : text) {
            // toLatin1() gives a plain char for keyClick(), which suits ASCII only. A letter such
            // as U+00EB is above 0x80 and takes the other way, as a press and release with the
            // letter as text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
                continue;
            }
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // The button belongs to the widget around the form, sheet or popover, so the search starts at
    // the form's parent.
    static QPushButton *saveOf(RecordFormView *form)
    {
        return form->parentWidget()->findChild<QPushButton *>(QStringLiteral("saveButton"));
    }
    // Absolute path of the open site folder, set by openSite() and without a trailing slash.
    QString site;
};

// One record is followed from creation to renaming, and each step builds on the file name and
// values the step before left behind.
TEST_F(RecordFormsTest, HumanRecordIsMadeRefusedRenamedAndKeepsItsValues)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta"));
    ASSERT_NE(w, nullptr);
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    auto *sheet = qobject_cast<AddNewHumanPatientViewController *>(form->parentWidget());
    ASSERT_NE(sheet, nullptr);
    // The document's slot must hold the very sheet that is on screen.
    EXPECT_EQ(DocumentWindowSlots::of(*w->document()).addNewHumanPatientViewController().get(), sheet);
    EXPECT_EQ(sheet->width(), 700);
    typeInto(form->firstNameTextField, QStringLiteral("A"));
    typeInto(form->lastNameTextField, QStringLiteral("B"));
    typeInto(form->petChartNumberTextField, QStringLiteral("7"));
    // The name is built from first name, last name and chart number: "A", "B" and "7" give "AB7".
    // While it is generated the field is closed to typing.
    EXPECT_EQ(form->pageFileNameTextField->text(), QStringLiteral("AB7"));
    EXPECT_FALSE(form->pageFileNameTextField->isEnabled());
    apptest::saveShot(sheet, root, QStringLiteral("human-record-sheet"));

    // A taken name: refused, the sheet stays open and filled.
    QTest::mouseClick(form->fileNameGenerationSegmentedControl->segment(1), Qt::LeftButton);
    // The second segment hands the name over to the user. Without the enabled field the keys typed
    // below would be lost.
    ASSERT_TRUE(form->pageFileNameTextField->isEnabled());
    form->pageFileNameTextField->selectAll();
    typeInto(form->pageFileNameTextField, QStringLiteral("page1"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    ASSERT_FALSE(Alert::recorded().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(form->firstNameTextField->text(), QStringLiteral("A"));
    // The refusal must not fall back on the generated name and leave a page under it.
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/AB7.rvaprofile")));

    // Its own name: the record page is made and read.
    form->pageFileNameTextField->selectAll();
    typeInto(form->pageFileNameTextField, QStringLiteral("AB7"));
    // The notes hold the end of an HTML comment and text shaped like an end marker. A page that
    // stored them unescaped could cut the value short, so both must come back whole.
    form->petNotesTextView->setPlainText(QStringLiteral("a --> b\n--NotesENDSTRING====> c"));
    form->petBirthdateDatePicker->setDate(QDate(1980, 3, 5));
    // A default-constructed QLocale copies the current default. It is put back right after the
    // save, so the checks below and later tests run under the locale they started with.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    QLocale::setDefault(saved);
    const QString page = site + QStringLiteral("/AB7.rvaprofile");
    ASSERT_TRUE(QFileInfo::exists(page)) << alertTitles().join(u';').toStdString();
    EXPECT_FALSE(sheet->isVisible());
    // Neither the group nor other users may read the page, as it holds a person's details.
    EXPECT_EQ(QFileInfo(page).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    SKTDocument *d = w->document();
    EXPECT_EQ(QFileInfo(d->fileURL()).fileName(), QStringLiteral("AB7.rvaprofile"));
    EXPECT_EQ(d->pageOfficialName(), QStringLiteral("A B"));
    const QString text = pageFileText(page);
    EXPECT_TRUE(text.contains(QStringLiteral("<!--USE BASE TEMPLATE-->")));
    EXPECT_TRUE(text.contains(QStringLiteral("<!--PAGETITLESTART==A B==PAGETITLEEND-->"))) << text.right(600).toStdString();
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Owner First Name")).toString(), QStringLiteral("A"));
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Notes")).toString(),
              QStringLiteral("a --> b\n--NotesENDSTRING====> c"));
    // Written in English under a German locale, read back in English.
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Pet Birth Date")).toString(), QStringLiteral("Mar 05 1980"));
    // Making a record also brings up its popover, with no further command.
    ASSERT_NE(w->profilePopover(), nullptr);
    EXPECT_TRUE(w->profilePopover()->isVisible());

    // Update: the values are there; a save without renaming posts no
    // "websiteUpdated" and the title gains the ID.
    int siteUpdates = 0;
    // The counter runs through the next three saves: it must stay 0 while the file name is
    // unchanged, also when a rename is refused, and reach 1 with the rename that succeeds.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("websiteUpdated"), w,
                                                    [&siteUpdates](const NotificationCenter::Notification &) { ++siteUpdates; });
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    form = shownForm(w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->firstNameTextField->text(), QStringLiteral("A"));
    EXPECT_EQ(form->petBirthdateDatePicker->date(), QDate(1980, 3, 5));
    // Nothing is selected, so the key adds to the loaded value and "A" becomes "Ax".
    typeInto(form->firstNameTextField, QStringLiteral("x"));
    EXPECT_EQ(form->pageFileNameTextField->text(), QStringLiteral("AB7")); // the open record's name stays
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    EXPECT_EQ(siteUpdates, 0);
    // On creation the title was "A B". After an update it is first name, last name and chart
    // number, so "Ax", "B" and "7" give "Ax B 7".
    EXPECT_EQ(d->pageOfficialName(), QStringLiteral("Ax B 7"));
    // Reads the page from disk again, so the two values below come from the file.
    ASSERT_TRUE(PageFileRead(*d, w->pageReadOptions()).refreshDocument());
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Notes")).toString(),
              QStringLiteral("a --> b\n--NotesENDSTRING====> c"));
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Owner First Name")).toString(), QStringLiteral("Ax"));

    // Renaming onto a taken name: "File Conflict", the values still saved.
    Alert::clearRecorded();
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    form = shownForm(w);
    ASSERT_NE(form, nullptr);
    form->petChartNumberTextField->setText(QStringLiteral("8"));
    // setText() fills the name field whether or not it is open to typing.
    form->pageFileNameTextField->setText(QStringLiteral("page1"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("File Conflict"))) << alertTitles().join(u';').toStdString();
    EXPECT_EQ(siteUpdates, 0);
    ASSERT_TRUE(PageFileRead(*d, w->pageReadOptions()).refreshDocument());
    // The refused rename costs only the name: the new chart number is in the file, and the file is
    // still AB7.
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Pet Chart Number")).toString(), QStringLiteral("8"));
    EXPECT_EQ(QFileInfo(d->fileURL()).fileName(), QStringLiteral("AB7.rvaprofile"));

    // A free new name: renamed, "websiteUpdated".
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    form = shownForm(w);
    ASSERT_NE(form, nullptr);
    form->pageFileNameTextField->setText(QStringLiteral("AxB8"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    EXPECT_EQ(siteUpdates, 1);
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/AxB8.rvaprofile")));
    // The handler refers to the local siteUpdates, so it must not outlive this test.
    NotificationCenter::defaultCenter().removeObserver(w);
}

// Two cases in one site: the base template, which has no record to edit, and a record whose stored
// date the picker cannot show.
TEST_F(RecordFormsTest, BaseTemplateIsRefusedAndAnUnreadDateIsKept)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta 2"));
    ASSERT_NE(w, nullptr);
    // A record whose date was written in another language.
    SKTDocument *d = w->document();
    // Tiles carry the file name with its extension, while the document's pageName() leaves it off,
    // so the two checks use different strings for the same page.
    ZibNSButton *base = nullptr;
    for (ZibNSButton *t : w->pageTiles())
        if (t->pageName() == QStringLiteral("basetemplate.rvaprofile"))
            base = t;
    ASSERT_NE(base, nullptr);
    // The page opens in the same window, so d is fetched once and stands for whichever page was
    // launched last.
    ASSERT_TRUE(w->launchSelected(base));
    settle();
    ASSERT_EQ(d->pageName(), QStringLiteral("basetemplate"));
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    EXPECT_TRUE(alertTitles().contains(QStringLiteral("This is the base template")));
    // The menu item itself can be chosen; the refusal comes afterwards, as an alert in place of
    // the form.
    EXPECT_EQ(shownForm(w), nullptr);

    // On a record: an unparsed stored date survives a save with the picker left alone.
    ZibNSButton *page = nullptr;
    for (ZibNSButton *t : w->pageTiles())
        if (t->pageName() == QStringLiteral("page1.rvaprofile"))
            page = t;
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(w->launchSelected(page));
    settle();
    // The map is a copy: the changes reach the document only through setProfileDictionary().
    QVariantMap record = d->profileDictionary();
    // "Mär" is no English month name, so the text does not parse as a stored date. Writing the
    // picker's date back would replace it with a day nobody entered.
    record.insert(QStringLiteral("Pet Birth Date"), QString::fromUtf8("Mär 05 1980"));
    // The status "1" is what the form shows as the ticked "not available" box, with the date
    // picker disabled.
    record.insert(QStringLiteral("Birth Date Status"), QStringLiteral("1"));
    d->setProfileDictionary(record);
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->parentWidget()->width(), 700); // Ruvanta 2 keeps its own width
    EXPECT_TRUE(form->birthdateNotAvailableCheckbox->isChecked());
    EXPECT_FALSE(form->petBirthdateDatePicker->isEnabled());
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    // After the reload both values must match what was put in above, letter for letter.
    ASSERT_TRUE(PageFileRead(*d, w->pageReadOptions()).refreshDocument());
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Pet Birth Date")).toString(), QString::fromUtf8("Mär 05 1980"));
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Birth Date Status")).toString(), QStringLiteral("1"));
}

// This edition puts its form in a popover and names the record after the pet, so the checks differ
// from those for a human record.
TEST_F(RecordFormsTest, PetRecordInThePopoverIsTitledByOwnerAndPet)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta Vet Edition"));
    ASSERT_NE(w, nullptr);
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->kind(), RecordFormView::Kind::Veterinary);
    // The form's parent is the window's popover itself, not a sheet as in the human edition.
    EXPECT_EQ(w->zibPopOver(), form->parentWidget());
    typeInto(form->firstNameTextField, QStringLiteral("A"));
    typeInto(form->lastNameTextField, QStringLiteral("B"));
    typeInto(form->petNameTextField, QStringLiteral("C"));
    typeInto(form->petBreedTextField, QStringLiteral("D"));
    // Only the pet's name goes into the file name here. The owner's "A" and "B" and the breed "D"
    // are left out.
    EXPECT_EQ(form->pageFileNameTextField->text(), QStringLiteral("C"));
    QTest::mouseClick(form->birthdateNotAvailableCheckbox, Qt::LeftButton);
    EXPECT_FALSE(form->petBirthdateDatePicker->isEnabled());
    apptest::saveShot(form->window(), root, QStringLiteral("pet-record-form"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    SKTDocument *d = w->document();
    ASSERT_EQ(QFileInfo(d->fileURL()).fileName(), QStringLiteral("C.rvaprofile")) << alertTitles().join(u';').toStdString();
    // The title has more in it than the file name: owner's first and last name, pet and breed, so
    // "A", "B", "C" and "D" give "A B C D".
    EXPECT_EQ(d->pageOfficialName(), QStringLiteral("A B C D"));
    EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Birth Date Status")).toString(), QStringLiteral("1"));
    // The thumbnail: no photo, so the edition's logo.
    ZibNSButton *tile = w->findCurrentlySelectedZibButton(QStringLiteral("C.rvaprofile"));
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->image().isNull());

    choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    form = shownForm(w);
    ASSERT_NE(form, nullptr);
    // The stored status "1" has to come back as a ticked box, with the picker disabled from the
    // start.
    EXPECT_TRUE(form->birthdateNotAvailableCheckbox->isChecked());
    EXPECT_FALSE(form->petBirthdateDatePicker->isEnabled());
    form->petChartNumberTextField->setText(QStringLiteral("9"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    // The chart number is now 9 but does not enter a pet's title, whereas an updated human record
    // does show it.
    EXPECT_EQ(d->pageOfficialName(), QStringLiteral("A B C D"));
    // The popover shows the saved record.
    ASSERT_NE(w->profileViewController(), nullptr);
    // The popover has to be filled again after the save, or it would still show the record without
    // its chart number.
    EXPECT_EQ(w->profileViewController()->labelTextField3->text(), QStringLiteral("9"));
}

// A name is text: the record popover and the page listing show
// "Rex & <b>Co</b>" as typed, never "Co" in bold.
TEST_F(RecordFormsTest, ANameWithMarkupIsShownAsTyped)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta Vet Edition"));
    ASSERT_NE(w, nullptr);
    const QString name = QStringLiteral("Rex & <b>Co</b>");
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    typeInto(form->firstNameTextField, QStringLiteral("Ann"));
    typeInto(form->petNameTextField, name);
    // The form works the file name out from the pet's name, so the test reads it from the field
    // and does not assume how "&", "<" and "/" are turned into it.
    const QString fileName = form->pageFileNameTextField->text();
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    ASSERT_EQ(QFileInfo(w->document()->fileURL()).completeBaseName(), fileName) << alertTitles().join(u';').toStdString();
    ASSERT_NE(w->profileViewController(), nullptr);
    QLabel *pet = w->profileViewController()->labelTextField;
    EXPECT_EQ(pet->text(), name);
    ZibNSButton *tile = w->findCurrentlySelectedZibButton(fileName + QStringLiteral(".rvaprofile"));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(tile->pageTitleLabel(), nullptr);
    EXPECT_TRUE(tile->pageTitleLabel()->text().contains(name)) << tile->pageTitleLabel()->text().toStdString();
    // Every label that holds the name lays it out whole, tags included.
    int holding = 0;
    // Looks through the widgets of the whole application, since the name is shown in the popover
    // as well as in the page listing.
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->text().contains(name)) {
            ++holding;
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            // Two reference labels with the same font and text: one is forced to plain text, the
            // other keeps QLabel's automatic format, which takes the tags as markup and does not
            // draw them.
            QLabel probe;
            probe.setFont(label->font());
            probe.setTextFormat(Qt::PlainText);
            probe.setText(label->text());
            QLabel rich;
            rich.setFont(label->font());
            rich.setText(label->text());
            // Makes sure the measure means something: if both layouts were equally wide, the width
            // check below would pass even for a label that hides the tags.
            ASSERT_GT(probe.sizeHint().width(), rich.sizeHint().width()) << "the tags would not show";
            EXPECT_GE(label->sizeHint().width(), probe.sizeHint().width()) << label->objectName().toStdString();
        }
    // At least the popover's label and the tile's title must have been found, or the loop could
    // pass without checking anything.
    EXPECT_GE(holding, 2);
}

// A record file opened on its own, as the command line hands it over, opens
// in its records folder with its values; what is no record is refused in words.
TEST_F(RecordFormsTest, ARecordFileOpenedAloneOpensInItsRecordsFolder)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta Vet Edition"));
    ASSERT_NE(w, nullptr);
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    typeInto(form->petNameTextField, QStringLiteral("Rex"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    // The path is kept before the window closes, because from then on it is the only handle on the
    // record.
    const QString record = w->document()->fileURL();
    ASSERT_TRUE(record.endsWith(QStringLiteral(".rvaprofile"))) << record.toStdString();
    w->close();
    settle();

    Alert::clearRecorded();
    ASSERT_TRUE(delegate->openHandedOver(record)) << alertTitles().join(u';').toStdString();
    settle();
    SKTWindowController *opened = nullptr;
    // Only visible windows count, so the one closed above is not picked up again.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<SKTWindowController *>(top); window && window->isVisible())
            opened = window;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->document()->fileURL(), record);
    EXPECT_EQ(opened->document()->profileDictionary().value(QStringLiteral("Pet Name")).toString(), QStringLiteral("Rex"));
    // The folder's listing is there too, with the tile of this record in it.
    EXPECT_NE(opened->findCurrentlySelectedZibButton(QFileInfo(record).fileName()), nullptr);
    choose(opened, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
    form = shownForm(opened);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->petNameTextField->text(), QStringLiteral("Rex"));

    // A copy in another folder, opened from the Finder or with File › Open
    // Profile: it opens in that folder, with its record shown, and says
    // that the folder lacks the base template its records show; with the
    // base template copied beside it, nothing is missing.
    const QString elsewhere = root + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString copy = elsewhere + u'/' + QFileInfo(record).fileName();
    ASSERT_TRUE(QFile::copy(record, copy));
    const QString base = QStringLiteral("/basetemplate.rvaprofile");
    ASSERT_TRUE(QFileInfo::exists(site + base));
    // The order matters: the first two ways need the folder without a base template, and the third
    // copies one in, which stays there.
    for (const int way : {0, 1, 2}) {
        const bool fromMenu = way == 1;
        SCOPED_TRACE(way == 0 ? "handed over" : way == 1 ? "File › Open Profile" : "beside its base template");
        if (way == 2) {
            ASSERT_TRUE(QFile::copy(site + base, elsewhere + base));
        }
        // Closes the window of the previous way, so that a window found below was opened by this
        // one. The window in opened is kept because its menu is needed for the second way.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<SKTWindowController *>(top) && top->isVisible() && top != opened)
                top->close();
        settle();
        Alert::clearRecorded();
        if (fromMenu) {
            // The answer is queued before the command, since the file panel asks for it while the
            // command runs.
            FilePanel::queueAnswer(copy);
            choose(opened, {QStringLiteral("File"), QStringLiteral("Open Profile")});
        } else {
            ASSERT_TRUE(delegate->openHandedOver(copy)) << alertTitles().join(u';').toStdString();
        }
        settle();
        SKTWindowController *shown = nullptr;
        // The path tells the copy's window from the original's: both records have the same file
        // name and the same values.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<SKTWindowController *>(top);
                window && window->isVisible() && window->document()->fileURL() == copy)
                shown = window;
        ASSERT_NE(shown, nullptr) << alertTitles().join(u';').toStdString();
        // The whole list is compared, so a second alert of another kind would fail too. For the
        // third way it must be empty.
        EXPECT_EQ(alertTitles(), way == 2 ? QStringList() : QStringList{QStringLiteral("This folder holds no base template")});
        EXPECT_EQ(shown->document()->profileDictionary().value(QStringLiteral("Pet Name")).toString(),
                  QStringLiteral("Rex"));
        ASSERT_NE(shown->profilePopover(), nullptr);
        EXPECT_TRUE(shown->profilePopover()->isVisible());
        EXPECT_NE(shown->findCurrentlySelectedZibButton(QFileInfo(copy).fileName()), nullptr);
    }

    const QString notes = root + QStringLiteral("/notes.txt");
    ASSERT_TRUE(testsupport::writeFile(notes, "hello"));
    Alert::clearRecorded();
    // A text file is refused with false and exactly one alert, not in silence.
    EXPECT_FALSE(delegate->openHandedOver(notes));
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("The record could not be opened")});
    // Nothing of this test stays on screen for the next one.
    form->window()->hide();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<SKTWindowController *>(top))
            top->close();
    settle();
}

// Whatever a pet is called, the record made from it can be edited, saved
// and renamed again; a typed file name the rule refuses keeps the values.
TEST_F(RecordFormsTest, RecordNamesMadeFromAnyTextSaveAgain)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta Vet Edition"));
    ASSERT_NE(w, nullptr);
    // Each name strains the file name rule in its own way: markup, a space, letters beyond ASCII
    // with a slash, a colon, a lone ellipsis without a letter or digit, and quotes with wildcard
    // characters.
    const QStringList names = {QStringLiteral("Rex & <b>Co</b>"), QStringLiteral("Anna Maria"), QStringLiteral("Zo\u00eb/\u00d8"),
                               QStringLiteral("a:b"), QStringLiteral("\u2026"), QStringLiteral("Bo?*\"'[1]")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        Alert::clearRecorded();
        choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
        RecordFormView *form = shownForm(w);
        ASSERT_NE(form, nullptr);
        typeInto(form->firstNameTextField, QStringLiteral("Ann"));
        typeInto(form->lastNameTextField, QStringLiteral("Lee"));
        typeInto(form->petNameTextField, name);
        // Read before the save, as the form's own suggestion is what the page must be found under.
        const QString fileName = form->pageFileNameTextField->text();
        QTest::mouseClick(saveOf(form), Qt::LeftButton);
        settle();
        // The name the form made from the text is one the record saves under.
        const QString page = site + u'/' + fileName + QStringLiteral(".rvaprofile");
        SKTDocument *d = w->document();
        ASSERT_TRUE(QFileInfo::exists(page)) << fileName.toStdString() << ": " << alertTitles().join(u';').toStdString();
        ASSERT_EQ(d->fileURL(), page) << alertTitles().join(u';').toStdString();
        // The file name may differ from the text, but the record keeps the pet's name exactly as
        // typed.
        EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Pet Name")).toString(), name);

        // Edited and saved: no failure, the edit is on disk.
        choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
        form = shownForm(w);
        ASSERT_NE(form, nullptr);
        form->petNotesTextView->setPlainText(QStringLiteral("seen ") + name);
        QTest::mouseClick(saveOf(form), Qt::LeftButton);
        settle();
        // The alerts were cleared at the top of the loop, so an empty list covers both the
        // creation and this edit.
        EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
        ASSERT_TRUE(PageFileRead(*d, w->pageReadOptions()).refreshDocument());
        EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Notes")).toString(), QStringLiteral("seen ") + name);

        // Renamed to the typed text itself: renamed, or refused with the
        // values saved under the old name; either way it saves again.
        choose(w, {QStringLiteral("Profile"), QStringLiteral("Update Profile...")});
        form = shownForm(w);
        ASSERT_NE(form, nullptr);
        form->petChartNumberTextField->setText(QStringLiteral("42"));
        // Bypasses the generated name: for "Anna Maria" the field asks for "Anna Maria 2", and for
        // "a:b" it asks for "a:b 2".
        form->pageFileNameTextField->setText(name + QStringLiteral(" 2"));
        QTest::mouseClick(saveOf(form), Qt::LeftButton);
        settle();
        // Other alerts are allowed here, because a refused name may be reported. Only a failed
        // save is ruled out.
        EXPECT_FALSE(alertTitles().contains(QStringLiteral("The record could not be saved")));
        ASSERT_TRUE(PageFileRead(*d, w->pageReadOptions()).refreshDocument());
        // Holds for both outcomes: the chart number must be in the file whether the record was
        // renamed or kept its old name.
        EXPECT_EQ(d->profileDictionary().value(QStringLiteral("Pet Chart Number")).toString(), QStringLiteral("42"));
        QString why;
        // The counter goes up by one to stand for a further edit. The save then uses the
        // document's current path, which is the new name or the old one depending on how the
        // rename went.
        d->setDocumentChangedCounter(d->documentChangedCounter() + 1);
        EXPECT_TRUE(PageFileSave(*d).saveThisPage(d->fileURL(), false, &why)) << why.toStdString();
    }

    // A file name typed by hand that the rule refuses: said at creation, the
    // form stays open with everything typed.
    Alert::clearRecorded();
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    typeInto(form->petNameTextField, QStringLiteral("Max"));
    // Switches to a name typed by hand, so the field takes keys and no longer follows the pet's
    // name.
    QTest::mouseClick(form->fileNameGenerationSegmentedControl->segment(1), Qt::LeftButton);
    form->pageFileNameTextField->selectAll();
    typeInto(form->pageFileNameTextField, QStringLiteral("Max & Co"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    // Exactly one alert, and the checks after it make sure that the rejected name is still in the
    // field to be corrected.
    EXPECT_EQ(alertTitles(), QStringList{QStringLiteral("File Name Characters")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->petNameTextField->text(), QStringLiteral("Max"));
    EXPECT_EQ(form->pageFileNameTextField->text(), QStringLiteral("Max & Co"));
}

// The form opens and can be filled in this edition as well, so the test goes as far as the save
// before it looks at the folder.
TEST_F(RecordFormsTest, TheViewerWritesNothing)
{
    SKTWindowController *w = openSite(QStringLiteral("Ruvanta Viewer"));
    ASSERT_NE(w, nullptr);
    // Taken after the site is open, so files made by opening it do not count as a difference.
    const QStringList before = QDir(site).entryList(QDir::Files);
    choose(w, {QStringLiteral("Profile"), QStringLiteral("Add New Patient...")});
    RecordFormView *form = shownForm(w);
    ASSERT_NE(form, nullptr);
    typeInto(form->petNameTextField, QStringLiteral("Rex"));
    QTest::mouseClick(saveOf(form), Qt::LeftButton);
    settle();
    // Compares the names of the files directly in the folder, so an added, removed or renamed file
    // would show.
    EXPECT_EQ(QDir(site).entryList(QDir::Files), before);
}

} // namespace
