// Named images, logos and masks of the bundle, and the base string tables.
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "platform/ImageResources.h"
#include "platform/StringTables.h"
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

// Checks the bundle's named images, edition logos, masks and base string tables against fixed
// expectations. The image tests go through the name lookup, while the mask test also reads the
// mask folder directly. The string tests share the language setting of the string tables, so the
// one that changes it puts back an empty list at its end.
TEST(Images, NamedImagesHaveTheirSizesAndHighResolutionForms)
{
    struct Case { const char *name; int w, h; };
    const Case cases[] = {{"arrow_up", 30, 30},       {"checkIcon", 30, 30},     {"videoBackground", 64, 64},
                          {"clearGrid", 20, 20},      {"longClearGrid", 200, 30}, {"previousArrow", 40, 50},
                          {"businesscard", 300, 200}, {"launch_safari", 70, 70},  {"pdf_icon", 50, 50},
                          {"person_contacts", 100, 100}, {"clearicon.png", 16, 16}};
    for (const Case &c : cases) {
        const QImage image = ImageResources::named(c.name);
        EXPECT_EQ(image.size(), QSize(c.w, c.h)) << c.name;
        const QImage hi = ImageResources::named2x(c.name);
        // QImage::size counts real pixels whatever the device pixel ratio, so longClearGrid at 200
        // by 30 must give 400 by 60 here.
        EXPECT_EQ(hi.size(), QSize(2 * c.w, 2 * c.h)) << c.name;
        EXPECT_EQ(hi.devicePixelRatio(), 2.0) << c.name;
    }
    // The checkerboard tile really is one.
    const QImage grid = ImageResources::named("clearGrid");
    // The two probes lie ten pixels apart in one row, half the tile's width of 20, so a plain tile
    // fails.
    EXPECT_NE(grid.pixel(2, 2), grid.pixel(12, 2));
}

TEST(Images, NamesAreExactAndStayInsideTheImageFolder)
{
    // Proves that the lookup works at all; without it, the null results below could just mean that
    // no image is found.
    ASSERT_FALSE(ImageResources::named("arrow_up").isNull());
    for (const char *name : {"Arrow_up", "../x", "../images/arrow_up", "images/arrow_up", "", "arrow_up.PNG"})
        EXPECT_TRUE(ImageResources::named(name).isNull()) << name;
}

TEST(Images, EveryEditionLogoAndTheMasks)
{
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const char *logo = EditionTables::row(e).editionLogoImage;
        // A row may have a null or empty logo name; such editions are skipped.
        if (logo && *logo) {
            EXPECT_EQ(ImageResources::named(logo).size(), QSize(1024, 1024)) << logo;
        }
    }
    const QStringList masks = QDir(Bundle::resourcePath() + "/image_masks").entryList({"*.png"}, QDir::Files);
    EXPECT_GE(masks.size(), 1);
    EXPECT_LE(masks.size(), 35);
    ASSERT_TRUE(masks.contains("circle4.png"));
    const QImage circle(Bundle::resourcePath() + "/image_masks/circle4.png");
    // The shape is carried by alpha: opaque in the centre, fully transparent near the corner.
    EXPECT_EQ(qAlpha(circle.pixel(circle.width() / 2, circle.height() / 2)), 255);
    EXPECT_EQ(qAlpha(circle.pixel(2, 2)), 0);
}

TEST(StringTablesBase, EnglishTextsForClassNamesAndUndoKeysInEveryLanguage)
{
    for (const QStringList &languages : {QStringList{"C"}, QStringList{"de_DE.UTF-8"}}) {
        StringTables::setLanguages(languages);
        const QString create = StringTables::localized("Create %@", "UndoStrings");
        // replace() edits in place, so it works on a copy of the const text: "Create %@" with
        // "Text" put in gives "Create Text".
        EXPECT_EQ(QString(create).replace("%@", StringTables::localized("SKTText", "GraphicClassNames")), "Create Text");
        EXPECT_EQ(StringTables::localized("Beginpoint", "UndoStrings"), "Begin Point");
        EXPECT_EQ(StringTables::localized("Endpoint", "UndoStrings"), "End Point");
        // Only a difference from the key is asked for, so a lookup that hands back its key fails.
        EXPECT_NE(StringTables::localized("description2", "SKTError"), "description2");
        EXPECT_NE(StringTables::localized("failureReason3", "SKTError"), "failureReason3");
    }
    StringTables::setLanguages({});
}

TEST(StringTablesBase, ValuesKeepTheirKeysPlaceholders)
{
    // Matching "%%" as a unit keeps a literal percent from being misread: "%%d" yields "%%", not
    // "%d".
    static const QRegularExpression placeholder(QStringLiteral("%(@|d|ld|f|\\.0?2f|%)"));
    auto placeholders = [](const QString &s) {
        QStringList list;
        for (auto it = placeholder.globalMatch(s); it.hasNext();)
            list << it.next().captured();
        return list;
    };
    const QDir strings(Bundle::resourcePath() + "/strings");
    const QStringList files = strings.entryList({"*.json"}, QDir::Files);
    ASSERT_GE(files.size(), 3);
    for (const QString &file : files) {
        const QJsonObject table = QJsonDocument::fromJson(testsupport::readFile(strings.filePath(file))).object();
        // Malformed JSON also parses to an empty object, so this catches broken files as well as
        // empty ones.
        ASSERT_FALSE(table.isEmpty()) << file.toStdString();
        // The lists compare in order, so a value that drops or swaps a placeholder of its key
        // fails.
        for (auto it = table.begin(); it != table.end(); ++it)
            EXPECT_EQ(placeholders(it.value().toString()), placeholders(it.key())) << file.toStdString() << ": " << it.key().toStdString();
    }
}
