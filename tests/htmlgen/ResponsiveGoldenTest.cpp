// A published responsive page compared with a reviewed copy, and what
// publishing leaves in the document. Set ZIB_UPDATE_GOLDEN=1 to write a new
// copy after a deliberate change, then review its diff.
#include "ResponsiveTestSupport.h"
#include "TestSupport.h"
#include "htmlgen/PageGenerator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace responsivetest;

namespace {

// A navigation bar, a section of three columns with text boxes (two of them
// at the same place, whose order must hold), a table and free boxes above
// and below the section.
void buildGoldenPage(SKTDocument &doc)
{
    auto add = [&doc](const SKTGraphicPtr &g) { doc.insertGraphic(g, 0); };
    add(grid(QStringLiteral("navbar"), QPointF(0, 0), {100, 100, 100}, {50},
             {QStringLiteral("Brand"), QStringLiteral("Home"), QStringLiteral("About")}));
    add(grid(QStringLiteral("section"), QPointF(0, 100), {300, 300, 300}, {600}));
    for (int i = 0; i < 3; ++i)
        add(textBox(QRectF(20 + 300 * i, 120, 250, 40), QStringLiteral("Column %1 & <more>").arg(i)));
    add(textBox(QRectF(320, 200, 250, 40), QStringLiteral("Same place, first")));
    add(textBox(QRectF(320, 200, 250, 40), QStringLiteral("Same place, second")));
    add(grid(QStringLiteral("table"), QPointF(20, 300), {100, 100}, {30, 30},
             {QStringLiteral("c00"), QStringLiteral("c01"), QStringLiteral("c10"), QStringLiteral("c11")}));
    add(textBox(QRectF(10, 60, 300, 30), QStringLiteral("Free box above the section")));
    add(textBox(QRectF(10, 760, 300, 40), QStringLiteral("Free box below the section")));
}

} // namespace

TEST(ResponsiveGolden, PublishedPageMatchesTheReviewedCopyAndKeepsItsDocumentEffects)
{
    ResponsiveEdition edition;
    QTemporaryDir tmp;
    SKTDocument doc;
    buildGoldenPage(doc);
    doc.setTempSavePathLocal(tmp.path());
    doc.setPageName(QStringLiteral("golden"));
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    doc.setPageOfficialName(QStringLiteral("Golden page"));
    doc.setCustomHeaderCode(QStringLiteral("  \t<meta name=\"x\" content=\"y\">\t  "));
    doc.setPublishExt(QString());

    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("golden"), true, true, offlineInputs());
    EXPECT_EQ(page, PageGenerator::generateSourceCode(doc, QStringLiteral("golden"), true, true, offlineInputs()))
        << "publishing twice must give identical text";
    // The fixed page's steps still leave their effects on the document.
    EXPECT_EQ(doc.publishExt(), QStringLiteral("html"));
    EXPECT_EQ(doc.customHeaderCode(), QStringLiteral("<meta name=\"x\" content=\"y\">"));
    const qsizetype first = page.indexOf(QLatin1String("Same place, first"));
    EXPECT_GE(first, 0);
    EXPECT_GT(page.indexOf(QLatin1String("Same place, second")), first) << "boxes at one place keep their order";

    const QString goldenPath = testsupport::fixturePath(QStringLiteral("htmlgen/responsive.published.html"));
    if (qEnvironmentVariableIsSet("ZIB_UPDATE_GOLDEN")) {
        ASSERT_TRUE(testsupport::writeFile(goldenPath, page.toUtf8()));
        GTEST_SKIP() << "wrote " << goldenPath.toStdString();
    }
    const QString golden = QString::fromUtf8(testsupport::readFile(goldenPath));
    ASSERT_FALSE(golden.isEmpty()) << "missing " << goldenPath.toStdString();
    if (page != golden) {
        const QStringList a = page.split(QLatin1Char('\n'));
        const QStringList b = golden.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
            if (a.value(i) != b.value(i)) {
                ADD_FAILURE() << "first difference at line " << i + 1 << "\n published: " << a.value(i).toStdString()
                              << "\n expected:  " << b.value(i).toStdString();
                break;
            }
        }
    }
}
