// Colours and a section margin chosen in the Format tab, saved, read back,
// published and measured in headless Chromium.
#include "FormatTabFixture.h"

#include "TestSupport.h"
#include "htmlgen/ObjectWriters.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace inspectortest;

namespace {

class PublishedFormat : public FormatTab
{
protected:
    void configureEdition(EditionSettings &e) override
    {
        FormatTab::configureEdition(e);
        e.bundleVersion = QStringLiteral("1.0.0");
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.legacyPageDocumentExtension = QStringLiteral("zib");
        e.tempWorkFolderPath = m_temp.path() + QStringLiteral("/work");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.separateCSSFile = false;
        e.allowTransparentPageColor = true;
        QDir().mkpath(e.tempWorkFolderPath);
    }

    // The page saved and read back, as a user would reopen it.
    std::unique_ptr<SKTDocument> reread()
    {
        const QString archive = m_temp.filePath(QStringLiteral("Probe.varudid"));
        QString error;
        EXPECT_TRUE(document()->saveThisPage(archive, false, &error)) << error.toStdString();
        auto doc = std::make_unique<SKTDocument>();
        EXPECT_TRUE(doc->readFromURL(archive, &error)) << error.toStdString();
        return doc;
    }

    // Computed style of `selector` on the published page; the page colour
    // is the document's own.
    QJsonObject computed(SKTDocument &doc, const QString &selector, const QStringList &properties)
    {
        GeneratorInputs in;
        in.internetConnection = false;
        const QString page = doc.generateSourceCode(QStringLiteral("probe"), true, false, in);
        const QString path = m_temp.filePath(QStringLiteral("probe.html"));
        EXPECT_TRUE(testsupport::writeFile(path, page.toUtf8()));
        const auto result = testsupport::run(
            QStringLiteral("/bin/sh"),
            QStringList{testsupport::fixturePath(QStringLiteral("../peers/chromium_computed.sh")), path, selector}
                + properties,
            90000);
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        const QJsonObject json = QJsonDocument::fromJson(result.out).object();
        EXPECT_TRUE(json.value(QStringLiteral("found")).toBool()) << page.toStdString();
        return json.value(QStringLiteral("style")).toObject();
    }

    QTemporaryDir m_temp;
};

} // namespace

TEST_F(PublishedFormat, PickedColoursReachThePublishedPage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    ASSERT_TRUE(document()->removeGraphicsAtIndexes({1, 2, 3, 4}));
    text->setTextString(QStringLiteral("Colours"));
    text->setTextType(QStringLiteral("Text"));
    text->setBorderStyle(QStringLiteral("solid"));
    text->setBorderWidth(2);
    select({text});
    EditionSettings::shared().colorPalette[7] = QStringLiteral("0A64C8");
    pickSwatch(openColors(ColorChoice::Text), 5);
    window->colorSelectorPopover()->close();
    pickSwatch(openColors(ColorChoice::Shape), 6);
    window->colorSelectorPopover()->close();
    pickSwatch(openColors(ColorChoice::Border), 7);
    window->colorSelectorPopover()->close();
    settle();

    auto doc = reread();
    const QJsonObject style = computed(*doc, QStringLiteral("div.text0"),
                                       {QStringLiteral("color"), QStringLiteral("background-color"),
                                        QStringLiteral("border-top-color")});
    EXPECT_EQ(style.value(QStringLiteral("color")).toString(), QStringLiteral("rgb(255, 0, 0)"));
    EXPECT_EQ(style.value(QStringLiteral("background-color")).toString(), QStringLiteral("rgb(17, 34, 51)"));
    EXPECT_EQ(style.value(QStringLiteral("border-top-color")).toString(), QStringLiteral("rgb(10, 100, 200)"));
}

TEST_F(PublishedFormat, PageColourAndItsUndoReachThePublishedPage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    const QStringList background = {QStringLiteral("background-color")};
    pickSwatch(openColors(ColorChoice::Canvas), 6);
    window->colorSelectorPopover()->close();
    settle();
    EXPECT_EQ(computed(*reread(), QStringLiteral("body"), background).value(background[0]).toString(),
              QStringLiteral("rgb(17, 34, 51)"));

    // The clear swatch keeps the page transparent in this edition.
    pickSwatch(openColors(ColorChoice::Canvas), 0);
    window->colorSelectorPopover()->close();
    settle();
    EXPECT_EQ(document()->pageColorHexString(), QStringLiteral("CLEAR0"));
    EXPECT_EQ(computed(*reread(), QStringLiteral("body"), background).value(background[0]).toString(),
              QStringLiteral("rgba(0, 0, 0, 0)"));

    // Undo brings the previous page colour back, in the published page too.
    document()->undoManager()->undo();
    EXPECT_EQ(document()->pageColorHexString(), QStringLiteral("112233"));
    EXPECT_EQ(computed(*document(), QStringLiteral("body"), background).value(background[0]).toString(),
              QStringLiteral("rgb(17, 34, 51)"));
}
