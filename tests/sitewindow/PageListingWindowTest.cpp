// The page listing of a real document window over a site saved by our own
// page code: summary, search and columns, edition labels, opening pages by
// clicking tiles, the open page's border, and reordering and dropping pages.
#include "SiteWindowTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTText.h"
#include "platform/UserDefaults.h"
#include "window/listing/PageListingLayout.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>

using sitewindowtest::SiteWindowTest;
using sitetest::put;

namespace {
QAction *listingMenuAction(SKTWindowController *w, const QString &title)
{
    QAction *a = w->action(title);
    // An EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one.
    EXPECT_NE(a, nullptr) << title.toStdString();
    return a;
}

QDateTime modified(const QString &path)
{
    // A new QFileInfo for each call reads the time from disk; one kept between calls could answer
    // from its cache and miss a rewrite.
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}
} // namespace

TEST_F(SiteWindowTest, SummarySearchAndColumns)
{
    savedPackage("index", "Café");
    savedPackage("about", "About us");
    savedPackage("contact", "Contact");
    SKTWindowController *w = openWindow();
    const QString folder = QFileInfo(site).fileName();
    // The count and the folder's bare name share one label, on two lines.
    EXPECT_EQ(w->websiteSummaryLabel()->text(), QStringLiteral("3 Documents\n%1").arg(folder));
    EXPECT_EQ(w->pageIconViews().size(), 3);
    EXPECT_FALSE(w->sidebarSplitView()->isHidden());
    EXPECT_FALSE(w->pageListingView()->isHidden());
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        w->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + "/site-window.png");

    // Typing filters at every keystroke, ignoring accents.
    QTest::keyClicks(w->searchField(), QStringLiteral("cafe"));
    // Checked straight after the keys, with no wait: the filter has to run within the key event.
    // It is an ASSERT because first() on an empty list below would be invalid.
    ASSERT_EQ(w->pageIconViews().size(), 1);
    EXPECT_EQ(w->pageIconViews().first()->zibButton()->pageName(), QStringLiteral("index.varudid"));
    EXPECT_EQ(w->pageIconViews().first()->zibButton()->pageTitleLabel()->text(), QStringLiteral("Café"));

    // Two columns show every tile again, the text stays in the field.
    listingMenuAction(w, QStringLiteral("2 Columns"))->trigger();
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("numOfColumnListings")), 2);
    ASSERT_EQ(w->pageIconViews().size(), 3);
    EXPECT_EQ(w->searchField()->text(), QStringLiteral("cafe"));
    // Three tiles in two columns make two rows, filled down the columns: cells 0 and 1 share the
    // left edge and cell 2 starts one cell width further right. That width is half the viewport,
    // rounded down.
    const QList<ListingIconView *> cells = w->pageIconViews();
    const int cw = cells[0]->width();
    EXPECT_EQ(cells[0]->x(), 0);
    EXPECT_EQ(cells[1]->x(), 0);
    EXPECT_EQ(cells[2]->x(), cw);
    EXPECT_EQ(cw, w->pageListingView()->viewport()->width() / 2);

    // One page: the singular; no pages: no listing at all.
    QFile::remove(site + "/about.varudid");
    QFile::remove(site + "/contact.varudid");
    listingMenuAction(w, QStringLiteral("Refresh Website"))->trigger();
    EXPECT_EQ(w->websiteSummaryLabel()->text(), QStringLiteral("1 Document\n%1").arg(folder));
    QFile::remove(site + "/index.varudid");
    w->refreshWebsite();
    EXPECT_TRUE(w->pageTiles().isEmpty());
    EXPECT_TRUE(w->sidebarSplitView()->isHidden());
    EXPECT_TRUE(w->pageListingView()->isHidden());
}

TEST_F(SiteWindowTest, GreetingCardTilesNameTheirSides)
{
    // The settings are shared by the whole process and have to be in place before the window
    // opens, since its first listing is the one checked.
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    e.hidePageListingTopBar = true;
    e.fixedPageList = true;
    e.customPageIconNames = true;
    e.hidePageIconTime = true;
    for (int i = 1; i <= 6; ++i)
        savedPackage(QStringLiteral("page%1").arg(i), QStringLiteral("Stored %1").arg(i));
    SKTWindowController *w = openWindow();
    const QList<ListingIconView *> cells = w->pageIconViews();
    ASSERT_EQ(cells.size(), 6);
    // The first four names belong to the card's sides and replace the stored titles; from the
    // fifth page on, the page's own title shows.
    const QStringList expected = {"Front", "Back", "Inside 1", "Inside 2", "Stored 5", "Stored 6"};
    // The listing shows the names first and reads the pages after.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (ListingIconView *cell : cells)
                if (cell->zibButton()->pageTitleLabel()->text().isEmpty())
                    return false;
            return true;
        },
        testsupport::scaledMs(10000)));
    for (int i = 0; i < 6; ++i) {
        ZibNSButton *t = cells[i]->zibButton();
        EXPECT_EQ(t->pageTitleLabel()->text(), expected[i]);
        EXPECT_EQ(t->pageTitleLabel()->parentWidget(), cells[i]);
        // No file-name or time labels in the cell.
        EXPECT_NE(t->pageNameLabel()->parentWidget(), cells[i]);
        EXPECT_NE(t->fileTimeLabel()->parentWidget(), cells[i]);
        // QRect::bottom() is the last row inside the rectangle, so 1 more gives the first row
        // under the image, where the single 18 high title begins. An image from row 5 that is 40
        // high has bottom() 44 and a cell height of 44 + 1 + 18 = 63.
        EXPECT_EQ(cells[i]->height(), t->geometry().bottom() + 1 + 18);
    }
    EXPECT_TRUE(w->topSidebarView()->isHidden());
}

TEST_F(SiteWindowTest, ClickingATileOpensItsPageAndBordersOnlyThatTile)
{
    savedPackage("about", "About");
    savedPackage("index", "Home");
    settle();
    SKTWindowController *w = openWindow();
    // The clicks below prove something only if another page is open first, so the starting page is
    // checked.
    EXPECT_EQ(openPage(), QStringLiteral("about.varudid"));

    // A click on the title label opens the page like a click on the image.
    click(tile("index.varudid")->pageTitleLabel());
    EXPECT_EQ(openPage(), QStringLiteral("index.varudid"));
    EXPECT_EQ(w->document()->pageOfficialName(), QStringLiteral("Home"));

    // Grabbing paints the tile, so this tests what the user sees, while borderFlag() tells just
    // what the tile was told. Pixel (1, 1) lies one in from the corner, within the border.
    auto borderPixel = [](ZibNSButton *t) { return t->grab().toImage().pixelColor(1, 1); };
    const QColor green(0x3D, 0x91, 0x40);
    EXPECT_TRUE(tile("index.varudid")->borderFlag());
    EXPECT_FALSE(tile("about.varudid")->borderFlag());
    EXPECT_EQ(borderPixel(tile("index.varudid")), green);
    EXPECT_NE(borderPixel(tile("about.varudid")), green);

    // Edit mode: a click only marks the tile; after a redraw it opens again.
    ZibNSButton *about = tile("about.varudid");
    // With this flag set, a click gives the tile its border but leaves the open page alone, so for
    // a while the bordered tile is not the open page's.
    about->setEditModeFlag(true);
    click(about);
    EXPECT_EQ(openPage(), QStringLiteral("index.varudid"));
    EXPECT_TRUE(about->borderFlag());
    // Painting is what clears the flag. repaint() paints before it returns, whereas update() would
    // only queue it and the next check would come too early.
    about->repaint();
    EXPECT_FALSE(about->editModeFlag());
    click(about);
    EXPECT_EQ(openPage(), QStringLiteral("about.varudid"));
    EXPECT_EQ(borderPixel(tile("about.varudid")), green);
    EXPECT_NE(borderPixel(tile("index.varudid")), green);
}

TEST_F(SiteWindowTest, ADamagedPageLeavesThePreviousOneOpenAndSavesOnlyEdits)
{
    savedPackage("about", "About");
    savedPackage("index", "Home");
    settle();
    put(site + "/broken.varudid", "this is not a zip archive");
    SKTWindowController *w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("about.varudid"));
    const QString aboutPath = site + "/about.varudid";
    ASSERT_TRUE(testsupport::backdate(aboutPath)); // a rewrite shows in the modification time
    // Contents and time are taken after the backdating, which itself changes the time, and before
    // the click that might write the file.
    const QByteArray bytes = testsupport::readFile(aboutPath);
    const QDateTime time = modified(aboutPath);
    const int graphics = int(w->document()->graphics().size());

    ASSERT_NE(tile("broken.varudid"), nullptr);
    // A file that cannot be read as a page still gets a tile, just without a picture, so the user
    // can click it and the failed opening has to be harmless.
    EXPECT_TRUE(tile("broken.varudid")->image().isNull());
    click(tile("broken.varudid")->pageTitleLabel());
    EXPECT_EQ(openPage(), QStringLiteral("about.varudid"));
    EXPECT_EQ(int(w->document()->graphics().size()), graphics);
    EXPECT_EQ(w->document()->pageOfficialName(), QStringLiteral("About"));
    EXPECT_TRUE(tile("about.varudid")->borderFlag());
    EXPECT_FALSE(tile("broken.varudid")->borderFlag());
    // Not edited: not written.
    EXPECT_EQ(testsupport::readFile(aboutPath), bytes);
    EXPECT_EQ(modified(aboutPath), time);

    // Edited, then left for another page: written.
    w->addGraphicViewTextBox(QStringLiteral("An added line"), QString(), -99, QRectF(20, 300, 200, 30));
    // Leaving a page writes it when the document counts as edited, so the change is recorded here
    // explicitly before the click.
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    click(tile("index.varudid"));
    EXPECT_EQ(openPage(), QStringLiteral("index.varudid"));
    EXPECT_NE(testsupport::readFile(aboutPath), bytes);
    EXPECT_GT(modified(aboutPath), time);
    // Different bytes do not tell what was written, so the page is opened again and searched for
    // the added text.
    click(tile("about.varudid"));
    bool found = false;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        found = found || g->value(QStringLiteral("textString")).toString() == QLatin1String("An added line");
    EXPECT_TRUE(found);
}

TEST_F(SiteWindowTest, DraggingATileReordersAnOrderedSite)
{
    EditionSettings &e = EditionSettings::shared();
    e.orderedPages = true;
    e.dragAndDropEditor = true;
    struct Case
    {
        const char *dragged, *onto;
        QStringList order;
    };
    // The dragged page takes the position its target had, and the others close up. Moving up, c
    // lands before a; moving down, a lands after c, because taking a out first shifts b and c one
    // place forward.
    const Case cases[] = {{"c", "a", {"c", "a", "b"}}, {"a", "c", {"b", "c", "a"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dragged);
        // Each case gets its own folder, so the order file written by the first cannot decide the
        // starting order of the second. The fixture's path and the session's path have to move
        // together.
        site = root + QStringLiteral("/ordered-%1").arg(QString::fromLatin1(c.dragged));
        QDir().mkpath(site);
        session.openWebsiteFolderPath = site;
        for (const char *name : {"a", "b", "c"})
            savedPackage(QString::fromLatin1(name), QString::fromLatin1(name).toUpper());
        SKTWindowController *w = openWindow(site);
        ASSERT_EQ(tileOrder(), QStringList({"a.varudid", "b.varudid", "c.varudid"}));

        std::unique_ptr<QMimeData> dragged;
        ListingIconView::setDragStarter([&](QWidget *, QMimeData *data, const QPixmap &, const QPoint &) {
            dragged.reset(data);
        });
        ZibNSButton *from = tile(QString::fromLatin1(c.dragged) + ".varudid");
        const QPoint start = from->rect().center();
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        // Moving 12 both ways is 24 in Manhattan length, well past Qt's default drag distance of
        // 10; a shorter move would still count as a click.
        QTest::mouseMove(from, start + QPoint(12, 12));
        QTest::mouseRelease(from, Qt::LeftButton, {}, start + QPoint(12, 12));
        QCoreApplication::processEvents();
        ASSERT_NE(dragged, nullptr);
        EXPECT_EQ(QString::fromUtf8(dragged->data(ListingIconView::pageTileMimeType())),
                  QStringLiteral("DragAndDrop/%1.varudid").arg(QString::fromLatin1(c.dragged)));
        // The press became a drag, not a click.
        EXPECT_EQ(openPage(), QStringLiteral("a.varudid"));

        ZibNSButton *onto = tile(QString::fromLatin1(c.onto) + ".varudid");
        PageListingClipView *clip = w->pageListingClipView();
        // The tile's own geometry is relative to its cell, so the cell's geometry is used to get a
        // point in the listing's coordinates.
        const QPoint target = onto->parentWidget()->geometry().center();
        // Qt offers a drag on entering before it delivers a drop, and the events sent by hand keep
        // that order.
        QDragEnterEvent enter(target, Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(clip, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(target), Qt::CopyAction | Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(clip, &drop);
        QCoreApplication::processEvents();

        QStringList expected;
        QString index;
        // The order file has one line per page with its name and its position from 0, the last
        // line ended too. For c dropped on a it starts with "c.varudid,0" and ends with
        // "b.varudid,2".
        for (int i = 0; i < c.order.size(); ++i) {
            expected << c.order[i] + ".varudid";
            index += QStringLiteral("%1.varudid,%2\n").arg(c.order[i]).arg(i);
        }
        EXPECT_EQ(tileOrder(), expected);
        EXPECT_EQ(QString::fromUtf8(testsupport::readFile(site + "/order.index")), index);
        // The starter refers to this round's `dragged`, which is destroyed at the end of the loop
        // body, so it has to be taken out first.
        ListingIconView::setDragStarter({});
    }
}

TEST_F(SiteWindowTest, DroppedPageDocumentsAreCopiedAfterConfirmation)
{
    savedPackage("a", "A");
    SKTWindowController *w = openWindow();
    const QString outside = root + "/outside";
    QDir().mkpath(outside);
    // Pages are saved into the current site folder, so the site is pointed elsewhere to make the
    // two files and then back again. The window was opened before this and keeps showing the first
    // folder.
    session.openWebsiteFolderPath = outside;
    site = outside;
    savedPackage("fresh", "Fresh");
    savedPackage("a", "Another A");
    site = session.openWebsiteFolderPath = root + "/My Site";
    const QByteArray ours = testsupport::readFile(site + "/a.varudid");

    // Returns whether the drag was accepted, not whether anything was copied: a cancelled copy
    // gives true as well. The drop is sent only after an accepted enter, as Qt would do. The
    // events merely borrow `data`, which lives until the function returns.
    auto dropFile = [w](const QString &path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->pageListingClipView(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (enter.isAccepted())
            QApplication::sendEvent(w->pageListingClipView(), &drop);
        QCoreApplication::processEvents();
        return enter.isAccepted();
    };

    // Not a page document: refused during the drag.
    put(outside + "/notes.txt", "notes");
    // Starts the record afresh, so that an empty one proves the text file was turned away without
    // a question and the count of 1 below belongs to the first page drop.
    Alert::clearRecorded();
    EXPECT_FALSE(dropFile(outside + "/notes.txt"));
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // Cancel copies nothing; Proceed copies.
    Alert::queueResponse(Alert::SecondButton);
    EXPECT_TRUE(dropFile(outside + "/fresh.varudid"));
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("Copying New Page"));
    EXPECT_EQ(Alert::recorded()[0].text,
              QStringLiteral("Are you sure you wish to copy over document \"fresh.varudid\"?\n\nThis file is currently "
                             "located at\n%1/fresh.varudid").arg(outside));
    EXPECT_EQ(Alert::recorded()[0].buttons, QStringList({"Proceed", "Cancel"}));
    EXPECT_FALSE(QFileInfo::exists(site + "/fresh.varudid"));
    // No answer is queued this time, and the copy still has to go through. The new tile then
    // appears without the test asking for a refresh.
    EXPECT_TRUE(dropFile(outside + "/fresh.varudid"));
    EXPECT_EQ(testsupport::readFile(site + "/fresh.varudid"), testsupport::readFile(outside + "/fresh.varudid"));
    EXPECT_EQ(tileOrder(), QStringList({"a.varudid", "fresh.varudid"}));

    // A page of the same name stays as it is.
    EXPECT_TRUE(dropFile(outside + "/a.varudid"));
    EXPECT_EQ(testsupport::readFile(site + "/a.varudid"), ours);
}

TEST_F(SiteWindowTest, ARefreshShowsAThumbnailThatChangedOnDisk)
{
    savedPackage("index", "Home");
    SKTWindowController *w = openWindow();
    ASSERT_EQ(w->pageTiles().size(), 1);
    // The same tile object is used through the loop: refreshing the icons has to update it in
    // place.
    ZibNSButton *tile = w->pageTiles().first();
    const QString path = tile->imagePath();
    ASSERT_FALSE(path.isEmpty());
    QImage before(path);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(tile->image().isNull());

    // Rewritten in another colour, same size, later time: the next refresh shows it.
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::green)}) {
        QImage changed(before.size(), QImage::Format_ARGB32);
        changed.fill(colour);
        ASSERT_TRUE(changed.save(path, "PNG"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The offsets grow, 5 seconds and then 10, so the second time is later than the first even
        // if both saves fall within the same second. Without them a quick rewrite of equal size
        // might look unchanged.
        const QDateTime later = QFileInfo(path).lastModified().addSecs(colour == Qt::red ? 5 : 10);
        ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
        file.close();
        w->refreshPageIcons(QString());
        const QImage shown = tile->image();
        ASSERT_FALSE(shown.isNull());
        // The middle is clear of any border, and PNG keeps colours exactly, so the comparison
        // needs no tolerance.
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), colour) << colour.name().toStdString();
    }

    // A new listing of the site shows what its thumbnail file holds then,
    // never the green one kept from before.
    QImage blue(before.size(), QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(path, "PNG"));
    {
        // The inner block closes the file before the site is read again; setting a time needs it
        // open.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified().addSecs(15), QFileDevice::FileModificationTime));
    }
    w->refreshWebsite();
    ASSERT_EQ(w->pageTiles().size(), 1);
    // The new listing has its own tiles, so tile and path are asked for again. The expected colour
    // is read from the file as it is now, not assumed to be blue, since a refresh may have written
    // the thumbnail anew.
    const QImage onDisk(w->pageTiles().first()->imagePath());
    const QImage shown = w->pageTiles().first()->image();
    ASSERT_FALSE(onDisk.isNull());
    ASSERT_FALSE(shown.isNull());
    EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2),
              onDisk.pixelColor(onDisk.width() / 2, onDisk.height() / 2));
}

// The grid takes a tile's size from its thumbnail file's header; the pixels
// read later must fill exactly that size, whatever the file holds.
TEST_F(SiteWindowTest, TileSizesMatchTheirThumbnailsPixels)
{
    savedPackage("index", "Home");
    SKTWindowController *w = openWindow();
    ASSERT_EQ(w->pageTiles().size(), 1);
    ZibNSButton *tile = w->pageTiles().first();
    const QString path = tile->imagePath();
    ASSERT_FALSE(path.isEmpty());
    struct Case
    {
        QSize size;
        const char *format;
    };
    int round = 0;
    // Fitting into 190 mostly gives fractions: 300 x 200 has a height of 126.67, 150 x 400 a width
    // of 71.25, 400 x 300 a height of 142.5 and 7 x 500 a width of 2.66. The size worked out
    // beforehand and the scaled picture must round these alike; 190 x 190 needs no scaling.
    for (const Case &c : {Case{{300, 200}, "PNG"}, Case{{150, 400}, "PNG"}, Case{{190, 190}, "PNG"},
                          Case{{400, 300}, "JPEG"}, Case{{7, 500}, "PNG"}}) {
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        // The format is given explicitly, so the JPEG case puts JPEG data under the same path as
        // the PNG ones, whatever its suffix says.
        ASSERT_TRUE(picture.save(path, c.format));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified().addSecs(++round * 5), QFileDevice::FileModificationTime));
        file.close();
        w->refreshPageIcons(QString());
        const QSize listed = tile->thumbnailSize();
        const QImage shown = tile->image();
        ASSERT_FALSE(shown.isNull()) << c.format;
        EXPECT_EQ(listed, shown.size()) << c.format << ' ' << c.size.width() << 'x' << c.size.height();
        EXPECT_EQ(listed, PageListingLayout::fitInSquare(c.size, 190));
    }
}

// Cells draw their tile's title, name and time; label widgets, made only
// when asked for, must look exactly the same, the base template's name on
// its highlight included. A click on a drawn title opens the page.
TEST_F(SiteWindowTest, DrawnTileTextsLookLikeTheirLabelsAndTakeClicks)
{
    EditionSettings::shared().baseTemplateFileName = QStringLiteral("index.varudid");
    savedPackage("about", "About");
    savedPackage("index", "Café");
    settle();
    SKTWindowController *w = openWindow();
    ASSERT_EQ(openPage(), QStringLiteral("about.varudid"));
    const QList<ListingIconView *> cells = w->pageIconViews();
    ASSERT_EQ(cells.size(), 2);
    // Has to come before anything asks a tile for a label, as asking creates the widget and the
    // click below would then not test drawn text.
    for (ListingIconView *cell : cells)
        ASSERT_TRUE(cell->findChildren<QLabel *>().isEmpty());

    ListingIconView *indexCell = cells[0]->zibButton()->pageName() == QLatin1String("index.varudid") ? cells[0] : cells[1];
    // The title's 18 rows begin at bottom() + 1, so bottom() + 9 is about their middle. The click
    // goes to the cell itself, which must work out that the title was hit.
    click(indexCell, QPoint(indexCell->width() / 2, indexCell->zibButton()->geometry().bottom() + 9));
    EXPECT_EQ(openPage(), QStringLiteral("index.varudid"));

    for (ListingIconView *cell : w->pageIconViews()) {
        SCOPED_TRACE(cell->zibButton()->pageName().toStdString());
        // The picture of the drawn texts must be taken first: the label calls below create widgets
        // that cover them. The second grab then has to match it pixel for pixel.
        const QImage drawn = cell->grab().toImage();
        QLabel *title = cell->zibButton()->pageTitleLabel();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->parentWidget(), cell);
        EXPECT_EQ(cell->zibButton()->pageNameLabel()->parentWidget(), cell);
        EXPECT_EQ(cell->grab().toImage(), drawn);
    }
}
