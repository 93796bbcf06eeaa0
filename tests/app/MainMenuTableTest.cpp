// The main menu of every edition: what each hides, retitles and re-targets,
// checked against the edition tables written out here by hand, item by item.
#include "app/MainMenuTable.h"
#include "edition/EditionTables.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <set>
#include <vector>

namespace {

// Items hidden in every recognised edition but the ones listed.
const std::vector<std::pair<QString, std::set<int>>> kVisibleOnlyIn = {
    {QStringLiteral("addBranchMenuItem"), {13, 14}},
    {QStringLiteral("addInBaseTemplate"), {1, 30}},
    {QStringLiteral("addInNewBlankForm"), {1, 2, 5, 16, 17}},
    {QStringLiteral("addInNewBlankPage"), {1, 11, 13, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("addNewBlankGroupMenuItem"), {1, 6, 7, 8, 9, 10, 11, 20, 21, 25, 28, 29, 30, 31, 32, 33, 34, 35, 36}},
    {QStringLiteral("addNewDirectlyFromTemplateMenuItem"), {18, 19, 22, 23, 24}},
    {QStringLiteral("addNewFormObjectMenuItem"), {1, 2, 3, 4, 5, 6, 16, 17}},
    {QStringLiteral("addNewGalleryMenuItem"), {1, 2, 3, 4, 5, 6, 11}},
    {QStringLiteral("addNewLineMenuItem"), {13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("addNewParentMenuItem"), {1, 7, 11, 13, 14, 16, 18, 19, 31, 32, 33, 34, 35, 36}},
    {QStringLiteral("addNewPatientMenuItem"), {31, 32, 33, 34, 35, 36, 37, 42}},
    {QStringLiteral("addNewPersonalizationMenuItem"), {12, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("addNewSlideshowMenuItem"), {1, 2, 3, 4, 5, 6, 11, 13, 14}},
    {QStringLiteral("addNewSnippetMenuItem"), {1, 2, 3, 4, 5, 6}},
    {QStringLiteral("addNewTableSiteMapHMenuItem"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18}},
    {QStringLiteral("addNewTableSiteMapMenuItem"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18}},
    {QStringLiteral("addNewZibLinkMenuItem"), {1, 2, 3, 4, 5, 6}},
    {QStringLiteral("addressBookMenuItem"), {13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("canvasSizeMenuItem"), {1}},
    {QStringLiteral("customizeCategoriesMenuItem"), {31, 32, 33, 34, 35, 36, 37, 42}},
    {QStringLiteral("exportAllToPDFMenuItem"), {}},
    {QStringLiteral("exportAllToRawFilesMenuItem"), {1, 2, 3, 4, 5, 6, 7, 11, 16, 37}},
    {QStringLiteral("exportDifferentLabelMenuItem"), {18, 19, 21, 22, 23, 24, 25}},
    {QStringLiteral("exportPagesPDFMenuItem"), {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("exportPDFSheetCopyMenuItem"), {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("exportSingleLabelMenuItem"), {18, 19, 21, 22, 23, 24, 25}},
    {QStringLiteral("exportSingleLabelRepeatMenuItem"), {18, 19, 21, 22, 23, 24, 25}},
    {QStringLiteral("exportSourceFilesParentMenuItem"), {1, 2, 3, 4, 5, 6, 7, 16, 17, 21, 25, 31, 32, 33, 34, 42}},
    {QStringLiteral("exportToJPGMenuItem"), {13, 14}},
    {QStringLiteral("exportToPNGMenuItem"), {12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 38, 39, 40, 41}},
    {QStringLiteral("exportToRawFilesMenuItem"), {1, 2, 3, 4, 5, 6, 16, 17}},
    {QStringLiteral("formPreferencesMenuItem"), {1, 2, 3, 4, 5, 6, 16, 17}},
    {QStringLiteral("ftpSettingsMenuItem"), {1, 2, 5, 6, 7, 8, 9, 10, 11, 16, 17}},
    {QStringLiteral("gettingStartedMenuItem"), {2, 3, 4, 5, 6, 13, 14, 15, 17, 18, 19, 20, 22, 26, 27, 28, 29, 30}},
    {QStringLiteral("imageSettingsMenuItem"), {12, 15}},
    {QStringLiteral("importMultiplePagesMenuItem"), {}},
    {QStringLiteral("importPageMenuItem"), {1, 16, 17}},
    {QStringLiteral("mailCanvasSizeMenuItem"), {12, 15}},
    {QStringLiteral("openFormMenuItem"), {1, 16, 17}},
    {QStringLiteral("pagePreferencesMenuItem"), {1, 2, 3, 4, 5, 6, 13, 14, 16, 17}},
    {QStringLiteral("pelorinLabelMakerMenuItem"), {18}},
    {QStringLiteral("personalizationCompanyNameMenuItem"), {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("preferencesMenuItem"), {2, 3, 4, 5, 22}},
    {QStringLiteral("printDifferentLabelMenuItem"), {18, 19, 21, 22, 23, 24, 25}},
    {QStringLiteral("printLastSheetMenuItem"), {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("printMenuItem"), {18, 19, 20, 21, 25}},
    {QStringLiteral("profileMenuItem"), {31, 32, 33, 34, 35, 36, 37}},
    {QStringLiteral("publishMailMenuItem"), {22}},
    {QStringLiteral("publishMenuItem"), {1, 2, 5, 6, 7, 11, 16, 17}},
    {QStringLiteral("rotateCanvasMenuItem"), {20}},
    {QStringLiteral("selectPhotosInputFolderMenuItem"), {7}},
    {QStringLiteral("senderSMTPSettingsMenuItem"), {12, 15}},
    {QStringLiteral("shopMenuItem"), {6}},
    {QStringLiteral("showProfileBadgeMenuItem"), {31, 32, 33, 34, 35, 36, 37, 42}},
    {QStringLiteral("sourcecodeMenuItem"), {1, 2, 5, 6, 12, 13, 14, 15, 16, 17, 42}},
    {QStringLiteral("templateExportMenuItem"), {23}},
    {QStringLiteral("websitePreferencesMenuItem"), {1, 13, 14, 31, 32, 33, 34}},
    {QStringLiteral("webTemplateExportMenuItem"), {24}},
};
// Items hidden only in the editions listed.
const std::vector<std::pair<QString, std::set<int>>> kHiddenIn = {
    {QStringLiteral("addInNewFromTemplate"), {7, 8, 9, 10, 18, 19, 20, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 42}},
    {QStringLiteral("addIntoGroupMenuItem"), {7, 8, 9, 10, 15, 17, 22, 23, 24, 27, 29, 37, 38, 39, 40, 41, 42}},
    {QStringLiteral("addNewPhotoMenuItem"), {7, 8, 9, 10}},
    {QStringLiteral("addNewShapeMenuItem"), {12, 15, 31, 32, 33, 34, 35, 36, 37, 42}},
    {QStringLiteral("addNewTableMenuItem"), {12, 15, 18}},
    {QStringLiteral("addNewTableParentMenuItem"), {18}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), {1, 6, 7, 8, 9, 10, 11, 20, 21, 25, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 42}},
    {QStringLiteral("createNewParentMenuItem"), {37, 42}},
    {QStringLiteral("displayColumnOptionMenuItem"), {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 38, 39, 40, 41}},
    {QStringLiteral("exportDesignFileMenuItem"), {32, 34}},
    {QStringLiteral("exportSinglePageMenuItem"), {32, 34}},
    {QStringLiteral("exportToPDFMenuItem"), {12, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("formatMenuItem"), {3, 4, 8, 9, 10, 23, 24}},
    {QStringLiteral("insertNewDisplayOptionMenuItem"), {7, 8, 9, 10, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 38, 39, 40, 41}},
    {QStringLiteral("moveToBackMenuItem"), {2, 3, 4, 5, 6}},
    {QStringLiteral("moveToFrontMenuItem"), {2, 3, 4, 5, 6}},
    {QStringLiteral("openGroupMenuItem"), {3, 4, 15, 17, 22, 23, 24, 29, 37, 38, 39, 41, 42}},
    {QStringLiteral("openMenuItem"), {8, 9, 10, 23, 24}},
    {QStringLiteral("openPageMenuItem"), {6, 17, 27, 30, 32, 34, 36}},
    {QStringLiteral("printPageMenuItem"), {8, 9, 10, 18, 19, 20, 21, 22, 23, 24, 25, 37, 42}},
    {QStringLiteral("publishAllPagesMenuItem"), {11, 17}},
    {QStringLiteral("publishAllPagesNoImagesMenuItem"), {11, 17}},
    {QStringLiteral("publishThisPageNoImagesMenuItem"), {11, 17}},
    {QStringLiteral("rulerMenuItem"), {2, 3, 4, 5, 6, 23, 24}},
    {QStringLiteral("saveAsMenuItem"), {8, 9, 10, 19, 20, 23, 24, 26, 27, 28, 30, 31, 32, 37, 40, 42}},
    {QStringLiteral("saveMenuItem"), {8, 9, 10, 23, 24, 37, 42}},
    {QStringLiteral("selectAllMenuItem"), {2, 3, 4, 5, 6, 22, 23, 24}},
    {QStringLiteral("sendBackMenuItem"), {2, 3, 4, 5, 6}},
    {QStringLiteral("sendFrontMenuItem"), {2, 3, 4, 5, 6}},
    {QStringLiteral("settingsMenuItem"), {8, 9, 10, 13, 14, 22, 23, 24, 26, 27, 28, 29, 30, 37, 38, 39, 40, 41}},
    {QStringLiteral("shareMenuItem"), {1, 2, 3, 4, 5, 6, 7, 16, 17, 22, 23, 24, 31, 32, 33, 34}},
    {QStringLiteral("styleEditorMenuItem"), {17, 22, 23, 24, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42}},
    {QStringLiteral("updateProfileMenuItem"), {42}},
    {QStringLiteral("uploadDocumentMenuItem"), {7, 8, 9, 10, 11, 17}},
    {QStringLiteral("videoTutorialMenuItem"), {1, 12, 16}},
    {QStringLiteral("viewMenuItem"), {3, 4, 8, 9, 10, 15, 17, 29, 37, 39, 41, 42}},
    {QStringLiteral("webPreviewMenuItem"), {11, 16, 17}},
};
// One title override: in the listed editions the item shows this title instead of the one loaded
// with the menu. The numbers are one-based places in kEditions, so 1 is its first name and 42 its
// last.
struct TitleRow { QString item; QString title; std::set<int> editions; };
// An item may have several rows, but no edition stands in two rows of the same item, so the order
// of the rows does not matter. Keep it so when adding one: expectedFor() reads every row and the
// last match would win. An edition absent from an item's rows keeps the loaded title, as edition
// 17 does for openGroupMenuItem.
const std::vector<TitleRow> kTitles = {
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("New Blank Recipe"), {11}},
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("Add New Blank Chart"), {13, 14}},
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("New Blank Label"), {20, 21, 25}},
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("New Design"), {22, 23, 24}},
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("New Blank Design"), {26, 27, 28, 29, 38, 39, 40, 41}},
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("New Blank Page"), {30}},
    {QStringLiteral("addInNewFromTemplate"), QStringLiteral("New Page"), {2, 3, 4, 5, 6}},
    {QStringLiteral("addInNewFromTemplate"), QStringLiteral("New From Template"), {11, 22, 23, 24, 26, 27, 38, 39, 40, 41}},
    {QStringLiteral("addInNewFromTemplate"), QStringLiteral("Add From Template"), {12, 13, 14, 15}},
    {QStringLiteral("addInNewFromTemplate"), QStringLiteral("New Label From Template"), {21, 25}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("Add Into Collection"), {11}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("Add New..."), {12, 13, 14, 16, 18, 19, 28, 30}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("Add Label"), {20, 21, 25}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("Add"), {26}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("New Profile"), {31, 32}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("Add to Database"), {33, 34}},
    {QStringLiteral("addIntoGroupMenuItem"), QStringLiteral("Add to Student Database"), {35, 36}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Collection"), {7}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New"), {8, 9, 10}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Recipe Collection"), {11}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Design Project"), {20, 21, 25, 28}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Design"), {29}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Project"), {30}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Database"), {31, 32, 33, 34}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("New Student Database"), {35, 36}},
    {QStringLiteral("addNewDirectlyFromTemplateMenuItem"), QStringLiteral("New Label"), {18}},
    {QStringLiteral("addNewDirectlyFromTemplateMenuItem"), QStringLiteral("New Card"), {19}},
    {QStringLiteral("addNewPatientMenuItem"), QStringLiteral("Add New Student"), {35, 36}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Website"), {2, 5}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Design"), {3, 4}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Project"), {12, 13, 14, 15, 16, 18, 19, 26, 27, 40}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Form"), {17}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Email Design"), {22}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Template"), {23, 24}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Card"), {38, 41}},
    {QStringLiteral("addNewTemplateGroupMenuItem"), QStringLiteral("New Envelope"), {39}},
    {QStringLiteral("exportAllToRawFilesMenuItem"), QStringLiteral("Export Entire Collection"), {7}},
    {QStringLiteral("exportAllToRawFilesMenuItem"), QStringLiteral("Export All Forms in Group"), {16}},
    {QStringLiteral("exportSourceFilesParentMenuItem"), QStringLiteral("Export Collection"), {7}},
    {QStringLiteral("exportToPNGMenuItem"), QStringLiteral("Image"), {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 38, 39, 40, 41}},
    {QStringLiteral("exportToRawFilesMenuItem"), QStringLiteral("Export This Form"), {16, 17}},
    {QStringLiteral("openFormMenuItem"), QStringLiteral("Open Single Form"), {1}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Website"), {1}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Collection"), {7, 8, 9, 10}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Recipe Collection"), {11}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Design Folder"), {12}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Chart Database"), {13, 14}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open..."), {16, 18, 19}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Design Project Folder"), {20, 21, 25, 26, 28}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Design"), {27, 40}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Project"), {30}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open"), {31, 32}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Database"), {33, 34}},
    {QStringLiteral("openGroupMenuItem"), QStringLiteral("Open Student Database"), {35, 36}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Single Page"), {1}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open zibpage Document"), {7, 8, 9, 10}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Recipe"), {11}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open single .krandelmails file"), {12}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Pressvane Document"), {13, 14}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Design"), {15, 29}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Varudid Template"), {16}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Single Document"), {18, 19, 20, 21, 25, 26, 28, 40}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open..."), {22, 23, 24, 38, 39, 41}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Database"), {31}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Profile"), {33}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Student Profile"), {35}},
    {QStringLiteral("openPageMenuItem"), QStringLiteral("Open Patient Profile"), {37}},
    {QStringLiteral("pagePreferencesMenuItem"), QStringLiteral("File Properties and Meta Tags"), {16, 17}},
    {QStringLiteral("publishAllPagesMenuItem"), QStringLiteral("Publish All Forms"), {16}},
    {QStringLiteral("publishAllPagesNoImagesMenuItem"), QStringLiteral("Quick Refresh All Forms (No Images)"), {16}},
    {QStringLiteral("publishThisPageMenuItem"), QStringLiteral("Publish This Form"), {16, 17}},
    {QStringLiteral("publishThisPageNoImagesMenuItem"), QStringLiteral("Quick Refresh This Form (No Images)"), {16}},
    {QStringLiteral("styleEditorMenuItem"), QStringLiteral("Inspector"), {20, 21, 26, 27, 28, 29, 30, 39, 40}},
    {QStringLiteral("websitePreferencesMenuItem"), QStringLiteral("Database Index"), {31, 32, 33, 34}},
};
// One action override. The action and the firstResponder flag belong together: a matching row
// replaces both, while an item without a matching row is expected to keep its loaded action with
// the flag false.
struct ActionRow { QString item; QString action; bool firstResponder; std::set<int> editions; };
// As with the titles, no edition occurs in two rows of one item. The printManual: row is the one
// with firstResponder false, so it tells a changed action apart from a changed target. Edition 42
// shows addNewPatientMenuItem but has no row for it, so there the loaded action must stay.
const std::vector<ActionRow> kActions = {
    {QStringLiteral("addInNewBlankPage"), QStringLiteral("directlyAddBlankPage:"), true, {20, 30}},
    {QStringLiteral("addNewBlankGroupMenuItem"), QStringLiteral("directlyLaunchSingleDocBlank:"), true, {29}},
    {QStringLiteral("addNewPatientMenuItem"), QStringLiteral("showAddNewHumanPatientWindow:"), true, {31, 32, 35, 36}},
    {QStringLiteral("addNewPatientMenuItem"), QStringLiteral("showAddNewPatientWindow:"), true, {33, 34, 37}},
    {QStringLiteral("pagePreferencesMenuItem"), QStringLiteral("showPagePreferences_Responsive:"), true, {2, 3, 4, 5}},
    {QStringLiteral("printPageMenuItem"), QStringLiteral("printCard:"), true, {27, 40}},
    {QStringLiteral("printPageMenuItem"), QStringLiteral("printManual:"), false, {30}},
    {QStringLiteral("printPageMenuItem"), QStringLiteral("printBusinessCard:"), true, {38}},
    {QStringLiteral("printPageMenuItem"), QStringLiteral("printSheetWithSameLabels:"), true, {39}},
    {QStringLiteral("sourcecodeMenuItem"), QStringLiteral("showMailSourceCode:"), true, {12, 15}},
    {QStringLiteral("updateProfileMenuItem"), QStringLiteral("showUpdateHumanPatientProfileWindow:"), true, {31, 32, 35, 36}},
    {QStringLiteral("updateProfileMenuItem"), QStringLiteral("showUpdatePatientProfileWindow:"), true, {33, 34, 37}},
};
// The order is data: an edition's number in all the tables above is its index here plus one.
// Inserting or moving a name shifts the meaning of every number after it, so a new edition belongs
// at the end unless the tables are renumbered too.
const QStringList kEditions = {
    QStringLiteral("HTML Zib Pro"),
    QStringLiteral("Brask"),
    QStringLiteral("Brask Express"),
    QStringLiteral("Brask Forms"),
    QStringLiteral("Brask 2"),
    QStringLiteral("Thrisk"),
    QStringLiteral("Chronalia"),
    QStringLiteral("Tessel Photo"),
    QStringLiteral("Tessel Video"),
    QStringLiteral("Dirvana"),
    QStringLiteral("Korvash Recipe Manager"),
    QStringLiteral("Krandel Mails Pro 2"),
    QStringLiteral("Hierra Pro"),
    QStringLiteral("Hierra Pro 2"),
    QStringLiteral("Krandel Mails Express"),
    QStringLiteral("Drovik Forms Pro"),
    QStringLiteral("Drovik Forms Pro 2"),
    QStringLiteral("Postrel Pro"),
    QStringLiteral("Pennoc Ambrel"),
    QStringLiteral("Pelorin Label Maker"),
    QStringLiteral("Pelorin Family Tree Maker"),
    QStringLiteral("Ossel RED Email Designer"),
    QStringLiteral("Nimbel Email Templates"),
    QStringLiteral("Nimbel Web Page Templates"),
    QStringLiteral("Pelorin Responsive Form Designer"),
    QStringLiteral("Pelorin Rivuz Iruda Zur"),
    QStringLiteral("Pelorin Greeting Card Designer"),
    QStringLiteral("Pelorin Markup"),
    QStringLiteral("Pelorin Markup Express"),
    QStringLiteral("Pelorin PDF Author"),
    QStringLiteral("Ruvanta"),
    QStringLiteral("Ruvanta 2"),
    QStringLiteral("Ruvanta Vet Edition"),
    QStringLiteral("Ruvanta Vet Edition 2"),
    QStringLiteral("Scolan"),
    QStringLiteral("Scolan 2"),
    QStringLiteral("Ruvanta Viewer"),
    QStringLiteral("RI Ruvuzozu Dide Rarovadu"),
    QStringLiteral("Tolvane Envelope Designer"),
    QStringLiteral("Pirrow Image Notes"),
    QStringLiteral("Tolvane dOrov Uvuvozozi"),
    QStringLiteral("Vovudad Ori Duruve Doverero Zivadi"),
};

// What one item should look like after an edition is applied, worked out from the hand-written
// tables alone so that it does not lean on applyEdition(), the code being checked.
struct Expected
{
    bool hidden = false;
    QString title;
    QString action;
    // True just where a matching ActionRow says so.
    bool firstResponder = false;
};

// Starts from the item as loaded and lays the four tables over it. The edition is the one-based
// number, with 0 for a name that is not in kEditions. The outlet must exist in defaults, since the
// node found is used without a null check; callers take it from defaults.outlets().
Expected expectedFor(const MainMenuTable &defaults, const QString &outlet, int edition, bool videoLinkEmpty)
{
    const MainMenuTable::Node *node = defaults.find(outlet);
    // The flag starts as false rather than being copied from the node, so the comparison also
    // requires that items without an action row never carry firstResponder.
    Expected x{false, node->title, node->action, false};
    // Number 0 must skip the tables. No set in kVisibleOnlyIn contains 0, so without this guard an
    // unrecognised edition would be expected to hide every item listed there, when in fact it
    // should hide none.
    if (edition > 0) {
        // Absence from the set hides. For canvasSizeMenuItem the set is {1}, so edition 1 leaves
        // it shown and edition 2 hides it. An empty set, as for exportAllToPDFMenuItem, hides the
        // item in all 42 editions.
        for (const auto &[item, editions] : kVisibleOnlyIn)
            if (item == outlet && !editions.count(edition))
                x.hidden = true;
        // Here presence in the set hides: saveMenuItem is hidden in edition 8 and untouched in
        // edition 7. Neither loop sets hidden back to false, so the order of the two does not
        // matter.
        for (const auto &[item, editions] : kHiddenIn)
            if (item == outlet && editions.count(edition))
                x.hidden = true;
        // For addInNewBlankPage, edition 20 matches the {20, 21, 25} row and expects "New Blank
        // Label", while edition 1 matches none and keeps the loaded title.
        for (const TitleRow &r : kTitles)
            if (r.item == outlet && r.editions.count(edition))
                x.title = r.title;
        // For printPageMenuItem, edition 27 gives printCard: with the flag true, edition 30 gives
        // printManual: with the flag false, and edition 26 keeps what was loaded.
        for (const ActionRow &r : kActions)
            if (r.item == outlet && r.editions.count(edition)) {
                x.action = r.action;
                x.firstResponder = r.firstResponder;
            }
    }
    // This stands outside the edition check on purpose: a missing video link hides the tutorial
    // item even for an unrecognised edition. It can only add hiding, so editions 1, 12 and 16,
    // which hide the item anyway, are unaffected by the flag.
    if (videoLinkEmpty && outlet == QLatin1String("videoTutorialMenuItem"))
        x.hidden = true;
    return x;
}

// The 42 known names plus three that are not in kEditions, 45 in all. The extra ones get number 0
// and show that an unrecognised name leaves the menu as loaded.
QStringList namesToCheck()
{
    QStringList names = kEditions;
    // The last name differs from the first edition's only in letter case, so a lookup that ignored
    // case would apply edition 1 and fail the comparison.
    names << QStringLiteral("Quova") << QStringLiteral("No Such Edition") << QStringLiteral("html zib pro");
    return names;
}

} // namespace

// Guards the other tests against misspelt outlets. expectedFor() simply skips a table row whose
// item matches nothing, so a typing error there would otherwise pass unnoticed.
TEST(MainMenuTable, EveryTableItemIsInTheMenu)
{
    const MainMenuTable menu = MainMenuTable::load();
    // Stops at once if the menu did not load; with an empty menu the loops over its outlets would
    // run zero times and pass without checking anything.
    ASSERT_FALSE(menu.isEmpty());
    // Compares order as well as content, because the numbers in the hand-written tables are only
    // right if the loaded table counts the editions the same way.
    EXPECT_EQ(menu.editions(), kEditions);
    // A set, because one item can appear in several tables and in several rows of one table, and
    // each needs looking up once.
    std::set<QString> items;
    for (const auto &[item, e] : kVisibleOnlyIn)
        items.insert(item);
    for (const auto &[item, e] : kHiddenIn)
        items.insert(item);
    for (const TitleRow &r : kTitles)
        items.insert(r.item);
    for (const ActionRow &r : kActions)
        items.insert(r.item);
    for (const QString &item : items)
        EXPECT_NE(menu.find(item), nullptr) << item.toStdString();
    // An outlet names one item only.
    const QStringList outlets = menu.outlets();
    // Putting the outlets into a set drops repeats, so equal sizes mean there were none. Lookups
    // by outlet, here and in the other tests, depend on this: with a repeated name they could
    // reach only one of the items.
    EXPECT_EQ(int(std::set<QString>(outlets.begin(), outlets.end()).size()), int(outlets.size()));
}

// Compares every item of every menu with expectedFor(): 45 names with and without a video link
// make 90 menus. Moves between menus are not checked here, since items are looked up by outlet
// wherever they stand.
TEST(MainMenuTable, EachEditionHidesRetitlesAndRetargetsAsItsTablesSay)
{
    const MainMenuTable defaults = MainMenuTable::load();
    ASSERT_FALSE(defaults.isEmpty());
    for (const bool videoLinkEmpty : {false, true}) {
        for (const QString &name : namesToCheck()) {
            // A fresh copy for each name, because applyEdition() changes the menu in place.
            // Reusing one would carry hidden items and new titles from one edition into the next.
            MainMenuTable menu = defaults;
            menu.applyEdition(EditionTables::editionForName(name), videoLinkEmpty);
            // indexOf() gives -1 for an unknown name, so adding one yields 0, the value
            // expectedFor() treats as unrecognised. The first known name gives 0 + 1 = 1, matching
            // the one-based tables.
            const int edition = int(kEditions.indexOf(name)) + 1;
            // The outlets come from the unchanged defaults, not from the edited menu, so an item
            // that applyEdition() lost would still be asked for.
            for (const QString &outlet : defaults.outlets()) {
                const Expected x = expectedFor(defaults, outlet, edition, videoLinkEmpty);
                const MainMenuTable::Node *n = menu.find(outlet);
                // Names the edition and outlet in a failure message; without it a mismatch among
                // thousands of comparisons could not be placed.
                const std::string where = name.toStdString() + " / " + outlet.toStdString();
                EXPECT_EQ(n->hidden, x.hidden) << where;
                EXPECT_EQ(n->title, x.title) << where;
                EXPECT_EQ(n->action, x.action) << where;
                EXPECT_EQ(n->firstResponder, x.firstResponder) << where;
            }
        }
    }
}

// Spells out a few results directly, without expectedFor(), so that a mistake shared by that
// helper and the tables would still show here.
TEST(MainMenuTable, NamedCases)
{
    const MainMenuTable defaults = MainMenuTable::load();
    // Builds a separate menu for each call and returns it by value. In the one-line checks below,
    // the pointer from find() is used before the temporary menu ends with its statement. Do not
    // store such a pointer; keep the menu in a variable first, as is done for quova, pdf and card.
    auto forEdition = [&](const QString &name, bool videoLinkEmpty = false) {
        MainMenuTable m = defaults;
        m.applyEdition(EditionTables::editionForName(name), videoLinkEmpty);
        return m;
    };
    // These two items have empty sets in kVisibleOnlyIn, so no known edition shows them.
    for (const QString &name : kEditions) {
        EXPECT_TRUE(forEdition(name).find(QStringLiteral("exportAllToPDFMenuItem"))->hidden) << name.toStdString();
        EXPECT_TRUE(forEdition(name).find(QStringLiteral("importMultiplePagesMenuItem"))->hidden) << name.toStdString();
    }
    // This name is not in kEditions, so nothing may be hidden. The loop also shows that the menu
    // is loaded with no item hidden, as hiding comes from the edition or the video link.
    const MainMenuTable quova = forEdition(QStringLiteral("Quova"));
    for (const QString &outlet : defaults.outlets())
        EXPECT_FALSE(quova.find(outlet)->hidden) << outlet.toStdString();
    // The same unrecognised edition, now with the video link empty: the tutorial item is hidden
    // although no edition table applies.
    EXPECT_TRUE(forEdition(QStringLiteral("Quova"), true).find(QStringLiteral("videoTutorialMenuItem"))->hidden);
    // These are editions 22, 23 and 24, which share one title row with 38, 39 and 41.
    for (const char *name : {"Ossel RED Email Designer", "Nimbel Email Templates", "Nimbel Web Page Templates"})
        EXPECT_EQ(forEdition(QString::fromLatin1(name)).find(QStringLiteral("openPageMenuItem"))->title,
                  QStringLiteral("Open..."));
    // Edition 30 sets an action whose target is not the first responder. The card edition below,
    // number 27, changes the same item but with the flag true, so the flag must come from the row
    // and not merely from the action having changed.
    const MainMenuTable pdf = forEdition(QStringLiteral("Pelorin PDF Author"));
    EXPECT_EQ(pdf.find(QStringLiteral("printPageMenuItem"))->action, QStringLiteral("printManual:"));
    EXPECT_FALSE(pdf.find(QStringLiteral("printPageMenuItem"))->firstResponder);
    const MainMenuTable card = forEdition(QStringLiteral("Pelorin Greeting Card Designer"));
    EXPECT_EQ(card.find(QStringLiteral("printPageMenuItem"))->action, QStringLiteral("printCard:"));
    EXPECT_TRUE(card.find(QStringLiteral("printPageMenuItem"))->firstResponder);
    // Names are compared exactly.
    EXPECT_FALSE(forEdition(QStringLiteral("html zib pro")).find(QStringLiteral("exportAllToPDFMenuItem"))->hidden);
}

// Whether every menu above the item shows.
bool reachable(const MainMenuTable &m, const QString &outlet)
{
    // Searches depth first, carrying down whether any menu above was hidden. The result has three
    // values: 1 for found and showing, 0 for found but hidden itself or under a hidden menu, -1
    // for not in this branch. It is a std::function so that the lambda can call itself by name.
    std::function<int(const QList<MainMenuTable::Node> &, bool)> walk = [&](const QList<MainMenuTable::Node> &nodes,
                                                                           bool hiddenAbove) {
        for (const MainMenuTable::Node &n : nodes) {
            // The node's own hidden flag counts as well as those above it. With hiddenAbove true
            // and n.hidden false the result is still 0.
            if (n.outlet == outlet)
                return hiddenAbove || n.hidden ? 0 : 1;
            // Both 0 and 1 end the search, since the item has been found; only -1 moves on to the
            // next sibling. Testing for a true value instead would take -1 as found and stop in
            // the first branch.
            if (const int found = walk(n.children, hiddenAbove || n.hidden); found >= 0)
                return found;
        }
        return -1;
    };
    // Comparing with 1 makes an outlet that is not in the bar count as unreachable, the same as a
    // hidden one.
    return walk(m.bar(), false) == 1;
}

// An item the tables name for an edition is reachable there, from its own
// menu when that shows, else from the nearest menu that shows; what they
// hide stays hidden.
TEST(MainMenuTable, WhatTheTablesNameIsReachableAndWhatTheyHideStaysHidden)
{
    // The loop checks the general rule for all 42 editions; the cases after it pin down exactly
    // where moved items land.
    const MainMenuTable defaults = MainMenuTable::load();
    for (const QString &name : kEditions) {
        MainMenuTable m = defaults;
        m.applyEdition(EditionTables::editionForName(name), false);
        const std::string where = name.toStdString();
        // Asks the table itself which items it names for the edition. Being named is not enough to
        // be reachable, because the menu holding the item may be hidden; the item must then have
        // been moved out.
        const QStringList named = m.namedFor(EditionTables::editionForName(name));
        for (const QString &outlet : named)
            EXPECT_TRUE(reachable(m, outlet)) << where << " " << outlet.toStdString();
        for (const QString &outlet : defaults.outlets())
            if (m.find(outlet)->hidden) {
                EXPECT_FALSE(reachable(m, outlet)) << where << " " << outlet.toStdString();
            }
        // Every item stays in the bar, once.
        QStringList before = defaults.outlets(), after = m.outlets();
        // Moving items changes the order in which outlets are listed, so both lists are sorted
        // before comparing. Sorting keeps repeats, so an item that was lost, or copied instead of
        // moved, still makes the lists differ.
        before.sort();
        after.sort();
        EXPECT_EQ(before, after) << where;
    }
    // A known edition must have a number above 0. If this one did not, the moves checked below
    // would not take place, so the test stops here.
    const int postrel = defaults.editionNumber(EditionTables::editionForName(QStringLiteral("Postrel Pro")));
    ASSERT_GT(postrel, 0);
    MainMenuTable m = defaults;
    m.applyEdition(EditionTables::editionForName(QStringLiteral("Postrel Pro")), false);
    // Publish is hidden: its address book goes to the end of the nearest
    // menu that shows, after a separator.
    const MainMenuTable::Node *insert = m.find(QStringLiteral("insertMenu"));
    ASSERT_NE(insert, nullptr);
    // Needed before the checks below, which read the last child and the one before it; with fewer
    // than two, at(size - 2) would be out of range.
    ASSERT_GE(insert->children.size(), 2);
    EXPECT_EQ(insert->children.last().outlet, QStringLiteral("addressBookMenuItem"));
    EXPECT_TRUE(insert->children.at(insert->children.size() - 2).separator);
    // A hidden submenu's item rises into the menu above, where it stood.
    const auto index = [](const MainMenuTable::Node *menu, const QString &outlet) {
        for (int i = 0; i < menu->children.size(); ++i)
            if (menu->children.at(i).outlet == outlet)
                return i;
        return -1;
    };
    // Edition 18 shows the site map items but hides addNewTableParentMenuItem. The item must
    // therefore be a direct child of the Insert menu, since index() looks at one level only and
    // gives -1 for anything deeper.
    const int sitemap = index(insert, QStringLiteral("addNewTableSiteMapHMenuItem"));
    EXPECT_GE(sitemap, 0);
    // The raised items stand just before the hidden submenu they came from, with exactly one entry
    // between this one and the submenu. If this item is at place 4, the submenu is at 6. Appending
    // raised items at the end of the menu would break this.
    EXPECT_EQ(index(insert, QStringLiteral("addNewTableParentMenuItem")), sitemap + 2);
    // The express mail edition's source code leaves its hidden View menu.
    MainMenuTable mail = defaults;
    // This is edition 15, which kHiddenIn lists for viewMenuItem and kVisibleOnlyIn lists for
    // sourcecodeMenuItem: the item is wanted while its menu is not.
    mail.applyEdition(EditionTables::editionForName(QStringLiteral("Krandel Mails Express")), false);
    // Looks up the menu by its menu outlet, viewMenu, which is a different name from the item
    // outlet viewMenuItem used in the tables; find() answers to both kinds.
    EXPECT_TRUE(mail.find(QStringLiteral("viewMenu"))->hidden);
    EXPECT_TRUE(reachable(mail, QStringLiteral("sourcecodeMenuItem")));
    // Moving the item must not lose its new action: edition 15 has its own row in kActions.
    EXPECT_EQ(mail.find(QStringLiteral("sourcecodeMenuItem"))->action, QStringLiteral("showMailSourceCode:"));
    // An edition outside the table moves nothing.
    MainMenuTable quova = defaults;
    quova.applyEdition(EditionTables::editionForName(QStringLiteral("Quova")), false);
    // With no names to place, there is nothing that would need to be moved out of a hidden menu.
    EXPECT_TRUE(quova.namedFor(EditionTables::editionForName(QStringLiteral("Quova"))).isEmpty());
    EXPECT_EQ(quova.find(QStringLiteral("addressBookMenuItem"))->outlet, QStringLiteral("addressBookMenuItem"));
    EXPECT_TRUE(reachable(quova, QStringLiteral("addressBookMenuItem")));
}

// The tags are offered where a merge fills them: the edition has tags; a
// tag the edition does not fill is not offered.
TEST(MainMenuTable, PersonalizationTagsOnlyWhereAMergeFillsThem)
{
    const MainMenuTable defaults = MainMenuTable::load();
    // The tags without the company name, which is kept apart because only some editions fill it
    // and its item is checked separately.
    const QStringList eleven = {"[FIRST_NAME]", "[LAST_NAME]", "[TITLE]", "[JOB_TITLE]", "[STREET]", "[CITY]",
                                "[STATE]",      "[ZIPCODE]",   "[COUNTRY]", "[EMAIL]", "[PHONE]"};
    // One edition with the tags its merge fills, and whether the first name item and the company
    // name item should then be reachable.
    struct Case
    {
        const char *edition;
        QStringList tags;
        bool offered, company;
    };
    // The envelope edition is number 39, which kVisibleOnlyIn lists for both the personalization
    // menu and the company name item. It has no tags here, so the company item can only disappear
    // through limitPersonalization(). The greeting card edition, 27, is listed too, but its eleven
    // tags lack the company name, so only that item goes.
    const Case cases[] = {
        {"Postrel Pro", eleven + QStringList{"[COMPANY_NAME]"}, true, true},
        {"Pelorin Greeting Card Designer", eleven, true, false},
        {"Tolvane Envelope Designer", {}, false, false},
        {"Krandel Mails Pro 2", eleven, true, false},
        {"Krandel Mails Express", eleven, true, false},
        {"HTML Zib Pro", {}, false, false},
    };
    for (const Case &c : cases) {
        MainMenuTable m = defaults;
        m.applyEdition(EditionTables::editionForName(QString::fromLatin1(c.edition)), false);
        // Comes after applyEdition(), so the tag list has the last word over what the edition
        // tables show.
        m.limitPersonalization(c.tags);
        // Checks reachability rather than the hidden flag, so an item counts as not offered
        // whether it is hidden itself or sits under a hidden menu.
        EXPECT_EQ(reachable(m, QStringLiteral("personalizationFirstNameMenuItem")), c.offered) << c.edition;
        EXPECT_EQ(reachable(m, QStringLiteral("personalizationCompanyNameMenuItem")), c.company) << c.edition;
    }
    // The tag is found from the action name, and the two need not be spelt alike: ZipCode in the
    // action becomes ZIPCODE in the tag.
    EXPECT_EQ(MainMenuTable::personalizationTag(QStringLiteral("addPersonalizationAddressZipCode:")),
              QStringLiteral("[ZIPCODE]"));
    // This name is only the beginning of the one above. It must give an empty string, so a match
    // on part of the name is not enough.
    EXPECT_TRUE(MainMenuTable::personalizationTag(QStringLiteral("addPersonalizationAddress:")).isEmpty());
}

// The index gives what find() gives, for every outlet and menu outlet of the
// bar, in every edition (whose tables move and retitle items).
TEST(MainMenuTable, IndexFindsWhatFindFinds)
{
    const MainMenuTable defaults = MainMenuTable::load();
    ASSERT_FALSE(defaults.isEmpty());
    for (const QString &name : namesToCheck()) {
        MainMenuTable menu = defaults;
        menu.applyEdition(EditionTables::editionForName(name), false);
        // Taken after the edition is applied, so the names are those of the menu that is then
        // indexed.
        QStringList names = menu.outlets();
        // Collects the menu outlets at every depth, as outlets() alone would leave out names such
        // as insertMenu that belong to a menu and not to an item.
        std::function<void(const QList<MainMenuTable::Node> &)> menus = [&](const QList<MainMenuTable::Node> &nodes) {
            for (const MainMenuTable::Node &n : nodes) {
                // Nodes without a menu outlet are skipped, so no empty name is looked up on their
                // account.
                if (!n.menuOutlet.isEmpty())
                    names << n.menuOutlet;
                menus(n.children);
            }
        };
        menus(menu.bar());
        // A name that is in neither place: the hash gives a null pointer for a missing key, and
        // find() must give null as well.
        names << QStringLiteral("noSuchOutlet");
        // The index holds pointers to nodes inside this menu, so it is built after the last change
        // and is good only while the menu lives unchanged. The check below compares addresses, so
        // both lookups must reach the very same node, not an equal copy. It calls find() on a
        // const menu, which rules out detaching the shared lists and moving the nodes.
        const QHash<QString, const MainMenuTable::Node *> index = menu.index();
        for (const QString &outlet : std::as_const(names))
            EXPECT_EQ(index.value(outlet), std::as_const(menu).find(outlet)) << name.toStdString() << " / " << outlet.toStdString();
    }
}

// Covers the text form in which sets of edition numbers are written.
TEST(MainMenuTable, EditionSetsReadRangesAndLists)
{
    // Ranges include both ends, so 1-3 gives 1, 2, 3 and 20-21 gives 20, 21. A single number
    // stands for itself, the space after a comma is ignored, and the numbers come out in the order
    // written.
    EXPECT_EQ(MainMenuTable::readEditionSet(QStringLiteral("1-3, 7, 20-21")), (QList<int>{1, 2, 3, 7, 20, 21}));
    // A null string gives an empty set rather than a set holding 0.
    EXPECT_TRUE(MainMenuTable::readEditionSet(QString()).isEmpty());
}

// Builds a small bar by hand, four levels deep, so the rules for each level can be tested without
// the loaded menu. The top entry is the first level and its children are the second.
TEST(MainMenuTable, TitleWalkRenamesAboutOnlyAtTheSecondLevel)
{
    using Node = MainMenuTable::Node;
    Node third;
    third.title = QStringLiteral("About");
    Node second;
    second.title = QStringLiteral("About");
    Node hide;
    hide.title = QStringLiteral("Hide Application");
    Node parent;
    parent.title = QStringLiteral("More");
    // Children are stored by value, so each node has to be complete before it is put into its
    // parent; a later change to third would not reach the bar. This puts an "About" at the third
    // level, under "More".
    parent.children = {third};
    Node fourth;
    fourth.title = QStringLiteral("Database Index");
    Node deepParent;
    deepParent.title = QStringLiteral("Deep");
    deepParent.children = {fourth};
    Node thirdLevelParent;
    thirdLevelParent.title = QStringLiteral("Deeper");
    // Despite its name, this node ends up at the second level as a child of top. That puts
    // deepParent at the third level and fourth at the fourth, one below the last level that is
    // translated.
    thirdLevelParent.children = {deepParent};
    Node top;
    top.title = QStringLiteral("About");
    top.children = {second, hide, parent, thirdLevelParent};
    QList<Node> bar{top};
    // Records each key the walk asks for, so the test can tell a title that was never looked up
    // from one whose lookup returned it unchanged.
    QStringList asked;
    // The lookup translates just one key and returns the others as they are. That key is the title
    // of the fourth-level node, so a walk that went too deep would visibly change it.
    MainMenuTable::localizeTitles(bar, QStringLiteral("HTML Zib Pro"), [&](const QString &key) {
        asked << key;
        return key == QLatin1String("Database Index") ? QStringLiteral("Datenbankindex") : key;
    });
    // Three nodes share the title "About", one on each of the first three levels. Only the one at
    // the second level gains the edition name; this one and the one under "More" stay as they
    // were.
    EXPECT_EQ(bar[0].title, QStringLiteral("About"));
    EXPECT_EQ(bar[0].children[0].title, QStringLiteral("About HTML Zib Pro"));
    // Here the edition name replaces the word "Application", whereas for "About" it is added at
    // the end.
    EXPECT_EQ(bar[0].children[1].title, QStringLiteral("Hide HTML Zib Pro"));
    EXPECT_EQ(bar[0].children[2].children[0].title, QStringLiteral("About"));
    // Below the third level nothing is looked up.
    EXPECT_EQ(bar[0].children[3].children[0].children[0].title, QStringLiteral("Database Index"));
    // The unchanged title alone would not show that the walk stopped in time, so the recorded keys
    // are checked too.
    EXPECT_FALSE(asked.contains(QStringLiteral("Database Index")));
    // The edition name goes in before the lookup: the key asked for is the full, renamed title. A
    // translation must therefore be filed under that text and not under "About" alone.
    EXPECT_TRUE(asked.contains(QStringLiteral("About HTML Zib Pro")));
}
