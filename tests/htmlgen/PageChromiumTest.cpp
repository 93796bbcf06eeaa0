// The published fixed page in a real browser: every object's element sits at
// the model's left, top, width and height, and the page logs no console errors.
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Builds two images and a text box, generates the page and saves it to a file. A shell script then
// loads it in the browser and prints JSON with the boxes found for each selector and the errors
// logged. The expected rectangles are recorded while the model is built, so both sides come from
// the same numbers.
TEST(PageChromium, ObjectsSitAtTheirModelRectangles)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    EditionSettings saved = EditionSettings::shared();
    EditionSettings::shared().selectEdition(QStringLiteral("HTML Zib Pro"));
    EditionSettings::shared().responsiveMode = false;
    EditionSettings::shared().separateCSSFile = false;

    QTemporaryDir tmp;
    SKTDocument doc;
    doc.setTempSavePathLocal(tmp.path());
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    // Published text boxes keep their padding and border inside the model's
    // size, so every element's box is the model rectangle.
    struct Obj { QString selector; QRectF rect; };
    // Images are found by their names, image1 and image2. The text box is found by its number,
    // which is 0 because it is the only one.
    QList<Obj> expected;
    for (int i = 0; i < 2; ++i) {
        auto img = std::make_shared<SKTImage>();
        QImage pixels(60, 40, QImage::Format_ARGB32);
        pixels.fill(i ? Qt::green : Qt::red);
        img->setInputImage(pixels);
        img->set_contents(pixels);
        // The rectangles are (30, 40) and (230, 55), each 120 by 80. They don't overlap and differ
        // in both x and y, so swapped elements would be noticed.
        const QRectF r(30 + 200 * i, 40 + 15 * i, 120, 80);
        img->setBounds(r);
        img->setImageName(QStringLiteral("image%1").arg(i + 1));
        img->setImageType(QStringLiteral("PNG"));
        doc.insertGraphic(img, 0);
        expected.append({QStringLiteral("div.image%1").arg(i + 1), r});
    }
    auto text = std::make_shared<SKTText>();
    text->setTextType(QStringLiteral("Text"));
    text->setTextString(QStringLiteral("Hello <world> & friends"));
    text->setBounds(QRectF(50, 200, 300, 60));
    doc.insertGraphic(text, 0);
    expected.append({QStringLiteral("div.text0"), QRectF(50, 200, 300, 60)});

    GeneratorInputs in;
    in.internetConnection = false;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    // The first flag is true here and asks for the published form. The golden page test passes
    // false and gets the design form.
    const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("probe"), true, false, in);
    const QString path = tmp.filePath(QStringLiteral("probe.html"));
    ASSERT_TRUE(testsupport::writeFile(path, page.toUtf8()));

    // The script takes the page, the window width and height, and then the selectors, so the
    // selectors have to be appended after these.
    QStringList args = {testsupport::fixturePath(QStringLiteral("../peers/chromium_bbox.sh")), path,
                        QStringLiteral("1024"), QStringLiteral("768")};
    for (const Obj &o : expected)
        args << o.selector;
    const auto result = testsupport::run(QStringLiteral("/bin/sh"), args, 90000);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    const QJsonObject boxes = json.value(QStringLiteral("boxes")).toObject();
    for (const Obj &o : expected) {
        // An unknown selector gives an empty array. Requiring exactly one box catches both a
        // missing element and a duplicated one, and it stops the test before at(0) is read.
        const QJsonArray list = boxes.value(o.selector).toArray();
        ASSERT_EQ(list.size(), 1) << o.selector.toStdString() << "\n" << page.toStdString();
        const QJsonArray b = list.at(0).toArray();
        // Each box is a list of left, top, width and height. Half a pixel of tolerance allows for
        // fractional layout positions but not for an offset of a whole pixel.
        EXPECT_NEAR(b.at(0).toDouble(), o.rect.x(), 0.5) << o.selector.toStdString();
        EXPECT_NEAR(b.at(1).toDouble(), o.rect.y(), 0.5) << o.selector.toStdString();
        EXPECT_NEAR(b.at(2).toDouble(), o.rect.width(), 0.5) << o.selector.toStdString();
        EXPECT_NEAR(b.at(3).toDouble(), o.rect.height(), 0.5) << o.selector.toStdString();
    }
    EXPECT_TRUE(json.value(QStringLiteral("errors")).toArray().isEmpty())
        << QJsonDocument(json.value(QStringLiteral("errors")).toArray()).toJson().toStdString();
    EditionSettings::shared() = saved;
}
