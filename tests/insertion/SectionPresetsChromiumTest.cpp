// Every section preset and a section template dropped on a responsive page,
// published and loaded in headless Chromium: at 1280 pixels each column is
// its large span's share of the row, at 400 the columns are full-width and
// stacked, and a text box put into a cell lies inside that column.
#include "InsertionTestSupport.h"
#include "ChromiumPages.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace instest;

namespace {

// The boxes of `selectors` at widths `wide` and `narrow`, one browser start
// for both; neither load may log an error or a console line.
QList<QJsonObject> probe(const QString &page, const QList<int> &widths, const QStringList &selectors)
{
    QList<testsupport::ChromiumPage> pages;
    for (int width : widths)
        pages << testsupport::ChromiumPage(page, width, 900, selectors);
    QString why;
    const auto loaded = testsupport::loadInChromium(pages, &why);
    EXPECT_EQ(loaded.size(), pages.size()) << why.toStdString();
    QList<QJsonObject> out;
    for (const auto &got : loaded) {
        EXPECT_TRUE(got.errors.isEmpty()) << got.errors.join(u'\n').toStdString();
        out << got.boxes;
    }
    while (out.size() < widths.size())
        out << QJsonObject();
    return out;
}

QRectF boxAt(const QJsonObject &boxes, const QString &selector, int i)
{
    const QJsonArray b = boxes.value(selector).toArray().at(i).toArray();
    return QRectF(b.at(0).toDouble(), b.at(1).toDouble(), b.at(2).toDouble(), b.at(3).toDouble());
}

double bottomOfPage(const SKTDocument &doc)
{
    double bottom = 0;
    for (const SKTGraphicPtr &g : doc.graphics())
        bottom = std::max(bottom, g->bounds().bottom());
    return bottom;
}

} // namespace

TEST(SectionPresets, ColumnsTakeTheirSpansInChromium)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    Page p(QStringLiteral("Brask"));
    ASSERT_TRUE(EditionSettings::shared().responsiveMode);
    const QStringList presets = {"zib_section1",  "zib_section2",   "zib_section3",   "zib_section4",
                                 "zib_section6",  "zib_section12",  "zib_section4_8", "zib_section8_4",
                                 "zib_section10_2", "zib_section2_10"};
    for (const QString &preset : presets)
        ASSERT_TRUE(p.inserter.dropPaletteItem(preset, QPointF(20, bottomOfPage(p.doc) + 20))) << preset.toStdString();
    p.inserter.addSectionTemplate(3, QPointF(20, bottomOfPage(p.doc) + 20));

    // The sections in page order, with the large spans of their columns.
    std::vector<std::shared_ptr<SKTTable>> sections;
    for (const SKTGraphicPtr &g : p.doc.graphics()) {
        auto t = std::dynamic_pointer_cast<SKTTable>(g);
        if (t && (t->gridType() == QLatin1String("section") || t->gridType() == QLatin1String("sectionTemplate")))
            sections.push_back(t);
    }
    ASSERT_EQ(sections.size(), size_t(presets.size() + 1));
    std::sort(sections.begin(), sections.end(), [](const auto &a, const auto &b) { return a->bounds().y() < b->bounds().y(); });

    // A text box into the second column of the 4/8 section.
    const auto &fourEight = sections.at(6);
    ASSERT_EQ(fourEight->cellHelperArray().size(), 2);
    const QRectF cell = cellRect(fourEight, 1);
    TextBoxRequest box;
    box.text = QStringLiteral("Inside the wide column");
    box.frame = QRectF(cell.x() + 10, cell.y() + 10, cell.width() - 20, 40);
    ASSERT_TRUE(p.inserter.addTextBox(box));

    QTemporaryDir out;
    ASSERT_TRUE(testsupport::copyWebLibraries(out.path()));
    p.doc.setTempSavePathLocal(out.path());
    p.doc.setPageName(QStringLiteral("brask"));
    p.doc.setPageFileExtension(QStringLiteral("html"));
    p.doc.setEncodingType(QStringLiteral("UTF-8"));
    GeneratorInputs in;
    in.internetConnection = false;
    in.preparingPresentationFlag = true;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    in.cleanUpPageFolder = false;
    in.backgroundQualityPercentage = 0.0;
    in.imageCompression = 0;
    const QString html = PageGenerator::generateSourceCode(p.doc, QStringLiteral("brask"), true, true, in);
    const QString path = out.filePath(QStringLiteral("brask.html"));
    ASSERT_TRUE(testsupport::writeFile(path, html.toUtf8()));

    // The page numbers its sections by stacking order: probe a range of
    // numbers and pair the sections found with the model's by their place
    // down the page.
    QStringList candidates;
    for (int n = 0; n <= 2 * int(sections.size()) + 2; ++n)
        candidates << QStringLiteral(".brask_section%1_column").arg(n);
    const QString text = QStringLiteral("[id^=brask_text]");
    const QList<QJsonObject> laid = probe(path, {1280, 400}, candidates + QStringList{text});
    const QJsonObject wide = laid.at(0), narrow = laid.at(1);
    QStringList selectors;
    for (const QString &c : candidates)
        if (!wide.value(c).toArray().isEmpty())
            selectors << c;
    std::sort(selectors.begin(), selectors.end(),
              [&wide](const QString &a, const QString &b) { return boxAt(wide, a, 0).y() < boxAt(wide, b, 0).y(); });
    ASSERT_EQ(selectors.size(), qsizetype(sections.size()));

    // The one-column preset spans the whole row: the width every section's
    // shares are of. The template is laid out on a row of its own width.
    const double row = boxAt(wide, selectors.at(0), 0).width();
    ASSERT_GT(row, 600);
    const double narrowRow = boxAt(narrow, selectors.at(0), 0).width();
    ASSERT_GT(narrowRow, 300);
    for (size_t k = 0; k < sections.size(); ++k) {
        const myTextViewList &cells = sections.at(k)->cellHelperArray();
        const QString &sel = selectors.at(int(k));
        ASSERT_EQ(wide.value(sel).toArray().size(), cells.size()) << sel.toStdString();
        ASSERT_EQ(narrow.value(sel).toArray().size(), cells.size()) << sel.toStdString();
        double ownRow = row, ownNarrowRow = narrowRow;
        if (sections.at(k)->gridType() == QLatin1String("sectionTemplate")) {
            double widths = 0;
            int spans = 0;
            for (int c = 0; c < cells.size(); ++c) {
                widths += boxAt(wide, sel, c).width();
                spans += cells.at(c)->largeGridColumns();
            }
            ASSERT_GT(spans, 0);
            ownRow = widths * 12 / spans;
            EXPECT_GE(ownRow, row - 1);
            ownNarrowRow = boxAt(narrow, sel, 0).width();
            EXPECT_GE(ownNarrowRow, narrowRow - 1);
        }
        for (int c = 0; c < cells.size(); ++c) {
            const int span = cells.at(c)->largeGridColumns();
            EXPECT_NEAR(boxAt(wide, sel, c).width(), ownRow * span / 12.0, 1.0) << sel.toStdString() << " column " << c;
            EXPECT_NEAR(boxAt(narrow, sel, c).width(), ownNarrowRow, 1.0) << sel.toStdString() << " column " << c;
            if (c > 0) {
                EXPECT_NEAR(boxAt(wide, sel, c).y(), boxAt(wide, sel, 0).y(), 0.5) << "side by side at 1280";
                EXPECT_GE(boxAt(narrow, sel, c).y(), boxAt(narrow, sel, c - 1).bottom() - 0.5) << "stacked at 400";
            }
        }
    }

    // The 4/8 section is the seventh down the page; its wide column holds the box.
    ASSERT_EQ(wide.value(text).toArray().size(), 1);
    const QRectF column = boxAt(wide, selectors.at(6), 1);
    const QRectF textBox = boxAt(wide, text, 0);
    EXPECT_TRUE(column.adjusted(-0.5, -0.5, 0.5, 0.5).contains(textBox))
        << "text " << textBox.x() << "," << textBox.y() << " " << textBox.width() << "x" << textBox.height()
        << " column " << column.x() << "," << column.y() << " " << column.width() << "x" << column.height();
}
