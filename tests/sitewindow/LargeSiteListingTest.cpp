// A site of 2,000 pages opened in a real document window: the window lists
// every name at once, answers a click and a scroll while it still reads the
// pages behind the tiles, and ends with every tile read, in order.
#include "SiteWindowTestSupport.h"

#include <QDeadlineTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using sitewindowtest::SiteWindowTest;
using sitetest::put;

namespace {

constexpr int kPages = 2000;

QString pageName(int n)
{
    return QStringLiteral("p%1.varudid").arg(n, 4, 10, QLatin1Char('0'));
}

// The tiles as they are, read or not: asking the window for its tiles would
// have it read every page first.
ZibNSButton *listedTile(SKTWindowController *w, const QString &name)
{
    for (ZibNSButton *t : w->findChildren<ZibNSButton *>(QStringLiteral("pageTile")))
        if (t->pageName() == name)
            return t;
    return nullptr;
}

QList<ZibNSButton *> tilesInView(SKTWindowController *w)
{
    const QRect view(-w->pageListingClipView()->pos(), w->pageListingView()->viewport()->size());
    QList<ZibNSButton *> out;
    for (ListingIconView *cell : w->pageIconViews())
        if (cell->isVisible() && cell->geometry().intersects(view))
            out << cell->zibButton();
    return out;
}

} // namespace

TEST_F(SiteWindowTest, TwoThousandPagesAnswerAClickBeforeTheListingIsReadAndEndInOrder)
{
    // One page saved by our own code, copied: the pages differ by name only.
    savedPackage(QStringLiteral("p0001"), QStringLiteral("Template page"));
    QFile source(site + u'/' + pageName(1));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    for (int n = 2; n <= kPages; ++n) {
        QFile copy(site + u'/' + pageName(n));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    }
    // The order file puts the last page first, so that the first tile is
    // not the page the window opens on (the first in the folder).
    EditionSettings::shared().orderedPages = true;
    QStringList expected;
    QByteArray order;
    for (int n = kPages; n >= 1; --n) {
        order += pageName(n).toUtf8() + ',' + QByteArray::number(kPages - n) + '\n';
        expected << pageName(n);
    }
    put(site + QStringLiteral("/order.index"), order);

    SKTWindowController *w = openWindow();
    QSignalSpy filled(w, &SKTWindowController::pageListingFilled);
    // Every name and the count at once, in order; most pages still unread.
    EXPECT_EQ(w->websiteSummaryLabel()->text(),
              QStringLiteral("%1 Documents\n%2").arg(kPages).arg(QFileInfo(site).fileName()));
    EXPECT_GT(w->pendingTileCount(), kPages / 2);
    EXPECT_EQ(openPage(), pageName(1));
    ASSERT_FALSE(w->pageIconViews().isEmpty());
    ZibNSButton *first = w->pageIconViews().first()->zibButton();
    ASSERT_EQ(first->pageName(), pageName(kPages));

    // A click on the first tile opens its page while the listing still reads.
    click(first);
    EXPECT_EQ(openPage(), pageName(kPages));
    EXPECT_TRUE(first->borderFlag());
    EXPECT_FALSE(first->tileInfo().pending);
    EXPECT_EQ(first->labelText(ZibNSButton::TitleLabel), QStringLiteral("Template page"));
    EXPECT_GT(w->pendingTileCount(), 0) << "the click waited for the whole listing";
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        w->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + "/large-site-filling.png");

    // To the end of the listing: the tiles there are read next, before those
    // in the middle.
    QScrollBar *bar = w->pageListingView()->verticalScrollBar();
    QTest::keyClick(bar, Qt::Key_End);
    ASSERT_EQ(bar->value(), bar->maximum());
    QList<ZibNSButton *> inView;
    QDeadlineTimer deadline(10000);
    for (;;) {
        QCoreApplication::processEvents();
        inView = tilesInView(w);
        const bool allRead = !inView.isEmpty() && std::none_of(inView.cbegin(), inView.cend(), [](ZibNSButton *t) {
            return t->tileInfo().pending;
        });
        if (allRead || deadline.hasExpired())
            break;
    }
    ASSERT_FALSE(inView.isEmpty());
    EXPECT_EQ(inView.last()->pageName(), pageName(1));
    for (ZibNSButton *t : inView)
        EXPECT_FALSE(t->tileInfo().pending) << t->pageName().toStdString();
    ZibNSButton *middle = listedTile(w, pageName(kPages / 2));
    ASSERT_NE(middle, nullptr);
    EXPECT_TRUE(middle->tileInfo().pending) << "tiles out of view were read before those in view";
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        w->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + "/large-site-end-in-view.png");

    // The listing fills up without anyone asking, and ends whole and in order.
    ASSERT_TRUE(!filled.isEmpty() || filled.wait(60000));
    EXPECT_EQ(w->pendingTileCount(), 0);
    EXPECT_EQ(tileOrder(), expected);
    int read = 0;
    for (ZibNSButton *t : w->pageTiles())
        read += !t->tileInfo().pending && t->tileInfo().pageTitle == QLatin1String("Template page")
            && QFileInfo(t->imagePath()).isFile();
    EXPECT_EQ(read, kPages);
    EXPECT_EQ(w->siteIconArray().size(), kPages);
    EXPECT_EQ(openPage(), pageName(kPages));
    EXPECT_EQ(w->websiteSummaryLabel()->text(),
              QStringLiteral("%1 Documents\n%2").arg(kPages).arg(QFileInfo(site).fileName()));
}
