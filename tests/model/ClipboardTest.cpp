/*
 * Writes graphics to the JSON clipboard block with pasteboardDataWithGraphics, reads blocks back
 * with graphicsWithPasteboardData, and compares what arrives with what was sent. Some blocks are
 * written by hand, to give the reader values of the wrong type or size. A read ends either without
 * a value and with an SKTError, when the data is no array of graphics, or with a list that leaves
 * out unusable entries. The result also depends on the page name passed in and on the shared
 * EditionSettings, so the table test sets the responsive flag before it reads and clears it
 * afterwards.
 */
#include "ModelTestSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTCircle.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Checks the whole failure contract: no value, and an error whose domain, code and both texts are
// filled in, since a caller may show them to the user.
void expectError2(const QByteArray &data)
{
    SKTError error;
    const auto graphics = SKTGraphic::graphicsWithPasteboardData(data, &error);
    EXPECT_FALSE(graphics.has_value());
    EXPECT_EQ(error.domain, QStringLiteral("SketchErrorDomain"));
    EXPECT_EQ(error.code, 2);
    EXPECT_FALSE(error.localizedDescription.isEmpty());
    EXPECT_FALSE(error.localizedFailureReason.isEmpty());
}

TEST(Clipboard, ForeignDataGivesErrorTwo)
{
    // The fixed seed gives the same junk on each run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 50; ++round) {
        // bounded(512) gives 0 to 511, so the lengths run from 1 to 512; the empty block is tried
        // separately after the loop.
        QByteArray junk(1 + rng.bounded(512), '\0');
        for (char &ch : junk)
            ch = char(rng.bounded(256));
        expectError2(junk);
    }
    expectError2(QByteArray());
    // A lone dictionary, ours or plain, is no array of graphics.
    const auto one = SKTGraphic::pasteboardDataWithGraphics({make<SKTCircle>()});
    ASSERT_TRUE(one);
    // Takes the single graphic out of its array, so the content is what the writer made and only
    // the enclosing brackets are gone.
    const QByteArray lone = QJsonDocument(QJsonDocument::fromJson(*one).array().first().toObject()).toJson();
    expectError2(lone);
    expectError2(R"({"className":"SKTCircle"})");
    // The description comes from the bundle's error table.
    EXPECT_EQ(SKTErrorForCode(2).localizedDescription,
              QStringLiteral("The clipboard holds nothing that can be pasted as graphics."));
}

// A bad entry costs no more than itself, and a bad value no more than its own property. Of the six
// entries the two numbers-and-text ones, the null and the unknown class are dropped; the image and
// the table remain in their order.
TEST(Clipboard, HostileValuesAreIgnoredNotTrusted)
{
    // Valid JSON of the wrong shapes: entries skipped, wrong forms fall back.
    const QByteArray data = R"([1, "x", null, {"$map": {"className": "SKTNope"}},
        {"$map": {"className": "SKTImage", "contents": {"$data": "!!notbase64"}, "bounds": {"$map": {}},
                  "maskImage": {"$data": "aGVsbG8="}, "opacity": [1, 2], "cellArray": 7}},
        {"$map": {"className": "SKTTable", "cellArray": [5, {"$map": {"rowSpot": "zz", "width": 40}}]}}])";
    const auto graphics = SKTGraphic::graphicsWithPasteboardData(data);
    ASSERT_TRUE(graphics);
    ASSERT_EQ(graphics->size(), 2);
    // The cast gives null for another class, so the assertion after it also checks which class was
    // made.
    auto *image = dynamic_cast<SKTImage *>(graphics->at(0).get());
    ASSERT_TRUE(image);
    // Text that is not valid base64 leaves the image without a picture instead of rejecting the
    // graphic.
    EXPECT_TRUE(image->inputImage().isNull());
    EXPECT_EQ(image->maskFlag(), 0);
    // Bounds are expected as text such as "{{0, 0}, {40, 40}}"; a map in that place gives the
    // empty rectangle.
    EXPECT_EQ(image->bounds(), QRectF());
    auto *table = dynamic_cast<SKTTable *>(graphics->at(1).get());
    ASSERT_TRUE(table);
    // The 5 in the cell array is skipped. The other cell stays although its rowSpot is unreadable:
    // that falls back to 0 while the width of 40 is kept.
    ASSERT_EQ(table->cellHelperArray().size(), 1);
    EXPECT_EQ(table->cellHelperArray().first()->width(), 40);
    EXPECT_EQ(table->cellHelperArray().first()->rowSpot(), 0);
}

// One graphic of five kinds goes through the block, with values that are easily lost on the way: a
// translucent colour, letters outside ASCII, picture pixels and a date.
TEST(Clipboard, GraphicsSurviveTheBlockWithTheirClass)
{
    auto rect = make<SKTRectangle>();
    rect->setBounds(QRectF(1, 2, 3, 4));
    rect->setFillColor(QColor(1, 2, 3, 4));
    auto circle = make<SKTCircle>();
    auto text = make<SKTText>({{QStringLiteral("textString"), QStringLiteral("Grüße")}});
    auto image = make<SKTImage>();
    QImage pic(5, 5, QImage::Format_ARGB32);
    pic.fill(Qt::blue);
    image->setInputImage(pic);
    // A fixed UTC time keeps the expected value independent of the machine's time zone.
    image->setImageLastModDate(QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The line runs up and to the left, from (5, 6) to (1, 2). Storing just its bounding rectangle
    // would lose that direction.
    auto line = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{5, 6}")},
                               {QStringLiteral("endPoint"), QStringLiteral("{1, 2}")}});
    const SKTGraphicList source{rect, circle, text, image, line};
    const auto data = SKTGraphic::pasteboardDataWithGraphics(source);
    ASSERT_TRUE(data);
    const auto pasted = SKTGraphic::graphicsWithPasteboardData(*data);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        EXPECT_EQ(pasted->at(i)->className(), source.at(i)->className());
        // This compares pointers: the pasted graphic has to be a new object, or editing it would
        // change the source.
        EXPECT_NE(pasted->at(i), source.at(i));
        // Both sides go through comparable() first, and the trace names the class whose properties
        // differ.
        EXPECT_EQ(comparable(pasted->at(i)->properties()), comparable(source.at(i)->properties()))
            << source.at(i)->className().toStdString();
    }
    // Reading twice gives two independent sets.
    const auto again = SKTGraphic::graphicsWithPasteboardData(*data);
    EXPECT_NE(again->first(), pasted->first());
    // An empty selection reads back as no graphics, without error.
    const auto empty = SKTGraphic::graphicsWithPasteboardData(*SKTGraphic::pasteboardDataWithGraphics({}));
    // This separates an empty selection from foreign data, for which the optional holds no value.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

// An object copied from one page and pasted onto another becomes the
// page's own: selectable there, and saved as that page's.
TEST(Clipboard, PastedObjectsBecomeObjectsOfThePageTheyArePastedOnto)
{
    // Each row gives the page the objects come from, the page they are pasted onto and the page
    // name expected afterwards. The rows cover pasting from the base template to a page, the
    // reverse, and between two pages.
    const struct
    {
        const char *copiedFrom;
        // Without a value the reader is told of no page, and the objects keep the name they were
        // copied with, as in the last row.
        std::optional<QString> onPage;
        const char *templateName;
    } cases[] = {
        {"basetemplate", QStringLiteral("page"), "page"},
        {"basetemplate", QStringLiteral("basetemplate"), "basetemplate"},
        {"page", QStringLiteral("basetemplate"), "basetemplate"},
        {"page", QStringLiteral("other"), "other"},
        {"basetemplate", std::nullopt, "basetemplate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.copiedFrom) + " onto " + c.onPage.value_or("(no page)").toStdString());
        const PropertyDictionary from{{QStringLiteral("templateName"), QString::fromLatin1(c.copiedFrom)}};
        // Two classes, so the renaming is not tested for just one kind of graphic.
        const SKTGraphicList source{make<SKTText>(from), make<SKTRectangle>(from)};
        const auto data = SKTGraphic::pasteboardDataWithGraphics(source);
        ASSERT_TRUE(data);
        const auto pasted = SKTGraphic::graphicsWithPasteboardData(*data, nullptr, c.onPage);
        ASSERT_TRUE(pasted);
        ASSERT_EQ(pasted->size(), source.size());
        for (const SKTGraphicPtr &g : *pasted) {
            EXPECT_EQ(g->templateName(), QString::fromLatin1(c.templateName)) << g->className().toStdString();
            // The right page name is not enough: the object must also be selectable, even in the
            // row without a page.
            EXPECT_TRUE(g->selectable()) << g->className().toStdString();
        }
    }
}

TEST(Clipboard, CopiedTableKeepsCellsAndCellImages)
{
    // Four cells whose width, height and text depend on their place, so a cell that lands in the
    // wrong spot is noticed. The cell at row 1, column 1 has width 61, height 31 and the text
    // "r1c1".
    myTextViewList cells;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto cell = std::make_shared<myTextView>();
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(60 + c);
            cell->setHeight(30 + r);
            cell->setText(QStringLiteral("r%1c%2").arg(r).arg(c));
            cell->setBackgroundHexColorString(QStringLiteral("FF0000"));
            cell->setBackgroundOpacity(0.5f);
            cells.append(cell);
        }
    }
    auto cellImage = std::make_shared<TransformView>();
    // Row 1, column 0 is not symmetric: swapping row and column would put the image at (0, 1), and
    // the lookup below would miss it.
    cellImage->setRowSpot(1);
    cellImage->setColumnSpot(0);
    QImage pic(3, 2, QImage::Format_ARGB32);
    pic.fill(Qt::green);
    cellImage->setImage(pic);
    cellImage->setImageName(QStringLiteral("image4"));
    cellImage->setGalleryDimension(QRectF(1, 2, 30, 20));
    // The background carries a name but no picture, so the copy must keep a record that has no
    // image data.
    auto background = std::make_shared<TransformView>();
    background->setImageName(QStringLiteral("image5"));
    // Counts come both as a number (numOfRows) and as text (padding); the copy is expected to give
    // 2 and 4 for them.
    auto table = make<SKTTable>({{QStringLiteral("gridType"), QStringLiteral("section")},
                                 {QStringLiteral("numOfRows"), 2},
                                 {QStringLiteral("numOfColumns"), QStringLiteral("2")},
                                 {QStringLiteral("padding"), QStringLiteral("4")},
                                 {QStringLiteral("cellArray"), QVariant::fromValue(cells)},
                                 {QStringLiteral("imageArray"), QVariant::fromValue(TransformViewList{cellImage})},
                                 {QStringLiteral("tableBackgroundArray"), QVariant::fromValue(TransformViewList{background})}});

    // The group number of a pasted section depends on this shared flag, so it is set here rather
    // than taken as found.
    EditionSettings::shared().responsiveMode = false;
    const auto pasted = SKTGraphic::graphicsWithPasteboardData(*SKTGraphic::pasteboardDataWithGraphics({table}));
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 1);
    auto copy = std::dynamic_pointer_cast<SKTTable>(pasted->first());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->gridType(), QStringLiteral("section"));
    EXPECT_EQ(copy->numOfRows(), 2);
    EXPECT_EQ(copy->padding(), 4);
    // Outside responsive mode a pasted section belongs to no group.
    EXPECT_EQ(copy->groupNumber(), SKTNone);
    ASSERT_EQ(copy->cellHelperArray().size(), 4);
    auto cell = copy->grabSelectedTableCellHelper(1, 1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text(), QStringLiteral("r1c1"));
    EXPECT_EQ(cell->width(), 61);
    EXPECT_NE(cell, table->grabSelectedTableCellHelper(1, 1)); // no shared records
    auto image = copy->grabSelectedImageAtSpot(1, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageName(), QStringLiteral("image4"));
    EXPECT_EQ(image->galleryDimension(), QRectF(1, 2, 30, 20));
    // QImage's comparison takes the pixel format into account, and decoding may produce another
    // one, so the copy is converted to the source's format first.
    EXPECT_EQ(image->image().convertToFormat(QImage::Format_ARGB32), pic);
    ASSERT_TRUE(copy->tableBackgroundImage());
    EXPECT_EQ(copy->tableBackgroundImage()->imageName(), QStringLiteral("image5"));
    // The table itself was given no opacity; 0.5 is the value set on its cells. It is exact in
    // both float and double, so no rounding enters the comparison.
    EXPECT_DOUBLE_EQ(copy->backgroundOpacity(), 0.5);

    // Sections pasted in a responsive edition take the group -8888.
    EditionSettings::shared().responsiveMode = true;
    const auto responsive = SKTGraphic::graphicsWithPasteboardData(*SKTGraphic::pasteboardDataWithGraphics({table}));
    // Cleared right after the read, before the check, because the settings are shared with the
    // tests that follow.
    EditionSettings::shared().responsiveMode = false;
    EXPECT_EQ(responsive->first()->groupNumber(), -8888);
}

} // namespace

namespace {

// The bound works upwards only. Counts above kMaxGridCount become kMaxGridCount, while 3 and even
// -99 pass unchanged.
TEST(Clipboard, GridCountsAreBoundedLikeThePageReader)
{
    // The reader caps rows and columns; a pasted block gets the same cap.
    const QByteArray data = R"([
        {"$map": {"className": "SKTTable", "numOfRows": "2147483647", "numOfColumns": "5000"}},
        {"$map": {"className": "SKTTable", "numOfRows": "3", "numOfColumns": "-99"}},
        {"$map": {"className": "SKTGalleryGrid", "numOfGalleryRows": "2147483647", "numOfGalleryColumns": "1001"}}])";
    const auto graphics = SKTGraphic::graphicsWithPasteboardData(data);
    ASSERT_TRUE(graphics);
    ASSERT_EQ(graphics->size(), 3);
    const auto *huge = dynamic_cast<SKTTable *>(graphics->at(0).get());
    ASSERT_TRUE(huge);
    // 2147483647 is the largest 32-bit int: it still parses as a number, so it is the cap and not
    // a failed conversion that reduces it.
    EXPECT_EQ(huge->numOfRows(), SKTForms::kMaxGridCount);
    EXPECT_EQ(huge->numOfColumns(), SKTForms::kMaxGridCount);
    const auto *small = dynamic_cast<SKTTable *>(graphics->at(1).get());
    ASSERT_TRUE(small);
    EXPECT_EQ(small->numOfRows(), 3);
    // A lower limit of 0 or 1 would turn this into another value; negative counts have to come
    // through as they are.
    EXPECT_EQ(small->numOfColumns(), -99);
    const auto *gallery = dynamic_cast<SKTGalleryGrid *>(graphics->at(2).get());
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->numOfGalleryRows(), SKTForms::kMaxGridCount);
    // 1001 is the close case: it shows that the cap lies no higher than that, and that the
    // gallery's own keys are bounded like the table's.
    EXPECT_EQ(gallery->numOfGalleryColumns(), SKTForms::kMaxGridCount);
}

// The path stays in the object that was given it. It is absent from the property dictionary, and
// therefore from the block written to the clipboard.
TEST(Clipboard, CopiedImageCarriesNoLocalFilePath)
{
    auto image = make<SKTImage>();
    const QString path = QStringLiteral("/home/someone/Pictures/holiday-secret.jpg");
    image->setOriginalImagePath(path);
    EXPECT_FALSE(image->properties().contains(QStringLiteral("originalImagePath")));
    const auto data = SKTGraphic::pasteboardDataWithGraphics({SKTGraphicPtr(image)});
    ASSERT_TRUE(data);
    // The raw bytes are searched for part of the file name as well as for the key, so a path
    // stored under another key would be found too.
    EXPECT_FALSE(data->contains("holiday-secret"));
    EXPECT_FALSE(data->contains("originalImagePath"));
    // Read from a dictionary that has none, the path is "".
    const auto pasted = SKTGraphic::graphicsWithPasteboardData(*data);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 1);
    EXPECT_EQ(static_cast<SKTImage &>(*pasted->first()).originalImagePath(), QStringLiteral(""));
}

} // namespace
