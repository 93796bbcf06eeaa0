// Colours and a section margin chosen in the Format tab, saved, read back,
// published and measured in headless Chromium.
#include "FormatTabFixture.h"

#include "TestSupport.h"
#include "ChromiumPages.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace inspectortest;

namespace {

// Carries a colour from the window to a browser. The tests pick swatches in the Format tab,
// reread() passes the document through an archive, published() writes a page file and describes
// what to measure, and computed() loads all the described pages at once. Everything on disk lives
// under m_temp.
class PublishedFormat : public FormatTab
{
protected:
    void configureEdition(EditionSettings &e) override
    {
        // The base settings come first, since they supply the palette whose swatches the tests
        // pick; the lines after it add what saving and publishing need.
        FormatTab::configureEdition(e);
        e.bundleVersion = QStringLiteral("1.0.0");
        // The same extension as the archive name in reread().
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.legacyPageDocumentExtension = QStringLiteral("zib");
        e.tempWorkFolderPath = m_temp.path() + QStringLiteral("/work");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.separateCSSFile = false;
        // The clear page colour test depends on this: it expects CLEAR0 to stay in the document
        // and the page body to be transparent.
        e.allowTransparentPageColor = true;
        QDir().mkpath(e.tempWorkFolderPath);
    }

    // The page saved and read back, as a user would reopen it.
    std::unique_ptr<SKTDocument> reread()
    {
        // Each call writes to the same archive, so it holds the latest save only. Documents read
        // from it earlier are separate objects.
        const QString archive = m_temp.filePath(QStringLiteral("Probe.varudid"));
        QString error;
        // EXPECT is used here because the ASSERT macros return without a value and cannot stand in
        // a function that returns one.
        EXPECT_TRUE(PageFileSave(*document()).saveThisPage(archive, false, &error)) << error.toStdString();
        auto doc = std::make_unique<SKTDocument>();
        EXPECT_TRUE(PageFileRead(*doc).readFromURL(archive, &error)) << error.toStdString();
        return doc;
    }

    // The page published as `name`.html, for a probe of its computed
    // style; the page colour is the document's own.
    testsupport::ChromiumPage published(SKTDocument &doc, const QString &name, const QString &selector,
                                        const QStringList &properties)
    {
        GeneratorInputs in;
        in.internetConnection = false;
        const QString page = PageGenerator::generateSourceCode(doc, name, true, false, in);
        // Pages are loaded only later, in computed(), so each page of a test needs a name of its
        // own or it would overwrite one still waiting to be measured.
        const QString path = m_temp.filePath(name + QStringLiteral(".html"));
        EXPECT_TRUE(testsupport::writeFile(path, page.toUtf8()));
        // The probe holds the path, the selector and the property names, not the document, so the
        // caller may pass a temporary one such as *reread().
        testsupport::ChromiumPage probe;
        probe.file = path;
        probe.styleOf = selector;
        probe.properties = properties;
        return probe;
    }
    // The computed styles of the pages, loaded in one browser.
    QList<QJsonObject> computed(const QList<testsupport::ChromiumPage> &pages)
    {
        QString why;
        const QList<testsupport::ChromiumPageResult> loaded = testsupport::loadInChromium(pages, &why);
        EXPECT_EQ(loaded.size(), pages.size()) << why.toStdString();
        QList<QJsonObject> out;
        for (int i = 0; i < int(loaded.size()); ++i) {
            EXPECT_TRUE(loaded.at(i).found) << testsupport::readFile(pages.at(i).file).toStdString();
            out << loaded.at(i).style;
        }
        // Pads a short result with empty objects so that the callers' at(i) stays in range. A page
        // that did not load then fails on its expected values instead of stopping the run on an
        // index.
        while (out.size() < pages.size())
            out << QJsonObject();
        return out;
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
    // Replaces the generated entry 034D07 before the first popover opens. Text, shape and border
    // thus get three different colours, and a mix-up between them would show.
    EditionSettings::shared().colorPalette[7] = QStringLiteral("0A64C8");
    pickSwatch(openColors(ColorChoice::Text), 5);
    window->colors().colorSelectorPopover()->close();
    pickSwatch(openColors(ColorChoice::Shape), 6);
    window->colors().colorSelectorPopover()->close();
    pickSwatch(openColors(ColorChoice::Border), 7);
    window->colors().colorSelectorPopover()->close();
    settle();

    auto doc = reread();
    const QJsonObject style = computed({published(*doc, QStringLiteral("probe"), QStringLiteral("div.text0"),
                                                  {QStringLiteral("color"), QStringLiteral("background-color"),
                                                   QStringLiteral("border-top-color")})})
                                  .at(0);
    EXPECT_EQ(style.value(QStringLiteral("color")).toString(), QStringLiteral("rgb(255, 0, 0)"));
    // The browser reports decimal channels: 112233 becomes 17, 34, 51, and 0A64C8 below becomes
    // 10, 100, 200.
    EXPECT_EQ(style.value(QStringLiteral("background-color")).toString(), QStringLiteral("rgb(17, 34, 51)"));
    EXPECT_EQ(style.value(QStringLiteral("border-top-color")).toString(), QStringLiteral("rgb(10, 100, 200)"));
}

TEST_F(PublishedFormat, PageColourAndItsUndoReachThePublishedPage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    const QStringList background = {QStringLiteral("background-color")};
    // Nothing is selected in this test, and that is when the catalogue offers the page's
    // background colour.
    pickSwatch(openColors(ColorChoice::Canvas), 6);
    window->colors().colorSelectorPopover()->close();
    settle();
    const testsupport::ChromiumPage picked = published(*reread(), QStringLiteral("picked"), QStringLiteral("body"), background);

    // The clear swatch keeps the page transparent in this edition.
    pickSwatch(openColors(ColorChoice::Canvas), 0);
    window->colors().colorSelectorPopover()->close();
    settle();
    EXPECT_EQ(document()->pageColorHexString(), QStringLiteral("CLEAR0"));
    const testsupport::ChromiumPage clear = published(*reread(), QStringLiteral("clear"), QStringLiteral("body"), background);

    // Undo brings the previous page colour back, in the published page too.
    document()->undoManager()->undo();
    EXPECT_EQ(document()->pageColorHexString(), QStringLiteral("112233"));
    // Published from the open document, not from a saved copy, so it shows the state that undo
    // itself left.
    const testsupport::ChromiumPage undone = published(*document(), QStringLiteral("undone"), QStringLiteral("body"), background);

    // One browser for the three pages.
    const QList<QJsonObject> styles = computed({picked, clear, undone});
    // The results follow the order of the list passed in: picked, clear, undone.
    EXPECT_EQ(styles.at(0).value(background[0]).toString(), QStringLiteral("rgb(17, 34, 51)"));
    EXPECT_EQ(styles.at(1).value(background[0]).toString(), QStringLiteral("rgba(0, 0, 0, 0)"));
    EXPECT_EQ(styles.at(2).value(background[0]).toString(), QStringLiteral("rgb(17, 34, 51)"));
}
