// The texts under a page tile narrower than they are: two copies whose
// names differ only at their end (a greeting card's copies for one person,
// "...-0" and "...-1") still read apart, whether the cell paints the text or
// a label widget was made for it; the tile's tip holds the whole text.
#include "window/listing/ListingIconView.h"
#include "window/listing/ZibNSButton.h"

#include <QLabel>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TileUnderTest
{
    explicit TileUnderTest(const QString &title, const std::shared_ptr<const PageTileLooks> &looks)
    {
        cell.resize(120, 70);
        tile = new ZibNSButton;
        cell.setZibButton(tile);
        tile->setGeometry(0, 0, 120, 40);
        tile->setLabelTexts({title, QString(), QString()}, false, false, looks);
        cell.setLabelFrames(QRect(0, 40, 120, ListingIconView::kLabelHeight), QRect(), QRect());
    }
    QImage titlePicture() { return cell.grab(QRect(0, 40, 120, ListingIconView::kLabelHeight)).toImage(); }

    ListingIconView cell;
    ZibNSButton *tile = nullptr;
};

} // namespace

TEST(PageTileLabels, TitlesThatDifferAtTheirEndReadApartInANarrowTile)
{
    const auto looks = std::make_shared<const PageTileLooks>();
    const QString first = QStringLiteral("Beatriz Okafor greeting card copy p-beatriz-0");
    const QString second = QStringLiteral("Beatriz Okafor greeting card copy p-beatriz-1");
    TileUnderTest a(first, looks), b(second, looks);
    const QImage paintedA = a.titlePicture(), paintedB = b.titlePicture();
    EXPECT_NE(paintedA, paintedB) << "the two titles are drawn alike";

    // Once made, the label widgets draw the same texts the same way.
    ASSERT_NE(a.tile->pageTitleLabel(), nullptr);
    ASSERT_NE(b.tile->pageTitleLabel(), nullptr);
    EXPECT_EQ(a.tile->pageTitleLabel()->text(), first);
    EXPECT_EQ(a.titlePicture(), paintedA);
    EXPECT_EQ(b.titlePicture(), paintedB);

    EXPECT_TRUE(a.tile->toolTip().contains(first));
    EXPECT_TRUE(b.tile->toolTip().contains(second));
}
