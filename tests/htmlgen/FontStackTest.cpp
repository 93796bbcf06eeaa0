// Published font stacks end in a generic family, so a browser without the
// named family draws the face the canvas draws instead of its default serif.
#include "ChromiumPages.h"
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/FontFallback.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "model/SKTTextLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks font-family declarations at three depths: the string functions of FontFallback, whole
// pages from PageGenerator, and the face Chromium draws. completeFontStacks and familyOfStack work
// as a pair: one extends a lone family to a stack, the other gets the family back, so import does
// not take the added names for part of it. The page tests change the shared EditionSettings,
// keeping a copy at the start and putting it back at the end. They probe with "Helvetica Neue",
// which must be published followed by Arimo and sans-serif.
TEST(FontStacks, PublishedDeclarationsGetTheSubstitutesAndAGenericFamily)
{
    // Of these families only Helvetica Neue gets a substitute before the generic name; the others
    // get the generic name alone. The quoting is kept as written, including &quot; in a style
    // attribute, where a plain double quote would end the attribute.
    const struct
    {
        const char *page, *published;
    } cases[] = {
        {"<style>.a{font-family:\"Helvetica Neue\";}</style>",
         "<style>.a{font-family:\"Helvetica Neue\", Arimo, sans-serif;}</style>"},
        {"<style>.a{color:#000;font-family:Lato;font-size:9px}</style>",
         "<style>.a{color:#000;font-family:Lato, sans-serif;font-size:9px}</style>"},
        {"<style>.a{font-family:'Old Standard TT'}</style>", "<style>.a{font-family:'Old Standard TT', serif}</style>"},
        {"<div style=\"font-size:10px;font-family:&quot;Courier New&quot;\">x</div>",
         "<div style=\"font-size:10px;font-family:&quot;Courier New&quot;, monospace\">x</div>"},
        {"<div style=\"font-family:Dancing Script\">x</div>", "<div style=\"font-family:Dancing Script, cursive\">x</div>"},
        // Stacks that end in a generic family or keyword stay as written.
        {"<style>.c{font-family: Arial, Baskerville, monospace;}</style>",
         "<style>.c{font-family: Arial, Baskerville, monospace;}</style>"},
        {"<style>.c{font-family:inherit}</style>", "<style>.c{font-family:inherit}</style>"},
        {"<style>.c{font-family:\"(null)\";}</style>", "<style>.c{font-family:\"(null)\";}</style>"},
        // The page's text is no style.
        {"<p>font-family:Lato;</p>", "<p>font-family:Lato;</p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FontFallback::completeFontStacks(QString::fromUtf8(c.page)), QString::fromUtf8(c.published)) << c.page;
}

// A published page read back (page import) keeps the family alone.
TEST(FontStacks, AReadStackGivesBackItsFamily)
{
    // A generic family at the end marks a completed stack, whose first family is returned without
    // quotes. Anything else comes back untouched, which is why "Helvetica Neue" on its own keeps
    // its quotes but loses them when Arimo and sans-serif follow.
    const struct
    {
        const char *written, *family;
    } cases[] = {
        {"DejaVu Sans, sans-serif", "DejaVu Sans"},
        {"\"Helvetica Neue\", Arimo, sans-serif", "Helvetica Neue"},
        {"'Old Standard TT', serif", "Old Standard TT"},
        {"Lato", "Lato"},
        {"\"Helvetica Neue\"", "\"Helvetica Neue\""},
        // Not a completed stack: left as written.
        {"Arial, Baskerville", "Arial, Baskerville"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FontFallback::familyOfStack(QString::fromUtf8(c.written)), QString::fromUtf8(c.family)) << c.written;
}

// The page a text box in "Helvetica Neue" publishes: the design form keeps
// the family alone (the reader takes it back), the published form ends in
// the generic family, and Chromium draws it with the canvas's face.
TEST(FontStacks, ChromiumDrawsAMissingFamilyWithTheCanvasFace)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    // A copy by value, while shared() gives the live settings that the next lines change.
    EditionSettings saved = EditionSettings::shared();
    EditionSettings::shared().selectEdition(QStringLiteral("HTML Zib Pro"));
    EditionSettings::shared().responsiveMode = false;
    // The rules have to stand in the page itself, because the checks search the page's text and
    // only that one file is written for the browser.
    EditionSettings::shared().separateCSSFile = false;
    const QString family = QStringLiteral("Helvetica Neue");
    // With the family installed, browser and canvas could both use it directly and the fallback
    // would go untested.
    ASSERT_FALSE(QFontDatabase::families().contains(family)) << "the family must be missing on this machine";

    QTemporaryDir tmp;
    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    auto text = std::make_shared<SKTText>();
    text->setTextType(QStringLiteral("Text"));
    text->setTextString(QStringLiteral("Fresh bread every morning"));
    text->setFontFamily(family);
    text->setFontSize(28);
    text->setBounds(QRectF(40, 40, 500, 80));
    doc.insertGraphic(text, 0);

    GeneratorInputs in;
    in.internetConnection = false;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    const QString design = PageGenerator::generateSourceCode(doc, QStringLiteral("probe"), false, false, in);
    EXPECT_TRUE(design.contains(QStringLiteral("font-family:\"Helvetica Neue\";"))) << design.toStdString();
    // Same document and inputs as the design form; only the third argument differs, and it alone
    // brings the completed stack.
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("probe"), true, false, in);
    EXPECT_TRUE(page.contains(QStringLiteral("font-family:\"Helvetica Neue\", Arimo, sans-serif;"))) << page.toStdString();
    const QString path = tmp.filePath(QStringLiteral("probe.html"));
    ASSERT_TRUE(testsupport::writeFile(path, page.toUtf8()));

    testsupport::ChromiumPage probe(path, 1024, 768);
    probe.fontsOf = QStringLiteral("div.text0");
    QString why;
    const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium({probe}, &why);
    ASSERT_EQ(loaded.size(), 1) << why.toStdString();
    // Checked on its own so that first() below is never called on an empty list.
    ASSERT_FALSE(loaded.first().fonts.isEmpty()) << "Chromium named no face for the text";
    // QFontInfo names the face the system resolved, whereas the font's own family would still be
    // the requested, missing one.
    const QString canvasFace = QFontInfo(SKTTextLayout::fontForText(*text)).family();
    EXPECT_EQ(loaded.first().fonts.first(), canvasFace) << loaded.first().fonts.join(u',').toStdString();
    EditionSettings::shared() = saved;
}

// Table cells publish their family with the same substitutes and generic
// family as text boxes, in fixed and responsive pages.
TEST(FontStacks, TableCellsGetTheSubstitutesAndAGenericFamily)
{
    EditionSettings saved = EditionSettings::shared();
    // Three modes: fixed, responsive, and fixed with a separate style sheet. The last one moves
    // the declarations out of the page, so it is searched elsewhere.
    for (const auto &[responsive, separate] : {std::pair{false, false}, {true, false}, {false, true}}) {
        SCOPED_TRACE(responsive ? "responsive" : separate ? "separate style sheet" : "fixed");
        EditionSettings::shared().responsiveMode = responsive;
        EditionSettings::shared().separateCSSFile = separate;
        QTemporaryDir tmp;
        SKTDocument doc;
        doc.setTempSavePathLocal(tmp.path());
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.setEncodingType(QStringLiteral("UTF-8"));
        auto table = std::make_shared<SKTTable>();
        table->setGridType(QStringLiteral("table"));
        table->setNumOfRows(1);
        table->setNumOfColumns(2);
        myTextViewList cells;
        // Two cells of 100 by 40 side by side fill the table's bounds of 200 by 40 exactly.
        for (int c = 0; c < 2; ++c) {
            auto cell = std::make_shared<myTextView>();
            cell->setRowSpot(0);
            cell->setColumnSpot(c);
            cell->setWidth(100);
            cell->setHeight(40);
            cell->setText(QStringLiteral("cell %1").arg(c));
            cell->setFamilyName(QStringLiteral("Helvetica Neue"));
            cell->setFontSize(14);
            cells.append(cell);
        }
        table->setCellHelperArray(cells);
        table->setBounds(QRectF(20, 20, 200, 40));
        doc.insertGraphic(table, 0);
        GeneratorInputs in;
        in.internetConnection = false;
        in.pageColorHexString = QStringLiteral("FFFFFF");
        // This has to run before fullCSSString() is read, since the style sheet is taken from the
        // document after generation.
        QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("cells"), true, false, in);
        if (separate)
            page = doc.fullCSSString();
        // Accepts the family bare, in plain quotes or in &quot;, and captures what follows up to a
        // semicolon, quote or closing brace. For font-family:"Helvetica Neue", Arimo, sans-serif;
        // the third group is ", Arimo, sans-serif".
        static const QRegularExpression family(QStringLiteral("font-family:\\s*(&quot;|\")?Helvetica Neue(&quot;|\")?([^;\"}]*)"));
        int found = 0;
        // Each declaration of the family is checked, so one cell published without its fallback
        // fails even when another is complete.
        for (auto it = family.globalMatch(page); it.hasNext(); ++found) {
            const QRegularExpressionMatch m = it.next();
            EXPECT_EQ(m.captured(3), QStringLiteral(", Arimo, sans-serif")) << m.captured(0).toStdString();
        }
        // Without a match the loop would check nothing, so at least one declaration has to be
        // found.
        EXPECT_GE(found, 1) << page.toStdString();
    }
    EditionSettings::shared() = saved;
}
