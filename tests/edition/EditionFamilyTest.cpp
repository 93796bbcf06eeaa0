// Each family the code asks about holds exactly the editions named for it,
// by display name: the edition numbers in the family lists are easy to
// get wrong by one.
#include <gtest/gtest.h>

#include "edition/EditionFamily.h"
#include "edition/EditionTables.h"

#include <QSet>
#include <QStringList>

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
        if (EditionFamily::is(c.family, edition))
            members << edition;
    QStringList expected = c.editions;
    expected.sort();
    members.sort();
    EXPECT_EQ(members.join(u", ").toStdString(), expected.join(u", ").toStdString());
    // A name that is no edition belongs to no family.
    EXPECT_FALSE(EditionFamily::is(c.family, QStringLiteral("No Such Edition")));
    EXPECT_FALSE(EditionFamily::is(c.family, QString()));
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
};

INSTANTIATE_TEST_SUITE_P(Families, EditionFamilyMembers, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<FamilyCase> &info) { return std::string(info.param.name); });

} // namespace
