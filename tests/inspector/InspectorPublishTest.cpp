// End to end: a text box edited through the inspector's controls, saved,
// read back, published, and loaded in headless Chromium.
#include "InspectorFixture.h"

#include "ChromiumPages.h"
#include "TestSupport.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace inspectortest;

namespace {

class PublishedEdits : public InspectorWindow
{
protected:
    // SetUp() calls this before it makes the window, so the folder and file extensions are in
    // place by the time the document needs them.
    void configureEdition(EditionSettings &e) override
    {
        e.selectEdition(QStringLiteral("HTML Zib Pro"));
        e.bundleVersion = QStringLiteral("1.0.0");
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.legacyPageDocumentExtension = QStringLiteral("zib");
        // The work folder lies inside the temporary one, so it is removed together with it.
        e.tempWorkFolderPath = m_temp.path() + QStringLiteral("/work");
        e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
        e.responsiveMode = false;
        e.separateCSSFile = false;
        QDir().mkpath(e.tempWorkFolderPath);
    }

    // Acts as a user would: selecting everything makes the typed text replace the old value, and
    // Return commits it. Without Return the text could stay in the field and not reach the
    // graphic.
    void typeInto(const char *name, const QString &text)
    {
        QLineEdit *field = controls()->textField(QString::fromLatin1(name));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The published page of `doc`, written as `name`.html.
    QString published(SKTDocument &doc, const QString &name)
    {
        // The page is generated as if offline, with a fixed white background, so the result does
        // not hang on the machine's network.
        GeneratorInputs in;
        in.internetConnection = false;
        in.pageColorHexString = QStringLiteral("FFFFFF");
        const QString page = PageGenerator::generateSourceCode(doc, QStringLiteral("probe"), true, false, in);
        const QString path = m_temp.filePath(name + QStringLiteral(".html"));
        // An EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(testsupport::writeFile(path, page.toUtf8()));
        return path;
    }

    // The computed style of each page's text box and the href of the link
    // inside or around it ({"found", "style", "href"}), one browser start.
    QList<QJsonObject> publishedStyles(const QStringList &paths)
    {
        QList<testsupport::ChromiumPage> pages;
        for (const QString &path : paths) {
            testsupport::ChromiumPage p(path, 1280, 800);
            p.styleOf = QStringLiteral("div.text0");
            p.properties = {QStringLiteral("border-top-style"), QStringLiteral("border-top-width"), QStringLiteral("opacity"),
                            QStringLiteral("font-family"), QStringLiteral("text-align"), QStringLiteral("border-top-left-radius")};
            // The selector has two halves because the link can be written either way: "div.text0
            // a" finds one inside the box and "a:has(div.text0)" one around it.
            QJsonObject link;
            link.insert(QStringLiteral("href"), QStringLiteral("div.text0 a, a:has(div.text0)"));
            p.steps = QJsonArray{link};
            pages << p;
        }
        QString why;
        const auto loaded = testsupport::loadInChromium(pages, &why);
        EXPECT_EQ(loaded.size(), pages.size()) << why.toStdString();
        QList<QJsonObject> out;
        // Runs over the paths, not over what was loaded, so the result has one entry per path. If
        // the browser fails, the missing ones are empty objects and the caller's at(0) and at(1)
        // stay in range.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QJsonObject json;
            if (i < loaded.size()) {
                const auto &got = loaded.at(i);
                EXPECT_TRUE(got.found) << testsupport::readFile(paths.at(i)).toStdString();
                json.insert(QStringLiteral("found"), got.found);
                json.insert(QStringLiteral("style"), got.style);
                // The single step above gives at most one result to read; with none, href becomes
                // a null value.
                json.insert(QStringLiteral("href"), got.steps.isEmpty() ? QJsonValue()
                                                                        : got.steps.at(0).toObject().value(QStringLiteral("href")));
            }
            out << json;
        }
        return out;
    }

    // Exists before SetUp() calls configureEdition(), and is deleted with its contents after
    // TearDown() has closed the window.
    QTemporaryDir m_temp;
};

} // namespace

TEST_F(PublishedEdits, ControlEditsReachThePublishedPage)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("chromium"));
    // The page holds the text box alone, so it is published as "text0".
    ASSERT_TRUE(document()->removeGraphicsAtIndexes({1, 2, 3, 4}));
    // The fixture adds the text box first, so taking out 1 to 4 leaves it alone at index 0.
    ASSERT_EQ(document()->graphics(), SKTGraphicList{text});
    text->setTextString(QStringLiteral("About us"));
    text->setTextType(QStringLiteral("Text"));
    select({text});

    // Segment 1 is the dashed border, as the computed style below confirms; segment 3, clicked
    // later, is "none".
    QTest::mouseClick(controls()->segmentedControl(QStringLiteral("borderSegmentedControl"))->segment(1), Qt::LeftButton);
    typeInto("opacityTextField", QStringLiteral("0.5"));
    QComboBox *font = controls()->popUpButton(QStringLiteral("fontPopupButton"));
    QString why;
    ASSERT_TRUE(testsupport::chooseComboItem(font, QStringLiteral("Lato"), &why)) << why.toStdString();
    QTest::mouseClick(controls()->segmentedControl(QStringLiteral("textAlignmentSegmentedControl"))->segment(1),
                      Qt::LeftButton);
    typeInto("cornerRadiusTextField", QStringLiteral("10"));
    typeInto("hyperLinkTextField", QStringLiteral("About.html"));
    // Checks the model before anything is saved, so a control that did not pass on its edit is
    // told apart from a fault in saving or publishing.
    ASSERT_EQ(text->fontFamily(), QStringLiteral("Lato"));
    ASSERT_EQ(text->link(), QStringLiteral("About.html"));

    // Saved and read back as a user would reopen it.
    const QString archive = m_temp.filePath(QStringLiteral("Probe.varudid"));
    QString error;
    ASSERT_TRUE(PageFileSave(*document()).saveThisPage(archive, false, &error)) << error.toStdString();
    // A second, empty document takes the file in, so the first page can show just what survived
    // the save.
    SKTDocument reread;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(archive, &error)) << error.toStdString();

    // Made from the reread document, while the second page below comes from the one still open in
    // the window, where the text box is still selected.
    const QString first = published(reread, QStringLiteral("probe"));

    // "none" takes the border away.
    QTest::mouseClick(controls()->segmentedControl(QStringLiteral("borderSegmentedControl"))->segment(3), Qt::LeftButton);
    const QString second = published(*document(), QStringLiteral("probe-none"));
    // Both pages are handed over together, so the browser starts once; the results keep this
    // order.
    const QList<QJsonObject> styles = publishedStyles({first, second});

    QJsonObject json = styles.at(0);
    QJsonObject style = json.value(QStringLiteral("style")).toObject();
    // The strings are computed values as the browser reports them, so lengths carry "px": the 10
    // typed as corner radius comes back as "10px".
    EXPECT_EQ(style.value(QStringLiteral("border-top-style")).toString(), QStringLiteral("dashed"));
    EXPECT_EQ(style.value(QStringLiteral("border-top-width")).toString(), QStringLiteral("2px"));
    EXPECT_EQ(style.value(QStringLiteral("opacity")).toString(), QStringLiteral("0.5"));
    // Compares the beginning alone, as the family list may go on with fallbacks after Lato.
    EXPECT_TRUE(style.value(QStringLiteral("font-family")).toString().startsWith(QStringLiteral("Lato")))
        << style.value(QStringLiteral("font-family")).toString().toStdString();
    EXPECT_EQ(style.value(QStringLiteral("text-align")).toString(), QStringLiteral("center"));
    EXPECT_EQ(style.value(QStringLiteral("border-top-left-radius")).toString(), QStringLiteral("10px"));
    EXPECT_EQ(json.value(QStringLiteral("href")).toString(), QStringLiteral("About.html"));

    json = styles.at(1);
    style = json.value(QStringLiteral("style")).toObject();
    // In CSS a border whose style is none has a computed width of 0, so this holds whichever of
    // the two the page leaves out.
    EXPECT_EQ(style.value(QStringLiteral("border-top-width")).toString(), QStringLiteral("0px"));
}
