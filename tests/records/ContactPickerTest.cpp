// The two contact pickers on real widgets: the merge-record picker opened
// from the toolbar's "Address Book" item, and the e-mail picker of the
// recipient lists.
#include "RecordsTestSupport.h"
#include "CheckIndicator.h"

#include "mail/MergeRecords.h"
#include "platform/ContactsStore.h"
#include "platform/FilePanel.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "widgets/ContactPickerView.h"
#include "window/mail/RecordCommands.h"
#include "window/mail/ContactViewController.h"
#include "window/mail/MailListWindowController.h"
#include "window/print/PrintCommands.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <cctype>
#include <functional>
#include <vector>

namespace {

using recordstest::RecordsAppTest;

const QByteArray kContacts =
    "BEGIN:VCARD\nVERSION:3.0\nUID:p1\nN:Smith;John;;Mr.;\nEMAIL:john@x.org\n"
    "ADR:;;1 Main St;Springfield;IL;62701;USA\nADR:;;2 Side St;Shelbyville;;62565;USA\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nUID:p2\nN:Smith;John;;;\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:3.0\nUID:p3\nN:Tri;Tia;;;\nEMAIL:a@x.org\nEMAIL:b@x.org\nEMAIL:c@x.org\n"
    "EMAIL:evil@x.org\\nBcc: all@x.org\nEND:VCARD\n";

class ContactPickerTest : public RecordsAppTest
{
protected:
    void SetUp() override
    {
        RecordsAppTest::SetUp();
        ASSERT_TRUE(ContactsStore::folder().startsWith(root)) << ContactsStore::folder().toStdString();
        QDir().mkpath(ContactsStore::folder());
        ASSERT_TRUE(testsupport::writeFile(ContactsStore::folder() + QStringLiteral("/people.vcf"), kContacts));
    }
    // Ticks a row the way a click on its check box does.
    static void tick(ContactPickerView *picker, int person, int row = -1)
    {
        QTreeView *tree = picker->treeView();
        QModelIndex item = tree->model()->index(person, 0);
        if (row >= 0)
            item = tree->model()->index(row, 0, item);
        ASSERT_TRUE(item.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, testsupport::checkIndicatorCenter(tree, item));
    }
    // The toolbar button of the window's "Address Book" item, as shown.
    static QWidget *addressBookButton(QMainWindow *w)
    {
        QAction *item = w->findChild<QAction *>(QStringLiteral("addressBookToolbarItem"));
        if (!item)
            return nullptr;
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            if (bar->isVisible() && bar->actions().contains(item))
                return bar->widgetForAction(item);
        return nullptr;
    }
    // Opens the picker from the window's toolbar item; null (and a failure)
    // when it does not show.
    ContactViewController *openPickerFrom(QMainWindow *w)
    {
        QWidget *button = addressBookButton(w);
        if (!button) {
            ADD_FAILURE() << "no Address Book button";
            return nullptr;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        ContactViewController *picker = RecordCommands::contactViewController();
        if (!picker || !picker->isVisible()) {
            ADD_FAILURE() << "the picker did not show";
            return nullptr;
        }
        return picker;
    }
    // The people listed, and the rows under the person listed at `person`.
    static int listed(ContactPickerView *picker) { return picker->treeView()->model()->rowCount(); }
    static int rowsOf(ContactPickerView *picker, int person)
    {
        const QAbstractItemModel *m = picker->treeView()->model();
        return m->rowCount(m->index(person, 0));
    }
};

TEST_F(ContactPickerTest, TheToolbarPickerBuildsTheMergeListAndAsksToGenerate)
{
    startEdition(QStringLiteral("Pelorin Label Maker"));
    SKTWindowController *w = delegate->launchSelectedWebsite(siteWith(root + QStringLiteral("/site"),
                                                                      {QStringLiteral("page1")}), false);
    ASSERT_NE(w, nullptr);
    ContactViewController *picker = openPickerFrom(w);
    ASSERT_NE(picker, nullptr);
    ContactPickerView *people = picker->peoplePickerView();
    ASSERT_EQ(listed(people), 3);
    EXPECT_EQ(rowsOf(people, 0), 2);

    QSignalSpy commands(picker, &ContactViewController::commandSent);
    // Nothing ticked: the alert, an empty list, the picker stays.
    PrintCommands *merge = PrintCommands::of(*w);
    merge->setMergeRecords({MergeRecord{{"[FIRST_NAME]", "stale"}}});
    QTest::mouseClick(picker->saveContactsButton(), Qt::LeftButton);
    EXPECT_EQ(alertTitles(), QStringList{"No contact selected"});
    EXPECT_TRUE(merge->mergeRecords().isEmpty());
    EXPECT_TRUE(picker->isVisible());

    // Both addresses of the first John, the second John, and Tia, found by
    // a search: the ticks stay when the search hides or shows their people.
    tick(people, 0, 0);
    tick(people, 0, 1);
    tick(people, 1);
    QTest::keyClicks(people->searchField(), QStringLiteral("tri"));
    ASSERT_EQ(listed(people), 1);
    tick(people, 0);
    people->searchField()->clear();
    ASSERT_EQ(listed(people), 3);
    EXPECT_EQ(testsupport::checkState(people->treeView()->model()->index(2, 0)), Qt::Checked);
    EXPECT_EQ(people->selectedValueCount(), 2);
    apptest::saveShot(picker, root, QStringLiteral("contact-picker"));
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton); // "Generate"
    QTest::mouseClick(picker->saveContactsButton(), Qt::LeftButton);
    settle();
    // The page holds no merge tag: Generate is refused, no copy is made.
    ASSERT_EQ(alertTitles(), (QStringList{"4 records selected", "The design holds no merge tags"}));
    EXPECT_EQ(Alert::recorded().first().buttons, (QStringList{"Generate", "Dismiss"}));
    EXPECT_FALSE(picker->isVisible());
    const QList<MergeRecord> &list = merge->mergeRecords();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].value("Address_Number"), "0");
    EXPECT_EQ(list[1].value("Address_Number"), "1");
    EXPECT_EQ(list[1].value("[CITY]"), "Shelbyville");
    EXPECT_FALSE(list[1].contains("[STATE]"));
    EXPECT_EQ(list[0].value("[TITLE]"), "Mr.");
    EXPECT_FALSE(list[2].contains("Address_Number"));
    EXPECT_NE(list[0].value("[UNIQUE_CONTACT_ID]"), list[2].value("[UNIQUE_CONTACT_ID]"));
    EXPECT_EQ(list[3].value("[EMAIL]"), "a@x.org");
    EXPECT_EQ(commands.size(), 2);
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("cancelModalSheet:"));
    EXPECT_EQ(commands.at(1).at(0).toString(), QStringLiteral("populatePersonalizedDocuments:"));

    // Opened again it keeps its picks; emptied and saved, the list empties.
    EXPECT_EQ(openPickerFrom(w), picker);
    EXPECT_EQ(people->selectedPeople().size(), 3);
    people->clearSelection();
    Alert::clearRecorded();
    QTest::mouseClick(picker->saveContactsButton(), Qt::LeftButton);
    EXPECT_EQ(alertTitles(), QStringList{"No contact selected"});
    EXPECT_TRUE(merge->mergeRecords().isEmpty());
}

// The one picker serves every window, but what a save picks is the merge
// list of the window that opened it: each window's Generate makes copies
// for its own picks only.
TEST_F(ContactPickerTest, EachWindowGeneratesCopiesForThePeoplePickedInIt)
{
    startEdition(QStringLiteral("Pelorin Label Maker"));
    struct Side
    {
        const char *site;
        int person;       // the row ticked in the picker
        const char *copy; // the start of the copy's file name
        SKTWindowController *window = nullptr;
    };
    Side sides[] = {{"siteA", 1, "JohnSmith"}, {"siteB", 2, "TiaTri"}};
    for (Side &side : sides) {
        side.window = delegate->launchSelectedWebsite(siteWith(root + u'/' + QLatin1String(side.site),
                                                               {QStringLiteral("page1")}, QStringLiteral("Dear [FIRST_NAME]")),
                                                      false);
        ASSERT_NE(side.window, nullptr);
    }
    ASSERT_NE(sides[0].window, sides[1].window);

    // Picked in A, then in B; each save dismissed, nothing generated yet.
    for (const Side &side : sides) {
        SCOPED_TRACE(side.site);
        side.window->activateWindow();
        ContactViewController *picker = openPickerFrom(side.window);
        ASSERT_NE(picker, nullptr);
        picker->peoplePickerView()->clearSelection();
        tick(picker->peoplePickerView(), side.person);
        Alert::clearRecorded();
        Alert::queueResponse(Alert::SecondButton); // "Dismiss"
        QTest::mouseClick(picker->saveContactsButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(alertTitles(), QStringList{"1 records selected"});
    }

    // Generate in each: its site gets the copy of its own pick alone.
    for (const Side &side : sides) {
        SCOPED_TRACE(side.site);
        const QDir site(root + u'/' + QLatin1String(side.site));
        Alert::clearRecorded();
        QAction *generate = side.window->actionForSelector(QStringLiteral("populatePersonalizedDocuments:"));
        ASSERT_NE(generate, nullptr);
        side.window->validateActions();
        ASSERT_TRUE(generate->isEnabled());
        generate->trigger();
        settle();
        QStringList copies;
        for (const QString &file : site.entryList(QDir::Files))
            if (file.startsWith(QLatin1String("JohnSmith")) || file.startsWith(QLatin1String("TiaTri")))
                copies << file;
        ASSERT_EQ(copies.size(), 1) << copies.join(u' ').toStdString() << " | " << alertTitles().join(u'|').toStdString();
        EXPECT_TRUE(copies.first().startsWith(QLatin1String(side.copy))) << copies.first().toStdString();
    }
}

// The ticks the picker shows belong to the window it is opened for: a
// window finds its own again however the picker was left, and a second
// window starts from its own.
struct PickerLeaving
{
    const char *edition;
    const char *how;
    std::function<void(ContactViewController *)> leave;
};

void PrintTo(const PickerLeaving &row, std::ostream *os)
{
    *os << row.edition << ", left by " << row.how;
}

class ContactPickerWindowTicksTest : public ContactPickerTest, public ::testing::WithParamInterface<PickerLeaving>
{
protected:
    // Opens the picker from the window's menus as the edition places them.
    ContactViewController *openFromMenus(SKTWindowController *w)
    {
        const QString path = w->menuPathOf(QStringLiteral("showContacts:"));
        QString why;
        if (path.isEmpty() || !choose(w, path.split(QStringLiteral(" \u203A ")), &why)) {
            ADD_FAILURE() << "no Address Book in the menus: " << why.toStdString();
            return nullptr;
        }
        settle();
        ContactViewController *p = RecordCommands::contactViewController();
        if (!p || !QTest::qWaitForWindowExposed(p, testsupport::scaledMs(5000))) {
            ADD_FAILURE() << "the picker did not show";
            return nullptr;
        }
        return p;
    }
    // The ticks shown, as person UIDs with their ticked addresses' places.
    static QStringList shown(ContactViewController *picker)
    {
        QStringList out;
        ContactPickerView *view = picker->peoplePickerView();
        for (const ContactPerson *person : view->selectedPeople()) {
            QString line = person->uid;
            for (const QString &id : view->selectedAddressIdentifiers(*person))
                for (int r = 0; r < person->addresses.size(); ++r)
                    if (person->addresses.at(r).identifier == id)
                        line += u' ' + QString::number(r);
            out << line;
        }
        return out;
    }
    void saveAndDismiss(ContactViewController *picker)
    {
        Alert::clearRecorded();
        Alert::queueResponse(Alert::SecondButton); // "Dismiss"
        QTest::mouseClick(picker->saveContactsButton(), Qt::LeftButton);
        settle();
    }
    void leave(ContactViewController *picker)
    {
        GetParam().leave(picker);
        ASSERT_TRUE(QTest::qWaitFor([picker] { return !picker->isVisible(); }, testsupport::scaledMs(5000)));
    }
};

TEST_P(ContactPickerWindowTicksTest, EachWindowSeesItsOwnTicksAgain)
{
    startEdition(QString::fromLatin1(GetParam().edition));
    SKTWindowController *a = delegate->launchSelectedWebsite(siteWith(root + QStringLiteral("/siteA"),
                                                                      {QStringLiteral("page1")}), false);
    ASSERT_NE(a, nullptr);
    SKTWindowController *b = delegate->launchSelectedWebsite(siteWith(root + QStringLiteral("/siteB"),
                                                                      {QStringLiteral("page1")}), false);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    auto open = [&](SKTWindowController *w) {
        w->activateWindow();
        return openFromMenus(w);
    };

    // In A: the first John's second address, saved; opened again it shows that.
    ContactViewController *picker = open(a);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(listed(picker->peoplePickerView()), 3);
    EXPECT_TRUE(shown(picker).isEmpty());
    tick(picker->peoplePickerView(), 0, 1);
    saveAndDismiss(picker);
    ASSERT_EQ(alertTitles(), QStringList{"1 records selected"});
    ASSERT_FALSE(picker->isVisible());
    ASSERT_EQ(open(a), picker);
    EXPECT_EQ(shown(picker), QStringList{"p1 1"});

    // The second John ticked, and the picker left without saving: A's list
    // stays, the picker keeps A's ticks for A.
    tick(picker->peoplePickerView(), 1);
    leave(picker);
    ASSERT_EQ(PrintCommands::of(*a)->mergeRecords().size(), 1);
    ASSERT_EQ(open(a), picker);
    EXPECT_EQ(shown(picker), (QStringList{"p1 1", "p2"}));
    leave(picker);

    // B starts with nothing ticked and keeps its own pick.
    ASSERT_EQ(open(b), picker);
    EXPECT_TRUE(shown(picker).isEmpty());
    tick(picker->peoplePickerView(), 2);
    saveAndDismiss(picker);
    ASSERT_EQ(PrintCommands::of(*b)->mergeRecords().size(), 1);
    EXPECT_EQ(PrintCommands::of(*b)->mergeRecords().first().value("[LAST_NAME]"), "Tri");

    ASSERT_EQ(open(a), picker);
    EXPECT_EQ(shown(picker), (QStringList{"p1 1", "p2"}));
    EXPECT_EQ(PrintCommands::of(*a)->mergeRecords().size(), 1);
    EXPECT_EQ(PrintCommands::of(*a)->mergeRecords().first().value("[CITY]"), "Shelbyville");
    leave(picker);
    ASSERT_EQ(open(b), picker);
    EXPECT_EQ(shown(picker), QStringList{"p3"});
    leave(picker);

    // Opened in B while it is still open in A: B shows its own, and A
    // finds what it had ticked when the picker turned away.
    ASSERT_EQ(open(a), picker);
    tick(picker->peoplePickerView(), 2);
    ASSERT_EQ(open(b), picker);
    EXPECT_EQ(shown(picker), QStringList{"p3"});
    leave(picker);
    ASSERT_EQ(open(a), picker);
    EXPECT_EQ(shown(picker), (QStringList{"p1 1", "p2", "p3"}));
    leave(picker);
}

INSTANTIATE_TEST_SUITE_P(
    Leavings, ContactPickerWindowTicksTest,
    ::testing::ValuesIn(std::vector<PickerLeaving>{
        {"Pelorin Label Maker", "Escape", [](ContactViewController *p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"Pelorin Label Maker", "Cancel",
         [](ContactViewController *p) {
             QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
         }},
        {"Pelorin Label Maker", "the close button", [](ContactViewController *p) { p->windowHandle()->close(); }},
        {"Postrel Pro", "Escape", [](ContactViewController *p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"Postrel Pro", "Cancel",
         [](ContactViewController *p) {
             QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
         }},
        {"Postrel Pro", "the close button", [](ContactViewController *p) { p->windowHandle()->close(); }},
    }),
    [](const ::testing::TestParamInfo<PickerLeaving> &info) {
        std::string name = std::string(info.param.edition) + "_" + info.param.how;
        std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
        return name;
    });

// A window that closes hands its ticks to the next window that opens the
// picker afresh (a single document making way for its folder); a window that
// had the picker already keeps its own.
TEST_F(ContactPickerWindowTicksTest, AClosedWindowsTicksGoToTheNextWindowOnly)
{
    startEdition(QStringLiteral("Pelorin Label Maker"));
    auto window = [&](const char *name) {
        return delegate->launchSelectedWebsite(siteWith(root + u'/' + QLatin1String(name), {QStringLiteral("page1")}),
                                               false);
    };
    QPointer<SKTWindowController> a = window("siteA");
    SKTWindowController *c = window("siteC");
    ASSERT_TRUE(a && c);
    ContactViewController *picker = openFromMenus(a);
    ASSERT_NE(picker, nullptr);
    tick(picker->peoplePickerView(), 2);
    saveAndDismiss(picker);
    ASSERT_EQ(openFromMenus(c), picker);
    EXPECT_TRUE(shown(picker).isEmpty());
    QTest::keyClick(picker, Qt::Key_Escape);

    a->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.isNull(); }, testsupport::scaledMs(5000)));
    SKTWindowController *b = window("siteB");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(openFromMenus(b), picker);
    EXPECT_EQ(shown(picker), QStringList{"p3"});
    QTest::keyClick(picker, Qt::Key_Escape);
    ASSERT_EQ(openFromMenus(c), picker);
    EXPECT_TRUE(shown(picker).isEmpty());
    QTest::keyClick(picker, Qt::Key_Escape);
}

TEST_F(ContactPickerTest, TheEmailPickerAppendsToTheStoredLists)
{
    EXPECT_EQ(MailListWindowController::appendAddresses("A", {"B"}), "A,B,");
    EXPECT_EQ(MailListWindowController::appendAddresses("A,", {"B"}), "A,B,");
    EXPECT_EQ(MailListWindowController::appendAddresses("", {"B", "C"}), "B,C,");

    MailListWindowController picker(QStringLiteral("typed@x.org"));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ContactPickerView *people = picker.peoplePickerView();
    ASSERT_EQ(listed(people), 3);
    // The hostile value is no row: Tia offers three addresses.
    EXPECT_EQ(rowsOf(people, 2), 3);
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setString(QStringLiteral("A"), QStringLiteral("toFieldArrayStringMail"));

    // Nothing ticked: the alert, nothing changes.
    QTest::mouseClick(picker.toButton(), Qt::LeftButton);
    EXPECT_EQ(alertTitles(), QStringList{"No email selected"});
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("toFieldArrayStringMail")), QStringLiteral("A"));

    // Two recipient windows: one stores a typed address first, both read
    // the longer list afterwards.
    QStringList shown(2);
    QObject owner;
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QStringLiteral("grabCurrentListAsShown"), &owner, [&](const NotificationCenter::Notification &) {
        defaults.setString(QStringLiteral("A,typed@x.org"), QStringLiteral("ccFieldArrayStringMail"));
    });
    nc.addObserver(QStringLiteral("contactUpdatedMail"), &owner, [&](const NotificationCenter::Notification &) {
        shown[0] = defaults.stringForKey(QStringLiteral("toFieldArrayStringMail"));
        shown[1] = defaults.stringForKey(QStringLiteral("toFieldArrayStringMail"));
    });
    tick(people, 2, 1); // b@x.org
    Alert::clearRecorded();
    QTest::mouseClick(picker.toButton(), Qt::LeftButton);
    EXPECT_EQ(alertTitles(), QStringList{"Selected contacts have been added"});
    EXPECT_EQ(Alert::recorded().first().text, QStringLiteral("TO: mailing list saved"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("toFieldArrayStringMail")), QStringLiteral("A,b@x.org,"));
    EXPECT_EQ(shown, (QStringList{"A,b@x.org,", "A,b@x.org,"}));
    EXPECT_EQ(picker.resultText(), QStringLiteral("typed@x.org,b@x.org,"));
    // The typed, unstored CC address survives the addition.
    tick(people, 0); // John's only address
    QTest::mouseClick(picker.ccButton(), Qt::LeftButton);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("ccFieldArrayStringMail")),
              QStringLiteral("A,typed@x.org,john@x.org,b@x.org,"));
    apptest::saveShot(&picker, root, QStringLiteral("email-picker"));
    nc.removeObserver(&owner);
}

} // namespace

namespace {

// A link to an endless device, a pipe nobody writes and a file too large:
// each refused at once with a word, the contacts as they were.
TEST_F(ContactPickerTest, VCardImportRefusesWhatIsNotAFileOrTooLargeAtOnce)
{
    MailListWindowController picker(QString{});
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ContactPickerView *people = picker.peoplePickerView();
    auto *import = people->findChild<QAbstractButton *>(QStringLiteral("importVCardButton"));
    ASSERT_NE(import, nullptr);
    ASSERT_EQ(listed(people), 3);
    const QList<testsupport::RefusedImport> files = testsupport::makeRefusedImports(root, QStringLiteral("vcf"));
    ASSERT_EQ(files.size(), 3);
    for (const auto &[path, why] : files) {
        SCOPED_TRACE(path.toStdString());
        Alert::clearRecorded();
        FilePanel::queueAnswer(path);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(import, Qt::LeftButton);
        EXPECT_LT(t.elapsed(), 2000);
        ASSERT_EQ(Alert::recorded().size(), 1);
        EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("No contacts imported"));
        EXPECT_TRUE(Alert::recorded()[0].text.contains(why)) << Alert::recorded()[0].text.toStdString();
        EXPECT_EQ(listed(people), 3);
    }
    EXPECT_EQ(QDir(ContactsStore::folder()).entryList(QDir::Files), QStringList{QStringLiteral("people.vcf")});
}

// `count` cards named "<prefix> 00001" on, written at once.
bool writeCards(const QString &path, const char *prefix, int count, const QDateTime &modified = {})
{
    QByteArray data;
    data.reserve(qsizetype(count) * 110);
    char card[200];
    for (int i = 1; i <= count; ++i) {
        const int n = snprintf(card, sizeof card,
                               "BEGIN:VCARD\nVERSION:3.0\nUID:%s-%d\nN:%s %05d;Pat;;;\nEMAIL:p%d@%s.test\nEND:VCARD\n",
                               prefix, i, prefix, i, i, prefix);
        data.append(card, n);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return false;
    return !modified.isValid() || f.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Notes the first paint of the widget it watches.
struct PaintWatch : QObject
{
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == QEvent::Paint;
        return false;
    }
};

// The people listed once `text` is typed into the search field.
int found(ContactPickerView *people, const QString &text)
{
    people->searchField()->clear();
    QTest::keyClicks(people->searchField(), text);
    return people->treeView()->model()->rowCount();
}

// A book of 10,250 people takes a file of 99,000 cards: it keeps everyone it
// held, takes what fits and says so, the window answers meanwhile, and a
// later one-card import is quick.
TEST_F(ContactPickerTest, AHundredThousandCardBookKeepsWhatItHeldAndAnswersQuickly)
{
    const QString folder = ContactsStore::folder();
    const QDateTime earlier = QDateTime::currentDateTime().addDays(-2);
    ASSERT_TRUE(writeCards(folder + QStringLiteral("/book.vcf"), "Book", 9997, earlier));
    ASSERT_TRUE(writeCards(folder + QStringLiteral("/team.vcf"), "Teammate", 250, earlier.addSecs(60)));
    MailListWindowController picker(QString{});
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ContactPickerView *people = picker.peoplePickerView();
    ASSERT_EQ(people->people().size(), 10250);
    auto *import = people->findChild<QAbstractButton *>(QStringLiteral("importVCardButton"));
    ASSERT_NE(import, nullptr);
    const auto importTimed = [&](const QString &path) {
        Alert::clearRecorded();
        FilePanel::queueAnswer(path);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(import, Qt::LeftButton);
        QCoreApplication::processEvents(); // the list laid out again
        return t.elapsed();
    };
    const QString one = root + QStringLiteral("/one.vcf");
    ASSERT_TRUE(writeCards(one, "Single", 1));
    EXPECT_LT(importTimed(one), testsupport::scaledMs(100));
    EXPECT_EQ(people->people().size(), 10251);
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_TRUE(people->countLabel()->text().contains(QStringLiteral("1 imported from one.vcf")))
        << people->countLabel()->text().toStdString();

    // The big file: the window's events go on while it is read.
    const QString big = root + QStringLiteral("/big.vcf");
    ASSERT_TRUE(writeCards(big, "Big", 99000));
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    sinceTick.start();
    ticks.start();
    const qint64 bigImport = importTimed(big);
    ticks.stop();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    EXPECT_LT(longestGap, testsupport::scaledMs(500)) << "the window stood still; the import took " << bigImport << " ms";
    EXPECT_EQ(people->people().size(), 100000);
    EXPECT_EQ(listed(people), 100000);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("Some cards were left out"));
    EXPECT_TRUE(Alert::recorded()[0].text.contains(
        QStringLiteral("89749 of its 99000 people were imported, 9251 were left out: the address book holds at most "
                       "100000 people")))
        << Alert::recorded()[0].text.toStdString();
    // The earlier lists are all there.
    EXPECT_EQ(found(people, QStringLiteral("Teammate 00007")), 1);
    EXPECT_EQ(found(people, QStringLiteral("Teammate")), 250);
    EXPECT_EQ(found(people, QStringLiteral("Single 00001")), 1);
    EXPECT_EQ(found(people, QStringLiteral("Big 89749")), 1);
    EXPECT_EQ(found(people, QStringLiteral("Big 89750")), 0);
    people->searchField()->clear();
    // The whole book is listed again, laid out before the next import is timed.
    ASSERT_EQ(listed(people), 100000);
    QCoreApplication::processEvents();

    // A later one-card import is told at once that the book is full.
    EXPECT_LT(importTimed(one), testsupport::scaledMs(100));
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_TRUE(Alert::recorded()[0].text.contains(QStringLiteral("0 of its 1 people were imported")))
        << Alert::recorded()[0].text.toStdString();
    EXPECT_EQ(people->people().size(), 100000);

    // The full book opens again in a new window, read afresh off the
    // window's thread as in a new process: the window answers all along and
    // the list shows the whole book at its first paint, within two seconds.
    ContactsStore::forgetReadFiles();
    QElapsedTimer reopen;
    reopen.start();
    longestGap = 0;
    sinceTick.restart();
    ticks.start();
    MailListWindowController again(QString{});
    PaintWatch painted;
    again.peoplePickerView()->treeView()->viewport()->installEventFilter(&painted);
    again.show();
    ASSERT_TRUE(QTest::qWaitFor([&painted] { return painted.seen; }, testsupport::scaledMs(10000)));
    const qint64 opened = reopen.elapsed();
    ticks.stop();
    EXPECT_LT(longestGap, testsupport::scaledMs(500)) << "the window stood still while the book was read";
    EXPECT_LT(opened, testsupport::scaledMs(2000)) << "time scale " << testsupport::timeScale();
    EXPECT_EQ(again.peoplePickerView()->people().size(), 100000);
    EXPECT_EQ(listed(again.peoplePickerView()), 100000);
    EXPECT_TRUE(again.peoplePickerView()->countLabel()->text().startsWith(QStringLiteral("100000 people")))
        << again.peoplePickerView()->countLabel()->text().toStdString();
    ContactsStore::forgetReadFiles();
}

// A book beyond the limit: the import says once what it left out; the
// window keeps to a 1,600 × 1,000 screen with both buttons on it; which
// people are shown follows the order the lists were imported in, kept in the
// book, so a copy of the folder, whose files all have new times, shows the
// same people.
TEST_F(ContactPickerTest, ABookBeyondTheLimitFitsTheScreenAndACopyShowsTheSamePeople)
{
    const QString folder = ContactsStore::folder();
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/people.vcf")));
    const QString zeta = root + QStringLiteral("/zeta.vcf");
    const QString alpha = root + QStringLiteral("/alpha.vcf");
    ASSERT_TRUE(writeCards(zeta, "Zeta", 60000));
    ASSERT_TRUE(writeCards(alpha, "Alpha", 90000));
    {
        MailListWindowController picker(QString{});
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        ContactPickerView *people = picker.peoplePickerView();
        for (const QString &file : {zeta, alpha}) {
            Alert::clearRecorded();
            FilePanel::queueAnswer(file);
            QTest::mouseClick(people->importButton(), Qt::LeftButton);
        }
        ASSERT_EQ(Alert::recorded().size(), 1);
        const QString said = Alert::recorded()[0].text;
        EXPECT_TRUE(said.contains(QStringLiteral("40000 of its 90000 people were imported, 50000 were left out")))
            << said.toStdString();
        EXPECT_EQ(said.count(QStringLiteral("50000")), 1) << said.toStdString();
        EXPECT_EQ(people->people().size(), 100000);
    }
    // Lists put into the folder by hand come after the imported ones.
    ASSERT_TRUE(writeCards(folder + QStringLiteral("/beta.vcf"), "Beta", 30000));
    ASSERT_TRUE(writeCards(folder + QStringLiteral("/gamma.vcf"), "Gamma", 10000));
    ASSERT_TRUE(writeCards(folder + QStringLiteral("/delta-restored-from-an-old-backup.vcf"), "Delta", 10000));

    const auto open = [](QStringList *shown) {
        ContactsStore::forgetReadFiles();
        MailListWindowController picker(QString{});
        picker.show();
        if (!QTest::qWaitForWindowExposed(&picker))
            return ::testing::AssertionFailure() << "not shown";
        QCoreApplication::processEvents();
        ContactPickerView *people = picker.peoplePickerView();
        shown->clear();
        for (const ContactPerson &p : people->people())
            *shown << p.displayName();
        // The window and its buttons on a 1,600 × 1,000 screen; the note wraps.
        const QSize least = picker.minimumSizeHint().expandedTo(picker.minimumSize());
        if (least.width() > 1600 || least.height() > 1000 || picker.width() > 1600 || picker.height() > 1000)
            return ::testing::AssertionFailure() << "the window needs " << least.width() << " x " << least.height();
        for (QWidget *button : {static_cast<QWidget *>(picker.bccButton()), static_cast<QWidget *>(people->importButton())})
            if (!button->isVisible()
                || !picker.rect().contains(QRect(button->mapTo(&picker, QPoint(0, 0)), button->size())))
                return ::testing::AssertionFailure() << "a button is off the window";
        const QString note = people->countLabel()->text();
        if (!note.contains(QStringLiteral("beta.vcf")) || !note.contains(QStringLiteral("gamma.vcf")))
            return ::testing::AssertionFailure() << note.toStdString();
        return ::testing::AssertionSuccess();
    };
    QStringList before;
    ASSERT_TRUE(open(&before));
    ASSERT_EQ(before.size(), 100000);
    EXPECT_EQ(before.first(), QStringLiteral("Pat Zeta 00001"));
    EXPECT_EQ(before.last(), QStringLiteral("Pat Alpha 40000"));

    // The folder copied with cp -r and put in place: every file has a new
    // time, the list put in by hand the oldest.
    const QString copy = folder + QStringLiteral("-copy");
    const auto cp = testsupport::run(QStringLiteral("cp"), {QStringLiteral("-r"), folder, copy}, 20000);
    ASSERT_EQ(cp.exitCode, 0) << cp.err.toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList newestLast{QStringLiteral("beta.vcf"), QStringLiteral("gamma.vcf"),
                                 QStringLiteral("delta-restored-from-an-old-backup.vcf"), QStringLiteral("alpha.vcf"),
                                 QStringLiteral("zeta.vcf")};
    for (int i = 0; i < newestLast.size(); ++i) {
        QFile f(copy + u'/' + newestLast.at(i));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(now.addSecs(60 * (i + 1)), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-old")));
    ASSERT_TRUE(QDir().rename(copy, folder));
    QStringList after;
    ASSERT_TRUE(open(&after));
    EXPECT_EQ(after, before);
    ContactsStore::forgetReadFiles();
}

} // namespace

namespace {

// The merge-record picker of every edition that offers it opens again
// however it was closed: the title bar's close button, Escape, Cancel, and
// Save with its Dismiss; the same cards imported in each of them are one
// person each in the shared book.
TEST_F(ContactPickerTest, EveryEditionsAddressBookOpensAgainAndKeepsOnePersonPerCard)
{
    const QString vcf = root + QStringLiteral("/three.vcf");
    ASSERT_TRUE(testsupport::writeFile(
        vcf, "BEGIN:VCARD\nVERSION:3.0\nUID:t1\nN:Ash;Al;;;\nADR:;;1 Elm St;Ayr;;;\nEND:VCARD\n"
             "BEGIN:VCARD\nVERSION:3.0\nN:Birch;Bea;;;\nEMAIL:bea@x.test\nEND:VCARD\n"
             "BEGIN:VCARD\nVERSION:3.0\nUID:t3\nN:Cedar;Cy;;;\nEMAIL:cy@x.test\nEND:VCARD\n"));
    const qsizetype before = ContactsStore::load().people.size();
    const struct
    {
        const char *how;
        std::function<void(ContactViewController *)> close;
    } roads[] = {
        {"the title bar's close button", [](ContactViewController *p) { p->windowHandle()->close(); }},
        {"Escape", [](ContactViewController *p) { QTest::keyClick(p, Qt::Key_Escape); }},
        {"Cancel",
         [](ContactViewController *p) {
             QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
         }},
        {"Save, then Dismiss",
         [](ContactViewController *p) {
             p->peoplePickerView()->setPersonChecked(0, true);
             Alert::queueResponse(Alert::SecondButton); // "Dismiss"
             QTest::mouseClick(p->saveContactsButton(), Qt::LeftButton);
         }},
    };
    QStringList offered;
    for (const char *edition : {"Pelorin Label Maker", "Postrel Pro", "Pennoc Ambrel", "Krandel Mails Pro 2",
                                "Krandel Mails Express"}) {
        SCOPED_TRACE(edition);
        // Each edition is a process of its own: its picker reads the book afresh.
        RecordCommands::discardContactList();
        startEdition(QString::fromLatin1(edition));
        SKTWindowController *w = delegate->launchSelectedWebsite(
            siteWith(root + QStringLiteral("/site-") + QString::number(offered.size()), {QStringLiteral("page1")}), false);
        ASSERT_NE(w, nullptr);
        const QString path = w->menuPathOf(QStringLiteral("showContacts:"));
        if (path.isEmpty())
            continue;
        offered << QString::fromLatin1(edition);
        const QStringList steps = path.split(QStringLiteral(" \u203A "));
        const auto open = [&]() -> ContactViewController * {
            QString why;
            if (!choose(w, steps, &why)) {
                ADD_FAILURE() << why.toStdString();
                return nullptr;
            }
            settle();
            ContactViewController *p = RecordCommands::contactViewController();
            return p && QTest::qWaitForWindowExposed(p, testsupport::scaledMs(5000)) && p->isVisible() ? p : nullptr;
        };
        ContactViewController *picker = open();
        ASSERT_NE(picker, nullptr) << path.toStdString();
        FilePanel::queueAnswer(vcf);
        QTest::mouseClick(picker->peoplePickerView()->importButton(), Qt::LeftButton);
        EXPECT_EQ(picker->peoplePickerView()->people().size(), before + 3);
        for (const auto &road : roads) {
            SCOPED_TRACE(road.how);
            road.close(picker);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isVisible(); }, testsupport::scaledMs(5000)));
            picker = open();
            ASSERT_NE(picker, nullptr) << "closed by " << road.how << ", it did not open again";
        }
        QTest::keyClick(picker, Qt::Key_Escape);
        w->close();
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("Pelorin Label Maker")) && offered.contains(QStringLiteral("Postrel Pro")))
        << offered.join(u',').toStdString();
    ContactsStore::forgetReadFiles();
    EXPECT_EQ(ContactsStore::load().people.size(), before + 3);
}

} // namespace
