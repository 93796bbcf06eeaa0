// The reader closes the loop with the generator: a page generated in its
// design form, read into a fresh document and generated again is the same
// text. And reading one page after another leaves nothing of the first.
#include "GeneratorTestInputs.h"
#include "ReaderTestUtil.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/FreeObjectDefaults.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace readertest;

namespace {

// QImage's constructor leaves the pixels uninitialised, so the fill is needed to give the image a
// defined content. One flat colour per picture also makes the pictures of a page easy to tell
// apart.
QImage roundTripPixels(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// The defaults go in first and the setters after them, so the values named here win. The box comes
// back without link, link option or form tags of its own; callers add those, and may override what
// is set here, before inserting it. The colour is passed as six hex digits without a leading '#'.
std::shared_ptr<SKTText> roundTripTextBox(const QRectF &r, const QString &text, const QString &colour = QStringLiteral("333333"))
{
    auto t = std::make_shared<SKTText>();
    giveFreeObjectDefaults(*t, QStringLiteral("roundtrip"));
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    t->setBounds(r);
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(15);
    t->setTextHexColorString(colour);
    // The text colour is held twice, as a bare hex string and as a QColor, and both come from the
    // same argument so that they agree. QColor reads hex digits only after a '#'; a bare "333333"
    // would be taken as a colour name and give an invalid colour.
    t->setFontColor(QColor(QLatin1Char('#') + colour));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setLinkType(QStringLiteral("text"));
    t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
    t->setBackgroundOpacity(1.0);
    t->setFormType(QStringLiteral(""));
    return t;
}

// Makes one picture for a slideshow or a gallery. Row and column spots are not set here: the
// gallery sets them on each picture, the slideshow leaves them alone.
TransformViewPtr roundTripPicture(const QString &name, QColor colour)
{
    auto p = std::make_shared<TransformView>();
    p->setImageName(name);
    p->setImageType(QStringLiteral("PNG"));
    // The pixel size must stay equal to the original width and height stated below, 40 by 30.
    p->setImage(roundTripPixels(40, 30, colour));
    p->setOriginalWidth(40);
    p->setOriginalHeight(30);
    p->setSelectable(true);
    return p;
}

// A page holding every kind the design form carries, with texts that need
// escaping, links with targets and a form with options. Index 0 of the
// document is the front-most graphic; graphics are added back to front.
void buildRichPage(SKTDocument &doc)
{
    // The order of the add calls is the stacking order, and the line below depends on it: it is
    // the fifth object added, after the three texts and the image, and carries layer index 5.
    // Adding or removing an object before the line means changing that number too.
    auto add = [&doc](const SKTGraphicPtr &g) { doc.insertGraphic(g, 0); };

    // This text brings the characters most likely to be lost: an ampersand, angle brackets, a line
    // break, typographic quotes and letters outside ASCII. The test below looks for its
    // "&lt;fresh&gt;" in the page. The fromUtf8 call is there because the literal holds UTF-8
    // bytes.
    add(roundTripTextBox(QRectF(20, 20, 300, 60),
                QString::fromUtf8("Bread & rolls <fresh> © 2026\n“Crème brûlée” ‘à la’ Ærø — ok?")));

    auto linked = roundTripTextBox(QRectF(20, 90, 300, 30), QStringLiteral("Menu of the day"), QStringLiteral("0044AA"));
    // The address has an ampersand of its own between the two query values, so escaping is tried
    // in a link as well as in visible text.
    linked->setLink(QStringLiteral("https://example.com/menu?day=mon&kind=rye"));
    linked->setLinkOption(QStringLiteral("_blank"));
    add(linked);

    auto parentLink = roundTripTextBox(QRectF(20, 130, 300, 30), QStringLiteral("Back to the site"));
    parentLink->setLink(QStringLiteral("index.html"));
    parentLink->setLinkOption(QStringLiteral("_parent"));
    add(parentLink);

    auto image = std::make_shared<SKTImage>();
    giveFreeObjectDefaults(*image, QStringLiteral("roundtrip"));
    // The pixels are 120 by 80, the same size as the bounds set below, and the one image serves
    // both as the input image and as the contents.
    const QImage red = roundTripPixels(120, 80, Qt::red);
    image->setInputImage(red);
    image->set_contents(red);
    image->setBounds(QRectF(340, 20, 120, 80));
    // Picture names must differ across the whole page. This one is image1, the slideshow uses
    // image3 and image4, and the gallery image5 to image7.
    image->setImageName(QStringLiteral("image1"));
    image->setImageType(QStringLiteral("PNG"));
    image->setBorderHexColorString(QStringLiteral("000000"));
    image->setLink(QStringLiteral("https://example.com/photos"));
    image->setLinkOption(QStringLiteral("_blank"));
    image->setAltText(QStringLiteral("Red & square"));
    add(image);

    auto line = std::make_shared<SKTLine>();
    giveFreeObjectDefaults(*line, QStringLiteral("roundtrip"));
    line->setBeginPoint(QPointF(20, 170));
    line->setEndPoint(QPointF(460, 170));
    // The bounds enclose the stroke between the two points: x runs from 20 to 460, which is the
    // width of 440, and y from 168 to 172, with the line at 170 in the middle.
    line->setBounds(QRectF(20, 168, 440, 4));
    line->setBorderStyle(QStringLiteral("solid"));
    line->setBorderWidth(2);
    line->setBorderHexColorString(QStringLiteral("336699"));
    line->setMoveLock(1);
    // The rule's z-index is the layer index, and a read stacks objects by
    // it: a layer index equal to the line's place keeps the page the same.
    line->setManualLayerIndex(5);
    add(line);

    auto plain = std::make_shared<SKTText>();
    giveFreeObjectDefaults(*plain, QStringLiteral("roundtrip"));
    // Here the text is itself markup, with tags and a line break in it, under a text type other
    // than that of the boxes above. It is built by hand because roundTripTextBox would set the
    // type "Text" along with fonts and colours.
    plain->setTextType(QStringLiteral("HTMLSnippet"));
    plain->setTextString(QStringLiteral("<b>plain snippet</b>\n<i>second line</i>"));
    plain->setBounds(QRectF(20, 190, 200, 40));
    plain->setBackgroundOpacity(1.0);
    plain->setFormType(QStringLiteral(""));
    add(plain);

    auto table = std::make_shared<SKTTable>();
    giveFreeObjectDefaults(*table, QStringLiteral("roundtrip"));
    table->setGridType(QStringLiteral("table"));
    table->setNumOfRows(2);
    table->setNumOfColumns(2);
    myTextViewList cells;
    // Cells are appended row by row, giving (0,0), (0,1), (1,0), (1,1), with spots counted from 0.
    // Four cells of 100 by 50 fill the table's bounds of 200 by 100 exactly, so a change to the
    // cell size or count needs a change to the bounds too.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            auto cell = std::make_shared<myTextView>();
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(100);
            cell->setHeight(50);
            // The first arg call fills %1 with the row and the second fills %2 with the column, so
            // the third cell reads "cell 1,0 & <ü>". Each cell has a text of its own, which makes
            // a swap of two cells show up in the comparison.
            cell->setText(QString::fromUtf8("cell %1,%2 & <ü>").arg(r).arg(c));
            // As the table inserter styles a new cell.
            cell->setTableNumber(0);
            cell->setTextType(QStringLiteral("Text"));
            cell->setFamilyName(QStringLiteral("DejaVu Sans"));
            cell->setFontSize(13);
            // The text colour and the background are each stored in two fields, and both fields of
            // a pair get the same value.
            cell->setTextHexColorString(QStringLiteral("222222"));
            cell->setTextColorString(QStringLiteral("222222"));
            cell->setBackgroundHexColorString(QStringLiteral("EEEEEE"));
            cell->setColorString(QStringLiteral("EEEEEE"));
            cell->setBorderHexColorString(QStringLiteral("000000"));
            cell->setTextAlignment(QStringLiteral("left"));
            cell->setLinkType(QStringLiteral("text"));
            cell->setGroupNumber(SKTNone);
            cell->setFormTag(SKTNone);
            cell->setFormOptionTag(SKTNone);
            cell->setSectionNumber(SKTNone);
            cell->setSectionRowSpot(SKTNone);
            cell->setSectionColumnSpot(SKTNone);
            cell->setTemplateName(QStringLiteral("roundtrip"));
            cell->setBackgroundOpacity(1.0f);
            cell->setFormType(QStringLiteral(""));
            cells.append(cell);
        }
    table->setCellHelperArray(cells);
    table->setBounds(QRectF(20, 250, 200, 100));
    table->setBackgroundOpacity(1.0);
    add(table);

    auto slideshow = std::make_shared<SKTSlideshow>();
    giveFreeObjectDefaults(*slideshow, QStringLiteral("roundtrip"));
    slideshow->setSlideShowNumber(0);
    slideshow->setBounds(QRectF(240, 250, 220, 100));
    // Two pictures of different name and colour, so that their order within the slideshow is part
    // of what the round trip compares.
    slideshow->addIntoImageArray(roundTripPicture(QStringLiteral("image3"), Qt::green));
    slideshow->addIntoImageArray(roundTripPicture(QStringLiteral("image4"), Qt::yellow));
    add(slideshow);

    auto gallery = std::make_shared<SKTGalleryGrid>();
    giveFreeObjectDefaults(*gallery, QStringLiteral("roundtrip"));
    gallery->setBounds(QRectF(20, 370, 300, 100));
    gallery->setNumOfGalleryRows(1);
    gallery->setNumOfGalleryColumns(3);
    const QList<QColor> colours = {Qt::cyan, Qt::magenta, Qt::gray};
    // Places one picture in each column of the single row: image5 in column 0, image6 in column 1,
    // image7 in column 2. The loop bound, the colour list and rows times columns must all stay at
    // 3. The test looks for image7 by name, the last picture of the gallery.
    for (int i = 0; i < 3; ++i) {
        auto p = roundTripPicture(QStringLiteral("image%1").arg(5 + i), colours.at(i));
        p->setRowSpot(0);
        p->setColumnSpot(i);
        gallery->addIntoImageArray(p);
    }
    add(gallery);

    // A form: a question with two options and a text field.
    auto question = roundTripTextBox(QRectF(20, 490, 200, 20), QStringLiteral("Pick-up or delivery?"));
    question->setFormType(QStringLiteral("textLabel"));
    // Form tag 1 is shared by the question, its two radio buttons and their labels, and that
    // number is what holds the five boxes together. The text field at the end has tag 2.
    question->setFormTag(1);
    add(question);
    // The button and label of an option share an option tag and a height on the page. The rows
    // start 22 apart below the question: option 1 at 490 + 22 = 512 and option 2 at 534, ending at
    // 550, clear of the text field at 560.
    for (int option = 1; option <= 2; ++option) {
        auto button = roundTripTextBox(QRectF(20, 490 + option * 22, 16, 16), QString());
        button->setFormType(QStringLiteral("radio"));
        button->setFormTag(1);
        button->setFormOptionTag(option);
        add(button);
        auto label = roundTripTextBox(QRectF(40, 490 + option * 22, 120, 16),
                             option == 1 ? QStringLiteral("Pick-up") : QString::fromUtf8("Delivery “today”"));
        label->setFormType(QStringLiteral("textLabel"));
        label->setFormTag(1);
        label->setFormOptionTag(option);
        add(label);
    }
    auto field = roundTripTextBox(QRectF(20, 560, 200, 24), QString());
    field->setFormType(QStringLiteral("text"));
    field->setFormTag(2);
    add(field);
}

} // namespace

// Follows one page through three documents: the original is generated, the copy is read from that
// text and generated, and the third is read from the copy's text and generated. The assertions on
// the first text and on each read stop the test, since nothing after them would have meaning
// without a page or its graphics.
TEST(ReaderRoundTrip, GenerateReadGenerateGivesTheSameText)
{
    EditionGuard edition;
    // The folder is deleted when this object goes out of scope, so it has to outlive the documents
    // and the place that hold its path. All three documents get the same folder, which keeps the
    // location from being a difference between them.
    QTemporaryDir site;
    PagePlace place{site.path(), QStringLiteral("roundtrip"), QStringLiteral("html")};

    SKTDocument original;
    original.setTempSavePathLocal(site.path());
    original.setPageName(place.pageName);
    original.setPageFileExtension(QStringLiteral("html"));
    original.setEncodingType(QStringLiteral("UTF-8"));
    buildRichPage(original);
    const QString first = PageGenerator::generateSourceCode(original, place.pageName, false, false, testsupport::localInputs());
    ASSERT_FALSE(first.isEmpty());
    // Comparing two generated texts cannot show an object missing from both. These checks make
    // sure the features are in the first text, from escaped characters and link targets to the
    // last gallery picture, before equality is taken to mean anything.
    for (const char *needle : {"&amp;", "&lt;fresh&gt;", "_blank", "_parent", "image3", "image7", "radio"})
        EXPECT_TRUE(first.contains(QLatin1String(needle))) << "the page lacks " << needle;

    SKTDocument copy;
    const ReadOutcome read = readStoredPage(copy, place, first);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // The class names are sorted but not made unique, so this compares how many objects of each
    // kind came back: a lost text shows even though the page has many. Their order is left to the
    // text comparison further down.
    QStringList kinds, readKinds;
    for (const SKTGraphicPtr &g : original.graphics())
        kinds << g->className();
    for (const SKTGraphicPtr &g : read.graphics)
        readKinds << g->className();
    kinds.sort();
    readKinds.sort();
    EXPECT_EQ(readKinds.join(QLatin1Char(' ')).toStdString(), kinds.join(QLatin1Char(' ')).toStdString());
    // The read returns its graphics in the outcome, and they have to be inserted before the page
    // is generated from the copy. Unlike the original, the copy is not given a page name,
    // extension or encoding here; only the folder is set by hand.
    insertRead(copy, read.graphics);
    copy.setTempSavePathLocal(site.path());
    const QString second = PageGenerator::generateSourceCode(copy, place.pageName, false, false, testsupport::localInputs());
    // The failure message names only the first difference. With this variable set, both full texts
    // are written out for a diff tool, to fixed paths that the next failing run overwrites.
    if (first != second && qEnvironmentVariableIsSet("ZIB_DUMP_ROUNDTRIP")) {
        testsupport::writeFile(QStringLiteral("/tmp/rt_first.html"), first.toUtf8());
        testsupport::writeFile(QStringLiteral("/tmp/rt_second.html"), second.toUtf8());
    }
    // EXPECT_TRUE on the comparison rather than EXPECT_EQ keeps a failure from printing two whole
    // pages.
    EXPECT_TRUE(first == second) << "first difference at " << firstDifference(second, first).toStdString();

    // And once more from the copy: a stable fixed point.
    SKTDocument third;
    // This reads the second text, not the first. Since the comparison above does not stop the
    // test, a failure there still lets this part tell whether the text settles after one pass or
    // goes on changing.
    const ReadOutcome again = readStoredPage(third, place, second);
    ASSERT_TRUE(again.ok);
    insertRead(third, again.graphics);
    third.setTempSavePathLocal(site.path());
    const QString thirdText = PageGenerator::generateSourceCode(third, place.pageName, false, false, testsupport::localInputs());
    EXPECT_TRUE(second == thirdText) << firstDifference(thirdText, second).toStdString();
}

// The fixture's own text is not compared with what is generated from it. What must hold is that
// the second and third texts agree, that is, that the page no longer changes once it has gone
// through the reader and the generator.
TEST(ReaderRoundTrip, FixturePagesSurviveASecondGeneration)
{
    // The generator's reviewed every-kind page, read and written again.
    EditionGuard edition;
    QTemporaryDir site;
    PagePlace place{site.path(), QStringLiteral("everykind"), QStringLiteral("html")};
    const QString page = QString::fromUtf8(testsupport::readFile(testsupport::fixturePath(
        QStringLiteral("htmlgen/everykind.design.html"))));
    ASSERT_FALSE(page.isEmpty());
    SKTDocument doc;
    const ReadOutcome read = readStoredPage(doc, place, page);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    // Without this check a read that found nothing would pass, as two pages without objects would
    // be equal to each other.
    EXPECT_FALSE(read.graphics.isEmpty());
    insertRead(doc, read.graphics);
    doc.setTempSavePathLocal(site.path());
    GeneratorInputs in = testsupport::localInputs();
    const QString second = PageGenerator::generateSourceCode(doc, place.pageName, false, false, in);
    SKTDocument doc2;
    const ReadOutcome read2 = readStoredPage(doc2, place, second);
    ASSERT_TRUE(read2.ok);
    insertRead(doc2, read2.graphics);
    doc2.setTempSavePathLocal(site.path());
    const QString third = PageGenerator::generateSourceCode(doc2, place.pageName, false, false, in);
    EXPECT_TRUE(second == third) << firstDifference(third, second).toStdString();
}

// Reads page A and then page B into one document, and page B alone into a fresh one, then compares
// dumps of the two reads of B. Whatever the first read left in the document or its folder that
// reaches the dump shows as a difference.
TEST(ReaderRoundTrip, PageBAfterPageAKeepsNothingOfA)
{
    EditionGuard edition;
    const QString pageA = QString::fromUtf8(testsupport::readFile(testsupport::fixturePath(
        QStringLiteral("pagefile/text.page.html"))));
    ASSERT_FALSE(pageA.isEmpty());
    // A page small enough to check by eye: one style rule, text0, and the one div that uses it.
    // With so little of its own, anything more in the dump stands out.
    const QString pageB = QStringLiteral(
        "<html><head>\n<title>B</title>\n<style type=text/css>\n"
        ".text0{position:absolute;left:5px;top:5px;z-index:1;font-size:12px;color:#000000;width:50px;height:20px;"
        "font-family:\"DejaVu Sans\";tableNumber:-99;nlines:1;}\n"
        "</style></head>\n\n<body leftmargin=0 topmargin=0>\n<div id=content>\n<div class=text0>B only</div>\n"
        "</div></body></html>\n");

    QTemporaryDir site;
    SKTDocument both;
    // The first read must succeed, otherwise there would be nothing of page A that could be left
    // behind and the test would prove nothing.
    const ReadOutcome a = readStoredPage(both, PagePlace{site.path(), QStringLiteral("text")}, pageA);
    ASSERT_TRUE(a.ok) << a.error.toStdString();
    const PagePlace placeB{site.path(), QStringLiteral("b")};
    const ReadOutcome afterA = readStoredPage(both, placeB, pageB);
    ASSERT_TRUE(afterA.ok) << afterA.error.toStdString();

    // The lone read gets a folder of its own, because the first one has already been used for page
    // A. The page name is "b" in both, and each dump is given the folder of its own read.
    QTemporaryDir site2;
    SKTDocument fresh;
    const PagePlace placeB2{site2.path(), QStringLiteral("b")};
    const ReadOutcome alone = readStoredPage(fresh, placeB2, pageB);
    ASSERT_TRUE(alone.ok);

    const QString got = QString::fromUtf8(dumpRead(both, afterA, pageB, placeB.pageFolder()));
    const QString expected = QString::fromUtf8(dumpRead(fresh, alone, pageB, placeB2.pageFolder()));
    EXPECT_TRUE(got == expected) << "page A left behind: " << firstDifference(got, expected).toStdString();
}

TEST(ReaderRoundTrip, RotatedMailPagesKeepTheirMarkers)
{
    // A canvas turned 90 degrees and an e-mail canvas size type: the page
    // written again from what was read is the same text, markers included.
    EditionGuard edition;
    QTemporaryDir site;
    PagePlace place{site.path(), QStringLiteral("roundtrip"), QStringLiteral("html")};
    // Six runs, two rotations by three size types, each with new documents. Rotation 0 is there to
    // show that the rotation marker stays away when the canvas is not turned.
    for (const int rotation : {90, 0}) {
        for (const QString &sizeType : {QStringLiteral("Standard"), QStringLiteral("Wide"), QString()}) {
            SCOPED_TRACE(testing::Message() << rotation << " " << sizeType.toStdString());
            SKTDocument original;
            original.setCanvasRotationDegrees(rotation);
            original.setTempSavePathLocal(site.path());
            original.setPageName(place.pageName);
            original.setPageFileExtension(QStringLiteral("html"));
            original.setEncodingType(QStringLiteral("UTF-8"));
            original.setMailCanvasSizeType(sizeType);
            original.insertGraphic(roundTripTextBox(QRectF(10, 10, 200, 30), QStringLiteral("turned")), 0);
            const QString first = PageGenerator::generateSourceCode(original, place.pageName, false, false, testsupport::localInputs());
            // Compares two truth values, so it fails both when the marker is missing at 90 degrees
            // and when it appears at 0.
            EXPECT_EQ(first.contains(QStringLiteral("<!--ROTATE CANVAS:90-->")), rotation == 90);
            // The size type marker is expected in each run, also without a type: the empty string
            // leaves nothing between the two pairs of equals signs, giving
            // "CANVAS_SIZE_TYPE====CANVAS_SIZE_TYPE_END".
            EXPECT_TRUE(first.contains(QStringLiteral("<!--CANVAS_SIZE_TYPE==%1==CANVAS_SIZE_TYPE_END-->").arg(sizeType)));

            SKTDocument copy;
            // The page file read takes the turn from its marker.
            copy.setCanvasRotationDegrees(rotation);
            // A value that no page here holds. If the read skipped the marker, for instance when
            // its type is empty, this text would survive and the comparison after the read would
            // fail.
            copy.setMailCanvasSizeType(QStringLiteral("left over"));
            const ReadOutcome read = readStoredPage(copy, place, first);
            ASSERT_TRUE(read.ok) << read.error.toStdString();
            // QString's comparison treats a null string and an empty one as equal, so the run
            // without a type accepts either from the reader.
            EXPECT_EQ(copy.mailCanvasSizeType(), sizeType);
            insertRead(copy, read.graphics);
            copy.setTempSavePathLocal(site.path());
            const QString second = PageGenerator::generateSourceCode(copy, place.pageName, false, false, testsupport::localInputs());
            EXPECT_TRUE(first == second) << firstDifference(second, first).toStdString();
        }
    }
}

TEST(ReaderRoundTrip, FieldsOfAPageThatIsNoFormPageKeepTheirTexts)
{
    // A fixed page takes fields before it becomes a form page: what its text
    // field and paragraph show comes back on the first read, and the page
    // written from that read is the page read.
    EditionGuard edition;
    QTemporaryDir site;
    PagePlace place{site.path(), QStringLiteral("roundtrip"), QStringLiteral("html")};
    SKTDocument original;
    original.setTempSavePathLocal(site.path());
    original.setPageName(place.pageName);
    original.setPageFileExtension(QStringLiteral("html"));
    original.setEncodingType(QStringLiteral("UTF-8"));
    // Three cases: a plain text, a paragraph with quotes, ampersand, angle brackets and a line
    // break, and a field with no text at all, which must not come back with a made-up one.
    const struct
    {
        const char *kind;
        QString text;
    } fields[] = {{"text", QStringLiteral("Text Field Placeholder")},
                  {"textarea", QString::fromUtf8("Tell us \"why\" & <how>\nsecond line")},
                  {"text", QString()}};
    double y = 20;
    int tag = 1;
    // Fields are 40 high and 60 apart, so they start at 20, 80 and 140 without touching, and take
    // form tags 1, 2 and 3. Each is a separate field, not part of a shared question.
    for (const auto &f : fields) {
        auto field = roundTripTextBox(QRectF(20, y, 240, 40), f.text);
        field->setFormType(QString::fromLatin1(f.kind));
        field->setFormTag(tag++);
        original.insertGraphic(field, 0);
        y += 60;
    }
    const QString first = PageGenerator::generateSourceCode(original, place.pageName, false, false, testsupport::localInputs());
    SKTDocument copy;
    const ReadOutcome read = readStoredPage(copy, place, first);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    QStringList texts, readTexts;
    // Kind and text are joined into one entry, such as "textarea:Tell us ..." or, for the empty
    // field, just "text:". A text that came back on a field of the wrong kind is therefore a
    // mismatch too.
    for (const auto &f : fields)
        texts << QString::fromLatin1(f.kind) + u':' + f.text;
    for (const SKTGraphicPtr &g : read.graphics)
        if (auto t = std::dynamic_pointer_cast<SKTText>(g))
            readTexts.prepend(t->formType() + u':' + t->textString());
    // Sorting both lists takes the stacking order out of this check, so a failure here means a
    // lost or changed text and not a moved one.
    texts.sort();
    readTexts.sort();
    EXPECT_EQ(readTexts.join(u'|').toStdString(), texts.join(u'|').toStdString());
    insertRead(copy, read.graphics);
    copy.setTempSavePathLocal(site.path());
    const QString second = PageGenerator::generateSourceCode(copy, place.pageName, false, false, testsupport::localInputs());
    EXPECT_TRUE(first == second) << "first difference at " << firstDifference(second, first).toStdString();
    // The published page shows the same words in its fields.
    const QString published = PageGenerator::generateSourceCode(original, place.pageName, true, false, testsupport::localInputs());
    EXPECT_TRUE(published.contains(QLatin1String("placeholder=\"Text Field Placeholder\""))) << published.toStdString();
    // Inside the attribute the quotes must become &#34; so that they do not end it, and the line
    // break becomes &#10; so that the value stays on one line of the page.
    EXPECT_TRUE(published.contains(QLatin1String("placeholder=\"Tell us &#34;why&#34; &amp; &lt;how&gt;&#10;second line\"")))
        << published.toStdString();
}

// A page read and written again keeps the values as its file holds them,
// also those the reader takes for another value (an opacity of 0 counts as
// full, "(null)" as no form type): saving a page that was only opened
// writes the same text.
TEST(ReaderRoundTrip, StoredValuesComeBackAsTheyStood)
{
    EditionGuard edition;
    QTemporaryDir site;
    PagePlace place{site.path(), QStringLiteral("roundtrip"), QStringLiteral("html")};
    // Each case pairs a setter with the exact text it must produce in the page. The last two
    // differ only in a null string against an empty one, which the page holds as "(null)" and as
    // nothing, so the two must not be merged on the way through.
    const struct
    {
        const char *stored; // as the page file holds it
        std::function<void(SKTText &)> give;
    } cases[] = {
        {"backgroundOpacity:0.000000;", [](SKTText &t) { t.setBackgroundOpacity(0.0); }},
        {"backgroundOpacity:1.000000;", [](SKTText &t) { t.setBackgroundOpacity(1.0); }},
        {"backgroundOpacity:0.500000;", [](SKTText &t) { t.setBackgroundOpacity(0.5); }},
        {"formType:(null);", [](SKTText &t) { t.setFormType(QString()); }},
        {"formType:;", [](SKTText &t) { t.setFormType(QStringLiteral("")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        SKTDocument original;
        original.setTempSavePathLocal(site.path());
        original.setPageName(place.pageName);
        original.setPageFileExtension(QStringLiteral("html"));
        original.setEncodingType(QStringLiteral("UTF-8"));
        auto box = roundTripTextBox(QRectF(20, 20, 300, 60), QStringLiteral("Opened, never edited"));
        // This has to come after the box is built, because roundTripTextBox sets an opacity and a
        // form type itself and would overwrite the value of the case.
        c.give(*box);
        original.insertGraphic(box, 0);
        const QString first = PageGenerator::generateSourceCode(original, place.pageName, false, false, testsupport::localInputs());
        // Confirms that the value really stands in the first text in the expected form; if it did
        // not, the equality below could hold without touching this case.
        ASSERT_TRUE(first.contains(QLatin1String(c.stored))) << first.toStdString();

        SKTDocument copy;
        const ReadOutcome read = readStoredPage(copy, place, first);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        insertRead(copy, read.graphics);
        copy.setTempSavePathLocal(site.path());
        const QString second = PageGenerator::generateSourceCode(copy, place.pageName, false, false, testsupport::localInputs());
        // Checked apart from the whole text, so that a failure tells whether the value of the case
        // was lost or something else on the page changed.
        EXPECT_TRUE(second.contains(QLatin1String(c.stored)));
        EXPECT_TRUE(first == second) << "first difference at " << firstDifference(second, first).toStdString();
    }
}
