// One page holding every kind the fixed layout writes, generated in its
// design form and compared with a reviewed copy. Set ZIB_UPDATE_GOLDEN=1 to
// write a new copy after a deliberate change, then review its diff.
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts the shared edition settings into a known state for one test and restores them when the
// object goes out of scope. The destructor also runs when an ASSERT or GTEST_SKIP returns early,
// so later tests in the same process don't inherit these values.
struct FixedEdition
{
    // Member initialisers run before the constructor body, so this copy holds the settings as they
    // were before any change below.
    EditionSettings saved = EditionSettings::shared();
    FixedEdition()
    {
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("1.0.0");
        e.responsiveMode = false;
        e.responsiveEmailCode = false;
        e.separateCSSFile = false;
        e.allowTransparentPageColor = false;
        e.selectedPrintStock = QString();
    }
    ~FixedEdition() { EditionSettings::shared() = saved; }
};

// Fills the whole image with one colour, so the content is the same on each run.
QImage pixels(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// Makes a picture record for a table, slideshow or gallery. The original size matches the 40 by 30
// pixels. Row and column spots are left to the caller, since the slideshow's pictures are added
// without them.
TransformViewPtr picture(const QString &name, QColor colour)
{
    auto p = std::make_shared<TransformView>();
    p->setImageName(name);
    p->setImageType(QStringLiteral("PNG"));
    p->setImage(pixels(40, 30, colour));
    p->setOriginalWidth(40);
    p->setOriginalHeight(30);
    p->setSelectable(true);
    return p;
}

// Index 0 of the document is the front-most graphic; graphics are added
// back to front.
void buildEveryKindPage(SKTDocument &doc)
{
    // Inserting at index 0 pushes earlier graphics one place back. The text box added first
    // therefore ends up last in the document, as the back-most graphic, and the gallery added last
    // is at index 0.
    auto add = [&doc](const SKTGraphicPtr &g) { doc.insertGraphic(g, 0); };

    auto text = std::make_shared<SKTText>();
    text->setTextType(QStringLiteral("Text"));
    text->setTextString(QStringLiteral("Opening hours <Mon-Fri> & \"holidays\""));
    text->setBounds(QRectF(20, 20, 300, 60));
    add(text);

    auto image = std::make_shared<SKTImage>();
    const QImage red = pixels(120, 80, Qt::red);
    image->setInputImage(red);
    image->set_contents(red);
    image->setBounds(QRectF(340, 20, 120, 80));
    image->setImageName(QStringLiteral("image1"));
    image->setImageType(QStringLiteral("PNG"));
    // An opacity below 1 takes a different branch in the image writer from a fully opaque picture,
    // so the golden page covers that form of the rule.
    image->setOpacity(0.5);
    add(image);

    auto line = std::make_shared<SKTLine>();
    line->setBounds(QRectF(20, 110, 440, 4));
    add(line);

    auto plain = std::make_shared<SKTText>();
    plain->setTextType(QStringLiteral("HTMLSnippet"));
    plain->setTextString(QStringLiteral("<b>plain snippet</b>"));
    plain->setBounds(QRectF(20, 130, 200, 40));
    add(plain);

    auto formatted = std::make_shared<SKTText>();
    formatted->setTextType(QStringLiteral("HTMLSnippet"));
    // This flag is what separates the second snippet from the first. Apart from it, only the text
    // and the bounds differ.
    formatted->setSnippetFormatFlag(true);
    formatted->setTextString(QStringLiteral("<i>formatted snippet</i>"));
    formatted->setBounds(QRectF(240, 130, 220, 40));
    add(formatted);

    auto table = std::make_shared<SKTTable>();
    table->setGridType(QStringLiteral("table"));
    table->setNumOfRows(2);
    table->setNumOfColumns(2);
    // Cells are appended row by row: 0,0 then 0,1 then 1,0 then 1,1. Each is 100 by 50, so two
    // rows of two fill the 200 by 100 bounds set below.
    myTextViewList cells;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            auto cell = std::make_shared<myTextView>();
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(100);
            cell->setHeight(50);
            cell->setText(QStringLiteral("cell %1,%2").arg(r).arg(c));
            cells.append(cell);
        }
    table->setCellHelperArray(cells);
    table->setBounds(QRectF(20, 190, 200, 100));
    // The picture shares row 1, column 1 with the last text cell, so that spot holds both a text
    // record and a picture record.
    auto cellPicture = picture(QStringLiteral("image2"), Qt::blue);
    cellPicture->setRowSpot(1);
    cellPicture->setColumnSpot(1);
    table->addIntoImageArray(cellPicture);
    add(table);

    auto slideshow = std::make_shared<SKTSlideshow>();
    slideshow->setBounds(QRectF(240, 190, 220, 100));
    slideshow->addIntoImageArray(picture(QStringLiteral("image3"), Qt::green));
    slideshow->addIntoImageArray(picture(QStringLiteral("image4"), Qt::yellow));
    add(slideshow);

    auto gallery = std::make_shared<SKTGalleryGrid>();
    gallery->setBounds(QRectF(20, 310, 300, 100));
    gallery->setNumOfGalleryRows(1);
    gallery->setNumOfGalleryColumns(3);
    const QList<QColor> colours = {Qt::cyan, Qt::magenta, Qt::gray};
    for (int i = 0; i < 3; ++i) {
        // Continues the numbering from the table and slideshow pictures: i = 0, 1, 2 gives image5,
        // image6, image7. Distinct names let the test look for each picture separately.
        auto p = picture(QStringLiteral("image%1").arg(5 + i), colours.at(i));
        p->setRowSpot(0);
        p->setColumnSpot(i);
        gallery->addIntoImageArray(p);
    }
    add(gallery);
}

// Returns a new value on each call, so the second generation can't see anything the first one did
// to its inputs.
GeneratorInputs fixedInputs()
{
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    return in;
}

} // namespace

TEST(GoldenPage, EveryKindMatchesTheReviewedDesignForm)
{
    FixedEdition edition;
    QTemporaryDir tmp;
    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    buildEveryKindPage(doc);

    // Both runs use the same document. The writers store some values back into the model, such as
    // a replaced image name, so a second run on a changed model has to give the same text as the
    // first.
    const QString first = PageGenerator::generateSourceCode(doc, QStringLiteral("everykind"), false, false, fixedInputs());
    const QString second = PageGenerator::generateSourceCode(doc, QStringLiteral("everykind"), false, false, fixedInputs());
    EXPECT_EQ(first, second) << "generating twice must give identical text";

    // Every kind made it into the page.
    for (const char *needle : {".text", ".image1{", ".line0", ".tableGrid0{", ".slideshow0{", ".galleryGrid0{", "image3",
                               "image4", "image5", "image6", "image7", "plain snippet", "formatted snippet"})
        EXPECT_TRUE(first.contains(QLatin1String(needle))) << "missing " << needle;
    // The temporary folder has a different name on each run, so a leaked path would also make the
    // golden comparison fail every time.
    EXPECT_FALSE(first.contains(tmp.path())) << "the page must not name the working folder";

    const QString goldenPath = testsupport::fixturePath(QStringLiteral("htmlgen/everykind.design.html"));
    // EXPECT failures above don't stop the test, so the new copy is written even when one of them
    // failed. GTEST_SKIP then returns, and the page is not compared with the file it has just
    // produced.
    if (qEnvironmentVariableIsSet("ZIB_UPDATE_GOLDEN")) {
        ASSERT_TRUE(testsupport::writeFile(goldenPath, first.toUtf8()));
        GTEST_SKIP() << "wrote " << goldenPath.toStdString();
    }
    const QString golden = QString::fromUtf8(testsupport::readFile(goldenPath));
    ASSERT_FALSE(golden.isEmpty()) << "missing " << goldenPath.toStdString();
    // The whole texts are compared first. They are split into lines only to find a place worth
    // reporting, which keeps a failure message short instead of printing two full pages.
    if (first != golden) {
        const QStringList a = first.split(QLatin1Char('\n'));
        const QStringList b = golden.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
            // Past the end of the shorter list, value() returns an empty string instead of reading
            // out of range. The loop stops at the first differing line, and i + 1 turns the index
            // into the line number an editor shows.
            const QString x = a.value(i), y = b.value(i);
            if (x != y) {
                ADD_FAILURE() << "first difference at line " << i + 1 << "\n generated: " << x.toStdString()
                              << "\n expected:  " << y.toStdString();
                break;
            }
        }
    }
}
