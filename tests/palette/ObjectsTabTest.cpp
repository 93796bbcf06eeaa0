// The Objects tab of a side-bar window: the rows the edition is offered,
// laid out 75 points apart; the one highlight per window; the drawn shape
// icons; and real drags from a row onto the canvas.
#include "PaletteTestSupport.h"

#include "canvas/SKTCanvasDropHandler.h"
#include "inspector/InspectorControls.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTImage.h"
#include "platform/ImageResources.h"
#include "window/ObjectPaletteCatalogue.h"

#include <QLineEdit>
#include <QPainterPath>
#include <QScrollBar>
#include <QTest>

using namespace palettetest;

namespace {

class ObjectsTab : public SideBarWindow
{
};

} // namespace

TEST_F(ObjectsTab, OfferedRowsAreLaidOutFromTheTop)
{
    EditionSettings &e = useEdition(QStringLiteral("Pelorin Markup"));
    // These two conditions are needed by the rest of the test: the list exists only with
    // drag-and-drop editing on, and the type code is the one handed to offeredRows below.
    ASSERT_TRUE(e.dragAndDropEditor);
    ASSERT_EQ(e.editionTypeCode, QStringLiteral("Markup"));
    SKTWindowController *w = makeWindow();
    // Built twice: the first showing, then the switch's own rebuild.
    w->switchSideBarView();
    // A rebuild that left the earlier list behind would give 2 here. Only direct children count,
    // so a scroll area nested deeper in the inspector doesn't disturb the sum.
    int scrollViews = 0;
    for (QWidget *child : w->inspectorView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        scrollViews += qobject_cast<QScrollArea *>(child) != nullptr;
    EXPECT_EQ(scrollViews, 1);

    QScrollArea *scroll = listScrollView(w, QStringLiteral("dragObjectsScrollView"));
    ASSERT_NE(scroll, nullptr);
    // The list begins just below the tab switch, with neither a gap nor an overlap.
    EXPECT_EQ(scroll->y(), w->sidebarSwitchSegmentedControl()->height());
    const QList<DragIconView *> entries = w->sideBarEntries().dragIconViews();
    // An assertion rather than an expectation, since the loop below indexes both lists by the same
    // k.
    ASSERT_EQ(entries.size(), 73);
    // The rows take the width the scroll bar leaves.
    QCoreApplication::processEvents();
    const int width = scroll->viewport()->width();
    EXPECT_LT(width, w->inspectorView()->width());
    // The height is 160 + 75 * 73 = 5635. The last row, k = 72, starts at 30 + 5400 = 5430 and
    // ends at 5505, which leaves 130 points free below it.
    EXPECT_EQ(scroll->widget()->size(), QSize(width, 160 + 75 * 73));
    const QList<ObjectPaletteRow> rows = ObjectPaletteCatalogue::offeredRows(QStringLiteral("Markup"), QString());
    // Comparing code names index by index also fixes the order of the rows, which must be the
    // catalogue's own.
    for (int k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k]->geometry(), QRect(0, 30 + 75 * k, width, 75)) << k;
        EXPECT_EQ(entries[k]->dragAndDropCodeName, rows[k].dragAndDropCodeName) << k;
        EXPECT_FALSE(entries[k]->highlightFlag());
    }
    // Title and description as stored, with the description's double spaces.
    DragIconView *grid = entryNamed(w, QStringLiteral("zib_gallery"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(plainText(grid->iconLabel),
              QStringLiteral("Photo Grid A grid containing multiple photos.  Supports any compatible photo in png, jpeg "
                             "or gif format. "));
    // The label starts at x 50 and is 60 narrower than the row, so it stops 10 short of the row's
    // right edge: in a row 250 wide it is 190 wide and ends at 240.
    EXPECT_EQ(grid->iconLabel->geometry(), QRect(50, 10, width - 30 - 30, 75));
    // Named icons come from the resources; drawn ones are 100 x 100.
    EXPECT_FALSE(grid->iconImageView->pixmap().isNull());
    DragIconView *bubble = entryNamed(w, QStringLiteral("zib_zoom_bubble_star4b"));
    ASSERT_NE(bubble, nullptr);
    // The icon is drawn at 100 x 100 but shown in a 30 x 30 view, so the pixmap's size and the
    // view's geometry are checked apart.
    EXPECT_EQ(bubble->iconImageView->pixmap().size(), QSize(100, 100));
    EXPECT_EQ(bubble->iconImageView->geometry(), QRect(10, 10, 30, 30));

    // Writes a picture of the tab for a person to look at, only when the variable names a folder.
    // No expectation depends on it.
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        w->inspectorView()->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + QStringLiteral("/objects-tab.png"));
}

TEST_F(ObjectsTab, AShownScrollBarCoversNoRowText)
{
    useEdition(QStringLiteral("Pelorin Markup"));
    SKTWindowController *w = makeWindow();
    w->window()->show();
    // A widget counts as visible only when its window is shown, so the scroll bar can't be asked
    // about before this point.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    QScrollArea *scroll = listScrollView(w, QStringLiteral("dragObjectsScrollView"));
    ASSERT_NE(scroll, nullptr);
    // The bar may appear only after later layout events, so the wait keeps handling events until
    // it does. The widths below are read after that, when the bar has already taken its share.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->isVisible(); }, testsupport::scaledMs(5000))) << "waited for: scroll->verticalScrollBar()->isVisible()";
    const int visible = scroll->viewport()->width();
    ASSERT_LT(visible, w->inspectorView()->width());
    EXPECT_EQ(scroll->widget()->width(), visible);
    for (DragIconView *entry : w->sideBarEntries().dragIconViews()) {
        // QRect::right() is left + width - 1, so a row that fills a viewport 240 wide gives 239
        // and passes.
        EXPECT_LE(entry->geometry().right(), visible) << entry->dragAndDropCodeName.toStdString();
        EXPECT_LE(entry->iconLabel->geometry().right(), visible) << entry->dragAndDropCodeName.toStdString();
    }
}

TEST_F(ObjectsTab, FormRowsShowOnlyOnFormPages)
{
    EditionSettings &e = useEdition(QStringLiteral("Drovik Forms Pro 2"));
    ASSERT_TRUE(e.dragAndDropEditor);
    ASSERT_EQ(e.editionTypeCode, QStringLiteral("Forms"));
    SKTWindowController *w = makeWindow();
    w->document()->setPageFileExtension(QStringLiteral("php"));
    // The page's extension decides which form rows are offered, and the list is asked for again
    // after each change so that it is rebuilt for the new extension.
    w->showObjectsList();
    ASSERT_EQ(w->sideBarEntries().dragIconViews().size(), 19);
    EXPECT_EQ(w->sideBarEntries().dragIconViews().first()->dragAndDropCodeName, QStringLiteral("zib_textfield"));
    w->document()->setPageFileExtension(QStringLiteral("html"));
    w->showObjectsList();
    // Going from php to html takes the count from 19 to 12, so seven rows are withheld, among them
    // the one that was first. The entries are fetched anew because pointers from before a rebuild
    // may no longer be valid.
    ASSERT_EQ(w->sideBarEntries().dragIconViews().size(), 12);
    EXPECT_EQ(w->sideBarEntries().dragIconViews().first()->dragAndDropCodeName, QStringLiteral("zib_textbox_title"));
    // Rows move up to fill the place of those withheld.
    EXPECT_EQ(w->sideBarEntries().dragIconViews().at(11)->y(), 30 + 75 * 11);
    // The content shrinks with the rows: 160 + 75 * 12 = 1060. The last row starts at 855 and ends
    // at 930, with the same 130 points below it as in a full list.
    EXPECT_EQ(listScrollView(w, QStringLiteral("dragObjectsScrollView"))->widget()->height(), 160 + 75 * 12);
}

TEST_F(ObjectsTab, APressHighlightsOneEntryOfItsOwnWindow)
{
    useEdition(QStringLiteral("Brask"));
    // Two windows of one edition are open together, so a highlight kept in common instead of per
    // window would show up as a lost or an extra one.
    SKTWindowController *a = makeWindow();
    SKTWindowController *b = makeWindow();
    const QList<DragIconView *> inA = a->sideBarEntries().dragIconViews();
    const QList<DragIconView *> inB = b->sideBarEntries().dragIconViews();
    ASSERT_EQ(inA.size(), 44);
    ASSERT_EQ(inB.size(), 44);
    const QColor highlight(0xF5, 0xF5, 0xF5);

    // The click in the second window comes first, so the two later clicks in the first window have
    // a chance to clear it wrongly.
    QTest::mouseClick(inB[3], Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(inA[0], Qt::LeftButton, {}, QPoint(120, 30)); // on the label
    QTest::mouseClick(inA[1], Qt::LeftButton, {}, QPoint(20, 20));  // on the icon
    EXPECT_TRUE(inA[1]->highlightFlag());
    EXPECT_FALSE(inA[0]->highlightFlag());
    // The point (5, 5) lies left of and above the icon, which starts at (10, 10), so it reads the
    // row's own background and checks that the flag is really painted.
    EXPECT_EQ(pixelAt(inA[1], QPoint(5, 5)), highlight);
    EXPECT_NE(pixelAt(inA[0], QPoint(5, 5)), highlight);
    // The palette of the window built last does not take the other's highlight.
    EXPECT_TRUE(inB[3]->highlightFlag());
    EXPECT_EQ(pixelAt(inB[3], QPoint(5, 70)), highlight);
    // A press alone changes nothing on the page.
    EXPECT_TRUE(a->document()->graphics().isEmpty());
}

TEST_F(ObjectsTab, ShapeIconsAreOutlinedAndBubblesHoldTheSample)
{
    DragIconView entry(QRect(0, 0, 250, 75));
    entry.imageName = QStringLiteral("star4b");
    // A point on the edge from the tip (100, 50) to the inner corner, and the
    // outward normal there.
    const QPainterPath outline = DataCentre::grabShapeBezierPath(entry.imageName);
    // The outline is laid out in a 100 x 100 square centred on (50, 50), which lets path
    // coordinates serve directly as pixel positions in the icon.
    const QPointF tip(100, 50);
    QPointF corner;
    // Finds the inner corner by its place, strictly between 55 and 70 both ways, and keeps the
    // last match. If nothing matches, the corner stays at (0, 0) and the assertion after the loop
    // stops the test.
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPointF p = outline.elementAt(i);
        if (p.x() > 55 && p.x() < 70 && p.y() > 55 && p.y() < 70)
            corner = p;
    }
    ASSERT_FALSE(corner.isNull());
    const QPointF mid = (tip + corner) / 2;
    // Turning the edge by a right angle gives its normal. With a corner at (62, 62), the edge's
    // middle is (81, 56) and the normal (12, 38), about (0.30, 0.95) once scaled to length 1.
    QPointF normal(corner.y() - tip.y(), tip.x() - corner.x());
    normal /= std::hypot(normal.x(), normal.y());
    // Which side the turned edge points to depends on where the corner lies, so it is compared
    // with the direction from the centre and flipped if it points inwards.
    if (QPointF::dotProduct(normal, mid - QPointF(50, 50)) < 0)
        normal = -normal;
    // A small step outwards lands on the stroke and six points inwards clears it. In the example
    // above these are the pixels (81, 57) and (79, 50).
    const QPoint onStroke = (mid + 0.6 * normal).toPoint();
    const QPoint inside = (mid - 6 * normal).toPoint();

    // Setting the flags by hand lets createShapeImage run without a window or a catalogue row.
    // Here they ask for a plain shape: white inside, with a dark outline.
    entry.createOwnImageFlag = entry.shapeFlag = true;
    QImage icon = entry.createShapeImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(100, 100));
    EXPECT_EQ(icon.pixelColor(50, 50), QColor(Qt::white));
    EXPECT_EQ(icon.pixelColor(inside), QColor(Qt::white));
    EXPECT_EQ(icon.pixelColor(3, 3).alpha(), 0);
    QColor stroke = icon.pixelColor(onStroke);
    // The limits on alpha and colour leave room for a stroke pixel that is only partly covered
    // because of smoothing.
    EXPECT_GT(stroke.alpha(), 100);
    EXPECT_LT(stroke.red(), 40);

    // The same entry now becomes a zoom bubble. The outline is unchanged, so the points worked out
    // above still hold.
    entry.shapeFlag = false;
    entry.zoomBubbleImageFlag = true;
    icon = entry.createShapeImage().convertToFormat(QImage::Format_ARGB32);
    // Scaled to the icon's own size without keeping proportions, so a pixel of the sample and the
    // icon's pixel at the same position can be compared.
    const QImage sample = ImageResources::named(QStringLiteral("flower_square"))
                              .scaled(100, 100)
                              .convertToFormat(QImage::Format_ARGB32);
    // A missing resource would stay a null image through the scaling, and is caught here before
    // its pixels are read.
    ASSERT_FALSE(sample.isNull());
    for (const QPoint &p : {QPoint(50, 50), inside, QPoint(40, 60)}) {
        const QColor want = sample.pixelColor(p), got = icon.pixelColor(p);
        // The three channel differences are added up, so being 4 off in each, 12 in all, still
        // passes.
        EXPECT_LE(std::abs(want.red() - got.red()) + std::abs(want.green() - got.green())
                      + std::abs(want.blue() - got.blue()),
                  12)
            << p.x() << "," << p.y();
    }
    // Were the sample white at the centre, the comparison above would pass for a plain shape too.
    // This rules that out.
    EXPECT_NE(icon.pixelColor(50, 50), QColor(Qt::white));
    // Outside the shape nothing of the sample shows.
    EXPECT_EQ(icon.pixelColor(3, 3).alpha(), 0);
    EXPECT_EQ(icon.pixelColor(97, 3).alpha(), 0);
    stroke = icon.pixelColor(onStroke);
    EXPECT_GT(stroke.alpha(), 100);
    EXPECT_GT(stroke.red(), 200);
    EXPECT_LT(stroke.green(), 40);

    // A name no outline has leaves the icon empty.
    entry.imageName = QStringLiteral("no_such_shape");
    const QImage empty = entry.createShapeImage();
    for (const QPoint &p : {QPoint(50, 50), QPoint(0, 0), QPoint(99, 99)})
        EXPECT_EQ(empty.pixelColor(p).alpha(), 0);
}

TEST_F(ObjectsTab, TheDragCarriesOnlyThePaletteType)
{
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    DragIconView *entry = entryNamed(w, QStringLiteral("zib_textbox_body_pelorin_rich"));
    ASSERT_NE(entry, nullptr);
    // dragOut returns its own copy of the drag's data, or null if the entry never started a drag,
    // so the pointer must be checked before use.
    const std::unique_ptr<QMimeData> data = dragOut(entry);
    ASSERT_TRUE(data);
    // The whole list of formats is compared, so one more format added to the drag fails here even
    // if its content is harmless.
    EXPECT_EQ(data->formats(), QStringList{SKTCanvasDropHandler::paletteItemMimeType()});
    EXPECT_EQ(data->data(SKTCanvasDropHandler::paletteItemMimeType()), QByteArray("zib_textbox_body_pelorin_rich"));
    EXPECT_FALSE(data->hasText());
    EXPECT_FALSE(data->hasUrls());
    EXPECT_TRUE(entry->highlightFlag());

    // Dropped on the inspector's link field it is neither text nor an address.
    QLineEdit *link = w->inspectorControls()->textField(QStringLiteral("hyperLinkTextField"));
    ASSERT_NE(link, nullptr);
    link->clear();
    // False here means that the field refused the enter event, in which case no drop is sent, or
    // that it refused the drop itself. The empty text then shows that nothing was inserted on the
    // way.
    EXPECT_FALSE(dropOn(link, *data, QPoint(5, 5)));
    EXPECT_TRUE(link->text().isEmpty());

    // Without the side bar's drag-and-drop editing a drag starts nothing.
    EditionSettings::shared().dragAndDropEditor = false;
    EXPECT_FALSE(dragOut(entry));
}

TEST_F(ObjectsTab, RefusedNamesReadNoFileAndRealPicturesStillLand)
{
    EditionSettings &e = useEdition(QStringLiteral("Pelorin Markup"));
    e.responsiveMode = false;
    SKTWindowController *w = makeWindow();
    SKTGraphicView *canvas = w->graphicView();
    // Files named like the dropped names, in the folder the program runs in.
    const QString cwd = QDir::currentPath();
    // With this as the current folder, a bare name such as photo.png would resolve to a real
    // picture if the drop code tried it as a path.
    QDir::setCurrent(temp.path());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(temp.filePath(QStringLiteral("zib_mother.png"))));
    ASSERT_TRUE(picture.save(temp.filePath(QStringLiteral("photo.png"))));
    // Opening for writing creates an empty file whose name equals a dropped name exactly, without
    // an extension.
    QFile(temp.filePath(QStringLiteral("zib_mother"))).open(QIODevice::WriteOnly);

    for (const char *name : {"zib_mother", "zib_sibling", "zib_mother.png", "photo.png", "no_such_item"}) {
        // Cleared on every pass, so the count of 1 below belongs to this name alone.
        Alert::clearRecorded();
        QMimeData data;
        data.setData(SKTCanvasDropHandler::paletteItemMimeType(), QByteArray(name));
        EXPECT_FALSE(dropOn(canvas, data, QPoint(200, 150))) << name;
        EXPECT_TRUE(w->document()->graphics().isEmpty()) << name;
        ASSERT_EQ(Alert::recorded().size(), 1) << name;
        EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("Cannot add this object"));
        EXPECT_TRUE(Alert::recorded().first().text.contains(QLatin1String(name))) << name;
    }
    // A bare file name in a file list is no file either.
    QMimeData bare;
    // A URL made from a bare name has no file scheme, so Qt gives no local path for it.
    bare.setUrls({QUrl(QStringLiteral("photo.png"))});
    dropOn(canvas, bare, QPoint(200, 150));
    EXPECT_TRUE(w->document()->graphics().isEmpty());
    QDir::setCurrent(cwd);

    QMimeData file;
    // The same picture as before, now as a file URL with its full path, which no longer depends on
    // the current folder. It shows that the refusals above were not caused by the picture itself.
    file.setUrls({QUrl::fromLocalFile(temp.filePath(QStringLiteral("photo.png")))});
    EXPECT_TRUE(dropOn(canvas, file, QPoint(200, 150)));
    ASSERT_EQ(w->document()->graphics().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SKTImage>(w->document()->graphics().first()));
}

// Nothing of either list lies under its scroll bar: the Objects tab's
// descriptions wrap inside the rows' visible width, and every control the
// Format tab shows for a text box (the alignment buttons to "Justify")
// ends inside it.
TEST_F(ObjectsTab, NeitherListReachesUnderItsScrollBar)
{
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    QCoreApplication::processEvents();
    QScrollArea *objects = listScrollView(w, QStringLiteral("dragObjectsScrollView"));
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(objects->verticalScrollBar()->isVisible());
    const int objectsWidth = objects->viewport()->width();
    for (DragIconView *entry : w->sideBarEntries().dragIconViews()) {
        ASSERT_TRUE(entry->iconLabel);
        // The label's own position is relative to its row. Mapping it to the list's content gives
        // a position that doesn't change with scrolling and can be compared with the viewport's
        // width.
        const QRect label(entry->iconLabel->mapTo(objects->widget(), QPoint(0, 0)), entry->iconLabel->size());
        EXPECT_LE(label.right(), objectsWidth) << entry->objectTitle.toStdString();
        // The whole text fits the label's height at that width.
        EXPECT_LE(entry->iconLabel->heightForWidth(entry->iconLabel->width()), entry->iconLabel->height())
            << entry->objectTitle.toStdString();
    }

    // The Format tab shows controls for what is selected, so a text box is added and, as the
    // page's only graphic, selected by index 0 before the tab is opened.
    TextBoxRequest r;
    r.text = QStringLiteral("Aligned");
    r.frame = QRectF(100, 100, 300, 60);
    ASSERT_TRUE(w->inserter()->addTextBox(r));
    w->editor()->changeSelectionIndexes({0});
    chooseTab(w, 1);
    QCoreApplication::processEvents();
    auto *format = w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("formatScrollView"));
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(format->verticalScrollBar()->isVisible());
    const int formatWidth = format->viewport()->width();
    int controls = 0;
    for (QWidget *control : format->widget()->findChildren<QWidget *>()) {
        // Leaves out controls hidden for this selection, widgets without a name and the side bar's
        // icon rows. isVisibleTo asks whether a control would show along with the window, so it
        // also counts those scrolled out of sight.
        if (!control->isVisibleTo(w) || control->objectName().isEmpty() || qobject_cast<SideBarIconView *>(control))
            continue;
        ++controls;
        const QRect frame(control->mapTo(format->widget(), QPoint(0, 0)), control->size());
        EXPECT_LE(frame.right(), formatWidth) << control->objectName().toStdString();
    }
    // Without this, a tab with no matching controls would pass, as the loop would have had nothing
    // to check.
    EXPECT_GT(controls, 0);
    auto *alignment = format->widget()->findChild<QWidget *>(QStringLiteral("textAlignmentSegmentedControl"));
    ASSERT_TRUE(alignment && alignment->isVisibleTo(w));
}
