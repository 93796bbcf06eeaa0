// Pictures and backgrounds dropped anywhere in the columns of a responsive
// section, at every zoom the window offers: corners, edges and centre of
// each column take the drop, and what is dropped lands in that column.
#include "PaletteTestSupport.h"

#include "canvas/SKTZoomingScrollView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTImage.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"

#include <QComboBox>
#include <QUrl>

using namespace palettetest;

namespace {

// Drives drops through the real widget tree, so a widget lying over the canvas that takes drops
// itself shows up as a failure. The fixture turns a page point into the widget under the pointer
// and the point in that widget's coordinates. The test walks every zoom, column and grid point,
// drops three kinds of data at each, and compares the document before and after. Failures are
// gathered as text and reported together at the end, so one bad point does not hide the others.
class ColumnDrop : public SideBarWindow
{
protected:
    // The widget a pointer at `canvasPoint` is over, as the platform's drag
    // loop finds it: the deepest child there that takes drops, with the
    // point in its own coordinates. The canvas is scrolled to the point.
    static QWidget *dropTarget(SKTWindowController *w, const QPointF &canvasPoint, QPoint *at)
    {
        SKTGraphicView *canvas = w->graphicView();
        // Page coordinates are unzoomed while widget positions are scaled: the page point (100,
        // 60) lies at (50, 30) in the canvas at zoom 0.5.
        const QPoint p = (canvasPoint * canvas->zoomFactor()).toPoint();
        // The scrolling and its pending events must be done before the point is mapped to the
        // window. Otherwise the lookup below would use the position from before the scroll, or a
        // point outside the visible part.
        w->scrollView()->ensureVisible(p.x(), p.y(), 60, 60);
        QCoreApplication::processEvents();
        const QPoint inWindow = canvas->mapTo(w, p);
        QWidget *target = w->childAt(inWindow);
        // The deepest child may not take drops itself, so the search climbs to the nearest
        // ancestor that does. It ends with null when none is found.
        while (target && !target->acceptDrops())
            target = target->parentWidget();
        // The output point is left unset in this case, so callers must check the returned widget
        // before they use it.
        if (!target)
            return nullptr;
        *at = target->mapFrom(w, inWindow);
        return target;
    }
    static QString where(double zoom, int column, const QPointF &p)
    {
        return QStringLiteral("zoom %1 column %2 at (%3, %4)").arg(zoom).arg(column).arg(p.x()).arg(p.y());
    }
};

} // namespace

TEST_F(ColumnDrop, EveryPointOfEveryColumnTakesPicturesAtEveryZoom)
{
    useEdition(QStringLiteral("Brask"));
    SKTWindowController *w = makeWindow();
    w->resize(1400, 900);
    QCoreApplication::processEvents();
    const QString page = docs + QStringLiteral("/columns.") + EditionSettings::shared().pageDocumentExtension;
    w->document()->setPageName(QStringLiteral("columns"));
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(page, false, &error)) << error.toStdString();
    const std::shared_ptr<SKTTable> section =
        w->inserter()->addSection({QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")}, 3, QPointF(0, 60));
    ASSERT_TRUE(section);
    section->drawBoxModel();

    const QString picture = temp.path() + QStringLiteral("/tile.png");
    QImage tile(120, 80, QImage::Format_RGB32);
    tile.fill(QColor(0x20, 0x60, 0x90));
    ASSERT_TRUE(tile.save(picture));
    QMimeData fileDrag;
    fileDrag.setUrls({QUrl::fromLocalFile(picture)});
    std::unique_ptr<QMimeData> photoDrag = dragOut(entryNamed(w, QStringLiteral("zib_photo")));
    std::unique_ptr<QMimeData> backgroundDrag = dragOut(entryNamed(w, QStringLiteral("zib_backgroundpattern")));
    ASSERT_TRUE(photoDrag && backgroundDrag);

    QComboBox *zoomPopUp = w->scrollView()->factorPopUpButton();
    QStringList failures;
    int drops = 0;
    for (const double zoom : {0.5, 0.65, 1.0, 1.5}) {
        // The factor is passed through float because the menu entry has to match exactly. 0.65 has
        // no exact float form and comes back as about 0.64999998, whereas 0.5, 1.0 and 1.5 survive
        // unchanged.
        const int index = zoomPopUp->findData(double(float(zoom)));
        ASSERT_GE(index, 0) << zoom;
        zoomPopUp->setCurrentIndex(index);
        // Setting the index from code does not emit activated, which Qt sends only for a user's
        // choice, so the signal is sent by hand to make the zoom change happen.
        Q_EMIT zoomPopUp->activated(index);
        QCoreApplication::processEvents();
        ASSERT_DOUBLE_EQ(w->graphicView()->zoomFactor(), double(float(zoom)));
        for (int column = 0; column < 3; ++column) {
            section->drawBoxModel();
            // Pulled in by 4 on each side so that the outermost points lie inside this column and
            // not on the border it shares with its neighbour. A cell from 0 to 400 is probed at 4,
            // 200 and 396.
            const QRectF cell = QRectF(section->grabSelectedCellRect(0, column)).adjusted(4, 4, -4, -4);
            ASSERT_GT(cell.width(), 100) << column << " " << section->grabSelectedCellRect(0, column).x() << ","
                                         << section->grabSelectedCellRect(0, column).width() << " section "
                                         << section->bounds().x() << "," << section->bounds().width() << " cells "
                                         << section->cellHelperArray().size();
            // Three fractions across and three down give nine points: four corners, four edge
            // middles and the centre.
            for (const double fx : {0.0, 0.5, 1.0})
                for (const double fy : {0.0, 0.5, 1.0}) {
                    const QPointF p(cell.left() + fx * cell.width(), cell.top() + fy * cell.height());
                    QPoint at;
                    QWidget *target = dropTarget(w, p, &at);
                    // Skipping the point also skips its three drops, so the total checked after
                    // the loops falls short as well.
                    if (target != w->graphicView()) {
                        failures << where(zoom, column, p) + QStringLiteral(": pointer over %1")
                                                                 .arg(target ? target->metaObject()->className()
                                                                             : "nothing");
                        continue;
                    }
                    // Kind 0 is a picture file dragged from outside, 1 the photo entry and 2 the
                    // background entry of the side bar.
                    for (int kind = 0; kind < 3; ++kind) {
                        const QMimeData &data = kind == 0 ? fileDrag : kind == 1 ? *photoDrag : *backgroundDrag;
                        const char *what = kind == 0 ? "picture file" : kind == 1 ? "zib_photo" : "zib_backgroundpattern";
                        // The two side-bar entries ask for a file, so the answer must be queued
                        // before the drop. The file drag already carries its path.
                        if (kind > 0)
                            FilePanel::queueAnswer(picture);
                        // Cleared before each drop, or a background left by an earlier point would
                        // make a drop that set nothing look successful.
                        section->setTableBackgroundImage(nullptr);
                        // A copy of the list, kept so that the new graphic can be found by
                        // identity wherever in the order it was inserted.
                        const SKTGraphicList old = w->document()->graphics();
                        const int before = int(old.size());
                        // Counted before the drop is tried, so refused drops are included in the
                        // total.
                        ++drops;
                        if (!dropOn(target, data, at)) {
                            failures << where(zoom, column, p) + QStringLiteral(": %1 refused").arg(what);
                            continue;
                        }
                        const SKTGraphicList now = w->document()->graphics();
                        // A background belongs to the section itself: it must be set there and
                        // must not add a graphic to the page.
                        if (kind == 2) {
                            if (!section->tableBackgroundImage())
                                failures << where(zoom, column, p) + QStringLiteral(": no section background");
                            if (int(now.size()) != before)
                                failures << where(zoom, column, p) + QStringLiteral(": background added a graphic");
                            continue;
                        }
                        QList<int> added;
                        for (int i = 0; i < now.size(); ++i)
                            if (!old.contains(now.at(i)))
                                added << i;
                        // The size is tested first, so first() is never called on an empty list.
                        // Exactly one new graphic is accepted, and it must be an image.
                        if (added.size() != 1 || !std::dynamic_pointer_cast<SKTImage>(now.at(added.first()))) {
                            failures << where(zoom, column, p) + QStringLiteral(": %1 placed %2 graphics")
                                                                     .arg(what)
                                                                     .arg(int(now.size()) - before);
                        } else {
                            const QRectF b = now.at(added.first())->bounds();
                            const QRectF whole = section->grabSelectedCellRect(0, column);
                            // Compared with the full cell, not the inset one, with 1 of slack for
                            // rounding: a cell from 0 to 400 accepts a picture from -1 to 401.
                            // Only the horizontal extent is checked.
                            if (b.left() < whole.left() - 1 || b.right() > whole.right() + 1)
                                failures << where(zoom, column, p)
                                                + QStringLiteral(": %1 at x %2..%3 outside %4..%5")
                                                      .arg(what)
                                                      .arg(b.left())
                                                      .arg(b.right())
                                                      .arg(whole.left())
                                                      .arg(whole.right());
                        }
                        // Taking the picture out again lets the next drop start from the same
                        // page, so pictures do not pile up in the column being probed.
                        if (!added.isEmpty())
                            w->document()->removeGraphicsAtIndexes(added);
                    }
                }
        }
    }
    // 4 zooms, 3 columns, 9 points and 3 kinds make 324 drops. This guards against a loop that
    // passes because it skipped points.
    EXPECT_EQ(drops, 4 * 3 * 9 * 3);

    // Beside every section: near the page's left edge the drop is refused;
    // in the middle a one-column section is made for the picture.
    const QRectF s = section->bounds();
    QPoint at;
    // The zoom is still 1.5 from the last round. The canvas must be the target here too, so that
    // the refusal comes from the canvas and not from another widget.
    QWidget *target = dropTarget(w, QPointF(20, s.bottom() + 200), &at);
    ASSERT_EQ(target, w->graphicView());
    const int count = int(w->document()->graphics().size());
    EXPECT_FALSE(dropOn(target, fileDrag, at));
    EXPECT_EQ(int(w->document()->graphics().size()), count);
    const QPointF below(600, s.bottom() + 200);
    target = dropTarget(w, below, &at);
    ASSERT_EQ(target, w->graphicView());
    ASSERT_TRUE(dropOn(target, fileDrag, at));
    std::shared_ptr<SKTTable> made;
    std::shared_ptr<SKTImage> picturePlaced;
    for (const SKTGraphicPtr &g : w->document()->graphics()) {
        // Any section other than the three-column one must have been made by this drop.
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection() && t != section)
            made = t;
        // Pictures from the loops were removed after each drop, so the image found here is the one
        // just placed.
        if (auto i = std::dynamic_pointer_cast<SKTImage>(g))
            picturePlaced = i;
    }
    ASSERT_TRUE(made) << "no section was made for the drop";
    ASSERT_TRUE(picturePlaced);
    EXPECT_TRUE(made->bounds().contains(picturePlaced->bounds().topLeft()));
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " failing drops:\n"
                                    << failures.join(u'\n').toStdString();
    EXPECT_TRUE(Alert::recorded().isEmpty());
}
