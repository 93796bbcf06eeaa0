// A page's thumbnails do not depend on the zoom of any window.
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "model/SKTDocument.h"
#include "model/SKTRectangle.h"
#include "pagefile/PageThumbnails.h"
#include "WindowTestSupport.h"

namespace {

class ThumbnailZoom : public windowtest::EditionWindowTest
{
};

TEST_F(ThumbnailZoom, APageDrawnWhileTheFrontWindowIsAtFourHundredPercentIsTheOneDrawnAtActualSize)
{
    useEdition(QStringLiteral("HTML Zib Pro"));
    SKTWindowController *w = makeWindow();
    // A stroke 14 points wide reaches 7 points beyond the box: as far as the
    // handles' room at 100 %, further than at 400 %.
    auto box = std::make_shared<SKTRectangle>();
    box->setBounds(QRectF(40, 40, 200, 120));
    box->setOpacity(1.0);
    box->setDrawingFill(true);
    box->setFillColor(QColor(0x33, 0x66, 0x99));
    box->setDrawingStroke(true);
    box->setStrokeColor(QColor(0xCC, 0x22, 0x22));
    box->setStrokeWidth(14);
    w->document()->addInGraphics(box);

    w->scrollView()->updateScale(QStringLiteral("100%"), 1.0f);
    const QImage actual = PageThumbnails(*w->document()).imageWithSubviews();
    w->scrollView()->updateScale(QStringLiteral("400%"), 4.0f);
    ASSERT_DOUBLE_EQ(w->graphicView()->zoomFactor(), 4.0);
    const QImage zoomed = PageThumbnails(*w->document()).imageWithSubviews();
    ASSERT_FALSE(actual.isNull());
    // The stroke's outer edge is in the picture.
    EXPECT_EQ(actual.pixelColor(34, 100).red(), 0xCC);
    EXPECT_TRUE(zoomed == actual);
}

} // namespace
