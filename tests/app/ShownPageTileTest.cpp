// The tile of the page a window shows draws the page as the canvas shows
// it from the window's first paint (the label maker's address box, put on
// a new page without a save, included) and follows each edit, without the
// page being saved for it.
#include "AppTestSupport.h"

#include "model/SKTRectangle.h"
#include "pagefile/PageFileSave.h"
#include "platform/UndoManager.h"
#include "window/listing/ZibNSButton.h"

#include <QFile>
#include <QTest>

namespace {

struct TileRow
{
    const char *edition;
    bool placeholder; // a new page of the edition starts with its address box
    friend void PrintTo(const TileRow &r, std::ostream *os) { *os << r.edition; }
};

std::string tileRowName(const ::testing::TestParamInfo<TileRow> &info)
{
    std::string out;
    for (const char *c = info.param.edition; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            out += *c;
    return out;
}

// How many pixels of `image` are mostly `channel` (0 red, 2 blue) or, with
// -1, dark.
int tilePixelsOf(const QImage &image, int channel)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
            if (channel < 0 ? (c[0] < 120 && c[1] < 120 && c[2] < 120)
                            : (c[channel] > 150 && c[(channel + 1) % 3] < 110 && c[(channel + 2) % 3] < 110))
                ++n;
        }
    return n;
}

class ShownPageTile : public apptest::AppTest, public ::testing::WithParamInterface<TileRow>
{
};

} // namespace

TEST_P(ShownPageTile, DrawsThePageFromTheFirstPaintAndFollowsEachEdit)
{
    const TileRow row = GetParam();
    launchEdition(QString::fromLatin1(row.edition));
    const EditionSettings &e = EditionSettings::shared();
    ASSERT_TRUE(e.refreshPageIconAfterSave);
    // A site of one empty page: its thumbnail shows an empty page.
    const QString folder = root + QStringLiteral("/tiles");
    QDir().mkpath(folder);
    const QString page = folder + QStringLiteral("/label.") + e.pageDocumentExtension;
    {
        SKTDocument doc;
        doc.setPageName(QStringLiteral("label"));
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(page, false, &error)) << error.toStdString();
    }
    QFile stored(page);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    stored.close();

    SKTWindowController *w = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ZibNSButton *tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tile = w->findCurrentlySelectedZibButton(QStringLiteral("label.") + e.pageDocumentExtension);
            return tile && !tile->tileInfo().pending && !tile->image().isNull();
        },
        testsupport::scaledMs(10000)));
    ASSERT_EQ(tile->pageName(), QFileInfo(page).fileName());

    if (row.placeholder) {
        ASSERT_FALSE(w->document()->graphics().empty()) << "the new label has no address box";
        // The address box's letters, drawn before any save.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), -1) > 0; }, testsupport::scaledMs(5000)))
            << "the tile shows an empty label";
    }

    // A red box over the whole page, put on in one step.
    auto box = std::make_shared<SKTRectangle>();
    box->setBounds(QRectF(QPointF(0, 0), w->document()->canvasSize()));
    box->setColor(QColor(0xD0, 0x20, 0x20));
    UndoManager *undo = w->document()->undoManager();
    undo->beginUndoGrouping();
    w->document()->insertGraphic(box, 0);
    undo->endUndoGrouping();
    const int whole = tile->image().width() * tile->image().height();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), 0) > whole / 2; }, testsupport::scaledMs(5000)))
        << "the tile does not show the inserted box";

    // Its colour changed as one step, then that step undone.
    undo->beginUndoGrouping();
    box->setColor(QColor(0x20, 0x20, 0xD0));
    undo->endUndoGrouping();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), 2) > whole / 2; }, testsupport::scaledMs(5000)))
        << "the tile does not follow the edit";
    undo->undo();
    ASSERT_EQ(box->fillColor(), QColor(0xD0, 0x20, 0x20)) << "the colour change was not undone";
    EXPECT_TRUE(QTest::qWaitFor([&] { return tilePixelsOf(tile->image(), 0) > whole / 2; }, testsupport::scaledMs(5000)))
        << "the tile does not follow Undo";

    // The tile was drawn, the page was not written for it.
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), bytes);
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Editions, ShownPageTile,
                         ::testing::Values(TileRow{"Pelorin Label Maker", true}, TileRow{"Tolvane Envelope Designer", false},
                                           TileRow{"Pelorin Greeting Card Designer", false},
                                           TileRow{"Pelorin Markup", false}),
                         tileRowName);
