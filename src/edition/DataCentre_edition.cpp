// The edition configuration: recognises the edition from the bundle display
// name and fills EditionSettings from the edition tables.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"

#include <QLocale>

using namespace EditionTables;

namespace {

// Our own addresses; the editions share one support address.
constexpr const char *kSupportEmailAddress = "support@example.com";
// Must end in a slash, because applyRow puts the edition's slug straight after it.
constexpr const char *kWebsiteBase = "https://www.example.com/zib/";

// The cloud-storage application key of the two fixed-layout e-mail
// editions: the key of the user's own app at the cloud-storage service, a
// setting the user fills in (the image settings sheet); empty until then.
constexpr const char *kCloudStorageAppKeyDefault = "cloudStorageAppKey";

// Both strings are keys into the user's stored defaults. The spelling is part of the key, so
// changing it would cut the app off from titles already saved.
constexpr const char *kTextCategoryOverRide = "TextCategoryOverRide";
constexpr const char *kCustomTextCategoryDescriptions = "CustomTextCategoryDescriptions";

// Names only the editions that code below compares one by one; the rest appear just in the range
// strings given to editionInSet. Each value must equal the number in its name, since the same int
// is tested both ways.
enum Edition {
    E00 = 0, E06 = 6, E07 = 7, E17 = 17, E18 = 18, E19 = 19, E20 = 20, E21 = 21, E25 = 25,
    E34 = 34, E39 = 39, E40 = 40, E41 = 41, E42 = 42,
};

QString text(const char *value) { return value ? QString::fromUtf8(value) : QString(); }

// A null pointer means the table has no entry and leaves the field alone, while "" is an entry and
// overwrites the field with an empty string.
void setText(QString &field, const char *value)
{
    if (value)
        field = QString::fromUtf8(value);
}

void setNumber(int &field, int value)
{
    if (value != kUnset)
        field = value;
}

// The comparison is exact, so kUnsetF has to be a value that float represents exactly, and never
// NaN, which would compare unequal to itself and be written into the field.
void setNumber(float &field, float value)
{
    if (value != kUnsetF)
        field = value;
}

// Path segment of an edition's pages on our site: "Brask 2" -> "brask-2".
QString editionSlug(const QString &displayName)
{
    // A run of other characters gives one hyphen, and none at the start: " A+ & B" becomes "a-b".
    // Only ASCII letters and digits are kept, so an accented letter counts as a separator and
    // "Café 2" becomes "caf-2".
    QString slug;
    for (const QChar c : displayName.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            slug.append(c);
        else if (!slug.isEmpty() && !slug.endsWith(QLatin1Char('-')))
            slug.append(QLatin1Char('-'));
    }
    // A name that ends in another character still carries a hyphen here: "Zib!" has become "zib-"
    // and is cut to "zib".
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

void setLink(QString &field, Link link, const QString &address)
{
    // None and Empty differ: None keeps whatever the field held before, Empty clears it.
    switch (link) {
    case Link::None:
        break;
    case Link::Empty:
        field = QStringLiteral("");
        break;
    case Link::Address:
        field = address;
        break;
    }
}

// The string table lookup of the patient category titles; the English text
// is the key and the answer when no translation exists.
QStringList localizedTitles(const QStringList &titles)
{
    // Keeps the order and the number of titles, so a title's position means the same before and
    // after translation.
    QStringList out;
    for (const QString &t : titles)
        out.append(StringTables::localized(t));
    return out;
}

// Lays one table row over the settings. Unset cells change nothing, so a field keeps its earlier
// value unless the row names one. The starter pages and the base template name are later built
// from fields filled here.
void applyRow(EditionSettings &s, const EditionRow &r)
{
    setText(s.pageDocumentExtension, r.pageDocumentExtension);
    setText(s.legacyPageDocumentExtension, r.legacyPageDocumentExtension);
    setText(s.templateFolderName, r.templateFolderName);
    setText(s.starterDocumentName, r.starterDocumentName);
    setText(s.newSiteFolderName, r.newSiteFolderName);
    setText(s.pageNamePrefix, r.pageNamePrefix);
    setText(s.editionTypeCode, r.editionTypeCode);

    setNumber(s.defaultCanvasWidth, r.defaultCanvasWidth);
    setNumber(s.defaultCanvasHeight, r.defaultCanvasHeight);
    setNumber(s.printCanvasWidth, r.printCanvasWidth);
    setNumber(s.printCanvasHeight, r.printCanvasHeight);
    setNumber(s.thumbnailWidth, r.thumbnailWidth);
    setNumber(s.currentZoomFactor, r.currentZoomFactor);
    setNumber(s.selectionLineWidth, r.selectionLineWidth);
    setNumber(s.sidebarWidth, r.sidebarWidth);
    setNumber(s.templateThumbnailWidth, r.templateThumbnailWidth);
    setNumber(s.defaultFontSize, r.defaultFontSize);
    setNumber(s.defaultImageWidth, r.defaultImageWidth);
    setNumber(s.pageListingColumns, r.pageListingColumns);
    setNumber(s.defaultSectionWidth, r.defaultSectionWidth);
    setNumber(s.defaultSectionHeight, r.defaultSectionHeight);

    setText(s.editionLogoImage, r.editionLogoImage);
    setText(s.userGuideFileName, r.userGuideFileName);
    setText(s.sampleDocumentName, r.sampleDocumentName);
    // The links need the display name for their path, so a row without one leaves all three
    // untouched, whatever its link columns say. For "Brask 2" the website path ends in "brask-2/"
    // and the rating link in "brask-2/rate".
    if (r.displayName) {
        const QString base = QLatin1String(kWebsiteBase) + editionSlug(text(r.displayName)) + QLatin1Char('/');
        setLink(s.editionWebsiteLink, r.editionWebsiteLink, base);
        setLink(s.rateAppLink, r.rateAppLink, base + QStringLiteral("rate"));
        setLink(s.videoTutorialsLink, r.videoTutorialsLink, base + QStringLiteral("tutorials"));
    }
}

// Fills the list settings by edition. An edition that matches no branch of a group keeps the value
// it had; E39, for one, gets a palette here but no category titles, fonts or colours.
void applyLists(EditionSettings &s, int e)
{
    // Colour palettes.
    if (editionInSet(e, "E00, E40-E42"))
        s.colorPalette = paletteA();
    else if (editionInSet(e, "E01-E09, E16-E31"))
        s.colorPalette = paletteB();
    else if (editionInSet(e, "E10-E15, E32-E39, default"))
        s.colorPalette = paletteC();

    // Text categories: titles, fonts, colours.
    if (editionInSet(e, "E00-E31, E40-E42"))
        s.textCategoryDescriptions = placeholderCategoryTitles();
    else if (editionInSet(e, "E32-E33"))
        s.textCategoryDescriptions = localizedTitles(patientCategoryTitles());
    else if (editionInSet(e, "E34"))
        s.textCategoryDescriptions = patientCategoryTitles();
    else if (editionInSet(e, "E35-E36"))
        s.textCategoryDescriptions = animalPatientCategoryTitles();
    else if (editionInSet(e, "E37-E38"))
        s.textCategoryDescriptions = studentCategoryTitles();

    // The sets must not overlap: the loop below does not stop at a match, so an edition listed
    // twice would end with the later font set. E34 and E39 are in none and keep their fonts.
    const struct { const char *editions; int set; } fontSets[] = {
        {"E00-E07, E10-E16, E29, E40-E42", 1},
        {"E08, E09, E17, E18", 2},
        {"E19-E28, E30, E31", 3},
        {"E32, E33", 4},
        {"E35-E38", 5},
    };
    for (const auto &f : fontSets) {
        if (editionInSet(e, f.editions))
            s.textCategoryFontNames = categoryFontSet(f.set);
    }

    // 0 stands for no colour set. Text and background colours are switched together, so they come
    // from the same set.
    const int colourSet = editionInSet(e, "E00-E33, E40-E42") ? 1 : editionInSet(e, "E35-E38") ? 2 : 0;
    if (colourSet) {
        s.textCategoryTextColors = categoryTextColors(colourSet);
        s.textCategoryBackgroundColors = categoryBackgroundColors(colourSet);
    }

    // Mail-merge tags and record fields.
    if (editionInSet(e, "E06, E07, E20-E28, E30, E31"))
        s.personalizationTags = personalizationTags(false);
    else if (editionInSet(e, "E17-E19"))
        s.personalizationTags = personalizationTags(true);

    if (editionInSet(e, "E32, E33, E37, E38"))
        s.recordFieldNames = recordFieldSet(1);
    else if (editionInSet(e, "E34"))
        s.recordFieldNames = recordFieldSet(2);
    else if (editionInSet(e, "E35, E36"))
        s.recordFieldNames = recordFieldSet(3);

    // Fixed label-template lists; the label maker reads its own from a file.
    switch (e) {
    case E20: s.offeredLabelTemplates = flyerTemplates(); break;
    case E21: s.offeredLabelTemplates = foldingCardTemplates(); break;
    case E25: s.offeredLabelTemplates = manualTemplates(); break;
    case E40: s.offeredLabelTemplates = businessCardTemplates(); break;
    case E41: s.offeredLabelTemplates = postCardTemplates(); break;
    case E42: s.offeredLabelTemplates = envelopeTemplates(); break;
    default: break;
    }
    // This range is wider than the switch above: E22, E23 and E24 get a default template here but
    // no fixed list.
    if (editionInSet(e, "E20-E24"))
        s.defaultLabelTemplate = LabelTemplateHelper{"", "", "US Letter - Landscape", "na-letter"};
    else if (e == E25)
        s.defaultLabelTemplate = LabelTemplateHelper{"", "", "US Letter - Portrait HD", "na-letter"};
}

// Must run after applyRow, which supplies starterDocumentName.
void applyStarterPages(EditionSettings &s, int e)
{
    if (e == E39)
        return;
    // E00 has a fixed starter page and ignores the name from its table row.
    if (e == E00) {
        s.starterPageFiles = QStringList{QStringLiteral("index.varudid")};
        return;
    }
    // The edition's own starter document comes first and the blank pages follow, so E21 ends with
    // three files, E25 with four and the others with one.
    QStringList files{s.starterDocumentName};
    if (e == E21)
        files << QStringLiteral("blank/3.pressvane") << QStringLiteral("blank/4.pressvane");
    else if (e == E25)
        files << QStringLiteral("blank/1.kdv") << QStringLiteral("blank/2.kdv") << QStringLiteral("blank/3.kdv");
    s.starterPageFiles = files;
}

void applyOtherValues(EditionSettings &s, int e)
{
    s.supportEmailAddress = QString::fromLatin1(kSupportEmailAddress);
    // Written for every edition, unlike the conditional values below, so an earlier value never
    // survives.
    s.maxImageSizeOverride = editionInSet(e, "E11-E14") ? 99999 : -999;
    if (editionInSet(e, "E01-E05, E29")) {
        s.forcedGridFlag = false;
        s.forcedGridSpacing = 50;
    }
    if (e == E42)
        s.measurementUnitName = QStringLiteral("Inches");

    if (e == E34) {
        s.viewerWelcomeText = QStringLiteral(
            "Ruvanta is a profile management app. On the Mac, use this viewer to open profile documents saved in "
            "rvaprofile format.\n\nNote this App is a viewer, documents are opened in read-only mode.  Base template "
            "content not shown in individual profiles.  While reviewing the profile content, you may arrange note "
            "layout as well as edit notes but please keep in mind changes \"can not\" be saved.");
    } else if (e == E39) {
        s.viewerWelcomeText = QStringLiteral(
            "This viewer opens and reads web design documents saved in \"varudid\" format, it is the only viewer "
            "that allows PDF export and interaction with all web design elements.\n\nPlease note changes can not be "
            "saved.\n\nTo edit and save changes, use the HTML Zib App, available for iPhone, iPad and Mac.");
    } else if (e != kDefaultEdition) {
        // The default edition is excluded so that its welcome text stays as it was; the remaining
        // editions get an empty one.
        s.viewerWelcomeText = QStringLiteral("");
    }

    if (e == E06 || e == E07) {
        s.cloudStorageAppKey = UserDefaults::standard().stringForKey(QLatin1String(kCloudStorageAppKeyDefault));
        // A null string is turned into an empty one, so these two editions never hold a null key.
        if (s.cloudStorageAppKey.isNull())
            s.cloudStorageAppKey = QStringLiteral("");
    }
}

// Record editions: the user's own category titles replace the edition's.
void applyCustomCategoryTitles(EditionSettings &s, int e)
{
    // Has to follow applyLists, which would otherwise overwrite the user's titles with the
    // edition's.
    if (!editionInSet(e, "E32-E38"))
        return;
    UserDefaults &defaults = UserDefaults::standard();
    // The stored list replaces the edition's as a whole, not title by title; fonts and colours
    // stay those of the edition.
    if (defaults.boolForKey(QLatin1String(kTextCategoryOverRide)))
        s.textCategoryDescriptions = defaults.stringArrayForKey(QLatin1String(kCustomTextCategoryDescriptions));
}

// The label maker's default template follows the locale: letter sheets in
// the United States and Canada, A4 everywhere else.
void applyLabelMaker(EditionSettings &s)
{
    // The name joins language and territory, and both must match: "en_CA" gets the letter sheet,
    // "fr_CA" the A4 one.
    const QString locale = QLocale().name();
    if (locale == QLatin1String("en_CA") || locale == QLatin1String("en_US"))
        s.defaultLabelTemplate = LabelTemplateHelper{"Avery", "5160", "Label - 30 Per Letter Sheet", "na-letter"};
    else
        s.defaultLabelTemplate = LabelTemplateHelper{"Avery", "J8160", "Label - 21 Per A4 Sheet", "A4"};
    // Empty when labels.csv cannot be read; the default template above is set regardless.
    s.offeredLabelTemplates = DataCentre::readLabelTemplates();
}

// The start print stock of the print editions; its row sets the canvas.
const char *startPrintStock(int e)
{
    // E18 falls through to E40, so both start on the same business card stock.
    switch (e) {
    case E17: return "Label - 30 Per Letter Sheet";
    case E18:
    case E40: return "Business Card - 10 Per Letter Sheet";
    case E41: return "Post Card - 4\" x 6\"";
    // The catalogue names this envelope with its "Envelope" prefix.
    case E42: return "Envelope #10 4.125\" x 9.5\"";
    // Null means the edition has no start stock; both callers test for it before making a string.
    default: return nullptr;
    }
}

} // namespace

QStringList DataCentre::editionDisplayNames()
{
    return displayNames();
}

QList<LabelTemplateHelper> DataCentre::readLabelTemplates()
{
    // readBundleFile returns a null string on failure but a non-null one for an empty file. Hence
    // the test is isNull: an empty file goes on to the parser without a warning.
    const QString content = readBundleFile(QStringLiteral("labels"), QStringLiteral("csv"));
    if (content.isNull()) {
        qCWarning(lcEdition) << "label templates: resource labels.csv missing or not UTF-8 text";
        return {};
    }
    return parseLabelTemplates(content);
}

// Fills the shared settings in a fixed order: choose the edition, lay down its table row, then
// flags, then the values that depend on the row or replace earlier ones.
void DataCentre::runAppSpecificSetups()
{
    EditionSettings &s = EditionSettings::shared();

    loadPrintLabels();

    s.bundleVersion = Bundle::version();
    // Must come before edition() is read below, as every later step branches on that number.
    s.selectEdition(Bundle::displayName());
    s.bundleIdentifier = Bundle::identifier();

    const int e = s.edition();
    qCDebug(lcEdition) << "edition" << (e == kDefaultEdition ? QStringLiteral("default") : s.editionName());

    applyRow(s, row(e));
    // Flags are only switched on here. An edition missing from a flag's list keeps the flag's
    // current value, so running the setup again would not clear one.
    for (const FlagRow &flag : flagRows()) {
        if (editionInSet(e, flag.editions))
            s.*flag.field = true;
    }
    applyStarterPages(s, e);
    applyOtherValues(s, e);
    applyLists(s, e);
    applyCustomCategoryTitles(s, e);
    if (e == E19)
        applyLabelMaker(s);

    // The edition's start canvas; each page keeps its own stock and canvas.
    if (const char *stock = startPrintStock(e))
        setEditionPrintStock(QString::fromUtf8(stock));

    // Needs the extension from applyRow, stored without a dot: "kdv" gives "basetemplate.kdv".
    s.baseTemplateFileName = QStringLiteral("basetemplate.") + s.pageDocumentExtension;
}

// Worked out afresh from the selected edition, so it gives the edition's start stock even after
// another has been set. The result is a null string for editions without one.
QString DataCentre::editionPrintStock()
{
    const char *stock = startPrintStock(EditionSettings::shared().edition());
    return stock ? QString::fromUtf8(stock) : QString();
}
