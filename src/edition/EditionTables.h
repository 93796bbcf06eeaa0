#pragma once
// The edition values as data: one row per edition for the file, canvas and
// resource values, one line per flag naming the editions that set it, and
// the shared lists (palettes, text categories, merge tags, record fields,
// label templates). DataCentre::runAppSpecificSetups applies them.
#include "edition/EditionSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <climits>

namespace EditionTables {

// Edition numbers: 0..42 are the editions in the order their names are
// compared; kDefaultEdition is the branch taken when no name matches.
constexpr int kEditionCount = 43;
constexpr int kDefaultEdition = 43;
static_assert(EditionSettings::kNoEdition == kDefaultEdition);

// Marks a number the edition leaves unset.
constexpr int kUnset = INT_MIN;
constexpr float kUnsetF = -1.0f;

enum class Link { None, Empty, Address };

// Which of the document window's link and scroll controls an edition hides.
enum class ChromeHidden { Nothing, LinksAndScrolling, PageLink, Scrolling, AltText };

struct EditionRow
{
    const char *displayName; // nullptr for the default branch
    // Page files and new sites (nullptr: not set)
    const char *pageDocumentExtension;
    const char *legacyPageDocumentExtension;
    const char *templateFolderName;
    const char *starterDocumentName;
    const char *newSiteFolderName;
    const char *pageNamePrefix;
    const char *editionTypeCode;
    // Numbers (kUnset / kUnsetF: not set)
    int defaultCanvasWidth, defaultCanvasHeight;
    int printCanvasWidth, printCanvasHeight;
    int thumbnailWidth;
    float currentZoomFactor;
    float selectionLineWidth;
    int sidebarWidth;
    int templateThumbnailWidth;
    int defaultFontSize;
    int defaultImageWidth;
    int pageListingColumns;
    int defaultSectionWidth, defaultSectionHeight;
    // Resources and links
    const char *editionLogoImage;
    const char *userGuideFileName;
    const char *sampleDocumentName;
    Link editionWebsiteLink;
    Link rateAppLink;
    Link videoTutorialsLink;
    // The document window (toolbar nullptr: the layout's own)
    const char *toolbar;
    ChromeHidden chromeHidden;
};

// kEditionCount + 1 rows; the last one is the default branch.
const EditionRow &row(int edition);

// The edition whose display name equals `name` exactly, else kDefaultEdition.
int editionForName(const QString &name);
QStringList displayNames();

struct FlagRow
{
    bool EditionSettings::*field;
    const char *editions; // e.g. "E00-E16, E21, default"
};
const QList<FlagRow> &flagRows();

// True when `edition` is named by a set like "E01-E05, E29, default".
bool editionInSet(int edition, const char *editions);

// Colour palettes.
const QStringList &paletteA();
const QStringList &paletteB();
const QStringList &paletteC();

// Text-category sets.
QStringList placeholderCategoryTitles();
QStringList patientCategoryTitles();
QStringList animalPatientCategoryTitles();
QStringList studentCategoryTitles();
QStringList categoryFontSet(int set); // 1..5
QStringList categoryTextColors(int set);       // 1..2
QStringList categoryBackgroundColors(int set); // 1..2

// Mail-merge tags: eleven, or twelve with "[COMPANY_NAME]".
QStringList personalizationTags(bool withCompanyName);

// Record field sets 1..3.
QStringList recordFieldSet(int set);

// Fixed label-template lists.
QList<LabelTemplateHelper> flyerTemplates();       // flyers
QList<LabelTemplateHelper> foldingCardTemplates(); // folding cards
QList<LabelTemplateHelper> manualTemplates();      // manuals and PDF
QList<LabelTemplateHelper> businessCardTemplates(); // business cards
QList<LabelTemplateHelper> postCardTemplates();    // post cards
QList<LabelTemplateHelper> envelopeTemplates();    // envelopes

// The label templates of a "labels" csv text: one template per line
// "brand, number, description, paper"; blank and short lines are skipped,
// CR LF and a last line without a line break are accepted, and the paper
// "US Letter" becomes "na-letter". Sorted by template number as plain
// strings; equal numbers keep their file order.
QList<LabelTemplateHelper> parseLabelTemplates(const QString &text);

} // namespace EditionTables
