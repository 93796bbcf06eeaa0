/*
 * Answers whether an edition belongs to a family of editions that share a behaviour. The member
 * lists are kept as text in one switch; the first valid query expands them into a table with one
 * bitset per edition, and later queries only test a bit. Callers can name an edition or use the
 * one in EditionSettings.
 */
#include "edition/EditionFamily.h"

#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"

#include <array>
#include <bitset>

namespace EditionFamily {

const char *editionsOf(Family family)
{
    switch (family) {
    case Family::Shop: return "E05";
    case Family::ImageMapMail: return "E06-E07";
    case Family::Mail: return "E06-E07, E27-E28";
    case Family::GreetingCard: return "E21";
    case Family::CardStarters: return "E21, E40";
    case Family::CardSideExport: return "E21, E24";
    case Family::LabelMaker: return "E19";
    case Family::VetRecords: return "E35-E36";
    case Family::OwnerRecords: return "E32-E33, E37-E38";
    case Family::NarrowRecordSheet: return "E33, E38";
    case Family::CompactPetRecordForm: return "E36";
    case Family::FormsInBlankCategory: return "E16";
    case Family::ResponsivePagePreferences: return "E01-E04";
    case Family::FixedPublishExtension: return "E02-E03";
    case Family::BraskWebPages: return "E01-E02, E04";
    case Family::BraskWebForms: return "E03";
    case Family::ImagesWrittenWhenResponsive: return "E01-E03, E27";
    case Family::NoSectionMargin: return "E27";
    case Family::PageFileNamesAlwaysEditable: return "E31";
    case Family::WindowAnchoredPattern: return "E00";
    case Family::PdfAuthor: return "E25";
    case Family::FixedThumbnailWidth: return "E20, E40-E41";
    case Family::PhotoCatalogWindow: return "E12-E14";
    }
    // Reached only by a value without a case above; the result is still a valid string for
    // editionInSet.
    return "";
}

namespace {

using Members = std::bitset<kFamilyCount>;

// Each edition's families, read from the lists above once: a constant of the
// process, since the lists are.
const Members &familiesOf(int edition)
{
    // Filled once, on first use. The extra row lets an edition number index directly, from 0 to
    // kEditionCount inclusive.
    static const std::array<Members, EditionTables::kEditionCount + 1> table = [] {
        std::array<Members, EditionTables::kEditionCount + 1> out{};
        for (int f = 0; f < kFamilyCount; ++f) {
            const char *editions = editionsOf(Family(f));
            for (int e = 0; e <= EditionTables::kEditionCount; ++e)
                out[e][f] = EditionTables::editionInSet(e, editions);
        }
        return out;
    }();
    // The index is unchecked here, so callers must test the range first.
    return table[edition];
}

} // namespace

bool is(Family family)
{
    return is(family, EditionSettings::shared().edition());
}

// An edition out of range belongs to no family. The upper bound is kDefaultEdition, which must not
// exceed kEditionCount, the table's last row.
bool is(Family family, int edition)
{
    if (edition < 0 || edition > EditionTables::kDefaultEdition)
        return false;
    return familiesOf(edition).test(int(family));
}

} // namespace EditionFamily
