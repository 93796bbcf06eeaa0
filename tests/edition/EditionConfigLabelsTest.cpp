// The label maker's templates file: line ends, blank and short lines, the
// paper name mapping and the string order of template numbers.
#include <gtest/gtest.h>
#include "ZibBuildPaths.h"

#include "TestSupport.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

QStringList numbers(const QList<LabelTemplateHelper> &templates)
{
    QStringList out;
    for (const auto &t : templates)
        out.append(t.templateNumber);
    return out;
}

// Reads `bytes` as the bundle's labels.csv through the edition configuration.
QList<LabelTemplateHelper> readAsResource(const QByteArray &bytes)
{
    // The directory disappears when this function returns, so the file must be read before then;
    // the templates are returned by value and stay valid.
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    EXPECT_TRUE(testsupport::writeFile(dir.filePath("labels.csv"), bytes));
    // The resource path is shared by the whole process, so the old value is kept and put back
    // before a caller's check can end its test early.
    const QString previous = Bundle::resourcePath();
    Bundle::setResourcePath(dir.path());
    const QList<LabelTemplateHelper> templates = DataCentre::readLabelTemplates();
    Bundle::setResourcePath(previous);
    return templates;
}

} // namespace

TEST(EditionConfigLabels, LineEndsBlankAndShortLines)
{
    // The input lists J8160 first, so this order also proves the sorting: digits come before
    // letters in a string comparison.
    const QStringList sorted = {"5160", "5163", "J8160"};
    struct Case { const char *name; QByteArray bytes; };
    // The variants hold the same three good rows and differ in what surrounds them. Lines with
    // fewer than four fields are dropped, not padded: "Avery, 9999" has two, "only text" one and
    // "Avery,," three, so 9999 must not show up.
    const Case cases[] = {
        {"LF", "Avery, J8160, Label - 21 Per A4 Sheet, A4\nAvery, 5160, Label - 30 Per Letter Sheet, US Letter\n"
               "Avery, 5163, Label - 10 Per Letter Sheet, US Letter\n"},
        {"CR LF", "Avery, J8160, Label - 21 Per A4 Sheet, A4\r\nAvery, 5160, Label - 30 Per Letter Sheet, US Letter\r\n"
                  "Avery, 5163, Label - 10 Per Letter Sheet, US Letter\r\n"},
        {"CR", "Avery, J8160, Label - 21 Per A4 Sheet, A4\rAvery, 5160, Label - 30 Per Letter Sheet, US Letter\r"
               "Avery, 5163, Label - 10 Per Letter Sheet, US Letter\r"},
        {"no final line break", "Avery, J8160, Label - 21 Per A4 Sheet, A4\n"
                                "Avery, 5160, Label - 30 Per Letter Sheet, US Letter\n"
                                "Avery, 5163, Label - 10 Per Letter Sheet, US Letter"},
        {"blank lines", "\nAvery, J8160, Label - 21 Per A4 Sheet, A4\n\n  \t \n"
                        "Avery, 5160, Label - 30 Per Letter Sheet, US Letter\n\n"
                        "Avery, 5163, Label - 10 Per Letter Sheet, US Letter\n\n"},
        {"short lines", "Avery, J8160, Label - 21 Per A4 Sheet, A4\nAvery, 9999\nonly text\n"
                        "Avery, 5160, Label - 30 Per Letter Sheet, US Letter\nAvery,,\n"
                        "Avery, 5163, Label - 10 Per Letter Sheet, US Letter\n"},
        {"tabs and UTF-8 BOM-free text", "Avery\t,\tJ8160\t, Label - 21 Per A4 Sheet ,A4\n"
                                         "Avery,5160,Label - 30 Per Letter Sheet,US Letter\n"
                                         " Avery , 5163 , Label - 10 Per Letter Sheet , US Letter \n"},
    };
    for (const Case &c : cases) {
        const QList<LabelTemplateHelper> templates = readAsResource(c.bytes);
        // An ASSERT, because the lookups at index 0 and 2 below need three templates.
        ASSERT_EQ(numbers(templates), sorted) << c.name;
        EXPECT_EQ(templates.at(0).brand, "Avery") << c.name;
        EXPECT_EQ(templates.at(0).templateDescription, "Label - 30 Per Letter Sheet") << c.name;
        // The paper name "US Letter" is turned into na-letter, while A4 passes unchanged.
        EXPECT_EQ(templates.at(0).paperSize, "na-letter") << c.name;
        EXPECT_EQ(templates.at(2).templateDescription, "Label - 21 Per A4 Sheet") << c.name;
        EXPECT_EQ(templates.at(2).paperSize, "A4") << c.name;
    }
}

TEST(EditionConfigLabels, PaperNamesAndStringOrder)
{
    // The exact text "US Letter" is mapped; a different case or a longer name is kept as written.
    // A field after the fourth is ignored, so the last row still reads A4.
    const QList<LabelTemplateHelper> t = EditionTables::parseLabelTemplates(
        "B, 900, D1, US Letter\n"
        "B, 10000, D2, US Letter Landscape\n"
        "B, 5160, D3, us letter\n"
        "B, 5160, D4, Letter\n"
        "B, L7160, D5, A4, extra field\n");
    // Numbers compare as strings: "10000" < "5160" < "900" < "L7160";
    // equal numbers keep their file order.
    ASSERT_EQ(numbers(t), (QStringList{"10000", "5160", "5160", "900", "L7160"}));
    EXPECT_EQ(t.at(0).paperSize, "US Letter Landscape");
    // D3 stands before D4 in the input and both have number 5160, so this fails if the sort does
    // not keep equal entries in order.
    EXPECT_EQ(t.at(1).templateDescription, "D3");
    EXPECT_EQ(t.at(1).paperSize, "us letter");
    EXPECT_EQ(t.at(2).templateDescription, "D4");
    EXPECT_EQ(t.at(3).paperSize, "na-letter");
    EXPECT_EQ(t.at(4).paperSize, "A4");

    EXPECT_TRUE(EditionTables::parseLabelTemplates("").isEmpty());
    EXPECT_TRUE(EditionTables::parseLabelTemplates("\r\n\r\n").isEmpty());
    // Four fields are enough, and the last line needs no line break.
    EXPECT_EQ(EditionTables::parseLabelTemplates("B, 1, D, A4").size(), 1);
}

TEST(EditionConfigLabels, MissingOrBrokenFileGivesNoTemplates)
{
    QTemporaryDir dir;
    const QString previous = Bundle::resourcePath();
    // An existing but empty directory, so labels.csv itself is what is missing.
    Bundle::setResourcePath(dir.path());
    EXPECT_TRUE(DataCentre::readLabelTemplates().isEmpty());
    Bundle::setResourcePath(previous);

    // Not UTF-8: refused whole rather than read as garbled names.
    EXPECT_TRUE(readAsResource("Avery, 5160, Label \xff\xfe - 30, US Letter\n").isEmpty());
}

TEST(EditionConfigLabels, ShippedTemplatesNameCatalogueRows)
{
    QString path = QStringLiteral(ZIB_SOURCE_RESOURCES "/labels.csv");
    ASSERT_TRUE(QFile::exists(path));
    const QList<LabelTemplateHelper> templates =
        EditionTables::parseLabelTemplates(QString::fromUtf8(testsupport::readFile(path)));
    // Guards the loop below, which would pass without checking anything if the file read as empty.
    ASSERT_GE(templates.size(), 10);

    // Comes before the walk over shared(), which needs the catalogue rows in place.
    DataCentre::loadPrintLabels();
    QSet<QString> descriptions;
    for (const auto &row : PrintStockCatalogue::shared())
        descriptions.insert(row->printDescription);
    ASSERT_EQ(descriptions.isEmpty(), false);

    QSet<QString> numbersSeen;
    for (const auto &t : templates) {
        // The tests tie a template to its stock row by this text, so rewording it on one side, in
        // labels.csv or in the catalogue, breaks the match.
        EXPECT_TRUE(descriptions.contains(t.templateDescription)) << t.templateDescription.toStdString();
        EXPECT_TRUE(t.paperSize == "na-letter" || t.paperSize == "A4") << t.paperSize.toStdString();
        EXPECT_FALSE(t.brand.isEmpty());
        // Checked before inserting, so a number that occurs twice is caught at its second row.
        EXPECT_FALSE(numbersSeen.contains(t.templateNumber)) << t.templateNumber.toStdString();
        numbersSeen.insert(t.templateNumber);
    }
    // The locale defaults of the label maker are among the offered templates.
    EXPECT_TRUE(numbersSeen.contains("5160"));
    EXPECT_TRUE(numbersSeen.contains("J8160"));
}

// Each shipped product number names the stock of its real label size and
// layout: a template on the wrong row prints off its labels.
TEST(EditionConfigLabels, ShippedTemplatesMatchTheirProductsSize)
{
    struct Product
    {
        const char *number;
        double width, height; // inches, either orientation
        int count;
        bool round;
    };
    // Converts millimetres to inches, the unit of the stock rows: 63.5 mm * (1 / 25.4) = 2.5
    // inches.
    constexpr double mm = 1.0 / 25.4;
    // This table has to keep step with labels.csv: a template number without a row here stops the
    // test, and a row without a template fails the final count.
    const Product products[] = {
        {"5160", 2.625, 1.0, 30, false},     {"5161", 4.0, 1.0, 20, false},
        {"5162", 4.0, 4.0 / 3, 14, false},   {"5163", 4.0, 2.0, 10, false},
        {"5164", 4.0, 10.0 / 3, 6, false},   {"5165", 8.5, 11.0, 1, false},
        {"5167", 1.75, 0.5, 80, false},      {"5168", 3.5, 5.0, 4, false},
        {"5126", 8.5, 5.5, 2, false},        {"5366", 3.4375, 2.0 / 3, 30, false},
        {"5294", 2.5, 2.5, 12, true},        {"22806", 2.0, 2.0, 12, false},
        {"8371", 3.5, 2.0, 10, false},       {"J8160", 63.5 * mm, 38.1 * mm, 21, false},
        {"J8163", 99.1 * mm, 38.1 * mm, 14, false}, {"L7159", 63.5 * mm, 33.9 * mm, 24, false},
        {"L7160", 63.5 * mm, 38.1 * mm, 21, false}, {"L7161", 63.5 * mm, 46.6 * mm, 18, false},
        {"L7162", 99.1 * mm, 33.9 * mm, 16, false}, {"L7163", 99.1 * mm, 38.1 * mm, 14, false},
        {"L7165", 99.1 * mm, 67.7 * mm, 8, false},  {"L7166", 99.1 * mm, 93.1 * mm, 6, false},
        {"L7167", 199.6 * mm, 289.1 * mm, 1, false}, {"L7169", 99.1 * mm, 139.0 * mm, 4, false},
        {"L7173", 99.1 * mm, 57.0 * mm, 10, false}, {"L7651", 38.1 * mm, 21.2 * mm, 65, false},
        {"L7654", 45.7 * mm, 25.4 * mm, 40, false}, {"L7656", 46.0 * mm, 11.1 * mm, 84, false},
        {"L7658", 25.4 * mm, 10.0 * mm, 189, false},
    };
    const QList<LabelTemplateHelper> templates = EditionTables::parseLabelTemplates(
        QString::fromUtf8(testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES "/labels.csv"))));
    DataCentre::loadPrintLabels();
    QSet<QString> checked;
    for (const LabelTemplateHelper &t : templates) {
        const Product *p = nullptr;
        for (const Product &candidate : products)
            if (t.templateNumber == QLatin1String(candidate.number))
                p = &candidate;
        ASSERT_NE(p, nullptr) << "no product data for " << t.templateNumber.toStdString();
        // The search has no break, so if two rows shared a description the last one would be used.
        std::shared_ptr<LabelHelper> row;
        for (const auto &r : PrintStockCatalogue::shared())
            if (r->printDescription == t.templateDescription)
                row = r;
        ASSERT_TRUE(row) << t.templateDescription.toStdString();
        const double w = row->printSingleLabelWidthInch, h = row->printSingleLabelHeightInch;
        // The tolerance of 0.03 inch, about 0.76 mm, leaves room for rounding: a 33.9 mm side is
        // about 1.335 inches, so a row that says 1.33 still matches.
        const bool same = std::abs(w - p->width) < 0.03 && std::abs(h - p->height) < 0.03;
        // A label may be stored on its side: the 4 x 2 inch 5163 also matches a row of 2 x 4.
        const bool turned = std::abs(w - p->height) < 0.03 && std::abs(h - p->width) < 0.03;
        EXPECT_TRUE(same || turned) << t.templateNumber.toStdString() << " on " << t.templateDescription.toStdString()
                                    << ": " << w << " x " << h;
        EXPECT_EQ(row->labelsPerSheet(), p->count) << t.templateNumber.toStdString();
        // Tells a round label from a square one of the same size, such as the 2.5 x 2.5 inch 5294.
        EXPECT_EQ(row->roundFlag == 1, p->round) << t.templateNumber.toStdString();
        checked.insert(t.templateNumber);
    }
    // The loop has shown that the template numbers are in the table, and the set drops repeats, so
    // equal sizes mean that the file offers the whole table.
    EXPECT_EQ(checked.size(), int(std::size(products)));
}
