// The edition configuration: recognition by display name, the default
// branch, the label maker's locale rule, the start print stock, the record
// editions' own category titles, and the shared lists.
#include <gtest/gtest.h>

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "edition/LabelHelper.h"
#include "edition/PrintStockCatalogue.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Switches the process-wide settings to the edition of the given name. The result is a reference
// to the one shared record, so a later call also changes what an earlier reference shows; tests
// that need two editions side by side copy a value or the JSON dump first.
const EditionSettings &configure(const QString &displayName)
{
    Bundle::setDisplayName(displayName);
    // The name is set before the setup runs, which chooses by it, and the record is emptied in
    // between so that a field the new edition does not set cannot keep the previous edition's
    // value.
    EditionSettings::shared().reset();
    DataCentre::runAppSpecificSetups();
    return EditionSettings::shared();
}

// Display name, default locale and settings record outlive a test, so they are put back after it.
// User defaults are not covered: tests that write them remove their own keys.
class EditionConfig : public ::testing::Test
{
protected:
    void SetUp() override { m_locale = QLocale(); }
    void TearDown() override
    {
        QLocale::setDefault(m_locale);
        Bundle::setDisplayName(Bundle::kDefaultDisplayName);
        EditionSettings::shared().reset();
    }
    QLocale m_locale;
};

} // namespace

TEST_F(EditionConfig, EveryNameSelectsItsOwnEditionExactly)
{
    const QStringList names = DataCentre::editionDisplayNames();
    // An edition's number is its index in this list, 0 to 42, so the order of the names matters as
    // much as their spelling.
    ASSERT_EQ(names.size(), 43);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 43);
    for (int e = 0; e < names.size(); ++e) {
        EXPECT_EQ(EditionTables::editionForName(names.at(e)), e) << names.at(e).toStdString();
        const EditionSettings &s = configure(names.at(e));
        EXPECT_EQ(s.editionName(), names.at(e));
        EXPECT_EQ(s.pageDocumentExtension, QString::fromUtf8(EditionTables::row(e).pageDocumentExtension));
        EXPECT_EQ(s.baseTemplateFileName, "basetemplate." + s.pageDocumentExtension);
        EXPECT_EQ(s.supportEmailAddress, "support@example.com");
        EXPECT_FALSE(s.editionWebsiteLink.isEmpty()) << names.at(e).toStdString();
    }
}

// Names are matched exactly, without trimming or folding case: a trailing space, a leading space,
// other capitals and a null name are tried here.
TEST_F(EditionConfig, NamesThatAreNoEditionTakeTheDefaultBranch)
{
    // A JSON copy, because the next configure call overwrites the shared record.
    const QJsonObject reference = configure(QStringLiteral("Some Other Program")).toJson();
    for (const QString &name : {QStringLiteral("Brask 2 "), QStringLiteral("brask"), QStringLiteral(" Brask"),
                                QStringLiteral("HTML ZIB PRO"), QString()}) {
        QJsonObject dump = configure(name).toJson();
        // Only the bundle's own values may differ.
        for (const char *key : {"editionName", "bundleIdentifier"}) {
            dump.remove(QLatin1String(key));
        }
        QJsonObject expected = reference;
        expected.remove(QStringLiteral("editionName"));
        expected.remove(QStringLiteral("bundleIdentifier"));
        EXPECT_EQ(dump, expected) << "name '" << name.toStdString() << "'";
    }

    const EditionSettings &s = configure(QStringLiteral("Brask 2 "));
    EXPECT_EQ(s.editionName(), "Brask 2 ");
    EXPECT_EQ(s.pageDocumentExtension, "varudid");
    EXPECT_EQ(s.legacyPageDocumentExtension, "");
    // Comparing with "" also succeeds for a null QString, so this line is what separates an empty
    // value from one that was not set. The JSON dump keeps the difference, as "" and null.
    EXPECT_FALSE(s.legacyPageDocumentExtension.isNull());
    EXPECT_EQ(s.baseTemplateFileName, "basetemplate.varudid");
    EXPECT_EQ(s.defaultCanvasWidth, 1500);
    EXPECT_EQ(s.defaultCanvasHeight, 5000);
    EXPECT_EQ(s.printCanvasWidth, 500);
    EXPECT_EQ(s.printCanvasHeight, 500);
    EXPECT_FLOAT_EQ(s.selectionLineWidth, 4.0f);
    EXPECT_TRUE(s.showInspectorAtStart);
    EXPECT_EQ(s.starterDocumentName, "blank/Blank.varudid");
    EXPECT_EQ(s.starterPageFiles, QStringList{"blank/Blank.varudid"});
    EXPECT_EQ(s.colorPalette, EditionTables::paletteC());
    EXPECT_TRUE(s.templateFolderName.isNull());
    EXPECT_TRUE(s.editionTypeCode.isNull());
    EXPECT_TRUE(s.editionLogoImage.isNull());
    EXPECT_TRUE(s.viewerWelcomeText.isNull());
    EXPECT_TRUE(s.textCategoryDescriptions.isAbsent());
    EXPECT_TRUE(s.textCategoryFontNames.isAbsent());
    EXPECT_EQ(s.maxImageSizeOverride, -999);
    EXPECT_FALSE(s.supportEmailAddress.isEmpty());

    // "Brask 2" itself is told apart from "Brask" and "Brask Express".
    EXPECT_EQ(configure(QStringLiteral("Brask 2")).editionTypeCode, "Pelorin");
    // Reads the record left by the configure call just above, so the two lines must stay together.
    EXPECT_FLOAT_EQ(EditionSettings::shared().currentZoomFactor, 0.6f);
    EXPECT_FLOAT_EQ(configure(QStringLiteral("Brask")).currentZoomFactor, 0.65f);
}

TEST_F(EditionConfig, LabelMakerDefaultTemplateFollowsTheLocale)
{
    struct Case { const char *locale; const char *number; const char *description; const char *paper; };
    // Language and country both count: English in the US and in Canada gets 5160 on letter paper,
    // but French in Canada gets the A4 sheet J8160, like Britain and Germany.
    const Case cases[] = {
        {"en_US", "5160", "Label - 30 Per Letter Sheet", "na-letter"},
        {"en_CA", "5160", "Label - 30 Per Letter Sheet", "na-letter"},
        {"en_GB", "J8160", "Label - 21 Per A4 Sheet", "A4"},
        {"fr_CA", "J8160", "Label - 21 Per A4 Sheet", "A4"},
        {"de_DE", "J8160", "Label - 21 Per A4 Sheet", "A4"},
    };
    for (const Case &c : cases) {
        // The template is chosen while the edition is set up, so the locale has to be in place
        // before configure.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const EditionSettings &s = configure(QStringLiteral("Pelorin Label Maker"));
        ASSERT_TRUE(s.defaultLabelTemplate.has_value()) << c.locale;
        EXPECT_EQ(s.defaultLabelTemplate->brand, "Avery") << c.locale;
        EXPECT_EQ(s.defaultLabelTemplate->templateNumber, c.number) << c.locale;
        EXPECT_EQ(s.defaultLabelTemplate->templateDescription, c.description) << c.locale;
        EXPECT_EQ(s.defaultLabelTemplate->paperSize, c.paper) << c.locale;
        EXPECT_FALSE(s.offeredLabelTemplates.isEmpty()) << "the shipped labels.csv is read";
    }
    // Other editions have no template from the locale.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // en_US would give the label maker 5160, so the empty value here comes from the edition and
    // not from the locale.
    EXPECT_FALSE(configure(QStringLiteral("Postrel Pro")).defaultLabelTemplate.has_value());
}

TEST_F(EditionConfig, PrintEditionsStartOnACatalogueRow)
{
    struct Case { const char *name; const char *stock; };
    const Case cases[] = {
        {"Postrel Pro", "Label - 30 Per Letter Sheet"},
        {"Pennoc Ambrel", "Business Card - 10 Per Letter Sheet"},
        {"RI Ruvuzozu Dide Rarovadu", "Business Card - 10 Per Letter Sheet"},
        {"Tolvane dOrov Uvuvozozi", "Post Card - 4\" x 6\""},
        {"Tolvane Envelope Designer", "Envelope #10 4.125\" x 9.5\""},
    };
    for (const Case &c : cases) {
        const EditionSettings &s = configure(QString::fromUtf8(c.name));
        EXPECT_EQ(s.selectedPrintStock, QString::fromUtf8(c.stock)) << c.name;
        std::shared_ptr<LabelHelper> row;
        // The stock is named by its description, so a difference in wording between the edition's
        // setup and the catalogue would leave it without a row.
        for (const auto &r : PrintStockCatalogue::shared()) {
            if (r->printDescription == s.selectedPrintStock) {
                row = r;
                break;
            }
        }
        ASSERT_TRUE(row) << c.name << ": the start print stock is no catalogue row";
        // The print canvas and the page canvas have to start out equal here; in the default
        // branch, with 500 x 500 against 1500 x 5000, they do not.
        EXPECT_EQ(s.printCanvasWidth, s.defaultCanvasWidth) << c.name;
        EXPECT_EQ(s.printCanvasHeight, s.defaultCanvasHeight) << c.name;
    }

    // The envelope edition takes its canvas from the envelope row, not from
    // the general 1500 x 30000, and that row is its first offered template.
    const EditionSettings &s = configure(QStringLiteral("Tolvane Envelope Designer"));
    EXPECT_NE(s.defaultCanvasWidth, 1500);
    EXPECT_LT(s.defaultCanvasHeight, 30000);
    ASSERT_FALSE(s.offeredLabelTemplates.isEmpty());
    EXPECT_EQ(s.offeredLabelTemplates.first().templateDescription, s.selectedPrintStock);
    EXPECT_EQ(s.measurementUnitName, "Inches");
}

TEST_F(EditionConfig, RecordEditionsTakeTheUsersCategoryTitles)
{
    // The titles depend on two keys: the flag TextCategoryOverRide switches the user's list on,
    // and CustomTextCategoryDescriptions holds it.
    UserDefaults &defaults = UserDefaults::standard();
    const QStringList own = {"Checkups", "Bills"};

    defaults.setBool(true, QStringLiteral("TextCategoryOverRide"));
    defaults.setObject(own, QStringLiteral("CustomTextCategoryDescriptions"));
    EXPECT_EQ(configure(QStringLiteral("Scolan 2")).textCategoryDescriptions, own);
    EXPECT_EQ(configure(QStringLiteral("Ruvanta")).textCategoryDescriptions, own);
    // Not a record edition: the user's titles do not apply.
    EXPECT_EQ(configure(QStringLiteral("HTML Zib Pro")).textCategoryDescriptions,
              EditionTables::placeholderCategoryTitles());

    // Override without a saved list: an empty list, not the defaults.
    defaults.removeObjectForKey(QStringLiteral("CustomTextCategoryDescriptions"));
    const EditionSettings &s = configure(QStringLiteral("Ruvanta Vet Edition"));
    EXPECT_TRUE(s.textCategoryDescriptions.isPresent());
    EXPECT_TRUE(s.textCategoryDescriptions.isEmpty());
    // An array without entries, where a list that was not set would be dumped as null.
    EXPECT_EQ(s.toJson().value("textCategoryDescriptions"), QJsonValue(QJsonArray()));

    defaults.setBool(false, QStringLiteral("TextCategoryOverRide"));
    EXPECT_EQ(configure(QStringLiteral("Scolan")).textCategoryDescriptions, EditionTables::studentCategoryTitles());
    // Clears the flag for later tests, as the fixture does not. The checks above are EXPECTs,
    // which go on after a failure, so this line is still reached.
    defaults.removeObjectForKey(QStringLiteral("TextCategoryOverRide"));
}

// Several checks read EditionSettings::shared() and so refer to the edition configured in the
// statement before them; moving a line changes what it tests.
TEST_F(EditionConfig, StarterPagesAndViewerTexts)
{
    EXPECT_EQ(configure(QStringLiteral("HTML Zib Pro")).starterPageFiles, QStringList{"index.varudid"});
    EXPECT_EQ(EditionSettings::shared().starterDocumentName, "GettingStarted.varudid");
    EXPECT_EQ(configure(QStringLiteral("Pelorin Greeting Card Designer")).starterPageFiles,
              (QStringList{"blank/2.pressvane", "blank/3.pressvane", "blank/4.pressvane"}));
    EXPECT_EQ(configure(QStringLiteral("Pelorin PDF Author")).starterPageFiles,
              (QStringList{"blank/basetemplate.kdv", "blank/1.kdv", "blank/2.kdv", "blank/3.kdv"}));
    EXPECT_EQ(EditionSettings::shared().pageNamePrefix, "");
    EXPECT_FALSE(EditionSettings::shared().pageNamePrefix.isNull());

    const EditionSettings &viewer = configure(QStringLiteral("Vovudad Ori Duruve Doverero Zivadi"));
    // The viewer edition has no starter pages at all: the list is absent and the document name
    // null, not merely empty.
    EXPECT_TRUE(viewer.starterPageFiles.isAbsent());
    EXPECT_TRUE(viewer.starterDocumentName.isNull());
    // These fragments check the escapes in the text: the quotes around varudid and the blank line
    // between paragraphs must survive.
    EXPECT_TRUE(viewer.viewerWelcomeText.contains("\"varudid\" format"));
    EXPECT_TRUE(viewer.viewerWelcomeText.contains("elements.\n\nPlease note"));
    EXPECT_TRUE(viewer.readOnlyDocuments);
    EXPECT_TRUE(configure(QStringLiteral("Ruvanta Viewer")).viewerWelcomeText.contains("changes \"can not\" be saved."));
    EXPECT_TRUE(configure(QStringLiteral("Ruvanta Viewer")).viewerWelcomeText.contains("read-only mode.  Base"));
    EXPECT_EQ(configure(QStringLiteral("Brask")).viewerWelcomeText, "");
}

TEST_F(EditionConfig, CloudKeyOnlyInTheFixedLayoutMailEditionsAndOnlyTheUsersOwn)
{
    UserDefaults &defaults = UserDefaults::standard();
    // Starts without a key, so that one left in the user defaults cannot reach the first loop.
    defaults.removeObjectForKey(QStringLiteral("cloudStorageAppKey"));
    for (const QString &name : DataCentre::editionDisplayNames()) {
        const EditionSettings &s = configure(name);
        const bool mail = name == "Krandel Mails Pro 2" || name == "Krandel Mails Express";
        // Null means that the edition has no such setting, empty that it has one which the user
        // has not filled in. The two mail editions give an empty string here, the rest null.
        EXPECT_EQ(s.cloudStorageAppKey.isNull(), !mail) << name.toStdString();
        // No key is built in: the user enters the key of their own app.
        EXPECT_TRUE(s.cloudStorageAppKey.isEmpty()) << name.toStdString();
    }
    defaults.setString(QStringLiteral("own-key"), QStringLiteral("cloudStorageAppKey"));
    EXPECT_EQ(configure("Krandel Mails Pro 2").cloudStorageAppKey, QStringLiteral("own-key"));
    EXPECT_EQ(configure("Krandel Mails Express").cloudStorageAppKey, QStringLiteral("own-key"));
    // The user's key is still stored at this point, so null shows that this edition does not take
    // it over.
    EXPECT_TRUE(configure("HTML Zib Pro").cloudStorageAppKey.isNull());
    defaults.removeObjectForKey(QStringLiteral("cloudStorageAppKey"));
}

TEST(EditionTables, PalettesHaveTheirCountsAndOrder)
{
    const QStringList &a = EditionTables::paletteA();
    const QStringList &b = EditionTables::paletteB();
    const QStringList &c = EditionTables::paletteC();
    ASSERT_EQ(a.size(), 544);
    ASSERT_EQ(b.size(), 551);
    ASSERT_EQ(c.size(), 140);
    EXPECT_EQ(QSet<QString>(a.begin(), a.end()).size(), 544);
    EXPECT_EQ(QSet<QString>(c.begin(), c.end()).size(), 140);
    for (const QStringList *p : {&a, &b, &c}) {
        // The first entry is no hexadecimal colour, so the pattern check starts at index 1.
        EXPECT_EQ(p->first(), "CLEAR0");
        for (int i = 1; i < p->size(); ++i)
            EXPECT_TRUE(QRegularExpression("^[0-9A-F]{6}$").match(p->at(i)).hasMatch()) << p->at(i).toStdString();
    }
    EXPECT_EQ(a.at(1), "B0171F");
    EXPECT_EQ(a.last(), "505050");
    EXPECT_EQ(c.at(1), "FFFFFF");
    EXPECT_EQ(c.last(), "CC0000");

    // Palette B: the seven repeats sit between the named neighbours (positions from 1).
    struct Added { int position; const char *entry; const char *before; const char *after; };
    // Positions count in the finished palette B, with the earlier additions included, so position
    // 226 is index 225.
    const Added added[] = {
        {226, "800000", "008B00", "640000"}, {260, "808000", "808069", "BDB76B"},
        {425, "800000", "8B0000", "8E388E"}, {456, "F5F5F5", "F7F7F7", "F2F2F2"},
        {511, "696969", "6B6B6B", "666666"}, {549, "808080", "0A0A0A", "505050"},
        {551, "303030", "505050", nullptr},
    };
    QStringList withoutAdded = b;
    for (const Added &x : added) {
        const int i = x.position - 1;
        EXPECT_EQ(b.at(i), x.entry);
        EXPECT_EQ(b.at(i - 1), x.before);
        if (x.after) {
            EXPECT_EQ(b.at(i + 1), x.after);
        }
    }
    // Removes from the back, so the positions still to come stay valid. From the front, taking out
    // index 225 would move the entry of position 260 from index 259 to 258.
    for (int k = int(std::size(added)) - 1; k >= 0; --k)
        withoutAdded.removeAt(added[k].position - 1);
    EXPECT_EQ(withoutAdded, a);
}

TEST(EditionTables, ListsHaveTheirSizes)
{
    EXPECT_EQ(EditionTables::flyerTemplates().size(), 20);
    EXPECT_EQ(EditionTables::foldingCardTemplates().size(), 12);
    EXPECT_EQ(EditionTables::manualTemplates().size(), 35);
    EXPECT_EQ(EditionTables::businessCardTemplates().size(), 10);
    EXPECT_EQ(EditionTables::postCardTemplates().size(), 4);
    EXPECT_EQ(EditionTables::envelopeTemplates().size(), 4);
    EXPECT_EQ(EditionTables::personalizationTags(false).size(), 11);
    // The flag adds one tag at the end, [COMPANY_NAME], which takes the count from 11 to 12.
    EXPECT_EQ(EditionTables::personalizationTags(true).size(), 12);
    EXPECT_EQ(EditionTables::personalizationTags(true).last(), "[COMPANY_NAME]");
    EXPECT_EQ(EditionTables::recordFieldSet(1).size(), 11);
    EXPECT_EQ(EditionTables::recordFieldSet(2).size(), 10);
    EXPECT_EQ(EditionTables::recordFieldSet(3).size(), 16);
    for (int set = 1; set <= 5; ++set)
        EXPECT_EQ(EditionTables::categoryFontSet(set).size(), 10) << set;

    // Every edition set of the flag table names only real editions.
    for (const auto &flag : EditionTables::flagRows()) {
        const QStringList parts = QString::fromLatin1(flag.editions).split(',', Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            // Accepts a number from E00 to E42, matching the 43 names, a range such as E03-E07, or
            // the word default. E43 fails because a leading 4 allows 0 to 2 after it. The order
            // inside a range is not checked.
            EXPECT_TRUE(QRegularExpression("^(E(0\\d|[1-3]\\d|4[0-2])(-E(0\\d|[1-3]\\d|4[0-2]))?|default)$")
                            .match(part.trimmed()).hasMatch())
                << flag.editions;
        }
    }
}

TEST(EditionSettingsRecord, ResetEmptiesEveryFieldAndTheDumpNamesThemAll)
{
    EditionSettings s;
    const QJsonObject empty = s.toJson();
    // Equal counts together with the lookup of each name show that the dump has these keys and no
    // others.
    EXPECT_EQ(empty.size(), EditionSettings::fieldNames().size());
    for (const QString &name : EditionSettings::fieldNames())
        EXPECT_TRUE(empty.contains(name)) << name.toStdString();
    // The text, list and template fields checked here start as null, the flag as false and the
    // number as 0, so a reader of the dump can tell a text not set from an empty one.
    EXPECT_EQ(empty.value("editionName"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(empty.value("colorPalette"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(empty.value("defaultLabelTemplate"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(empty.value("hideLinkCommand"), QJsonValue(false));
    EXPECT_EQ(empty.value("defaultCanvasWidth"), QJsonValue(0));

    // An empty name and an empty list are easily confused with values not set; they must be dumped
    // as "" and [], not as null.
    s.selectEdition(QStringLiteral(""));
    s.colorPalette = QStringList();
    s.currentZoomFactor = 0.65f;
    s.defaultLabelTemplate = LabelTemplateHelper{"A", "1", "D", "A4"};
    const QJsonObject set = s.toJson();
    EXPECT_EQ(set.value("editionName"), QJsonValue(QString("")));
    EXPECT_EQ(set.value("colorPalette"), QJsonValue(QJsonArray()));
    // The field is a float, and 0.65f widened to double is about 0.64999998, too far off for this
    // comparison. The dump therefore has to go through a short decimal form to give 0.65.
    EXPECT_DOUBLE_EQ(set.value("currentZoomFactor").toDouble(), 0.65);
    EXPECT_EQ(set.value("defaultLabelTemplate").toObject().value("paperSize"), QJsonValue("A4"));

    s.reset();
    EXPECT_EQ(s.toJson(), empty);
}

TEST(EditionConfigProgram, PrintsTheEditionAndItsSettings)
{
    const QString zib = QCoreApplication::applicationDirPath() + QStringLiteral("/zib");
    ASSERT_TRUE(QFileInfo(zib).isExecutable()) << "build the zib executable beside the tests";

    // The program stays on its first window unless told to end once it shows.
    const auto brask = testsupport::run(zib, {"--edition", "Brask 2", "--exit-when-shown"});
    ASSERT_TRUE(brask.started);
    EXPECT_EQ(brask.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(brask.out).startsWith("Edition: Brask 2 (qmt)\n")) << brask.out.toStdString();

    const auto other = testsupport::run(zib, {"--edition", "Brask 2 ", "--exit-when-shown"});
    // The name's own trailing space and the separator give two blanks before the bracket; varudid
    // is the extension of the default branch.
    EXPECT_TRUE(QString::fromUtf8(other.out).startsWith("Edition: Brask 2  (varudid)\n")) << other.out.toStdString();

    const auto dump = testsupport::run(zib, {"--edition=Tolvane Envelope Designer", "--print-settings"});
    EXPECT_EQ(dump.exitCode, 0);
    // The output must be one JSON object and nothing else: an extra line of text would make the
    // parse fail and leave zero fields.
    const QJsonObject settings = QJsonDocument::fromJson(dump.out).object();
    EXPECT_EQ(settings.size(), EditionSettings::fieldNames().size());
    EXPECT_EQ(settings.value("editionName").toString(), "Tolvane Envelope Designer");
    EXPECT_EQ(settings.value("selectedPrintStock").toString(), "Envelope #10 4.125\" x 9.5\"");
    EXPECT_EQ(settings.value("colorPalette").toArray().size(), 544);
}

TEST_F(EditionConfig, PatientTitlesAreLookedUpInTheStringTable)
{
    QTemporaryDir tables;
    // Runs before the string tables are switched, since a failed ASSERT returns at once and would
    // skip restoring them.
    ASSERT_TRUE(testsupport::writeFile(tables.filePath("Localizable.de.json"),
                                       R"({"Visit Notes": "Besuchsnotizen", "Allergy": "Allergie"})"));
    const QString previousPath = StringTables::tablesPath();
    const QStringList previousLanguages = StringTables::languages();
    StringTables::setTablesPath(tables.path());
    StringTables::setLanguages({"de"});

    const QStringList human = configure(QStringLiteral("Ruvanta 2")).textCategoryDescriptions;
    const QStringList viewer = configure(QStringLiteral("Ruvanta Viewer")).textCategoryDescriptions;

    // Restored before the checks, because the ASSERT on the size can leave the test early.
    StringTables::setTablesPath(previousPath);
    StringTables::setLanguages(previousLanguages);

    ASSERT_EQ(human.size(), 10);
    EXPECT_EQ(human.at(0), "Besuchsnotizen");
    EXPECT_EQ(human.at(1), "Allergie");
    EXPECT_EQ(human.at(2), "Diagnosis"); // no entry: the English text
    // The viewer keeps the English titles.
    EXPECT_EQ(viewer, EditionTables::patientCategoryTitles());
}
