// Many pages opened at once: each page costs the same however many windows
// are open. A page's read rebuilds the side bar of its own window (and of
// the window in front) at once; a window in the background takes it up when
// it is active again, so opening page n does not rebuild n side bars.
#include "AppTestSupport.h"

#include "window/DragIconView.h"
#include "window/SKTWindowController.h"
#include "window/dialogs/ProgressWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace {

class ManyPages : public apptest::AppTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void TearDown() override
    {
        for (SKTWindowController *w : delegate->documentWindows()) {
            w->setChangesAnswered(true);
            w->close();
        }
        QTest::qWait(0);
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }

    // The first side-bar entry of each document window, as it is now.
    QList<QPointer<DragIconView>> firstEntries() const
    {
        QList<QPointer<DragIconView>> out;
        for (SKTWindowController *w : delegate->documentWindows())
            out.append(w->inspectorView()->findChild<DragIconView *>());
        return out;
    }

    QString m_displayName = Bundle::displayName();
};

} // namespace

TEST_P(ManyPages, APageReadRebuildsNoSideBarOfAWindowInTheBackground)
{
    const QString edition = QString::fromLatin1(GetParam());
    launchEdition(edition);
    ASSERT_TRUE(EditionSettings::shared().dragAndDropEditor);
    const QString extension = EditionSettings::shared().pageDocumentExtension;
    QList<QByteArray> pages;
    for (int i = 0; i < 8; ++i)
        pages.append(QFile::encodeName(templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Page%1").arg(i),
                                                       {200, 150}, Qt::red, extension)));
    delegate->openHandedOverAll(pages.mid(0, 4));
    ASSERT_EQ(delegate->documentWindows().size(), 4);

    for (int i = 4; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        const QList<QPointer<DragIconView>> before = firstEntries();
        for (const QPointer<DragIconView> &entry : before)
            ASSERT_FALSE(entry.isNull());
        delegate->openHandedOverAll({pages[i]});
        ASSERT_EQ(delegate->documentWindows().size(), i + 1);
        // At most the window in front is rebuilt, whatever the number open.
        int rebuilt = 0;
        for (const QPointer<DragIconView> &entry : before)
            rebuilt += entry.isNull() ? 1 : 0;
        EXPECT_LE(rebuilt, 1);
        // The new window lists what its page offers.
        EXPECT_NE(delegate->documentWindows().last()->inspectorView()->findChild<DragIconView *>(), nullptr);
    }

    // A window in the background takes the reads up once it is active.
    SKTWindowController *first = delegate->documentWindows().first();
    const QPointer<DragIconView> stale = first->inspectorView()->findChild<DragIconView *>();
    ASSERT_FALSE(stale.isNull());
    first->raise();
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first, testsupport::scaledMs(5000)));
    EXPECT_TRUE(stale.isNull());
    EXPECT_NE(first->inspectorView()->findChild<DragIconView *>(), nullptr);
}

// Many pages at once show how far their opening is, page by page; a few
// open without a progress window.
TEST_P(ManyPages, ManyPagesAtOnceShowTheirProgress)
{
    launchEdition(QString::fromLatin1(GetParam()));
    const QString extension = EditionSettings::shared().pageDocumentExtension;
    QList<QByteArray> pages;
    for (int i = 0; i < 8; ++i)
        pages.append(QFile::encodeName(templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Page%1").arg(i),
                                                       {200, 150}, Qt::red, extension)));
    struct Case
    {
        QList<QByteArray> pages;
        bool progress;
    };
    for (const Case &c : {Case{pages.mid(0, 2), false}, Case{pages.mid(2), true}}) {
        SCOPED_TRACE(c.pages.size());
        QList<int> levels;
        delegate->openHandedOverAll(c.pages, [&](const QByteArray &, bool opened) {
            EXPECT_TRUE(opened);
            // A window another run finished and left hidden is no progress.
            const ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
            if (progress && !progress->isVisible())
                progress = nullptr;
            EXPECT_EQ(progress != nullptr, c.progress);
            if (progress) {
                EXPECT_EQ(progress->levelMaximum(), c.pages.size());
                levels.append(progress->levelValue());
            }
        });
        if (c.progress) {
            EXPECT_EQ(levels, QList<int>({0, 1, 2, 3, 4, 5}));
        }
        const ProgressIndicatorWindowController *left = ProgressIndicatorWindowController::current();
        EXPECT_TRUE(left == nullptr || !left->isVisible());
    }
    EXPECT_EQ(delegate->documentWindows().size(), 8);
}

// A progress run that has finished keeps its window hidden: the next many
// pages still show their own progress.
TEST_P(ManyPages, AFinishedProgressRunLeavesTheNextOpenItsOwnProgress)
{
    launchEdition(QString::fromLatin1(GetParam()));
    ProgressIndicatorWindowController::show(true);
    ProgressIndicatorWindowController::update(3, 3, QString());
    const QString extension = EditionSettings::shared().pageDocumentExtension;
    QList<QByteArray> pages;
    for (int i = 0; i < 6; ++i)
        pages.append(QFile::encodeName(templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Next%1").arg(i),
                                                       {200, 150}, Qt::blue, extension)));
    int shown = 0;
    delegate->openHandedOverAll(pages, [&](const QByteArray &, bool) {
        const ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current();
        shown += progress && progress->isVisible() && progress->levelMaximum() == 6 ? 1 : 0;
    });
    EXPECT_EQ(shown, 6);
}

INSTANTIATE_TEST_SUITE_P(Editions, ManyPages,
                         ::testing::Values("Brask", "Thrisk", "Krandel Mails Pro 2"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name;
                             for (const char *c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
