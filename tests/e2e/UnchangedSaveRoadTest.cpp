// Every page an edition ships in its template folder, opened as a file
// manager opens it and saved with Ctrl+S without an edit, keeps every byte,
// also where another edition of the family made it.
#include "RoadTest.h"
#include "EditionCases.h"

#include "app/QuitRequests.h"
#include "edition/EditionTables.h"
#include "model/SKTText.h"
#include "window/DocumentWindows.h"

#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>

using namespace e2e;

namespace {

// The editions that offer a template folder.
std::vector<std::string> editionsWithTemplates()
{
    std::vector<std::string> out;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *folder = EditionTables::row(e).templateFolderName;
        if (folder && *folder)
            out.push_back(EditionTables::row(e).displayName);
    }
    return out;
}

class UnchangedSaveRoad : public RoadTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(UnchangedSaveRoad, EveryShippedPageSavedWithoutAnEditKeepsItsBytes)
{
    const QString edition = QString::fromStdString(GetParam());
    startApplication(edition);
    const EditionSettings &settings = EditionSettings::shared();
    const QString folder = Bundle::resourcePath() + u'/' + settings.templateFolderName;
    QStringList kinds{settings.pageDocumentExtension, QStringLiteral("drovikforms"), QStringLiteral("qmt")};
    if (!settings.legacyPageDocumentExtension.isEmpty())
        kinds << settings.legacyPageDocumentExtension;
    QStringList shipped;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (kinds.contains(QFileInfo(path).suffix()))
            shipped << path;
    }
    shipped.sort();
    ASSERT_FALSE(shipped.isEmpty()) << folder.toStdString();

    int saved = 0;
    for (int n = 0; n < shipped.size(); ++n) {
        const QString &page = shipped.at(n);
        SCOPED_TRACE(QDir(folder).relativeFilePath(page).toStdString());
        // Each in a folder of its own, as a user keeps a copy of a template.
        const QString copy = root + QStringLiteral("/pages/%1/").arg(n) + QFileInfo(page).fileName();
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(page, copy));
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = testsupport::readFile(copy);
        Alert::clearRecorded();
        ASSERT_TRUE(delegate->openHandedOver(copy)) << alertTitles().join(u';').toStdString();
        SKTWindowController *w = nullptr;
        ASSERT_TRUE(Road::waitFor([&] {
            for (SKTWindowController *d : delegate->documentWindows())
                if (d->isVisible() && d->document() && QFileInfo(d->document()->fileURL()) == QFileInfo(copy))
                    w = d;
            return w != nullptr;
        }, 20000)) << "no window shows " << copy.toStdString() << "; alerts " << alertTitles().join(u';').toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        Road::settle();
        // The File menu's Save, which Ctrl+S must reach.
        QAction *save = delegate->menuItem(QStringLiteral("saveMenuItem"));
        ASSERT_TRUE(save);
        ASSERT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QSignalSpy saves(save, &QAction::triggered);
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        Road::settle();
        // Viewer editions offer no Save; the page stays as it is there too.
        if (save->isVisible()) {
            ASSERT_EQ(saves.size(), 1) << "Ctrl+S did not reach Save";
        }
        EXPECT_FALSE(alertTitles().contains(QStringLiteral("The page could not be saved")));
        EXPECT_TRUE(testsupport::readFile(copy) == before) << "the page was written again";
        EXPECT_FALSE(w->document()->isDocumentEdited());
        w->close();
        Road::settle();
        ++saved;
    }
    EXPECT_EQ(saved, shipped.size());
}

INSTANTIATE_TEST_SUITE_P(Editions, UnchangedSaveRoad, ::testing::ValuesIn(editionsWithTemplates()),
                         testsupport::EditionCaseName());

} // namespace

namespace {

// Every file below `folder` with its bytes and time of change.
QMap<QString, QPair<QByteArray, QDateTime>> filesWithTimes(const QString &folder)
{
    QMap<QString, QPair<QByteArray, QDateTime>> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(folder).relativeFilePath(path), {testsupport::readFile(path), it.fileInfo().lastModified()});
    }
    return out;
}

// Roads that end with a real edit: a picture dropped from the file manager.
class EditingRoad : public RoadTest
{
protected:
    // Drops a new picture file onto the canvas at `at`; whether the page
    // gained a graphic.
    bool dropAPicture(SKTWindowController *w, QPoint at)
    {
        QImage picture(90, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = root + QStringLiteral("/picture.png");
        const int graphics = w->document()->graphics().size();
        return picture.save(path) && dropFiles(w->graphicView(), {path}, at) && w->document()->graphics().size() > graphics;
    }

    // The folder `site` opened from the welcome window's open row; its shown
    // window, or null after a failure.
    SKTWindowController *openSiteFromWelcome(WelcomeWindowController *welcome, const QString &site)
    {
        Alert::clearRecorded();
        FilePanel::queueAnswer(site);
        Road::click(welcome->openNewWebsiteButton());
        if (!Road::waitFor([this] { return documentWindow() && documentWindow()->isVisible(); }, 20000)) {
            ADD_FAILURE() << "no window shows " << site.toStdString() << "; alerts " << alertTitles().join(u';').toStdString();
            return nullptr;
        }
        SKTWindowController *w = documentWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        Road::settle();
        return w;
    }

    // A copy of the page document `from` at `to` that its user may write.
    static bool copyPage(const QString &from, const QString &to)
    {
        return QFile::copy(from, to) && QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
};

class UnchangedRecordsSiteRoad : public EditingRoad, public ::testing::WithParamInterface<std::string>
{
};

// A records folder holding the records every records edition of the kind
// ships (human and vet ones side by side), opened from the welcome window:
// each record opened from its tile and saved from the menu bar or with
// Ctrl+S, switching back, and the window's close, before and after a
// restart, write nothing and ask nothing; a real edit is still written, as
// the running edition writes it.
TEST_P(UnchangedRecordsSiteRoad, NoRoadToASaveWritesARecordNobodyEdited)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    const QString edition = QString::fromStdString(GetParam());
    WelcomeWindowController *welcome = startApplication(edition);
    ASSERT_TRUE(welcome);
    const QString kind = EditionSettings::shared().pageDocumentExtension;
    const QString site = root + QStringLiteral("/Records");
    QDir().mkpath(site);
    for (const char *folder : {"rva_templates", "rva_human_templates", "rva2_templates"}) {
        QDirIterator it(Bundle::resourcePath() + u'/' + QLatin1String(folder), {QStringLiteral("*.") + kind}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString record = it.next();
            const QString copy = site + u'/' + it.fileName();
            if (!QFileInfo::exists(copy)) {
                ASSERT_TRUE(QFile::copy(record, copy));
                QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            }
        }
    }
    const auto before = filesWithTimes(site);
    ASSERT_GE(before.size(), 5);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "after a restart");
        if (run == 1) {
            quitApplication();
            welcome = startApplication(edition);
            ASSERT_TRUE(welcome);
        }
        Alert::clearRecorded();
        FilePanel::queueAnswer(site);
        Road::click(welcome->openNewWebsiteButton());
        ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }));
        QPointer<SKTWindowController> w = documentWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        Road::settle();
        // Each record in turn, saved from the menu bar or with Ctrl+S, and
        // back to the first.
        QAction *save = delegate->menuItem(QStringLiteral("saveMenuItem"));
        ASSERT_TRUE(save);
        const QString first = QFileInfo(w->document()->fileURL()).fileName();
        const QStringList records = tileNames(w);
        for (int n = 0; n < records.size(); ++n) {
            openFromTile(w, records.at(n));
            EXPECT_FALSE(w->document()->isDocumentEdited()) << records.at(n).toStdString();
            if (n % 2 == 0) {
                choose(w, QStringLiteral("File"), save->text());
            } else {
                w->activateWindow();
                QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
                Road::settle();
            }
        }
        openFromTile(w, first);
        // Nothing for Quit, SIGTERM or a logout to ask about either.
        EXPECT_FALSE(QuitRequests::anyPageUnsaved());
        // Nothing to ask about: the window closes at once.
        w->close();
        Road::settle();
        EXPECT_TRUE(!w || !w->isVisible());
        EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
        const auto after = filesWithTimes(site);
        EXPECT_EQ(after.keys(), before.keys());
        for (auto f = before.begin(); f != before.end(); ++f)
            EXPECT_TRUE(after.value(f.key()) == f.value()) << f.key().toStdString() << " was written again";
    }

    // A real edit of a record the sibling made writes it as this edition does.
    FilePanel::queueAnswer(site);
    Road::click(welcome->openNewWebsiteButton());
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() != nullptr; }));
    SKTWindowController *w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QString sibling;
    for (const QString &record : tileNames(w)) {
        const QByteArray bytes = before.value(record).first;
        if (sibling.isEmpty() && !bytes.contains(EditionSettings::shared().editionName().toUtf8() + " for Mac"))
            sibling = record;
    }
    ASSERT_FALSE(sibling.isEmpty());
    openFromTile(w, sibling);
    ASSERT_TRUE(dropAPicture(w, QPoint(80, 80)));
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    Road::settle();
    const QByteArray saved = testsupport::readFile(site + u'/' + sibling);
    EXPECT_FALSE(saved == before.value(sibling).first) << "the edit was not written";
    const QString unpacked = root + QStringLiteral("/unpacked");
    ASSERT_EQ(testsupport::run("unzip", {"-q", site + u'/' + sibling, "-d", unpacked}).exitCode, 0);
    const QString page = unpacked + u'/' + QFileInfo(sibling).completeBaseName() + QStringLiteral(".html");
    EXPECT_TRUE(testsupport::readFile(page).contains(EditionSettings::shared().editionName().toUtf8() + " for Mac"))
        << "not written as " << EditionSettings::shared().editionName().toStdString();
}

// A human records edition with the vet records and a vet one with the human ones.
INSTANTIATE_TEST_SUITE_P(Editions, UnchangedRecordsSiteRoad,
                         ::testing::Values(std::string("Ruvanta"), std::string("Ruvanta Vet Edition 2")),
                         testsupport::EditionCaseName());

} // namespace

namespace {

class UnchangedPreviewRoad : public EditingRoad, public ::testing::WithParamInterface<std::string>
{
};

// Website > Preview of a page nobody edited, then Ctrl+S and the window's
// close: the preview's own copy of the page file is no edit, so the page
// document keeps every byte and nothing asks; an edit made after a preview
// is written.
TEST_P(UnchangedPreviewRoad, APreviewIsNoEdit)
{
    const QString edition = QString::fromStdString(GetParam());
    startApplication(edition);
    const EditionSettings &settings = EditionSettings::shared();
    QStringList pages;
    QDirIterator it(Bundle::resourcePath() + u'/' + settings.templateFolderName, {QStringLiteral("Starter.") + settings.pageDocumentExtension},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    ASSERT_FALSE(pages.isEmpty());
    const QString copy = root + QStringLiteral("/mine/") + QFileInfo(pages.first()).fileName();
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(QFile::copy(pages.first(), copy));
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray before = testsupport::readFile(copy);

    Alert::clearRecorded();
    ASSERT_TRUE(delegate->openHandedOver(copy));
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() && documentWindow()->isVisible(); }, 20000));
    SKTWindowController *w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    Road::settle();
    auto preview = [&] {
        choose(w, QStringLiteral("Website"), QStringLiteral("Preview"));
        ASSERT_TRUE(Road::waitFor([w] { return DocumentWindowSlots::of(*w->document()).webPreviewWindowController() != nullptr; },
                                  20000))
            << alertTitles().join(u';').toStdString();
        Road::settle();
    };
    auto ctrlS = [w] {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        Road::settle();
    };
    preview();
    ctrlS();
    EXPECT_TRUE(testsupport::readFile(copy) == before) << "the preview's save wrote the page again";
    EXPECT_FALSE(w->document()->isDocumentEdited());
    EXPECT_FALSE(QuitRequests::anyPageUnsaved());

    // A picture dropped after a preview is written with the page.
    preview();
    ASSERT_TRUE(dropAPicture(w, QPoint(420, 320)));
    ctrlS();
    const QByteArray withPicture = testsupport::readFile(copy);
    EXPECT_FALSE(withPicture == before) << "the edit after the preview was not written";

    // An edit that only moves a picture, then a presentation copy of the page
    // as it is now (the page settings bring the page file up to date, the
    // preview writes its own form): the save still writes the edit.
    const SKTGraphicPtr moved = w->document()->graphics().last();
    const QRectF from = moved->bounds();
    const QPoint grip = centreOf(w, *moved);
    Road::drag(w->graphicView(), grip, grip + QPoint(40, 30));
    ASSERT_NE(moved->bounds(), from);
    ASSERT_TRUE(w->document()->isDocumentEdited());
    if (QAction *settingsItem = Road::menuItem(w, QStringLiteral("Settings"), QStringLiteral("Page Settings..."));
        settingsItem && settingsItem->isVisible()) {
        choose(w, QStringLiteral("Settings"), QStringLiteral("Page Settings..."));
        QDialog *sheet = nullptr;
        ASSERT_TRUE(Road::waitFor([&] {
            for (QDialog *d : w->findChildren<QDialog *>())
                if (d->isVisible())
                    sheet = d;
            return sheet != nullptr;
        }, 10000));
        sheet->reject();
        Road::settle();
    } else {
        preview();
    }
    ctrlS();
    EXPECT_FALSE(testsupport::readFile(copy) == withPicture) << "the move was not written";
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
}

// The fixed layout and the responsive one (a page the family's first edition made).
INSTANTIATE_TEST_SUITE_P(Editions, UnchangedPreviewRoad,
                         ::testing::Values(std::string("HTML Zib Pro"), std::string("Brask 2")),
                         testsupport::EditionCaseName());

} // namespace

namespace {

class UnchangedLabelSiteRoad : public EditingRoad, public ::testing::WithParamInterface<std::string>
{
};

// The address boxes of the page shown.
QList<SKTGraphicPtr> addressBoxes(SKTWindowController *w)
{
    QList<SKTGraphicPtr> out;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (auto *t = dynamic_cast<SKTText *>(g.get()); t && t->textString() == QLatin1String("Enter address here"))
            out << g;
    return out;
}

// A label site whose one page is empty, opened from the welcome window: the
// label maker shows the address box on it, yet nobody has edited the page,
// so Ctrl+S, the window's close and the quit write nothing and ask nothing;
// moving the box is an edit, and the save writes the page with it. The
// sibling print editions show the empty page as it is.
TEST_P(UnchangedLabelSiteRoad, AnEmptyPageShownWithItsAddressBoxIsNoEdit)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("unzip"));
    const QString edition = QString::fromStdString(GetParam());
    const bool labelMaker = edition == QLatin1String("Pelorin Label Maker");
    WelcomeWindowController *welcome = startApplication(edition);
    ASSERT_TRUE(welcome);
    const QString site = root + QStringLiteral("/Labels");
    QDir().mkpath(site);
    const QString page = site + QStringLiteral("/Blank.") + EditionSettings::shared().pageDocumentExtension;
    ASSERT_TRUE(copyPage(Bundle::resourcePath() + QStringLiteral("/pelorinlabel_templates/blank/Blank.pressvane"), page));
    const auto before = filesWithTimes(site);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "after a restart");
        if (run == 1) {
            quitApplication();
            welcome = startApplication(edition);
            ASSERT_TRUE(welcome);
        }
        QPointer<SKTWindowController> w = openSiteFromWelcome(welcome, site);
        ASSERT_TRUE(w);
        EXPECT_EQ(addressBoxes(w).size(), labelMaker ? 1 : 0);
        EXPECT_EQ(w->document()->graphics().size(), labelMaker ? 1 : 0);
        EXPECT_FALSE(w->document()->isDocumentEdited());
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        Road::settle();
        EXPECT_FALSE(QuitRequests::anyPageUnsaved());
        w->close();
        Road::settle();
        EXPECT_TRUE(!w || !w->isVisible());
        EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
        EXPECT_TRUE(filesWithTimes(site) == before) << "the empty page was written";
    }
    if (!labelMaker)
        return;

    // Moved, the box is the user's: written with the page.
    SKTWindowController *w = openSiteFromWelcome(welcome, site);
    ASSERT_TRUE(w);
    ASSERT_EQ(addressBoxes(w).size(), 1);
    const SKTGraphicPtr box = addressBoxes(w).first();
    const QPoint grip = centreOf(w, *box);
    Road::drag(w->graphicView(), grip, grip + QPoint(30, 20));
    ASSERT_TRUE(w->document()->isDocumentEdited());
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    Road::settle();
    EXPECT_FALSE(w->document()->isDocumentEdited());
    const auto r = testsupport::run("unzip", {"-p", page, "Blank.html"});
    EXPECT_TRUE(r.out.contains("Enter address here")) << "the moved box was not written";
}

// The label maker and two of its siblings on the same page kind.
INSTANTIATE_TEST_SUITE_P(Editions, UnchangedLabelSiteRoad,
                         ::testing::Values(std::string("Pelorin Label Maker"), std::string("Postrel Pro"),
                                           std::string("Pennoc Ambrel")),
                         testsupport::EditionCaseName());

} // namespace

namespace {

// How a road reaches the state the save finds.
struct UndoCase
{
    const char *name;
    // After opening: drop a picture, save before undoing, undo, redo, then a
    // new edit.
    bool saveFirst;
    bool redo;
    bool editAfter;
    // What the window says then, and so whether Ctrl+S writes.
    bool edited;
};

class UndoSaveRoad : public EditingRoad, public ::testing::WithParamInterface<std::tuple<std::string, UndoCase>>
{
};

// A picture dropped on a page and undone through Edit > Undo: what the
// window says (changed or not) and what Ctrl+S and a focus change do agree.
// Back at the page as it was read or saved, nothing is written and nothing
// asks; an edit made after undoing past the save keeps the page changed
// until it is saved.
TEST_P(UndoSaveRoad, WhatTheWindowSaysIsWhatTheSaveDoes)
{
    const QString edition = QString::fromStdString(std::get<0>(GetParam()));
    const UndoCase c = std::get<1>(GetParam());
    startApplication(edition);
    const EditionSettings &settings = EditionSettings::shared();
    QStringList pages;
    QDirIterator it(Bundle::resourcePath() + u'/' + settings.templateFolderName,
                    {QStringLiteral("Starter.") + settings.pageDocumentExtension}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    ASSERT_FALSE(pages.isEmpty());
    const QString copy = root + QStringLiteral("/mine/") + QFileInfo(pages.first()).fileName();
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(copyPage(pages.first(), copy));

    Alert::clearRecorded();
    ASSERT_TRUE(delegate->openHandedOver(copy));
    ASSERT_TRUE(Road::waitFor([this] { return documentWindow() && documentWindow()->isVisible(); }, 20000));
    SKTWindowController *w = documentWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    Road::settle();
    auto ctrlS = [w] {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        Road::settle();
    };
    const int graphics = int(w->document()->graphics().size());
    ASSERT_TRUE(dropAPicture(w, QPoint(420, 320)));
    ASSERT_TRUE(w->document()->isDocumentEdited());
    if (c.saveFirst)
        ctrlS();
    const QByteArray saved = testsupport::readFile(copy);
    // As many undos as the drop took (a responsive page places the picture
    // in a section of its own).
    const int dropped = int(w->document()->graphics().size());
    int undos = 0;
    while (int(w->document()->graphics().size()) > graphics && undos < 5) {
        choose(w, QStringLiteral("Edit"), QStringLiteral("Undo"));
        ++undos;
    }
    ASSERT_EQ(int(w->document()->graphics().size()), graphics);
    if (c.redo) {
        for (int n = 0; n < undos; ++n)
            choose(w, QStringLiteral("Edit"), QStringLiteral("Redo"));
        ASSERT_EQ(int(w->document()->graphics().size()), dropped);
    }
    if (c.editAfter) {
        const SKTGraphicPtr first = w->document()->graphics().first();
        const QRectF from = first->bounds();
        const QPoint grip = centreOf(w, *first);
        Road::drag(w->graphicView(), grip, grip + QPoint(25, 15));
        ASSERT_NE(first->bounds(), from);
    }
    EXPECT_EQ(w->document()->isDocumentEdited(), c.edited);
    EXPECT_EQ(QuitRequests::anyPageUnsaved(), c.edited);
    // Another window in front: a page the window calls unchanged stays as it is.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    Road::settle();
    ctrlS();
    EXPECT_EQ(testsupport::readFile(copy) != saved, c.edited) << (c.edited ? "the edit was not written" : "the page was written again");
    EXPECT_FALSE(w->document()->isDocumentEdited());
    EXPECT_FALSE(alertTitles().contains(QStringLiteral("The page could not be saved")));
}

const UndoCase kUndoCases[] = {
    {"UndoneBackToTheOpenedPage", false, false, false, false},
    {"UndoneBehindTheSaveAndRedone", true, true, false, false},
    {"UndoneBehindTheSave", true, false, false, true},
    {"AnEditAfterUndoingBehindTheSave", true, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Editions, UndoSaveRoad,
                         ::testing::Combine(::testing::Values(std::string("HTML Zib Pro"), std::string("Brask 2")),
                                            ::testing::ValuesIn(kUndoCases)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, UndoCase>> &info) {
                             QString edition = QString::fromStdString(std::get<0>(info.param));
                             edition.remove(u' ');
                             return edition.toStdString() + '_' + std::get<1>(info.param).name;
                         });

} // namespace

namespace {

// A site folder "One Name" holding Blank.<the edition's kind> and
// Blank.drovikforms, copies of the two pages named (bundle resources).
class OneBaseNameRoad : public EditingRoad, public ::testing::WithParamInterface<std::string>
{
protected:
    void makeSite(const QString &pageResource, const QString &formResource)
    {
        site = root + QStringLiteral("/One Name");
        QDir().mkpath(site);
        page = QStringLiteral("Blank.") + EditionSettings::shared().pageDocumentExtension;
        form = QStringLiteral("Blank.drovikforms");
        ASSERT_TRUE(copyPage(Bundle::resourcePath() + pageResource, site + u'/' + page));
        ASSERT_TRUE(copyPage(Bundle::resourcePath() + formResource, site + u'/' + form));
    }
    QString site, page, form;
};

using OneBaseNameSiteRoad = OneBaseNameRoad;

// A site folder holding a page and a form page of one base name
// (Blank.varudid and Blank.drovikforms): each opens from its tile as itself,
// an unedited save writes neither, and an edit of one is written to it alone
// and is there after a restart.
TEST_P(OneBaseNameSiteRoad, EachPageOpensAsItselfAndKeepsItsOwnFiles)
{
    const QString edition = QString::fromStdString(GetParam());
    WelcomeWindowController *welcome = startApplication(edition);
    ASSERT_TRUE(welcome);
    ASSERT_NO_FATAL_FAILURE(
        makeSite(QStringLiteral("/templates/business/Starter.varudid"), QStringLiteral("/templates/forms/Blank.drovikforms")));
    {
        // The page made here: opened alone, given a picture and saved, so it
        // holds the page under its own name.
        ASSERT_TRUE(delegate->openHandedOver(site + u'/' + page));
        ASSERT_TRUE(Road::waitFor([this] { return documentWindow() && documentWindow()->isVisible(); }, 20000));
        SKTWindowController *alone = documentWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alone));
        Road::settle();
        ASSERT_TRUE(dropAPicture(alone, QPoint(300, 240)));
        alone->activateWindow();
        QTest::keyClick(alone, Qt::Key_S, Qt::ControlModifier);
        Road::settle();
        ASSERT_FALSE(alone->document()->isDocumentEdited());
        alone->close();
        Road::settle();
    }
    const auto before = filesWithTimes(site);

    SKTWindowController *w = openSiteFromWelcome(welcome, site);
    ASSERT_TRUE(w);
    ASSERT_EQ(tileNames(w), QStringList({form, page}));
    // Each page as it is: its own page file and objects.
    QMap<QString, int> objects;
    for (const QString &name : {page, form, page}) {
        SCOPED_TRACE(name.toStdString());
        Alert::clearRecorded();
        openFromTile(w, name);
        EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
        EXPECT_EQ(QFileInfo(w->document()->fileURL()).fileName(), name);
        EXPECT_EQ(QFileInfo(w->document()->pagePath()).suffix(), name == form ? "php" : "html");
        EXPECT_EQ(w->document()->isFormPage(), name == form);
        if (objects.contains(name)) {
            EXPECT_EQ(int(w->document()->graphics().size()), objects.value(name));
        }
        objects[name] = int(w->document()->graphics().size());
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        Road::settle();
    }
    EXPECT_NE(objects.value(page), objects.value(form));
    EXPECT_TRUE(filesWithTimes(site) == before) << "an unedited page was written";

    // A picture on the page is written to it, and the form page stays.
    openFromTile(w, page);
    ASSERT_TRUE(dropAPicture(w, QPoint(420, 320)));
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    Road::settle();
    openFromTile(w, form);
    EXPECT_EQ(int(w->document()->graphics().size()), objects.value(form));
    openFromTile(w, page);
    EXPECT_EQ(int(w->document()->graphics().size()), objects.value(page) + 1);
    const auto after = filesWithTimes(site);
    EXPECT_FALSE(after.value(page) == before.value(page)) << "the picture was not written";
    EXPECT_TRUE(after.value(form) == before.value(form)) << "the form page was written";

    quitApplication();
    welcome = startApplication(edition);
    ASSERT_TRUE(welcome);
    w = openSiteFromWelcome(welcome, site);
    ASSERT_TRUE(w);
    for (const QString &name : {page, form}) {
        SCOPED_TRACE(name.toStdString());
        Alert::clearRecorded();
        openFromTile(w, name);
        EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
        EXPECT_EQ(int(w->document()->graphics().size()), objects.value(name) + (name == page ? 1 : 0));
    }
    EXPECT_TRUE(filesWithTimes(site).value(form) == before.value(form));
}

// The web designer and the form designer, both keeping pages beside form pages.
INSTANTIATE_TEST_SUITE_P(Editions, OneBaseNameSiteRoad,
                         ::testing::Values(std::string("HTML Zib Pro"), std::string("Drovik Forms Pro")),
                         testsupport::EditionCaseName());

} // namespace

namespace {

using OneBaseNameResponsiveSiteRoad = OneBaseNameRoad;

// In a responsive site the files of a page carry its base name, so of two
// pages of one base name (Blank.drovikforms and Blank.qmt) only the first in
// the folder is worked on: the other's tile says why it does not open and
// what to do, the page shown stays, nothing is written, and once renamed as
// the alert says, the page opens as itself.
TEST_P(OneBaseNameResponsiveSiteRoad, TheSecondIsToldWhyAndOpensOnceRenamed)
{
    const QString edition = QString::fromStdString(GetParam());
    WelcomeWindowController *welcome = startApplication(edition);
    ASSERT_TRUE(welcome);
    const QString kind = EditionSettings::shared().pageDocumentExtension;
    ASSERT_NO_FATAL_FAILURE(makeSite(QStringLiteral("/responsive_page_templates/blank/Blank.qmt"),
                                     QStringLiteral("/responsive_form_templates/blank/Blank.drovikforms")));
    const auto before = filesWithTimes(site);
    SKTWindowController *w = openSiteFromWelcome(welcome, site);
    ASSERT_TRUE(w);
    ASSERT_EQ(QFileInfo(w->document()->fileURL()).fileName(), form);
    Alert::clearRecorded();
    Road::click(tile(w, page));
    Road::settle();
    ASSERT_EQ(alertTitles(), QStringList({QStringLiteral("The page could not be opened")}));
    const QString why = Alert::recorded().first().text;
    EXPECT_TRUE(why.contains(page) && why.contains(form) && why.contains(QStringLiteral("Rename"))) << why.toStdString();
    EXPECT_EQ(QFileInfo(w->document()->fileURL()).fileName(), form);
    EXPECT_TRUE(w->document()->isFormPage());
    w->activateWindow();
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    Road::settle();
    w->close();
    Road::settle();
    EXPECT_TRUE(filesWithTimes(site) == before) << "a page was written";

    // Renamed in the folder, it opens as itself.
    ASSERT_TRUE(QFile::rename(site + u'/' + page, site + QStringLiteral("/Other.") + kind));
    w = openSiteFromWelcome(welcome, site);
    ASSERT_TRUE(w);
    Alert::clearRecorded();
    openFromTile(w, QStringLiteral("Other.") + kind);
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString();
    EXPECT_FALSE(w->document()->isFormPage());
    EXPECT_EQ(QFileInfo(w->document()->pagePath()).suffix(), "html");
}

// The responsive site editions that open a site folder from the welcome window.
INSTANTIATE_TEST_SUITE_P(Editions, OneBaseNameResponsiveSiteRoad,
                         ::testing::Values(std::string("Brask"), std::string("Brask 2")),
                         testsupport::EditionCaseName());

} // namespace
