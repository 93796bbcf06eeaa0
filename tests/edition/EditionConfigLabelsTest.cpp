// The label maker's templates file: line ends, blank and short lines, the
// paper name mapping and the string order of template numbers.
#include <gtest/gtest.h>
#include "ZibBuildPaths.h"

#include "TestSupport.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "print/LabelHelper.h"
#include "print/PrintStockCatalogue.h"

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
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    EXPECT_TRUE(testsupport::writeFile(dir.filePath("labels.csv"), bytes));
    const QString previous = Bundle::resourcePath();
    Bundle::setResourcePath(dir.path());
    const QList<LabelTemplateHelper> templates = DataCentre::readLabelTemplates();
    Bundle::setResourcePath(previous);
    return templates;
}

} // namespace

TEST(EditionConfigLabels, LineEndsBlankAndShortLines)
{
    const QStringList sorted = {"5160", "5163", "J8160"};
    struct Case { const char *name; QByteArray bytes; };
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
        ASSERT_EQ(numbers(templates), sorted) << c.name;
        EXPECT_EQ(templates.at(0).brand, "Avery") << c.name;
        EXPECT_EQ(templates.at(0).templateDescription, "Label - 30 Per Letter Sheet") << c.name;
        EXPECT_EQ(templates.at(0).paperSize, "na-letter") << c.name;
        EXPECT_EQ(templates.at(2).templateDescription, "Label - 21 Per A4 Sheet") << c.name;
        EXPECT_EQ(templates.at(2).paperSize, "A4") << c.name;
    }
}

TEST(EditionConfigLabels, PaperNamesAndStringOrder)
{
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
    EXPECT_EQ(t.at(1).templateDescription, "D3");
    EXPECT_EQ(t.at(1).paperSize, "us letter");
    EXPECT_EQ(t.at(2).templateDescription, "D4");
    EXPECT_EQ(t.at(3).paperSize, "na-letter");
    EXPECT_EQ(t.at(4).paperSize, "A4");

    EXPECT_TRUE(EditionTables::parseLabelTemplates("").isEmpty());
    EXPECT_TRUE(EditionTables::parseLabelTemplates("\r\n\r\n").isEmpty());
    EXPECT_EQ(EditionTables::parseLabelTemplates("B, 1, D, A4").size(), 1);
}

TEST(EditionConfigLabels, MissingOrBrokenFileGivesNoTemplates)
{
    QTemporaryDir dir;
    const QString previous = Bundle::resourcePath();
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
    ASSERT_GE(templates.size(), 10);

    DataCentre::loadPrintLabels();
    QSet<QString> descriptions;
    for (const auto &row : PrintStockCatalogue::shared())
        descriptions.insert(row->printDescription);
    ASSERT_EQ(descriptions.isEmpty(), false);

    QSet<QString> numbersSeen;
    for (const auto &t : templates) {
        EXPECT_TRUE(descriptions.contains(t.templateDescription)) << t.templateDescription.toStdString();
        EXPECT_TRUE(t.paperSize == "na-letter" || t.paperSize == "A4") << t.paperSize.toStdString();
        EXPECT_FALSE(t.brand.isEmpty());
        EXPECT_FALSE(numbersSeen.contains(t.templateNumber)) << t.templateNumber.toStdString();
        numbersSeen.insert(t.templateNumber);
    }
    // The locale defaults of the label maker are among the offered templates.
    EXPECT_TRUE(numbersSeen.contains("5160"));
    EXPECT_TRUE(numbersSeen.contains("J8160"));
}
