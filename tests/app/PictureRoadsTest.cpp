// A picture brought into a page by each road a user has (Add New, the side
// bar, paste, drop, Replace, a section's or the page's background, a script
// over the session bus), in each edition whose own tables offer that road:
// saved, the window or the program gone, the page opened again in a process
// of its own (its own home and work folder) shows the picture, and the
// page's package holds the picture's original.
#include "SessionBusPeer.h"
#include "../palette/PaletteTestSupport.h"
#include "../window/CanvasMenuClicks.h"
#include "EditionCases.h"

#include "ZibBuildPaths.h"
#include "app/MainMenuTable.h"
#include "app/SKTAppDelegate.h"
#include "edition/EditionTables.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "platform/ZipArchive.h"
#include "window/ObjectPaletteCatalogue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace {

// Builds one test row for each pairing of an edition with a road that its tables offer, and runs
// each row in two processes. The parent saves an empty page, brings the picture in through a live
// window or through the separately started program, saves again, and then runs the same test as a
// child with the page's path in an environment variable. The child finds that variable set and
// does nothing but read the page and check it. Window roads need the start-up calls made before
// the window is built, and a file panel's answer queued before the action that asks for it. One
// function collects the pictures both before saving and after reopening, so a picture that never
// arrived is told from one lost in the file.
enum class Road { AddNew, SideBar, Paste, Drop, Replace, SectionBackground, PageBackground, Script };

struct RoadName
{
    Road road;
    const char *name;
};
// The rows are built by walking this table, not the enum, so a road missing here is never tested.
const RoadName kRoads[] = {
    {Road::AddNew, "AddNew"},   {Road::SideBar, "SideBar"}, {Road::Paste, "Paste"},
    {Road::Drop, "Drop"},       {Road::Replace, "Replace"}, {Road::SectionBackground, "SectionBackground"},
    {Road::PageBackground, "PageBackground"}, {Road::Script, "Script"},
};

using Row = std::tuple<std::string, Road>;

// The page is reopened in a child process that reads it from this path.
constexpr const char *kReopenVariable = "ZIB_TEST_REOPEN_PICTURE_PAGE";

// The one picture every row brings in, and the one Replace replaces.
const QColor kColour(230, 120, 20);
// Differs from kColour by 200, 60 and 180 in red, green and blue, far beyond what near() lets
// pass, so a replacement that did nothing cannot look like a success.
const QColor kReplacedColour(30, 60, 200);

QString fixtureFolder()
{
    // Static, so the pictures stay on disk from one row to the next and the folder goes when the
    // process ends.
    static QTemporaryDir folder;
    return folder.path();
}

QString picture(const QColor &colour)
{
    // The colour names the file: kColour (230, 120, 20) is #e67814, which gives e67814.png. A
    // second call with the same colour finds the file and reuses it.
    const QString path = fixtureFolder() + u'/' + colour.name().mid(1) + QStringLiteral(".png");
    if (!QFileInfo::exists(path)) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path));
    }
    return path;
}

// Each channel may be off by 8, so a picture re-encoded on its way still passes: red 222 matches
// 230, red 221 does not.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// Whether the edition's flag table sets `field` for `edition`.
bool flagSet(int edition, bool EditionSettings::*field)
{
    for (const EditionTables::FlagRow &r : EditionTables::flagRows())
        if (r.field == field && EditionTables::editionInSet(edition, r.editions))
            return true;
    return false;
}

// Whether the edition's side bar holds the palette item `name`.
bool inSideBar(int edition, const char *name)
{
    // Without this flag the answer is no, whatever the palette catalogue says of the item.
    if (!flagSet(edition, &EditionSettings::dragAndDropEditor))
        return false;
    const EditionTables::EditionRow &row = EditionTables::row(edition);
    for (const ObjectPaletteRow &item : ObjectPaletteCatalogue::rows())
        if (item.dragAndDropCodeName == QLatin1String(name))
            return ObjectPaletteCatalogue::isOffered(item, QString::fromLatin1(row.editionTypeCode),
                                                     QString::fromLatin1(row.pageDocumentExtension));
    // A name the catalogue does not hold counts as not offered, so a misspelt name would drop its
    // rows silently instead of failing.
    return false;
}

// Whether the edition offers the road, by its own tables: its menus, flags
// and side bar. Pages of the read-only editions take no picture at all.
bool offers(const QString &name, Road road)
{
    const int edition = EditionTables::editionForName(name);
    if (flagSet(edition, &EditionSettings::readOnlyDocuments))
        return false;
    switch (road) {
    case Road::AddNew: {
        // Read from the source tree's resources, then narrowed to the edition. An item that is
        // absent and one that is there but hidden both mean that the road is not offered.
        MainMenuTable menus = MainMenuTable::load(QStringLiteral(ZIB_SOURCE_RESOURCES "/menus/mainMenu.json"));
        menus.applyEdition(EditionTables::editionForName(name), false);
        const MainMenuTable::Node *item = menus.find(QStringLiteral("addNewPhotoMenuItem"));
        return item && !item->hidden;
    }
    case Road::SideBar:
        return inSideBar(edition, "zib_photo");
    case Road::Paste:
        // The template viewers offer no Paste.
        return !flagSet(edition, &EditionSettings::templateViewerMode);
    case Road::SectionBackground:
        // Sections are the rows of the responsive editions' pages.
        return flagSet(edition, &EditionSettings::responsiveMode) && inSideBar(edition, "zib_backgroundpattern");
    case Road::PageBackground:
        return inSideBar(edition, "zib_backgroundpattern");
    // These three have no table entry to consult, so they are expected to work in each edition
    // that is not read-only.
    case Road::Drop:
    case Road::Replace:
    case Road::Script:
        return true;
    }
    return false;
}

// Runs while the tests are being registered, before any fixture exists, so it may rest on the
// static tables and the menu file but not on a window or on the current edition.
std::vector<Row> rows()
{
    std::vector<Row> out;
    for (const std::string &edition : testsupport::editionNames())
        for (const RoadName &r : kRoads)
            if (offers(QString::fromStdString(edition), r.road))
                out.emplace_back(edition, r.road);
    return out;
}

// Test names may hold only letters, digits and underscores, so the edition loses its other
// characters: "HTML Zib Pro" by Paste becomes HTMLZibPro_Paste. Two editions that differ only in
// the dropped characters would get the same name, which the test library refuses.
std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    std::string out;
    // The cast matters for bytes above 127: where char is signed they are negative, and isalnum is
    // undefined for those.
    for (char c : std::get<0>(info.param))
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    for (const RoadName &r : kRoads)
        if (r.road == std::get<1>(info.param))
            out += std::string("_") + r.name;
    return out;
}

// A picture of the reopened page: its name, type and what it shows.
struct KeptPicture
{
    QString name;
    QString type;
    QImage image;
};

// Looks in the three places where the roads can leave a picture: image graphics, the backgrounds
// of tables and the page's own background. Callers demand exactly one result, so a picture placed
// twice, or left behind by Replace, fails as surely as a missing one.
QList<KeptPicture> picturesOf(const SKTDocument &d)
{
    QList<KeptPicture> out;
    for (const SKTGraphicPtr &g : d.images())
        if (auto image = std::dynamic_pointer_cast<SKTImage>(g))
            out.append({image->imageName(), image->imageType(), image->contents()});
    for (const SKTGraphicPtr &g : d.tables())
        if (auto table = std::dynamic_pointer_cast<SKTTable>(g); table && table->tableBackgroundImage())
            out.append({table->tableBackgroundImage()->imageName(), table->tableBackgroundImage()->imageType(),
                        table->tableBackgroundImage()->image()});
    // The page's background has no image name to read, so the fixed word "background" serves as
    // the stem of the package entry looked for later.
    if (d.backgroundImageFlag() > 0)
        out.append({QStringLiteral("background"), d.backgroundImageType(), d.backgroundImage()});
    return out;
}

class PictureRoads : public palettetest::SideBarWindow, public ::testing::WithParamInterface<Row>
{
protected:
    void TearDown() override
    {
        // Called for window rows too, where the program was never started. The windows go before
        // the delegate, whose menu items stand in their bars, and the base class cleans up last.
        // The clipboard is emptied so that a pasted picture cannot reach the next row.
        testsupport::stopProcess(app);
        QGuiApplication::clipboard()->clear();
        windows.clear();
        delegate.reset();
        SideBarWindow::TearDown();
    }

    QString edition() const { return QString::fromStdString(std::get<0>(GetParam())); }

    // In the child: the page as it reads in a process that never saw it.
    void expectKept(const QString &path)
    {
        // The child starts with no edition chosen, so this has to come before the page is read.
        useEdition(edition());
        SKTDocument reread;
        QString error;
        ASSERT_TRUE(PageFileRead(reread).readFromURL(path, &error)) << error.toStdString();
        const QList<KeptPicture> kept = picturesOf(reread);
        // A failed check here leaves only this function, which is enough because the caller
        // returns straight after it.
        ASSERT_EQ(kept.size(), 1) << "the reopened page holds " << kept.size() << " pictures";
        const KeptPicture &p = kept.first();
        ASSERT_FALSE(p.image.isNull()) << "the reopened page does not show " << p.name.toStdString();
        // The fixture is one flat colour, so the middle pixel is enough to tell it, whatever size
        // the picture was kept at.
        const QColor middle = p.image.pixelColor(p.image.width() / 2, p.image.height() / 2);
        EXPECT_TRUE(near(middle, kColour)) << "it shows " << middle.name().toStdString();
        const QStringList entries = ZipArchive::listEntries(path);
        // A picture named "photo" of type "png" must have the entry photoo.png. It may lie at the
        // top of the package or in a folder; the slash in the second comparison keeps an entry
        // such as myphotoo.png from matching.
        const QString original = p.name + QStringLiteral("o.") + p.type;
        const bool packed = std::any_of(entries.cbegin(), entries.cend(), [&](const QString &e) {
            return e == original || e.endsWith(u'/' + original);
        });
        EXPECT_TRUE(packed) << "the package lacks " << original.toStdString() << ": "
                            << entries.join(u' ').toStdString();
    }

    // A saved empty page of the edition, to bring the picture into.
    QString emptyPage()
    {
        SKTWindowController *maker = makeWindow();
        // The extension comes from the current edition's settings, so useEdition() must have run
        // before.
        const QString path = docs + QStringLiteral("/Pictures.") + EditionSettings::shared().pageDocumentExtension;
        maker->document()->setPageName(QStringLiteral("Pictures"));
        QString error;
        EXPECT_TRUE(PageFileSave(*maker->document()).saveThisPage(path, false, &error)) << error.toStdString();
        // Lets the first window go, so that the page exists only as a file and the row has to open
        // it from there.
        windows.clear();
        return path;
    }

    // Starts the edition as the program does: its menus join every document
    // window's bar.
    void launch()
    {
        // Set before the delegate is made, so that the start-up calls below run under the
        // edition's name. They keep the order of a real start.
        Bundle::setDisplayName(edition());
        delegate = std::make_unique<SKTAppDelegate>();
        delegate->applicationWillFinishLaunching();
        delegate->installApplicationCommands();
        delegate->applicationDidFinishLaunching(true);
        // Set after the start-up calls so that this folder is the one in force when pages are
        // opened and saved, and the work files stay inside the test's temporary folder.
        EditionSettings::shared().tempWorkFolderPath = temp.path() + QStringLiteral("/work");
        QDir().mkpath(EditionSettings::shared().tempWorkFolderPath);
    }

    // The item of the window's bar that is the menu item `outlet` of the
    // edition's menus, or that carries the canvas command `command`; with the
    // menu holding it.
    std::pair<QMenu *, QAction *> barItem(SKTWindowController *w, const QString &key) const
    {
        // Null when there is no delegate or it knows no such item. No action in a menu is null, so
        // the comparison below then simply never matches and the two properties decide.
        QAction *shared = delegate ? delegate->menuItem(key) : nullptr;
        // Searches depth first. The function calls itself through its own name, captured by
        // reference, so it must not outlive this call. An action that opens a submenu is searched
        // below but is never a match itself.
        std::function<std::pair<QMenu *, QAction *>(QMenu *)> find = [&](QMenu *menu) -> std::pair<QMenu *, QAction *> {
            for (QAction *a : menu->actions()) {
                if (a->menu()) {
                    if (auto below = find(a->menu()); below.second)
                        return below;
                } else if (a == shared || a->property("outlet").toString() == key
                           || a->property("canvasAction").toString() == key) {
                    // The menu is returned with the action because the click has to land on the
                    // menu that really holds it, which may be a submenu.
                    return {menu, a};
                }
            }
            return {nullptr, nullptr};
        };
        for (QAction *top : w->menuBar()->actions())
            if (top->menu())
                if (auto found = find(top->menu()); found.second)
                    return found;
        return {nullptr, nullptr};
    }

    // Opens the bar's menu holding the item (its validation runs as it
    // opens) and clicks the item when it is shown. Empty when clicked;
    // `*shown` tells a hidden item from a disabled one.
    QString chooseMenuItem(SKTWindowController *w, const QString &key, bool *shown = nullptr) const
    {
        // Stays false on each early return before the item is seen, so callers can read "not
        // offered" from it without looking at the text.
        if (shown)
            *shown = false;
        auto [menu, item] = barItem(w, key);
        if (!item)
            return QStringLiteral("the bar holds no ") + key;
        // The holding menu is popped up directly, even if it is a submenu. Visibility and enabled
        // state are read only after this, since before it they may be left from an earlier
        // validation.
        menu->popup(w->mapToGlobal(QPoint(10, 10)));
        // The capture copies the pointer under the same name because a structured binding could
        // not be captured directly before C++20.
        if (!QTest::qWaitFor([menu = menu] { return menu->isVisible(); }, testsupport::scaledMs(2000)))
            return QStringLiteral("the menu of ") + key + QStringLiteral(" did not open");
        if (!item->isVisible()) {
            // An open popup holds the mouse and keyboard, so it is closed before giving up, or
            // later input in the row would go to it.
            menu->hide();
            return key + QStringLiteral(" is not shown");
        }
        if (shown)
            *shown = true;
        if (!item->isEnabled()) {
            menu->hide();
            return key + QStringLiteral(" is disabled");
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        (void)QTest::qWaitFor([menu = menu] { return !menu->isVisible(); }, testsupport::scaledMs(2000));
        // Lets work that the command posted to the event loop run before the caller looks at the
        // result.
        QCoreApplication::processEvents();
        return {};
    }

    // `at` is a point of the page, while the drop happens in the canvas's pixels: at a zoom of
    // 1.5, (120, 140) becomes (180, 210).
    static bool dropFile(SKTWindowController *w, const QString &file, const QPointF &at)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        SKTGraphicView *canvas = w->graphicView();
        return dropOn(canvas, data, (at * canvas->zoomFactor()).toPoint());
    }

    // The road in the document window; empty, or why the edition has it not.
    QString bringInThroughTheWindow(SKTWindowController *w, Road road)
    {
        const QPointF at(120, 140);
        const QString file = picture(kColour);
        switch (road) {
        case Road::AddNew: {
            // Queued before the click, because the command asks for the file while the click is
            // still being handled.
            FilePanel::queueAnswer(QStringList{file});
            bool shown = false;
            const QString why = chooseMenuItem(w, QStringLiteral("addNewPhotoMenuItem"), &shown);
            // An item not shown means the window lacks the road, which is returned as text. One
            // that is shown but disabled is a failure of its own, reported by the check below.
            if (!shown)
                return why;
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            return {};
        }
        case Road::SideBar:
            if (!entryNamed(w, QStringLiteral("zib_photo")))
                return QStringLiteral("no Photo in the side bar");
            FilePanel::queueAnswer(QStringList{file});
            EXPECT_TRUE(dropItem(w, "zib_photo", at));
            return {};
        case Road::Paste: {
            // A picture copied in another program.
            QGuiApplication::clipboard()->setImage(QImage(file));
            bool shown = false;
            const QString why = chooseMenuItem(w, QStringLiteral("paste:"), &shown);
            if (!shown)
                return why;
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            return {};
        }
        case Road::Drop:
            EXPECT_TRUE(dropFile(w, file, at)) << "the canvas refused the picture file";
            return {};
        case Road::Replace: {
            // Needs a picture on the page first, so one of the other colour is dropped. Exactly
            // one must be there, as the right click below goes to the middle of the first.
            if (!dropFile(w, picture(kReplacedColour), at))
                return QStringLiteral("no picture to replace");
            const SKTGraphicList placed = w->document()->images();
            EXPECT_EQ(placed.size(), 1);
            if (placed.isEmpty())
                return {};
            canvasmenu::rightClick(w, placed.first()->bounds().center());
            QAction *item = w->canvasMenu()->item(QStringLiteral("launchReplaceImage:"));
            if (!item || !item->isVisible() || !item->isEnabled()) {
                // The right click has opened the menu, so it is closed before the row ends.
                w->canvasMenu()->menu()->hide();
                return QStringLiteral("no Replace Image... on a picture");
            }
            // Replace takes a single path here, where the other roads queue a list.
            FilePanel::queueAnswer(file);
            canvasmenu::choose(w, "launchReplaceImage:");
            return {};
        }
        case Road::SectionBackground: {
            if (!entryNamed(w, QStringLiteral("zib_backgroundpattern")))
                return QStringLiteral("no background picture in the side bar");
            // The page is empty and has no section yet. The palette item is the same as for the
            // page's background; what differs is where it falls: on the middle of this section
            // here, on the bare page there.
            const std::shared_ptr<SKTTable> section = w->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
            EXPECT_TRUE(section);
            if (!section)
                return {};
            FilePanel::queueAnswer(QStringList{file});
            EXPECT_TRUE(dropItem(w, "zib_backgroundpattern", section->bounds().center()));
            return {};
        }
        case Road::PageBackground:
            if (!entryNamed(w, QStringLiteral("zib_backgroundpattern")))
                return QStringLiteral("no background picture in the side bar");
            FilePanel::queueAnswer(QStringList{file});
            EXPECT_TRUE(dropItem(w, "zib_backgroundpattern", at));
            return {};
        case Road::Script:
            // Takes place in another process, so there is no window here to work on; the test body
            // sends this road elsewhere.
            break;
        }
        return QStringLiteral("not a window road");
    }

    // The script's road: the real program on a session bus of the test's
    // own, with its own home, inserts the picture, saves and is ended.
    void bringInByScript(const QString &page)
    {
        // A missing program can end the row as skipped, but that returns only from this function,
        // so the caller has to look at IsSkipped() as well.
        ZIB_REQUIRE_PROGRAM("dbus-daemon");
        ZIB_REQUIRE_PROGRAM("gdbus");
        const QString home = temp.path() + QStringLiteral("/zibhome");
        QDir().mkpath(home + QStringLiteral("/runtime"));
        // The runtime folder must belong to its user alone, with access for nobody else, as the
        // desktop's base directory rules demand.
        QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString address = bus.start(temp.path());
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        // The inherited XDG folders would win over HOME and lead the program to the settings and
        // data of whoever runs the tests.
        for (const char *v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
            env.remove(QString::fromLatin1(v));
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"), {QStringLiteral("--edition"), edition(), page});
        const QString name = apptest::SessionBusPeer::nameOf(edition());
        const QString doc = QStringLiteral("/documents/1");
        apptest::SessionBusPeer::Reply r;
        // Asks again until the bus name answers, as the program needs time to claim it. A program
        // that has ended stops the wait at once, so a crash at start fails on the next check
        // instead of using up the 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                r = apptest::SessionBusPeer::call(env, name, QStringLiteral("/"), QStringLiteral("org.zib.Application.Documents"));
                return r.exitCode == 0 || app.state() == QProcess::NotRunning;
            },
            testsupport::scaledMs(30000)));
        // Exactly one open document is expected, the page given on the command line; the calls
        // below address it by this path.
        ASSERT_EQ(r.out, QStringLiteral("([objectpath '/documents/1'],)")) << r.err.toStdString();
        // The last argument is a dictionary in gdbus's text form, where the angle brackets wrap
        // the path as a variant. A single quote in the path would end the string early.
        r = apptest::SessionBusPeer::call(env, name, doc, QStringLiteral("org.zib.Document.Insert"),
                                          {QStringLiteral("images"), QStringLiteral("0"),
                                           QStringLiteral("{'imageName': <'%1'>}").arg(picture(kColour))});
        ASSERT_EQ(r.out, QStringLiteral("(0,)")) << r.err.toStdString();
        r = apptest::SessionBusPeer::call(env, name, doc, QStringLiteral("org.zib.Document.Save"));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Asks the program to end by itself, and the exit code 0 below shows that it did so in
        // order. Waiting for the end also means that nothing still holds the page when the child
        // reads it.
        app.terminate();
        ASSERT_TRUE(testsupport::waitFinished(app, QStringLiteral("zib after SIGTERM"), 20000));
        EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    }

    // Declared before the process, so it is destroyed after it and the program does not lose its
    // bus while it is still alive.
    apptest::SessionBusPeer bus;
    QProcess app;
    std::unique_ptr<SKTAppDelegate> delegate;
};

} // namespace

TEST_P(PictureRoads, ThePictureBroughtInIsThereAfterAReopenAndItsFileIsInThePackage)
{
    // Must stay first: in the child, going on would make a new page over the one to be checked and
    // start yet another child.
    if (const QString page = qEnvironmentVariable(kReopenVariable); !page.isEmpty()) {
        expectKept(page);
        return;
    }
    const Road road = std::get<1>(GetParam());
    useEdition(edition());
    const QString page = emptyPage();
    // emptyPage() reports trouble without stopping the test, so the row is stopped here.
    ASSERT_FALSE(HasFailure());
    if (road == Road::Script) {
        bringInByScript(page);
        if (HasFatalFailure() || IsSkipped())
            return;
    } else {
        launch();
        SKTWindowController *w = makeWindow();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, testsupport::scaledMs(5000)));
        QString error;
        ASSERT_TRUE(w->openPage(page, &error)) << error.toStdString();
        const QString missing = bringInThroughTheWindow(w, road);
        // The row exists because the tables offer the road, so a window without it is a failure
        // and not a reason to skip.
        ASSERT_TRUE(missing.isEmpty()) << "the edition's tables offer the road, the window does not: "
                                       << missing.toStdString();
        ASSERT_FALSE(HasFailure());
        // The message reads the first alert, which is sound because it is put together only when
        // the check fails, and then the list is not empty.
        EXPECT_TRUE(Alert::recorded().isEmpty()) << Alert::recorded().first().title.toStdString();
        // Checked before saving, so that a failure here points at the road and one in the child
        // points at saving or reading.
        ASSERT_EQ(picturesOf(*w->document()).size(), 1) << "the road brought no picture in";
        bool shown = false;
        const QString why = chooseMenuItem(w, QStringLiteral("saveMenuItem"), &shown);
        if (shown) {
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_TRUE(Alert::recorded().isEmpty()) << Alert::recorded().first().title.toStdString();
        } else {
            // Without a Save item the page is saved as its window stops
            // being the main one, or its closing asks about the changes.
            Alert::clearRecorded();
            // Answers the question about changes, should closing ask it. The loop below accepts no
            // alert at all, which is the case where the page was saved already, but no alert with
            // another text.
            Alert::queueResponse(Alert::FirstButton);
            EXPECT_TRUE(w->close());
            for (const Alert::Record &r : Alert::recorded())
                EXPECT_EQ(r.text, QStringLiteral("Do you want to save the changes?"));
        }
        windows.clear();
    }
    // Both branches end here with the page closed. The path goes over in the file system's own
    // encoding, and the child runs this same row, so it checks under the same edition.
    testsupport::ranInOwnProcess(kReopenVariable, QFile::encodeName(page));
}

INSTANTIATE_TEST_SUITE_P(Editions, PictureRoads, ::testing::ValuesIn(rows()), rowName);
