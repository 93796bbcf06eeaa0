// Pages opened, switched between and closed without an edit keep their
// files: bytes and modification times. An edit still reaches the file when
// the user moves on.
#include "SiteWindowTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "platform/UndoManager.h"

#include <sys/stat.h>

using sitewindowtest::SiteWindowTest;

namespace {

// Modification time in nanoseconds.
qint64 modifiedNs(const QString &path)
{
    struct stat sb;
    if (::stat(QFile::encodeName(path).constData(), &sb) != 0)
        return -1;
    return qint64(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec;
}

struct PageFileState
{
    QByteArray bytes;
    qint64 time = -1;
    bool operator==(const PageFileState &o) const { return bytes == o.bytes && time == o.time; }
};

PageFileState pageFileState(const QString &path) { return {testsupport::readFile(path), modifiedNs(path)}; }

// Selects everything and duplicates it with the keys, in the active window.
bool editWithTheKeys(SKTWindowController *w)
{
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    QTest::keyClick(w->graphicView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->graphicView(), Qt::Key_D, Qt::ControlModifier);
    w->document()->undoManager()->closeEventGroup();
    return w->document()->isDocumentEdited();
}

} // namespace

TEST_F(SiteWindowTest, PagesOpenedSwitchedAndClosedWithoutEditsKeepTheirBytesAndTimes)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    // Saved once by our page code and not touched since.
    const QStringList pages = {savedPackage("alpha", "Alpha"), savedPackage("beta", "Beta")};
    QHash<QString, PageFileState> before;
    for (const QString &p : pages)
        before.insert(p, pageFileState(p));

    SKTWindowController *w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    // A second window takes the focus and gives it back, as a user's other
    // window would.
    QWidget other;
    other.resize(200, 100);
    other.show();
    for (int round = 0; round < 2; ++round) {
        click(tile("beta.varudid"));
        ASSERT_EQ(openPage(), QStringLiteral("beta.varudid"));
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        click(tile("alpha.varudid"));
        ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    }
    EXPECT_TRUE(w->close());
    for (const QString &p : pages)
        EXPECT_TRUE(pageFileState(p) == before.value(p)) << "rewritten without an edit: " << p.toStdString();
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // An edit is saved when the user moves to another page.
    w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    ASSERT_TRUE(editWithTheKeys(w));
    click(tile("beta.varudid"));
    EXPECT_NE(testsupport::readFile(pages.first()), before.value(pages.first()).bytes);
    EXPECT_TRUE(pageFileState(pages.last()) == before.value(pages.last()));
}

TEST_F(SiteWindowTest, AFocusChangeDuringASaveStartsNoSecondSaveOfThePage)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString page = savedPackage("alpha", "Alpha");
    const QByteArray before = testsupport::readFile(page);
    SKTWindowController *w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("alpha.varudid"));
    ASSERT_TRUE(editWithTheKeys(w));
    // The progress window of a long save takes the focus while that save
    // turns the events.
    QWidget other;
    other.resize(200, 100);
    other.show();
    {
        const savewhileeventsturn::SaveProgress running;
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_TRUE(testsupport::readFile(page) == before) << "a second save ran inside the first";
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // With no save running, leaving the window saves the edit as before.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(testsupport::readFile(page) == before) << "the edit was not saved when the window lost the focus";
}
