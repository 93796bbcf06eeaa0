// Every page an edition ships in its template folder, opened as a file
// manager opens it and saved with Ctrl+S without an edit, keeps every byte,
// also where another edition of the family made it.
#include "RoadTest.h"
#include "EditionCases.h"

#include "app/QuitRequests.h"
#include "edition/EditionTables.h"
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
        if (sibling.isEmpty() && !bytes.contains(EditionSettings::shared().editionName.toUtf8() + " for Mac"))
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
    EXPECT_TRUE(testsupport::readFile(page).contains(EditionSettings::shared().editionName.toUtf8() + " for Mac"))
        << "not written as " << EditionSettings::shared().editionName.toStdString();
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
