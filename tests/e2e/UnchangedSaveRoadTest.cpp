// Every page an edition ships in its template folder, opened as a file
// manager opens it and saved with Ctrl+S without an edit, keeps every byte,
// also where another edition of the family made it.
#include "RoadTest.h"
#include "EditionCases.h"

#include "edition/EditionTables.h"

#include <QDirIterator>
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
