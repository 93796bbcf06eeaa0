// Renders a page holding one graphic of each kind offscreen to a PNG file
// that a person can look at: ZIB_PAGE_SAMPLE_PNG names the file, else
// "page-sample.png" beside the test executable.
#include "../common/TestSupport.h"
#include "ModelTestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTCircle.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTRectangle.h"
#include "model/SKTText.h"

#include <QCoreApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

using modeltest::make;

namespace {

// Paints a diagonal gradient with a white ellipse outline and returns it encoded by
// SKTForms::archiveImage, which is what the image graphics below take as "contents". The ellipse
// scales with the size: for 160 by 100 it starts at (48, 20) and is 64 by 60.
QByteArray samplePicture(const QSize &size)
{
    // A QImage of a given size starts with undefined pixels. The opaque gradient fill over the
    // whole rectangle below replaces every one of them.
    QImage img(size, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x2E, 0x86, 0xC1));
    g.setColorAt(1, QColor(0xF3, 0x9C, 0x12));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.2, size.width() * 0.4, size.height() * 0.6));
    // The painter has to let go of the image before its pixels are read for encoding.
    p.end();
    return SKTForms::archiveImage(img);
}

// Gives the properties that the text graphics share, in the string form of a stored page, with the
// rectangle as "{{x, y}, {width, height}}". Callers insert further keys before they pass the
// dictionary to make.
PropertyDictionary textBox(const QString &text, const QString &rect)
{
    return {{QStringLiteral("textString"), text},
            {QStringLiteral("bounds"), rect},
            {QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")},
            {QStringLiteral("fontSize"), QStringLiteral("14")},
            {QStringLiteral("lineSpacing"), QStringLiteral("1.25")},
            {QStringLiteral("fontColor"), QStringLiteral("1B2631")}};
}

} // namespace

// Builds twelve graphics, draws them in one call, saves the page, then checks it twice: in memory
// for ink within the bounds of each graphic, and on disk through another program. Whether shapes,
// shadows and clipping look right is left to the person who opens the picture.
TEST(DrawPageSample, OneGraphicOfEachKind)
{
    // A copy, not a reference: s below refers to the shared object itself, so writing through a
    // reference here would change the saved values too.
    const EditionSettings saved = EditionSettings::shared();
    auto &s = EditionSettings::shared();
    // Fixed before the first graphic is made, so that the picture does not depend on the values
    // these settings held before the test.
    s.responsiveMode = false;
    s.templateViewerMode = false;
    s.currentZoomFactor = 1.0f;

    // The rectangles given to the graphics on this page do not overlap. Keep it so when adding
    // one, or the ink of a neighbour could satisfy the check for a graphic that drew nothing.
    auto plain = make<SKTText>(textBox(QStringLiteral("A plain text box, set in DejaVu Sans and wrapped in its box."),
                                       QStringLiteral("{{20, 20}, {220, 80}}")));
    PropertyDictionary shapeDict = textBox(QStringLiteral("Star"), QStringLiteral("{{260, 20}, {120, 120}}"));
    shapeDict.insert(QStringLiteral("bubbleShape"), QStringLiteral("star"));
    shapeDict.insert(QStringLiteral("drawingFill"), true);
    shapeDict.insert(QStringLiteral("fontAlignment"), QStringLiteral("1"));
    shapeDict.insert(QStringLiteral("verticalAlignment"), QStringLiteral("1"));
    auto shape = make<SKTText>(shapeDict);
    shape->setFillColor(QColor(0xF4, 0xD0, 0x3F));
    PropertyDictionary boxDict = textBox(QStringLiteral("Bordered box with a shadow"), QStringLiteral("{{400, 20}, {180, 70}}"));
    boxDict.insert(QStringLiteral("drawingFill"), true);
    boxDict.insert(QStringLiteral("borderStyle"), QStringLiteral("dashed"));
    boxDict.insert(QStringLiteral("borderWidth"), 2.0);
    boxDict.insert(QStringLiteral("shadowFlag"), QStringLiteral("1"));
    boxDict.insert(QStringLiteral("cornerRadius"), QStringLiteral("10"));
    boxDict.insert(QStringLiteral("verticalAlignment"), QStringLiteral("2"));
    auto box = make<SKTText>(boxDict);
    box->setFillColor(QColor(0xD6, 0xEA, 0xF8));
    box->setBorderColor(QColor(0x1F, 0x61, 0x8D));
    // The text is empty, so the ink check can only be met by the border or another mark of the
    // checkbox, not by letters.
    PropertyDictionary checkDict = textBox(QString(), QStringLiteral("{{20, 120}, {20, 20}}"));
    checkDict.insert(QStringLiteral("formType"), QStringLiteral("checkbox"));
    checkDict.insert(QStringLiteral("borderStyle"), QStringLiteral("solid"));
    checkDict.insert(QStringLiteral("borderWidth"), 1.0);
    auto checkbox = make<SKTText>(checkDict);
    checkbox->setBorderColor(Qt::black);
    PropertyDictionary bubbleDict = textBox(QStringLiteral("Zoom"), QStringLiteral("{{60, 120}, {100, 60}}"));
    bubbleDict.insert(QStringLiteral("zoomBubbleFlag"), QStringLiteral("1"));
    bubbleDict.insert(QStringLiteral("cornerRadius"), QStringLiteral("8"));
    bubbleDict.insert(QStringLiteral("drawingFill"), true);
    bubbleDict.insert(QStringLiteral("fontAlignment"), QStringLiteral("1"));
    bubbleDict.insert(QStringLiteral("verticalAlignment"), QStringLiteral("1"));
    auto bubble = make<SKTText>(bubbleDict);
    // White fill on a white page counts as no ink. The check on this graphic therefore rests on
    // its text or on some other mark that is not white.
    bubble->setFillColor(Qt::white);

    // The bitmap is 160 by 100 but the bounds are 140 high. The extra 40 equals the reflection
    // value of 0.4 times the 100 rows of the bitmap.
    auto picture = make<SKTImage>({{QStringLiteral("contents"), samplePicture(QSize(160, 100))},
                                   {QStringLiteral("reflection"), QStringLiteral("0.4")},
                                   {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                   {QStringLiteral("borderWidth"), 3.0},
                                   {QStringLiteral("bounds"), QStringLiteral("{{20, 200}, {160, 140}}")}});
    picture->setBorderColor(QColor(0x17, 0x20, 0x2A));
    // The bitmap has the same size as the bounds. The ink check passes with or without the
    // six-sided outline, so the clipping has to be judged by eye.
    auto clipped = make<SKTImage>({{QStringLiteral("contents"), samplePicture(QSize(120, 120))},
                                   {QStringLiteral("bubbleFlag"), QStringLiteral("1")},
                                   {QStringLiteral("bubbleShape"), QStringLiteral("polygon6")},
                                   {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                   {QStringLiteral("bounds"), QStringLiteral("{{200, 200}, {120, 120}}")}});
    // The bounds are those of the box before turning. A 140 by 80 box turned by 20 degrees about
    // its centre spans about 159 by 123, so leave room around it.
    auto turned = make<SKTImage>({{QStringLiteral("contents"), samplePicture(QSize(140, 80))},
                                  {QStringLiteral("slideShowNumber"), QStringLiteral("-99")},
                                  {QStringLiteral("rotationAngle"), QStringLiteral("20")},
                                  {QStringLiteral("shadowRadius"), QStringLiteral("4")},
                                  {QStringLiteral("shadowHorizontalOffset"), QStringLiteral("4")},
                                  {QStringLiteral("shadowVerticalOffset"), QStringLiteral("-4")},
                                  {QStringLiteral("bounds"), QStringLiteral("{{360, 210}, {140, 80}}")}});
    // Lines are placed by two end points, written "{x, y}", and not by a bounds entry.
    auto line = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{30, 380}")},
                               {QStringLiteral("endPoint"), QStringLiteral("{280, 430}")},
                               {QStringLiteral("borderStyle"), QStringLiteral("solid")},
                               {QStringLiteral("borderWidth"), 4.0},
                               {QStringLiteral("drawBeginArrow"), QStringLiteral("1")},
                               {QStringLiteral("drawEndArrow"), QStringLiteral("1")}});
    line->setBorderColor(QColor(0xC0, 0x39, 0x2B));
    auto dashed = make<SKTLine>({{QStringLiteral("beginPoint"), QStringLiteral("{30, 460}")},
                                 {QStringLiteral("endPoint"), QStringLiteral("{280, 460}")},
                                 {QStringLiteral("borderStyle"), QStringLiteral("dashed")},
                                 {QStringLiteral("borderWidth"), 2.0}});
    dashed->setBorderColor(Qt::black);
    auto rect = make<SKTRectangle>({{QStringLiteral("bounds"), QStringLiteral("{{320, 370}, {120, 80}}")},
                                    {QStringLiteral("cornerRadius"), QStringLiteral("12")},
                                    {QStringLiteral("strokeWidth"), 2.0}});
    // Rectangle and circle get their fill switched on through the setter, while the text boxes
    // above get it from the dictionary.
    rect->setDrawingFill(true);
    rect->setFillColor(QColor(0xA9, 0xDF, 0xBF));
    auto circle = make<SKTCircle>({{QStringLiteral("bounds"), QStringLiteral("{{460, 370}, {110, 80}}")},
                                   {QStringLiteral("strokeWidth"), 2.0}});
    circle->setDrawingFill(true);
    circle->setFillColor(QColor(0xF5, 0xB7, 0xB1));

    const SKTGraphicList page = {plain, shape, box, checkbox, bubble, picture, clipped, turned, line, dashed, rect, circle};
    // Large enough for the whole layout, whose boxes reach x = 580 and whose lowest line is at y =
    // 460. The size is repeated in the text expected from the decoder, so change both together.
    QImage img(600, 500, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels and sets the colour that the ink check takes for empty paper.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    SKTGraphic::drawGraphics(&p, page, {rect, line});
    p.end();

    // The fallback needs a running QCoreApplication, because Qt takes the directory of the
    // executable from it.
    const QString path = qEnvironmentVariableIsSet("ZIB_PAGE_SAMPLE_PNG")
                             ? qEnvironmentVariable("ZIB_PAGE_SAMPLE_PNG")
                             : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("page-sample.png"));
    ASSERT_TRUE(img.save(path, "PNG")) << path.toStdString();
    std::cout << "page sample: " << path.toStdString() << std::endl;

    // Something of every graphic reached the page.
    for (const SKTGraphicPtr &g : page) {
        // The margin of 2 keeps flat graphics testable: a box of zero height at y = 460 becomes
        // rows 458 to 461. The intersection keeps the coordinates valid for img.pixel.
        const QRect area = g->bounds().toAlignedRect().adjusted(-2, -2, 2, 2).intersected(img.rect());
        bool inked = false;
        for (int y = area.top(); y <= area.bottom() && !inked; ++y)
            for (int x = area.left(); x <= area.right() && !inked; ++x)
                inked = img.pixel(x, y) != qRgb(255, 255, 255);
        // Not fatal, so one run names every graphic that left no mark.
        EXPECT_TRUE(inked) << g->className().toStdString() << " at " << g->bounds().x() << "," << g->bounds().y();
    }

    // An independent decoder reads the file at its size.
    ZIB_REQUIRE_PROGRAM(QStringLiteral("identify"));
    // The format string asks for width, height and file type. The output is trimmed before the
    // comparison, so a line break at its end does not matter.
    const auto r = testsupport::run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %m"), path});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("600 500 PNG"));
    EditionSettings::shared() = saved;
}
