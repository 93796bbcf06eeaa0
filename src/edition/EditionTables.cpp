/*
 * Holds the fixed data that sets one edition apart from another, and the lookups that read it.
 * editionForName() turns a display name into a number; that number picks a row of start values
 * through row(), and editionInSet() tests it against the edition lists kept beside the flags.
 * Numbers are row positions, so rows, lists and the default number have to move together when an
 * edition is added. The other functions supply palettes, category titles, fonts and colours,
 * record fields and label templates. The palettes are shared lists built on first use, and
 * parseLabelTemplates() alone reads text handed in by the caller.
 */
#include "edition/EditionTables.h"
#include "edition/DataCentre.h"

#include <QRegularExpression>

namespace EditionTables {

namespace {

// One row per edition, in the order the names are compared, then the default
// branch. Columns: display name; page extension, legacy extension, template
// folder, starter document, new site folder, page name prefix, type code;
// canvas w x h, print canvas w x h, thumbnail, zoom, outline, side bar,
// template icons, font size, image width, listing columns, section w x h;
// logo, user guide, sample record, web address, rate link, tutorials link;
// the document window's toolbar and the link and scroll controls it hides.
const EditionRow kRows[kEditionCount + 1] = {
    // E00
    {"HTML Zib Pro",
     "varudid", "", "templates", "GettingStarted.varudid", "New Website", "page", "Zib",
     1500, 30000, 1000, 1000, 200, 1.0f, 2.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     "dode3_pro_v2", "", nullptr, Link::Address, Link::Address, Link::Address,
     "zibToolbar", ChromeHidden::Nothing},
    // E01
    {"Brask",
     "qmt", "vizoviro", "responsive_page_templates", "blank/Untitled.qmt", "New Website", "page", "Pelorin",
     1300, 25000, 1200, 1800, 300, 0.65f, 2.0f, 200, 300, 15, 600, 1, 1200, 300,
     "Brask2", "BraskWebsiteDesigner.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinToolbar", ChromeHidden::Nothing},
    // E02
    {"Brask Express",
     "qmt", "vizoviro", "brask_express_templates", "blank/Untitled.qmt", "New Website", "page", "BraskExpress",
     1300, 25000, 1200, 1800, 300, 0.7f, 2.0f, 200, 300, 15, 600, 1, 1200, 300,
     "brask_express_1024", "BraskExpress.PDF", nullptr, Link::Address, Link::Address, Link::Empty,
     "braskOneToolbar", ChromeHidden::Nothing},
    // E03
    {"Brask Forms",
     "qmt", "vizoviro", "brask_forms_templates", "blank/Untitled.qmt", "New Website", "page", "BraskForms",
     1300, 25000, 1200, 1800, 300, 0.75f, 2.0f, 200, 300, 15, 600, 1, 1200, 300,
     "brask_forms_1024", "BraskForms.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "braskFormsToolbar", ChromeHidden::Nothing},
    // E04
    {"Brask 2",
     "qmt", "vizoviro", "responsive_page_templates", "blank/Untitled.qmt", "New Website", "page", "Pelorin",
     1300, 25000, 1200, 1800, 300, 0.6f, 2.0f, 200, 300, 15, 600, 1, 1200, 300,
     "Brask2", "BraskWebsiteDesigner.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinToolbar", ChromeHidden::Nothing},
    // E05
    {"Thrisk",
     "qmt", "", "thrisk_templates", "blank/Untitled.qmt", "New Website", "page", "Pelorin",
     1200, 9000, 1200, 1800, 200, 0.6f, 2.0f, 100, 200, 15, 600, 1, 1200, 300,
     "brask_designer_1024", "", nullptr, Link::Address, Link::Empty, Link::Empty,
     "thriskToolbar", ChromeHidden::Nothing},
    // E06
    {"Krandel Mails Pro 2",
     "krandelmails", "", "krandelmails_templates", "blank/Blank.krandelmails", "New Mail Design", "mail", "Sarnel",
     900, 5000, 700, 700, 200, 1.0f, 2.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     "krandel_mails_mac_pro", "", nullptr, Link::Address, Link::Address, Link::Address,
     "krandelMailsToolbar", ChromeHidden::PageLink},
    // E07
    {"Krandel Mails Express",
     "krandelmails", "", "krandelmails_templates", "blank/Blank.krandelmails", "New Mail Design", "mail", "Sarnel",
     900, 5000, 700, 700, 1000, 1.25f, 2.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     "krandel_mails_express", "KrandelMailsExpress.PDF", nullptr, Link::Address, Link::Empty, Link::Address,
     "krandelMailsExpressToolbar", ChromeHidden::PageLink},
    // E08
    {"Hierra Pro",
     "pressvane", "", "orgchart_templates", "GettingStarted.pressvane", "New Org Chart Database", "chart", "Chart",
     10000, 10000, 1000, 1000, 200, 1.0f, 2.0f, 200, 200, 20, 600, 1, kUnset, kUnset,
     "hierra_pro", "HierraProManual.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "hierraToolbar", ChromeHidden::LinksAndScrolling},
    // E09
    {"Hierra Pro 2",
     "pressvane", "", "orgchart_templates2", "GettingStarted.pressvane", "New Org Chart Database", "chart", "Chart",
     10000, 10000, 1200, 700, 200, 1.0f, 2.0f, 200, 200, 20, 600, 1, kUnset, kUnset,
     "hierra_pro", "HierraProManual.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "hierraToolbar2", ChromeHidden::LinksAndScrolling},
    // E10
    {"Korvash Recipe Manager",
     "varudid", "", "korvash_templates", "blank/Blank.varudid", "New Recipe Collection", "recipe", nullptr,
     2000, 5000, 1000, 1000, 200, 1.0f, 2.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     "korvash2", nullptr, nullptr, Link::Address, Link::None, Link::None,
     "korvashToolbar", ChromeHidden::LinksAndScrolling},
    // E11
    {"Chronalia",
     "varudid", "", "chronalia_templates", "GettingStarted.varudid", "New Photo Collection", "photo", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 2.0f, 120, 200, 15, 200, 1, kUnset, kUnset,
     "chronalia", nullptr, nullptr, Link::Address, Link::None, Link::None,
     "chronaliaToolbar", ChromeHidden::Nothing},
    // E12
    {"Tessel Photo",
     "varudid", "", "chronalia_templates", "GettingStarted.varudid", "New Photo Grid", "photo", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 2.0f, 120, 200, 15, 200, 1, kUnset, kUnset,
     "tessel_photo", nullptr, nullptr, Link::Address, Link::None, Link::Address,
     "photoCatalogToolbar", ChromeHidden::Nothing},
    // E13
    {"Tessel Video",
     "varudid", "", "chronalia_templates", "GettingStarted.varudid", "New Video Grid", "video", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 2.0f, 120, 200, 15, 200, 1, kUnset, kUnset,
     "tessel_video", nullptr, nullptr, Link::Address, Link::None, Link::Address,
     nullptr, ChromeHidden::Nothing},
    // E14
    {"Dirvana",
     "varudid", "", "chronalia_templates", "GettingStarted.varudid", "New Dirvana", "catalog", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 2.0f, 120, 200, 15, 200, 1, kUnset, kUnset,
     "dirvana", nullptr, nullptr, Link::Address, Link::None, Link::Address,
     nullptr, ChromeHidden::Nothing},
    // E15
    {"Quova",
     "varudid", "", "korvash_templates", "blank/Blank.varudid", "New Recipe Collection", "entry", nullptr,
     2000, 5000, 1000, 1000, 200, 1.0f, 2.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     "quova", nullptr, nullptr, Link::Address, Link::None, Link::None,
     nullptr, ChromeHidden::Nothing},
    // E16
    {"Drovik Forms Pro",
     "varudid", "", "form_templates", "blank/Blank.drovikforms", "New Form Group", "form", "Forms",
     1500, 30000, 1000, 1000, 200, 1.0f, 2.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     "drovik_forms_mac_pro", "", nullptr, Link::Address, Link::Address, Link::Address,
     "drovikFormsToolbar", ChromeHidden::Nothing},
    // E17
    {"Postrel Pro",
     "pressvane", "", "labels_templates", "blank/Blank.pressvane", "New Label Sheet", "label", "Label",
     kUnset, kUnset, kUnset, kUnset, 200, kUnsetF, 2.0f, 320, 200, 60, 600, 3, kUnset, kUnset,
     "postrel_pro", "PostrelPro.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "labelDesignerToolbar", ChromeHidden::LinksAndScrolling},
    // E18
    {"Pennoc Ambrel",
     "pressvane", "", "pennoc_templates", "blank/Blank.pressvane", "New Design Project", "card", "Cards",
     kUnset, kUnset, kUnset, kUnset, kUnset, kUnsetF, 4.0f, 320, 200, 70, 600, 2, kUnset, kUnset,
     "business_cards_grumbel", "PennocAmbrelForMac.PDF", nullptr, Link::Address, Link::Address, Link::None,
     "businessCardGrumbelToolbar", ChromeHidden::LinksAndScrolling},
    // E19
    {"Pelorin Label Maker",
     "pressvane", "", "pelorinlabel_templates", "blank/Blank.pressvane", "New Design Project", "label", "Label",
     kUnset, kUnset, kUnset, kUnset, kUnset, kUnsetF, 2.0f, 150, 200, 80, 600, 1, kUnset, kUnset,
     "label_ambrel", "PelorinLabelsUserGuide.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "labelAmbrelToolbar", ChromeHidden::LinksAndScrolling},
    // E20
    {"Pelorin Rivuz Iruda Zur",
     "pressvane", "", "flyers_templates", "blank/Blank.pressvane", "New Design Project", "flyer", "Flyer",
     kUnset, kUnset, kUnset, kUnset, 200, kUnsetF, 2.0f, 150, 200, 100, 600, 1, kUnset, kUnset,
     "pelorin_flyer_maker", "PelorinFlyerMakerPro.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinFlyerToolbar", ChromeHidden::LinksAndScrolling},
    // E21
    {"Pelorin Greeting Card Designer",
     "pressvane", "", "folding_card_templates", "blank/2.pressvane", "New Design Project", "1", "GreetingCard",
     kUnset, kUnset, kUnset, kUnset, 200, kUnsetF, 2.0f, 150, 200, 100, 600, 1, kUnset, kUnset,
     "pelorin_card_designer2", "PelorinFoldingCardDesigner.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinFoldingCardToolbar", ChromeHidden::LinksAndScrolling},
    // E22
    {"Pelorin Markup",
     "pressvane", "", "markup_templates", "blank/Blank.pressvane", "New Markup Folder", "design", "Markup",
     10000, 60000, kUnset, kUnset, 200, 1.0f, 2.0f, 150, 200, 100, 500, 1, kUnset, kUnset,
     "pelorin_markup", "PelorinMarkupForMac.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinMarkupToolbar", ChromeHidden::LinksAndScrolling},
    // E23
    {"Pelorin Markup Express",
     "pressvane", "", "markup_templates", "blank/Blank.pressvane", "New Markup Folder", "design", "Quindar",
     10000, 60000, kUnset, kUnset, 200, 1.0f, 2.0f, 150, 200, 20, 500, 1, kUnset, kUnset,
     "pelorin_markup2", "PelorinMarkup2ForMac.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinMarkup2Toolbar", ChromeHidden::LinksAndScrolling},
    // E24
    {"Pirrow Image Notes",
     "pressvane", "", "markup_templates", "blank/Blank.pressvane", "New Markup Folder", "design", "PirrowMarkup",
     10000, 60000, kUnset, kUnset, 200, 1.0f, 2.0f, 150, 200, 100, 500, 1, kUnset, kUnset,
     "pelorin_markup", "", nullptr, Link::Address, Link::Empty, Link::None,
     "pirrowImageNotesToolbar", ChromeHidden::PageLink},
    // E25
    {"Pelorin PDF Author",
     "kdv", "", "manual_templates", "blank/basetemplate.kdv", "New PDF Author Project", "", "Manual",
     kUnset, kUnset, kUnset, kUnset, kUnset, 1.0f, 2.0f, 150, 200, 100, 400, 1, kUnset, kUnset,
     "pelorin_manual", "PelorinPDFAuthor.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinManualToolbar", ChromeHidden::LinksAndScrolling},
    // E26
    {"Pelorin Family Tree Maker",
     "pressvane", "", "pennoc_templates", "blank/Blank.pressvane", "New Design Project", "label", "familyTree",
     10000, 60000, 1000, 1000, 200, 1.0f, 4.0f, 150, 200, 100, 600, 1, kUnset, kUnset,
     "label_ambrel", nullptr, nullptr, Link::Address, Link::None, Link::None,
     "pelorinFamilyTreeToolbar", ChromeHidden::LinksAndScrolling},
    // E27
    {"Ossel RED Email Designer",
     "xlv", "", "responsive_mail_templates", "blank/Untitled.xlv", "New Design Project", "mail", "Mail",
     1300, 20000, 1200, 1200, 200, 0.7f, 2.0f, 150, 200, 100, 600, 1, 1200, 300,
     "Ossel", "OsselResponsiveEmailDesigner.PDF", nullptr, Link::Address, Link::Address, Link::Address,
     "pelorinEmailDesignerToolbar", ChromeHidden::Scrolling},
    // E28
    {"Nimbel Email Templates",
     "xlv", "", "OsselREDTemplates", "blank/Untitled.xlv", "New Design Project", "mail", "Mail",
     1200, 10000, 1200, 1200, 200, 0.7f, 2.0f, 150, 200, 100, 600, 1, 1200, 300,
     "nimbel_email_templates1024", "", nullptr, Link::Address, Link::Empty, Link::None,
     "nimbelEmailTemplatesToolbar", ChromeHidden::Scrolling},
    // E29
    {"Nimbel Web Page Templates",
     "qmt", "", "BraskTemplates1", "blank/Untitled.qmt", "New Website", "page", "Pelorin",
     1200, 9000, 1200, 1800, 200, 0.6f, 2.0f, 100, 300, 15, 600, 1, 1200, 300,
     "BraskTemplates_1024", "", nullptr, Link::Address, Link::Empty, Link::None,
     "nimbelWebPageTemplatesToolbar", ChromeHidden::Scrolling},
    // E30
    {"Pelorin Responsive Form Designer",
     "drovikforms", "", "responsive_form_templates", "blank/Blank.drovikforms", "New Design Project", "form", "ResponsiveForms",
     1300, 10000, 1000, 1000, 200, 0.5f, 2.0f, 150, 200, 100, 600, 1, 1200, 300,
     "pelorin_forms", nullptr, nullptr, Link::Address, Link::None, Link::None,
     "pelorinFormDesignerToolbar", ChromeHidden::LinksAndScrolling},
    // E31
    {"Drovik Forms Pro 2",
     "varudid", "", "form_templates", "blank/Blank.drovikforms", "New Design Project", "form", "Forms",
     1200, 10000, 1000, 1000, 200, 1.0f, 2.0f, 150, 200, 100, 600, 1, kUnset, kUnset,
     "pelorin_forms", "DrovikFormsPro2.PDF", nullptr, Link::Address, Link::Address, Link::None,
     "drovikFormsPro2Toolbar", ChromeHidden::Nothing},
    // E32
    {"Ruvanta",
     "rvaprofile", "", "rva_human_templates", "basetemplate.rvaprofile", "New Profile Database", "profile", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 3.0f, 120, 200, 15, 600, 1, kUnset, kUnset,
     "ruvanta", nullptr, "Idrel_Karsway.rvaprofile", Link::Address, Link::Address, Link::None,
     "ruvantaToolbar", ChromeHidden::AltText},
    // E33
    {"Ruvanta 2",
     "rvaprofile", "", "rva2_templates", "basetemplate.rvaprofile", "New Profile Database", "profile", "Ruvanta2",
     1500, 60000, 1000, 1000, 200, 1.0f, 2.0f, 150, 200, 15, 600, 1, kUnset, kUnset,
     "ruvanta2_mac", nullptr, "TevlinKarswayPT1234.rvaprofile", Link::Address, Link::Empty, Link::None,
     "ruvanta2Toolbar", ChromeHidden::AltText},
    // E34
    {"Ruvanta Viewer",
     "rvaprofile", "", "rva_human_templates", "basetemplate.rvaprofile", "New Profile Database", "profile", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 3.0f, 120, 200, 15, 600, 1, kUnset, kUnset,
     "ruvanta_viewer", nullptr, "Idrel_Karsway.rvaprofile", Link::Address, Link::None, Link::None,
     "ruvantaViewerToolbar", ChromeHidden::AltText},
    // E35
    {"Ruvanta Vet Edition",
     "rvaprofile", "", "rva_templates", "basetemplate.rvaprofile", "New Profile Database", "profile", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 3.0f, 250, 200, 18, 600, 2, kUnset, kUnset,
     "ruvanta_vet", nullptr, "Fetch.rvaprofile", Link::Address, Link::Address, Link::None,
     "ruvantavetToolbar", ChromeHidden::AltText},
    // E36
    {"Ruvanta Vet Edition 2",
     "rvaprofile", "", "rva_templates", "basetemplate.rvaprofile", "New Profile Database", "profile", "RuvantaVetEdition2",
     1500, 60000, 1000, 1000, 200, 1.0f, 3.0f, 250, 200, 18, 600, 2, kUnset, kUnset,
     "ruvanta_vet2", nullptr, "Fetch.rvaprofile", Link::Address, Link::Address, Link::Address,
     "ruvantavetToolbar2", ChromeHidden::AltText},
    // E37
    {"Scolan",
     "profile", "", "scolan_templates", "basetemplate.profile", "New Student Database", "profile", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 3.0f, 120, 200, 18, 600, 1, kUnset, kUnset,
     "scolan", nullptr, "FeskarKarsway.profile", Link::Address, Link::Address, Link::None,
     "scolanToolbar", ChromeHidden::AltText},
    // E38
    {"Scolan 2",
     "profile", "", "scolan_templates", "basetemplate.profile", "New Student Database", "profile", "Scolan2",
     1500, 60000, 1000, 1000, 200, 1.0f, 2.0f, 120, 200, 18, 600, 1, kUnset, kUnset,
     "Scolan2", nullptr, "FeskarKarsway.profile", Link::Address, Link::Address, Link::None,
     "scolanToolbar2", ChromeHidden::AltText},
    // E39
    {"Vovudad Ori Duruve Doverero Zivadi",
     "varudid", "", "templates", nullptr, "New Profile Database", "page", nullptr,
     1500, 60000, 1000, 1000, 200, 1.0f, 3.0f, 120, 200, 15, 600, 1, kUnset, kUnset,
     "varudid_viewer", nullptr, "SamplePage.varudid", Link::Address, Link::None, Link::None,
     "varudidViewerToolbar", ChromeHidden::AltText},
    // E40
    {"RI Ruvuzozu Dide Rarovadu",
     "pressvane", "", "nordelcards_templates", "blank/Blank.pressvane", "New Business Card Project", "1", "NordelPennoc",
     1500, 30000, 1000, 1000, 200, 1.0f, 3.0f, 300, 200, 15, 600, 2, kUnset, kUnset,
     "nordel_business_card_designer", "", nullptr, Link::Address, Link::Address, Link::Address,
     "nordelBusinessCardDesignerToolbar", ChromeHidden::LinksAndScrolling},
    // E41
    {"Tolvane dOrov Uvuvozozi",
     "pressvane", "", "ecard_templates", "blank/Blank.pressvane", "New Business Card Project", "1", "NordelPennoc",
     1500, 30000, 1000, 1000, 200, 1.0f, 2.0f, 300, 200, 15, 600, 2, kUnset, kUnset,
     "tolvane_ecard_designer", "", nullptr, Link::Address, Link::Address, Link::Address,
     "nordelEcardDesignerToolbar", ChromeHidden::PageLink},
    // E42
    {"Tolvane Envelope Designer",
     "pressvane", "", "envelope_templates", "blank/Blank.pressvane", "New Project", "1", "NordelPennoc",
     1500, 30000, 1000, 1000, 200, 1.0f, 3.0f, 300, 200, 15, 600, 2, kUnset, kUnset,
     "tolvane_envelope_designer", "", nullptr, Link::Address, Link::Address, Link::None,
     "tolvaneEnvelopeDesignerToolbar", ChromeHidden::LinksAndScrolling},
    // E43
    {nullptr,
     "varudid", "", nullptr, "blank/Blank.varudid", nullptr, nullptr, nullptr,
     1500, 5000, 500, 500, 200, 1.0f, 4.0f, 200, 200, 15, 600, 1, kUnset, kUnset,
     nullptr, nullptr, nullptr, Link::None, Link::None, Link::None,
     nullptr, ChromeHidden::Nothing},
};

// Editions in which each flag is YES; every other edition leaves it NO.
const QList<FlagRow> kFlags = {
    {&EditionSettings::usesPageTitles, "E00-E16, E21, E25, E29, E32-E42"},
    {&EditionSettings::showPublishExtensionInListing, "E00-E05, E16, E29, E40-E42"},
    {&EditionSettings::regenerateAllPages, "E06-E09, E11-E14, E17-E28, E30-E31"},
    {&EditionSettings::refreshPageIconAfterSave, "E00-E10, E15-E31, E40-E42"},
    {&EditionSettings::hideMainLaunchPageCheckbox, "E06-E28, E30-E40"},
    {&EditionSettings::showHoverColors, "E00-E05, E11-E14, E16, E27-E29, E40-E42"},
    {&EditionSettings::showInspectorAtStart, "E01-E07, E19-E27, E30-E31, E33, E40-E42, default"},
    {&EditionSettings::hideLinkCommand, "E08-E09, E17-E26, E30-E38, E40-E42"},
    {&EditionSettings::hidePageLinkCommand, "E06-E09, E17-E26, E30-E38, E40-E42"},
    {&EditionSettings::fixedPageList, "E21"},
    {&EditionSettings::hideDuplicatePageCommand, "E21"},
    {&EditionSettings::hidePositionAndScrollCommands, "E01-E09, E17-E38, E40-E42"},
    {&EditionSettings::profilePopoverEnabled, "E32-E33, E35-E38"},
    {&EditionSettings::dateStampNewTextBoxes, "E32-E38"},
    {&EditionSettings::logoAsPageThumbnail, "E11-E14, E32-E38"},
    {&EditionSettings::hideClickToEnlargeCommand, "E06, E17-E28, E30-E39"},
    {&EditionSettings::hideTooltipCommand, "E06, E17-E26, E30-E39"},
    {&EditionSettings::allowTransparentPageColor, "E06-E09, E17-E26, E30"},
    {&EditionSettings::exportWholeCanvas, "E17-E21, E25-E28, E30, E40-E42"},
    {&EditionSettings::borderLineLabels, "E08-E09, E17-E26, E30-E31, E40-E42"},
    {&EditionSettings::showAddBranchCommand, "E08-E09"},
    {&EditionSettings::readOnlyDocuments, "E34, E39"},
    {&EditionSettings::offerSnippetFormatting, "E01-E05, E25, E27-E30"},
    {&EditionSettings::plainDocumentNaming, "E08-E09, E17-E26, E32, E35, E37"},
    {&EditionSettings::separateCSSFile, "E01-E05, E29"},
    {&EditionSettings::hideWebFonts, "E06-E09, E17-E26, E30, E33, E36, E40-E42"},
    {&EditionSettings::previewAllFontsInMenu, "E06-E09, E17-E28, E30, E33, E36, E40-E42"},
    {&EditionSettings::simplifiedGalleryEdition, "E12-E14"},
    {&EditionSettings::paperSizeFromControl, "E18"},
    {&EditionSettings::fileCatalogEdition, "E14"},
    {&EditionSettings::photoGalleryEdition, "E11-E12"},
    {&EditionSettings::videoGalleryEdition, "E13"},
    {&EditionSettings::responsiveMode, "E01-E05, E27-E30"},
    {&EditionSettings::sectionConstrainedEditing, "E01-E05, E27-E30"},
    {&EditionSettings::dragAndDropEditor, "E01-E07, E09, E19-E31, E33, E36, E38, E40-E42"},
    {&EditionSettings::labelTemplatePages, "E19-E21, E25, E40-E42"},
    {&EditionSettings::forcedGridFlag, ""},
    {&EditionSettings::responsiveEmailCode, "E27-E28"},
    {&EditionSettings::hideUnselectableTextOutline, "E25"},
    {&EditionSettings::tableFixedSizeOptions, "E01-E09, E17-E30, E37-E38, E40-E42"},
    {&EditionSettings::skipBackgroundImageSave, "E06-E09, E17-E25, E32-E33, E36-E38, E40-E42"},
    {&EditionSettings::orderedPages, "E25"},
    {&EditionSettings::hideGalleryCaptionCommand, "E01-E07, E20-E25, E29"},
    {&EditionSettings::hidePageIconTitle, "E25, E40-E42"},
    {&EditionSettings::customPageIconNames, "E19, E21, E40-E42"},
    {&EditionSettings::hidePageIconTime, "E17, E19, E21, E40-E42"},
    {&EditionSettings::baseTemplateIconHeaderFooter, "E25"},
    {&EditionSettings::numberedPageIcons, "E25"},
    {&EditionSettings::showInsertBlankPageCommand, "E25"},
    {&EditionSettings::showWebsiteDescription, "E00, E40-E42"},
    {&EditionSettings::lockPageFileNameField, "E01-E09, E17-E20, E22-E25, E29, E32-E33"},
    {&EditionSettings::lockPageTitleField, "E01-E09, E29, E32-E33"},
    {&EditionSettings::allowTransparentExport, "E06-E07"},
    {&EditionSettings::hidePageChooserInLinkPopover, "E06-E07, E27"},
    {&EditionSettings::exactContentExtent, "E06-E07"},
    {&EditionSettings::selectableTableCells, "E01-E09, E19-E21, E25, E27-E30, E40-E42"},
    {&EditionSettings::hidePageListingTopBar, "E21, E40-E42"},
    {&EditionSettings::singleDocumentMode, "E02-E03, E07, E23-E24, E27-E29, E31, E40-E42"},
    {&EditionSettings::tablesHoldImages, "E01-E08, E20, E25, E27-E30"},
    {&EditionSettings::sectionAwarePaste, "E01-E05, E27-E30"},
    {&EditionSettings::drawTableCellGuides, "E01-E05, E27-E29"},
    {&EditionSettings::hideArrangeCommands, "E01-E05, E27-E29"},
    {&EditionSettings::hideGroupCommands, "E01-E05, E27-E29"},
    {&EditionSettings::hideAlignLeftEdges, "E01-E05, E27-E29"},
    {&EditionSettings::hideAlignRightEdges, "E01-E05, E27-E29"},
    {&EditionSettings::hideMakeSameWidth, "E01-E05, E27-E29"},
    {&EditionSettings::hideMakeSameSize, "E01-E05, E27-E29"},
    {&EditionSettings::hideCenterGroupCommand, "E01-E05, E27-E29"},
    {&EditionSettings::hideDuplicateCommand, "E01-E05, E27-E29"},
    {&EditionSettings::hideAlignHorizontalSpacing, "E01-E05, E27-E29"},
    {&EditionSettings::hideAlignHorizontalCenters, "E01-E05, E27-E29"},
    {&EditionSettings::hideAlignVerticalCenters, "E01-E05, E27-E29"},
    {&EditionSettings::hideLockCommands, "E01-E05, E27-E29"},
    {&EditionSettings::hideCropImageCommand, "E01-E05, E27-E29"},
    {&EditionSettings::hideLinkSlideCommand, "E01-E05, E27-E29"},
    {&EditionSettings::hideAutoSlideshowCommand, "E01-E05, E27-E29"},
    {&EditionSettings::noReceivedPagesFolder, "E34"},
    {&EditionSettings::templateViewerMode, "E28-E29"},
    {&EditionSettings::offerEditorTypeChoice, "E06, E20"},
    {&EditionSettings::autoRealignFormOptions, "E00-E04, E16, E30-E31"},
    {&EditionSettings::redrawOnEveryChange, "E06-E07, E09, E19-E23, E25, E40-E42"},
};

// Each piece but the last ends in a space because the compiler joins adjacent literals: without it
// EE799F at the end of the first piece and CD6889 at the start of the second would fuse into one
// entry. The text has 34 pieces of 16 entries, 544 in all. paletteB() inserts at fixed positions
// in this list, so adding or removing an entry here shifts the places where its extra colours
// land. The first entry, CLEAR0, is not a hex number, so not every entry can be parsed as one.
const char *const kPaletteA =
    "CLEAR0 B0171F DC143C FFB6C1 FFAEB9 EEA2AD CD8C95 8B5F65 FFC0CB FFB5C5 EEA9B8 CD919E 8B636C DB7093 FF82AB EE799F "
    "CD6889 8B475D FFF0F5 EEE0E5 CDC1C5 8B8386 FF3E96 EE3A8C CD3278 8B2252 FF69B4 FF6EB4 EE6AA7 CD6090 8B3A62 872657 "
    "FF1493 EE1289 CD1076 8B0A50 FF34B3 EE30A7 CD2990 8B1C62 C71585 D02090 DA70D6 FF83FA EE7AE9 CD69C9 8B4789 D8BFD8 "
    "FFE1FF EED2EE CDB5CD 8B7B8B FFBBFF EEAEEE CD96CD 8B668B DDA0DD EE82EE FF00FF EE00EE CD00CD 8B008B 800080 BA55D3 "
    "E066FF D15FEE B452CD 7A378B 9400D3 9932CC BF3EFF B23AEE 9A32CD 68228B 4B0082 8A2BE2 9B30FF 912CEE 7D26CD 551A8B "
    "9370DB AB82FF 9F79EE 8968CD 5D478B 483D8B 8470FF 7B68EE 6A5ACD 836FFF 7A67EE 6959CD 473C8B F8F8FF E6E6FA 0000FF "
    "0000EE 0000CD 00008B 800000 191970 3D59AB 4876FF 436EEE 3A5FCD 27408B 6495ED B0C4DE CAE1FF BCD2EE A2B5CD 6E7B8B "
    "778899 708090 C6E2FF B9D3EE 9FB6CD 6C7B8B 1E90FF 1C86EE 1874CD 104E8B F0F8FF 4682B4 63B8FF 5CACEE 4F94CD 36648B "
    "87CEFA B0E2FF A4D3EE 8DB6CD 607B8B 87CEFF 7EC0EE 6CA6CD 4A708B 87CEEB 00BFFF 00B2EE 009ACD 00688B 33A1C9 ADD8E6 "
    "BFEFFF B2DFEE 9AC0CD 68838B B0E0E6 98F5FF 8EE5EE 7AC5CD 53868B 00F5FF 00E5EE 00C5CD 00868B 5F9EA0 00CED1 F0FFFF "
    "E0EEEE C1CDCD 838B8B E0FFFF D1EEEE B4CDCD 7A8B8B BBFFFF AEEEEE 96CDCD 668B8B 2F4F4F 97FFFF 8DEEEE 79CDCD 528B8B "
    "00FFFF 00EEEE 00CDCD 008B8B 808000 48D1CC 20B2AA 03A89E 40E0D0 808A87 00C78C 7FFFD4 76EEC6 66CDAA 458B74 00FA9A "
    "F5FFFA 00FF7F 00EE76 00CD66 008B45 3CB371 54FF9F 4EEE94 43CD80 2E8B57 00C957 BDFCC9 3D9140 F0FFF0 E0EEE0 C1CDC1 "
    "838B83 8FBC8F C1FFC1 B4EEB4 9BCD9B 698B69 98FB98 9AFF9A 90EE90 7CCD7C 548B54 32CD32 228B22 00FF00 00EE00 00CD00 "
    "008B00 640000 308014 7CFC00 7FFF00 76EE00 66CD00 458B00 ADFF2F CAFF70 BCEE68 A2CD5A 6E8B3D 556B2F 6B8E23 C0FF3E "
    "B3EE3A 9ACD32 698B22 FFFFF0 EEEEE0 CDCDC1 8B8B83 F5F5DC FFFFE0 EEEED1 CDCDB4 8B8B7A FAFAD2 FFFF00 EEEE00 CDCD00 "
    "8B8B00 808069 BDB76B FFF68F EEE685 CDC673 8B864E F0E68C EEE8AA FFFACD EEE9BF CDC9A5 8B8970 FFEC8B EEDC82 CDBE70 "
    "8B814C E3CF57 FFD700 EEC900 CDAD00 8B7500 FFF8DC EEE8CD CDC8B1 8B8878 DAA520 FFC125 EEB422 CD9B1D 8B6914 B8860B "
    "FFB90F EEAD0E CD950C 8B6508 FFA500 EE9A00 CD8500 8B5A00 FFFAF0 FDF5E6 F5DEB3 FFE7BA EED8AE CDBA96 8B7E66 FFE4B5 "
    "FFEFD5 FFEBCD FFDEAD EECFA1 CDB38B 8B795E FCE6C9 D2B48C 9C661F FF9912 FAEBD7 FFEFDB EEDFCC CDC0B0 8B8378 DEB887 "
    "FFD39B EEC591 CDAA7D 8B7355 FFE4C4 EED5B7 CDB79E 8B7D6B E3A869 ED9121 FF8C00 FF7F00 EE7600 CD6600 8B4500 FF8000 "
    "FFA54F EE9A49 CD853F 8B5A2B FAF0E6 FFDAB9 EECBAD CDAF95 8B7765 FFF5EE EEE5DE CDC5BF 8B8682 F4A460 C76114 D2691E "
    "FF7F24 EE7621 CD661D 8B4513 FF7D40 FF6103 8A360F A0522D FF8247 EE7942 CD6839 8B4726 FFA07A EE9572 CD8162 8B5742 "
    "FF7F50 FF4500 EE4000 CD3700 8B2500 5E2612 E9967A FF8C69 EE8262 CD7054 8B4C39 FF7256 EE6A50 CD5B45 8B3E2F 8A3324 "
    "FF6347 EE5C42 CD4F39 8B3626 FA8072 FFE4E1 EED5D2 CDB7B5 8B7D7B FFFAFA EEE9E9 CDC9C9 8B8989 BC8F8F FFC1C1 EEB4B4 "
    "CD9B9B 8B6969 F08080 CD5C5C FF6A6A EE6363 8B3A3A CD5555 A52A2A FF4040 EE3B3B CD3333 8B2323 B22222 FF3030 EE2C2C "
    "CD2626 8B1A1A FF0000 EE0000 CD0000 8B0000 8E388E 7171C6 7D9EC0 388E8E 71C671 8E8E38 C5C1AA C67171 000000 555555 "
    "515151 5B5B5B 848484 8E8E8E AAAAAA B7B7B7 C1C1C1 EAEAEA F4F4F4 FFFFFF F5F5F5 DCDCDC D3D3D3 C0C0C0 A9A9A9 808080 "
    "696969 FCFCFC FAFAFA F7F7F7 F2F2F2 F0F0F0 EDEDED EBEBEB E8E8E8 E5E5E5 E3E3E3 E0E0E0 DEDEDE DBDBDB D9D9D9 D6D6D6 "
    "D4D4D4 D1D1D1 CFCFCF CCCCCC C9C9C9 C7C7C7 C4C4C4 C2C2C2 BFBFBF BDBDBD BABABA B8B8B8 B5B5B5 B3B3B3 B0B0B0 ADADAD "
    "ABABAB A8A8A8 A6A6A6 A3A3A3 A1A1A1 9E9E9E 9C9C9C 999999 969696 949494 919191 8F8F8F 8C8C8C 8A8A8A 878787 858585 "
    "828282 7F7F7F 7D7D7D 7A7A7A 787878 757575 737373 707070 6E6E6E 6B6B6B 666666 636363 616161 5E5E5E 5C5C5C 595959 "
    "575757 545454 525252 4F4F4F 4D4D4D 4A4A4A 474747 454545 424242 404040 3D3D3D 3B3B3B 383838 363636 333333 303030 "
    "2E2E2E 2B2B2B 292929 262626 242424 212121 1F1F1F 1C1C1C 1A1A1A 171717 141414 121212 0F0F0F 0D0D0D 0A0A0A 505050";

// Stands apart from palette A and has an order of its own. paletteB() does not draw on it, so a
// change here moves no position in the other two palettes. As in palette A, CLEAR0 comes first,
// and the space at the end of a piece keeps its last colour apart from the next piece.
const char *const kPaletteC =
    "CLEAR0 FFFFFF F5F5F5 DCDCDC D3D3D3 C0C0C0 555555 808080 696969 000000 FFB6C1 FFC0CB DC143C FFF0F5 DB7093 FF69B4 "
    "FF1493 C71585 DA70D6 D8BFD8 DDA0DD EE82EE FF00FF 8B008B 800080 BA55D3 9400D3 9932CC 4B0082 8A2BE2 9370DB 7B68EE "
    "6A5ACD 483D8B E6E6FA F8F8FF 0000FF 0000CD 191970 00008B 000080 4169E1 6495ED B0C4DE 778899 708090 1E90FF F0F8FF "
    "4682B4 87CEFA 87CEEB 00BFFF ADD8E6 B0E0E6 5F9EA0 F0FFFF E0FFFF AFEEEE 00FFFF 00CED1 2F4F4F 008B8B 008080 48D1CC "
    "20B2AA 40E0D0 7FFFD4 66CDAA 00FA9A F5FFFA 00FF7F 3CB371 2E8B57 F0FFF0 90EE90 98FB98 8FBC8F 32CD32 00FF00 228B22 "
    "008000 006400 7FFF00 7CFC00 ADFF2F 556B2F 9ACD32 6B8E23 F5F5DC FAFAD2 FFFFF0 FFFFE0 FFFF00 808000 BDB76B FFFACD "
    "EEE8AA F0E68C FFD700 FFF8DC DAA520 B8860B FFFAF0 FDF5E6 F5DEB3 FFE4B5 FFA500 FFEFD5 FFEBCD FFDEAD FAEBD7 D2B48C "
    "DEB887 FFE4C4 FF8C00 FAF0E6 CD853F FFDAB9 F4A460 D2691E 8B4513 FFF5EE A0522D FFA07A FF7F50 FF4500 E9967A FF6347 "
    "FFE4E1 FA8072 FFFAFA F08080 BC8F8F CD5C5C FF0000 A52A2A B22222 8B0000 800000 CC0000";

// Cuts the text at spaces and drops empty parts, so a doubled or trailing space adds no blank
// entry and does not shift the positions after it. The order of the text becomes the order of the
// palette, and repeated colours are kept.
QStringList splitPalette(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Takes the paper name as given. The change from "US Letter" to "na-letter" is made only in
// parseLabelTemplates(), so the lists below must already use the final name. Inch marks are part
// of a description, and LabelTemplateHelper compares by all four strings, so changing even one
// mark makes a different template.
LabelTemplateHelper sheet(const char *description, const char *paper)
{
    return LabelTemplateHelper{QString(""), QString(""), QString::fromUtf8(description), QString::fromUtf8(paper)};
}

} // namespace

// Returns a reference into the constant table, which lasts as long as the program. The default
// branch is a valid argument too: row(43) gives E43, whose display name, template folder and logo
// are null. Named editions have null columns as well, for example the type code of E10, so a
// caller has to expect null pointers in the text columns.
const EditionRow &row(int edition)
{
    // Q_ASSERT does nothing when QT_NO_DEBUG is defined, so keeping the number in range is the
    // caller's duty; beyond the default row the index would leave the array. Numbers returned by
    // editionForName() meet the condition.
    Q_ASSERT(edition >= 0 && edition <= kDefaultEdition);
    return kRows[edition];
}

// Compares the whole name, case included, row by row, and stops at the first match. "Brask" fails
// on E00 and matches E01, while "Brask 2" runs on past E01 to E04. "brask" finds nothing and gives
// the default number, so the result can be passed to row() whatever the name was. If two rows
// shared a display name, the later one could not be chosen.
int editionForName(const QString &name)
{
    // An unset name goes straight to the default branch, the one row that has no display name to
    // compare with.
    if (name.isNull())
        return kDefaultEdition;
    // Stops before the default row at the end of the table, which is reached by the fallback below
    // and not by comparison.
    for (int e = 0; e < kEditionCount; ++e) {
        // Keep display names in plain ASCII: they are read as Latin-1 here but as UTF-8 in
        // displayNames(). The two readings agree for ASCII; an accented letter would be listed in
        // one form and compared in another.
        if (name == QLatin1String(kRows[e].displayName))
            return e;
    }
    return kDefaultEdition;
}

// Returns the names in order of edition number, so the entry at index 4 is "Brask 2" and a
// position in this list is also a valid argument for row(). The default branch is left out because
// its name is null. The list is built anew on each call and belongs to the caller.
QStringList displayNames()
{
    QStringList names;
    for (int e = 0; e < kEditionCount; ++e)
        names.append(QString::fromUtf8(kRows[e].displayName));
    return names;
}

// Each row joins a pointer to a bool member of EditionSettings with the list of editions that turn
// it on. A caller can therefore walk the table, ask editionInSet() and set the field without
// naming it: the row for photoGalleryEdition has "E11-E12", so the answer is true for 11 and 12
// alone. kFlags is filled during static initialisation, so static objects in other source files
// cannot count on its contents while they are being built.
const QList<FlagRow> &flagRows() { return kFlags; }

// Tells whether an edition falls in a list such as "E06-E07, E27". A part between commas is a
// single number, a range with both ends included, or the word default. For edition 7 the first
// part covers 6 to 7 and the answer is true; edition 26 fails 6 to 7, then 27 to 27, and ends
// false. Parts may stand in any order and may overlap, since the first hit decides.
bool editionInSet(int edition, const char *editions)
{
    // Skipping empty parts is what makes an empty list match nothing. With them kept, it would
    // yield one empty part whose number reads as 0, and edition 0 would count as a member.
    const QStringList parts = QString::fromLatin1(editions).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &raw : parts) {
        // The lists have a space after each comma. If it stayed, mid(1) below would drop the space
        // instead of the letter, and "E27" would fail to convert and read as 0.
        const QString part = raw.trimmed();
        // Tested before the numbers are read because the word holds none: mid(1) would leave
        // "efault", which converts to 0 and would match edition 0.
        if (part == QLatin1String("default")) {
            if (edition == kDefaultEdition)
                return true;
            // The word says nothing about a numbered edition, but a later part may still contain
            // it, so the search goes on.
            continue;
        }
        // A single edition yields one end, which then serves as both first and last: "E25" becomes
        // 25 to 25. A range yields two: "E17-E26" becomes 17 to 26.
        const QStringList ends = part.split(QLatin1Char('-'));
        Q_ASSERT(ends.size() == 1 || ends.size() == 2);
        // mid(1) removes the letter E. toInt() reads in base 10 unless told otherwise, so the
        // leading zero in "E08" is harmless and gives 8. Text that is not a number also gives 0,
        // so each part must be one letter followed by digits.
        const int first = ends.first().mid(1).toInt();
        const int last = ends.last().mid(1).toInt();
        // Both ends belong to the range. The smaller number has to come first: a range written as
        // "E09-E06" would contain no edition at all.
        if (edition >= first && edition <= last)
            return true;
    }
    return false;
}

// Splits the text on the first call and keeps the result, so later calls return the same list
// without parsing again. The caller gets a const reference to shared data and has to copy the list
// before changing it, as paletteB() does. Being a local static, the list is ready whenever it is
// first asked for, even while other static objects are still being built.
const QStringList &paletteA()
{
    static const QStringList palette = splitPalette(kPaletteA);
    return palette;
}

// Grows the 544 entries of palette A to 551. The work is done once, inside the lambda that
// initialises the static, and later calls return the finished list.
const QStringList &paletteB()
{
    // Palette A with seven repeated colours added; positions count from 1 in B.
    static const QStringList palette = [] {
        // A copy: Qt shares the data until the first insert and then detaches p, so palette A
        // itself keeps its 544 entries.
        QStringList p = paletteA();
        // Kept in rising order of position. An insert pushes later colours back by one but leaves
        // earlier ones alone, so a position counted in the finished list is already right when its
        // turn comes. In another order colours would land elsewhere: inserting at 226 after 260
        // would push 808000 on to 261.
        const struct { int position; const char *colour; } added[] = {
            {226, "800000"}, {260, "808000"}, {425, "800000"}, {456, "F5F5F5"},
            {511, "696969"}, {549, "808080"}, {551, "303030"},
        };
        // insert() counts from 0, hence the minus one: position 226 goes in at index 225. The end
        // of the table shows the limit. 808080 goes in at index 548 of 549 entries, just before
        // the closing 505050, and 303030 at index 550 of 550 entries, which appends it. An index
        // beyond the size is not allowed, so palette A cannot become shorter without changing
        // these positions.
        for (const auto &a : added)
            p.insert(a.position - 1, QString::fromLatin1(a.colour));
        return p;
    }();
    return palette;
}

// Parsed once and then shared, in the same way as paletteA(), so a caller that wants other colours
// has to work on a copy.
const QStringList &paletteC()
{
    static const QStringList palette = splitPalette(kPaletteC);
    return palette;
}

// Ten entries, the same length as the other title lists and as each font and colour set below, so
// an index from 0 to 9 is valid in whichever of them an edition combines.
QStringList placeholderCategoryTitles()
{
    QStringList titles;
    for (int i = 0; i < 10; ++i)
        titles.append(QStringLiteral("abc"));
    return titles;
}

// Six named categories, then four entries with the same text that fill the list to ten. Because
// those four are equal, a category cannot be identified by its title alone; only the index, 6 to
// 9, tells them apart.
QStringList patientCategoryTitles()
{
    return {"Visit Notes", "Allergy", "Diagnosis", "Prescription", "Medical Conditions", "Observations",
            "Note Category", "Note Category", "Note Category", "Note Category"};
}

// Has the same shape as patientCategoryTitles(): six names, then four equal fillers. Where titles
// are read beside a font or colour set by index, a title inserted in the middle moves the ones
// after it onto other fonts and colours.
QStringList animalPatientCategoryTitles()
{
    return {"Booster Shots", "Vaccines", "Annual Health Check", "Blood Test", "Surgeries", "Minor Procedures",
            "Note Category", "Note Category", "Note Category", "Note Category"};
}

// Six names and four fillers again. Replacing a filler with a new category keeps the length at
// ten, while appending one would create an index 10 that the font and colour sets do not have.
QStringList studentCategoryTitles()
{
    return {"Attendance", "Classes", "Grades and Assessment", "Discipline Records", "Communications", "Special Notes",
            "Note Category", "Note Category", "Note Category", "Note Category"};
}

// Picks ten font names by set number. Sets 1 and 2 give each font to two neighbours, index 0 and
// 1, then 2 and 3, and so on; set 3 has ten different fonts; sets 4 and 5 use one font throughout.
// Any other number, 0 included, gives an empty list, so check before indexing. Assigned to an
// EditionList field, that empty list still makes the field present, and isAbsent() returns false.
QStringList categoryFontSet(int set)
{
    switch (set) {
    // The pairs line up with set 1 of the two colour functions, where index 2 and 3, for example,
    // are one colour shown both ways round.
    case 1:
        return {"Poiret One", "Poiret One", "Actor", "Actor", "Cabin", "Cabin", "Mate SC", "Mate SC", "Raleway", "Raleway"};
    case 2:
        return {"Helvetica Neue", "Helvetica Neue", "Impact", "Impact", "Heiti TC", "Heiti TC", "Futura", "Futura",
                "Gill Sans", "Gill Sans"};
    // These are names only. Nothing here checks that a font is installed on the machine.
    case 3:
        return {"Marlett", "Impact", "Noteworthy", "Stencil", "Caflisch Script Pro", "Heiti TC", "Phosphate",
                "Nanum Brush Script", "PilGi", "Rosewood Std"};
    case 4:
        // The constructor with a count makes ten copies of the one name, so the length agrees with
        // the sets that are written out.
        return QStringList(10, QStringLiteral("Helvetica Neue"));
    case 5:
        return QStringList(10, QStringLiteral("Heiti TC"));
    }
    return {};
}

// Set 1 mirrors set 1 of categoryBackgroundColors() at the same index. Its entries come in pairs,
// first a colour on white, then white on that colour: index 2 is 8B0000 text on FFFFFF, index 3 is
// FFFFFF text on 8B0000. Changing one of the two lists alone can leave text in the same colour as
// its background. Set numbers other than 1 and 2 give an empty list.
QStringList categoryTextColors(int set)
{
    if (set == 1)
        return {"555555", "FFFFFF", "8B0000", "FFFFFF", "FF8C00", "FFFFFF", "4682B4", "FFFFFF", "228B22", "FFFFFF"};
    // This set has no mirrored pairs; each text colour suits the background at its own index. The
    // dark 241301 stands at index 5 and 8, over BDB76B and F0F8FF, and FFFFFF stands at index 9
    // over 000000. Reordering one list therefore means reordering the other.
    if (set == 2)
        return {"555555", "D2691E", "FFFFFF", "FFFFFF", "FFFFFF", "241301", "FFFFFF", "FFFFFF", "241301", "FFFFFF"};
    return {};
}

// Keeps step with categoryTextColors(): entries with the same set number and index belong
// together. In set 1 an even index is white and the odd index after it repeats the text colour
// just used, so index 4 is FFFFFF behind FF8C00 and index 5 is FF8C00 behind FFFFFF. The values
// carry no leading # sign, so code that needs one has to add it. An unknown set number gives an
// empty list.
QStringList categoryBackgroundColors(int set)
{
    if (set == 1)
        return {"FFFFFF", "555555", "FFFFFF", "8B0000", "FFFFFF", "FF8C00", "FFFFFF", "4682B4", "FFFFFF", "228B22"};
    // Take text and background from the same set number. Text of set 1 on these backgrounds would
    // put FFFFFF on FDF5E6 at index 1, which is nearly white on white.
    if (set == 2)
        return {"FFFFFF", "FDF5E6", "737274", "840808", "778899", "BDB76B", "8B4513", "D2691E", "F0F8FF", "000000"};
    return {};
}

// Gives eleven tags, or twelve when the company name is asked for. The extra tag is appended at
// the end, so index 0 to 10 stand for the same tags with either argument. The square brackets are
// part of each string, so a search for a tag in text has to include them.
QStringList personalizationTags(bool withCompanyName)
{
    QStringList tags = {"[FIRST_NAME]", "[LAST_NAME]", "[TITLE]", "[JOB_TITLE]", "[STREET]", "[CITY]",
                        "[STATE]", "[ZIPCODE]", "[COUNTRY]", "[EMAIL]", "[PHONE]"};
    if (withCompanyName)
        tags.append(QStringLiteral("[COMPANY_NAME]"));
    return tags;
}

// Set 1 has 11 names, set 2 the first 10 of them, and set 3 has 16. Set 3 is not set 1 with names
// added at the end: its five extra pet fields stand in between, so Notes is at index 9 in set 1
// but at index 14 in set 3. An index taken from one set must not be used in another; look a field
// up by its name. An unknown set number gives an empty list.
QStringList recordFieldSet(int set)
{
    switch (set) {
    case 1:
        return {"Owner First Name", "Owner Last Name", "Owner Home Phone Number", "Owner Cell Phone Number",
                "Owner Email", "Owner Address", "Pet Sex", "Pet Chart Number", "Pet Birth Date", "Notes",
                "Birth Date Status"};
    case 2: {
        // Derived from set 1 so that the two cannot drift apart. removeLast() takes out Birth Date
        // Status only because that name stands last there. A name appended to set 1 would be
        // removed in its place, and Birth Date Status would then appear in set 2.
        QStringList names = recordFieldSet(1);
        names.removeLast();
        return names;
    }
    case 3:
        return {"Owner First Name", "Owner Last Name", "Owner Home Phone Number", "Owner Cell Phone Number",
                "Owner Email", "Owner Address", "Pet Name", "Pet Sex", "Pet Breed", "Pet Microchip Number",
                "Pet Chart Number", "Pet Birth Date", "Pet Color", "Pet Neuter Status", "Notes", "Birth Date Status"};
    }
    return {};
}

// Twenty entries. The first sixteen are pairs on the same paper, landscape before portrait, and
// since both of a pair have the same paper name, only the description tells the direction. The
// four post cards at the end have a paper of the card's own size, such as "4 x 6".
QList<LabelTemplateHelper> flyerTemplates()
{
    return {
        sheet("US Letter - Landscape", "na-letter"),
        sheet("US Letter - Portrait", "na-letter"),
        sheet("US Legal - Landscape", "na-legal"),
        sheet("US Legal - Portrait", "na-legal"),
        sheet("Tabloid - Landscape", "Tabloid"),
        sheet("Tabloid - Portrait", "Tabloid"),
        sheet("Tabloid Oversize - Landscape", "Tabloid-Oversize"),
        sheet("Tabloid Oversize - Portrait", "Tabloid-Oversize"),
        sheet("A3 - Landscape", "A3"),
        sheet("A3 - Portrait", "A3"),
        sheet("A4 - Landscape", "A4"),
        sheet("A4 - Portrait", "A4"),
        sheet("A5 - Landscape", "A5"),
        sheet("A5 - Portrait", "A5"),
        sheet("B5 - Landscape", "B5"),
        sheet("B5 - Portrait", "B5"),
        sheet("Post Card - 4\" x 6\"", "4 x 6"),
        sheet("Post Card - 5\" x 7\"", "5 x 7"),
        sheet("Post Card - 6\" x 9\"", "6 x 9"),
        sheet("Post Card - 6\" x 11\"", "6 x 11"),
    };
}

// Twelve entries: four folds each for Letter, A4 and A5, in the same order every time, horizontal
// half, vertical half, horizontal quarter, vertical quarter. The paper names the sheet before
// folding, while the inches in the description give one side of the folded card. A Letter sheet of
// 8.5 x 11 folded once gives 8.5 x 5.5, and folded again 4.25 x 5.5, yet its paper stays
// na-letter.
QList<LabelTemplateHelper> foldingCardTemplates()
{
    return {
        sheet("Card - Letter Sheet Horizontal Half Fold (8.5\" x 5.5\")", "na-letter"),
        sheet("Card - Letter Sheet Vertical Half Fold (5.5\" x 8.5\")", "na-letter"),
        sheet("Card - Letter Sheet Horizontal Quarter Fold (5.5\" x 4.25\")", "na-letter"),
        sheet("Card - Letter Sheet Vertical Quarter Fold (4.25\" x 5.5\")", "na-letter"),
        sheet("Card - A4 Sheet Horizontal Half Fold (8.3\" x 5.85\")", "A4"),
        sheet("Card - A4 Sheet Vertical Half Fold (5.85\" x 8.3\")", "A4"),
        sheet("Card - A4 Sheet Horizontal Quarter Fold (5.85\" x 4.15\")", "A4"),
        sheet("Card - A4 Sheet Vertical Quarter Fold (4.15\" x 5.85\")", "A4"),
        sheet("Card - A5 Sheet Horizontal Half Fold (8.3\" x 2.9\")", "A5"),
        sheet("Card - A5 Sheet Vertical Half Fold (4.15\" x 5.8\")", "A5"),
        sheet("Card - A5 Sheet Horizontal Quarter Fold (4.15\" x 2.9\")", "A5"),
        sheet("Card - A5 Sheet Vertical Quarter Fold (2.9\" x 4.15\")", "A5"),
    };
}

// Portrait comes first here, the other way round from flyerTemplates(), so the first entry is a
// portrait Letter page. The paper does not identify an entry: na-letter covers full Letter pages
// in an HD and a 72 DPI form and also small formats such as 3.5 x 4.3. The description does, down
// to its ending, since "A4 - Portrait HD" and "A4 - Portrait - 72 DPI" differ only there.
QList<LabelTemplateHelper> manualTemplates()
{
    return {
        sheet("US Letter - Portrait HD", "na-letter"),
        sheet("US Letter - Landscape HD", "na-letter"),
        sheet("US Legal - Portrait HD", "na-legal"),
        sheet("US Legal - Landscape HD", "na-legal"),
        sheet("Tabloid - Portrait", "Tabloid"),
        sheet("Tabloid - Landscape", "Tabloid"),
        sheet("Tabloid Oversize - Portrait", "Tabloid-Oversize"),
        sheet("Tabloid Oversize - Landscape", "Tabloid-Oversize"),
        sheet("A3 - Portrait", "A3"),
        sheet("A3 - Landscape", "A3"),
        sheet("A4 - Portrait HD", "A4"),
        sheet("A4 - Landscape HD", "A4"),
        sheet("US Letter - Portrait - 72 DPI", "na-letter"),
        sheet("US Letter - Landscape - 72 DPI", "na-letter"),
        sheet("US Legal - Portrait - 72 DPI", "na-legal"),
        sheet("US Legal - Landscape - 72 DPI", "na-legal"),
        sheet("A4 - Portrait - 72 DPI", "A4"),
        sheet("A4 - Landscape - 72 DPI", "A4"),
        sheet("3.5\" x 4.3\" HD", "na-letter"),
        sheet("4.3\" x 3.5\" HD", "na-letter"),
        sheet("4.25\" x 5.5\" HD", "na-letter"),
        sheet("5.5\" x 4.25\" HD", "na-letter"),
        sheet("4.15\" x 5.85\" HD", "A4"),
        sheet("5.85\" x 4.15\" HD", "A4"),
        sheet("5\" x 7\" HD", "na-letter"),
        sheet("7\" x 5\" HD", "na-letter"),
        sheet("5.5\" x 8.5\" HD", "na-letter"),
        sheet("8.5\" x 5.5\" HD", "na-letter"),
        sheet("6\" x 11\" HD", "na-letter"),
        sheet("11\" x 6\" HD", "na-letter"),
        sheet("4.75\" x 4.75\" HD", "na-letter"),
        sheet("6\" x 6\" HD", "na-letter"),
        sheet("7\" x 7\" HD", "na-letter"),
        sheet("8\" x 8\" HD", "na-letter"),
        sheet("12\" x 12\" HD", "na-letter"),
    };
}

// Ten layouts: five with no direction in the text, then the same five as portrait in the same
// order. The portrait form of an entry is therefore five places further on: index 2 is 8 cards per
// Letter sheet and index 7 is 8 portrait cards per Letter sheet. The paper is the whole sheet that
// carries the cards, not the size of one card.
QList<LabelTemplateHelper> businessCardTemplates()
{
    return {
        sheet("Business Card - 10 Per Letter Sheet", "na-letter"),
        sheet("Business Card - 10 Per Letter Sheet With Center Margin", "na-letter"),
        sheet("Business Card - 8 Per Letter Sheet", "na-letter"),
        sheet("Business Card - 10 Per A4 Sheet", "A4"),
        sheet("Business Card - 8 Per A4 Sheet", "A4"),
        sheet("Business Card - 10 Portrait Per Letter Sheet", "na-letter"),
        sheet("Business Card - 10 Portrait Per Letter Sheet With Center Margin", "na-letter"),
        sheet("Business Card - 8 Portrait Per Letter Sheet", "na-letter"),
        sheet("Business Card - 10 Portrait Per A4 Sheet", "A4"),
        sheet("Business Card - 8 Portrait Per A4 Sheet", "A4"),
    };
}

// The descriptions repeat the last four of flyerTemplates(), but the paper here is a full sheet:
// the 4 x 6 card has na-letter in this list and "4 x 6" in that one. A description alone therefore
// does not settle the paper, and code that remembers a choice needs the paper size with it.
QList<LabelTemplateHelper> postCardTemplates()
{
    return {
        sheet("Post Card - 4\" x 6\"", "na-letter"),
        sheet("Post Card - 5\" x 7\"", "na-letter"),
        sheet("Post Card - 6\" x 9\"", "A4"),
        sheet("Post Card - 6\" x 11\"", "A4"),
    };
}

// Each envelope is its own paper, so the four paper names all differ, unlike the card lists above,
// where one sheet serves several layouts. The Monarch description does not begin with "Envelope"
// as the other three do, so that word cannot be used to recognise the group.
QList<LabelTemplateHelper> envelopeTemplates()
{
    return {
        sheet("Envelope #10 4.125\" x 9.5\"", "na-number-10-envelope"),
        sheet("Envelope DL 4.4\" x 8.8\"", "iso-designated-long-envelope"),
        sheet("Monarch 3.875\" x 7.5\"", "monarch-envelope"),
        sheet("Envelope #9 3.875\" x 8.875\"", "na-number-9-envelope"),
    };
}

// Turns lines of brand, template number, description and paper into records. The line "Brand, 100,
// Ten Up, US Letter" becomes Brand, 100, Ten Up and na-letter. Blank and short lines are dropped
// without a message, so the result can hold fewer records than the text has lines, and an empty
// text gives no records. There is no quoting: a comma inside a description would push its second
// half into the paper field. Fields after the fourth are ignored.
QList<LabelTemplateHelper> parseLabelTemplates(const QString &text)
{
    QList<LabelTemplateHelper> templates;
    // A carriage return and a line feed each end a line, so all the common line endings work. The
    // two together leave an empty string between them, which the blank test below removes.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // Empty parts are kept here, so "a,,c,A4" still has four fields: the number is empty and
        // the paper stays in fourth place.
        const QStringList fields = line.split(QLatin1Char(','));
        // Must come before the four at() calls, which need an index inside the list.
        if (fields.size() < 4)
            continue; // too short to describe a template
        LabelTemplateHelper t;
        // Trimming removes the spaces that may follow the commas; the exact comparison with "US
        // Letter" below depends on it.
        t.brand = fields.at(0).trimmed();
        t.templateNumber = fields.at(1).trimmed();
        t.templateDescription = fields.at(2).trimmed();
        t.paperSize = fields.at(3).trimmed();
        // Brings the paper to the name that the built-in lists use. Only this exact spelling is
        // changed: "A4" passes through as it is, and so would "us letter".
        if (t.paperSize == QLatin1String("US Letter"))
            t.paperSize = QStringLiteral("na-letter");
        // Nothing checks for duplicates, so a template listed on two lines gives two records.
        templates.append(t);
    }
    // Template numbers compare as plain strings; equal numbers keep file order.
    return DataCentre::sortArrayBy(
        templates, [](const LabelTemplateHelper &t) { return t.templateNumber; }, true);
}

} // namespace EditionTables
