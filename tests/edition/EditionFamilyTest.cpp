// Each family the code asks about holds exactly the editions named for it,
// by display name: the edition numbers in the family lists are easy to
// get wrong by one. The running edition answers as its name does.
#include <gtest/gtest.h>

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"

#include <QSet>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using EditionFamily::Family;

struct FamilyCase
{
    const char *name;
    Family family;
    QStringList editions;
};

class EditionFamilyMembers : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(EditionFamilyMembers, HoldExactlyTheEditionsNamedForIt)
{
    const FamilyCase &c = GetParam();
    QStringList members;
    for (const QString &edition : EditionTables::displayNames())
        if (EditionFamily::is(c.family, EditionTables::editionForName(edition)))
            members << edition;
    QStringList expected = c.editions;
    expected.sort();
    members.sort();
    EXPECT_EQ(members.join(u", ").toStdString(), expected.join(u", ").toStdString());
    // A name that is no edition belongs to no family.
    EXPECT_FALSE(EditionFamily::is(c.family, EditionTables::editionForName(QStringLiteral("No Such Edition"))));
    EXPECT_FALSE(EditionFamily::is(c.family, EditionTables::editionForName(QString())));
}

const FamilyCase kFamilies[] = {
    {"Shop", Family::Shop, {"Thrisk"}},
    {"ImageMapMail", Family::ImageMapMail, {"Krandel Mails Pro 2", "Krandel Mails Express"}},
    {"Mail", Family::Mail, {"Krandel Mails Pro 2", "Krandel Mails Express", "Ossel RED Email Designer", "Nimbel Email Templates"}},
    {"GreetingCard", Family::GreetingCard, {"Pelorin Greeting Card Designer"}},
    {"CardStarters", Family::CardStarters, {"Pelorin Greeting Card Designer", "RI Ruvuzozu Dide Rarovadu"}},
    {"CardSideExport", Family::CardSideExport, {"Pelorin Greeting Card Designer", "Pirrow Image Notes"}},
    {"LabelMaker", Family::LabelMaker, {"Pelorin Label Maker"}},
    {"VetRecords", Family::VetRecords, {"Ruvanta Vet Edition", "Ruvanta Vet Edition 2"}},
    {"OwnerRecords", Family::OwnerRecords, {"Ruvanta", "Ruvanta 2", "Scolan", "Scolan 2"}},
    {"NarrowRecordSheet", Family::NarrowRecordSheet, {"Ruvanta 2", "Scolan 2"}},
    {"CompactPetRecordForm", Family::CompactPetRecordForm, {"Ruvanta Vet Edition 2"}},
    {"FormsInBlankCategory", Family::FormsInBlankCategory, {"Drovik Forms Pro"}},
    {"ResponsivePagePreferences", Family::ResponsivePagePreferences, {"Brask", "Brask Express", "Brask Forms", "Brask 2"}},
    {"FixedPublishExtension", Family::FixedPublishExtension, {"Brask Express", "Brask Forms"}},
    {"BraskWebPages", Family::BraskWebPages, {"Brask", "Brask Express", "Brask 2"}},
    {"BraskWebForms", Family::BraskWebForms, {"Brask Forms"}},
    {"ImagesWrittenWhenResponsive", Family::ImagesWrittenWhenResponsive,
     {"Ossel RED Email Designer", "Brask", "Brask Express", "Brask Forms"}},
    {"NoSectionMargin", Family::NoSectionMargin, {"Ossel RED Email Designer"}},
    {"PageFileNamesAlwaysEditable", Family::PageFileNamesAlwaysEditable, {"Drovik Forms Pro 2"}},
    {"WindowAnchoredPattern", Family::WindowAnchoredPattern, {"HTML Zib Pro"}},
    {"PdfAuthor", Family::PdfAuthor, {"Pelorin PDF Author"}},
    {"PhotoCatalogWindow", Family::PhotoCatalogWindow, {"Tessel Photo", "Tessel Video", "Dirvana"}},
    {"FixedThumbnailWidth", Family::FixedThumbnailWidth,
     {"Pelorin Rivuz Iruda Zur", "RI Ruvuzozu Dide Rarovadu", "Tolvane dOrov Uvuvozozi"}},
};

INSTANTIATE_TEST_SUITE_P(Families, EditionFamilyMembers, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<FamilyCase> &info) { return std::string(info.param.name); });

TEST(EditionFamilyMembers, EveryFamilyHasACase)
{
    EXPECT_EQ(std::size(kFamilies), size_t(EditionFamily::kFamilyCount));
}

// The running edition is chosen by name once; every later answer must be
// the one that name gave when each question looked the name up itself.

// The row of that display name, found the slow way: by walking the table.
int editionNamed(const QString &name)
{
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        if (!name.isNull() && name == QString::fromUtf8(EditionTables::row(e).displayName))
            return e;
    return EditionTables::kDefaultEdition;
}

// What each family question answers for the edition of that name.
std::vector<bool> familiesByName(const QString &name)
{
    std::vector<bool> out;
    for (int f = 0; f < EditionFamily::kFamilyCount; ++f)
        out.push_back(EditionTables::editionInSet(editionNamed(name), EditionFamily::editionsOf(Family(f))));
    return out;
}

std::vector<bool> runningFamilies()
{
    std::vector<bool> out;
    for (int f = 0; f < EditionFamily::kFamilyCount; ++f)
        out.push_back(EditionFamily::is(Family(f)));
    return out;
}

struct RunningCase
{
    std::string label;
    QString name;
};

void PrintTo(const RunningCase &c, std::ostream *os) { *os << c.label; }

std::vector<RunningCase> runningCases()
{
    std::vector<RunningCase> cases;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        char label[8];
        std::snprintf(label, sizeof label, "E%02d", e);
        cases.push_back({label, QString::fromUtf8(EditionTables::row(e).displayName)});
    }
    cases.push_back({"NoSuchEdition", QStringLiteral("No Such Edition")});
    cases.push_back({"TrailingBlank", QStringLiteral("Brask 2 ")});
    cases.push_back({"LowerCase", QStringLiteral("brask")});
    cases.push_back({"Empty", QStringLiteral("")});
    return cases;
}

class RunningEdition : public ::testing::TestWithParam<RunningCase>
{
protected:
    void TearDown() override
    {
        Bundle::setDisplayName(Bundle::kDefaultDisplayName);
        EditionSettings::shared().reset();
    }
};

TEST_P(RunningEdition, NumberAndFamiliesAreThoseOfItsName)
{
    const QString &name = GetParam().name;
    Bundle::setDisplayName(name);
    EditionSettings::shared().reset();
    DataCentre::runAppSpecificSetups();
    const EditionSettings &s = EditionSettings::shared();
    EXPECT_EQ(s.edition(), editionNamed(name));
    // The name shown is the one chosen, the default branch's too.
    EXPECT_EQ(s.editionName(), name);
    EXPECT_EQ(runningFamilies(), familiesByName(name));
}

INSTANTIATE_TEST_SUITE_P(AllEditions, RunningEdition, ::testing::ValuesIn(runningCases()),
                         [](const ::testing::TestParamInfo<RunningCase> &info) { return info.param.label; });

TEST(RunningEditionSwitch, EveryAnswerFollowsTheEditionChosenLast)
{
    EditionSettings &s = EditionSettings::shared();
    std::vector<RunningCase> order = runningCases();
    // Forwards, then backwards, so each edition follows a different one.
    const std::vector<RunningCase> forwards = order;
    order.insert(order.end(), forwards.rbegin(), forwards.rend());
    for (const RunningCase &c : order) {
        s.selectEdition(c.name);
        EXPECT_EQ(s.edition(), editionNamed(c.name)) << c.label;
        EXPECT_EQ(s.editionName(), c.name) << c.label;
        EXPECT_EQ(runningFamilies(), familiesByName(c.name)) << c.label;
    }
    // Back to before start-up: no edition, no family.
    s.selectEdition(QStringLiteral("Thrisk"));
    ASSERT_TRUE(EditionFamily::is(Family::Shop));
    s.reset();
    EXPECT_EQ(s.edition(), EditionTables::kDefaultEdition);
    EXPECT_TRUE(s.editionName().isNull());
    EXPECT_EQ(runningFamilies(), familiesByName(QString()));
    // A copy kept and put back brings its edition back with it.
    s.selectEdition(QStringLiteral("Pelorin PDF Author"));
    const EditionSettings kept = s;
    s.selectEdition(QStringLiteral("Krandel Mails Express"));
    s = kept;
    EXPECT_TRUE(EditionFamily::is(Family::PdfAuthor));
    EXPECT_FALSE(EditionFamily::is(Family::Mail));
    s.reset();
}

} // namespace
