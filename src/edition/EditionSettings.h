#pragma once
// EditionSettings: the one process-wide record that makes the code base run as
// one edition. The edition configuration (DataCentre::runAppSpecificSetups)
// fills it once at start-up; every subsystem then reads the fields directly.
// The canvas sizes, thumbnail width and print stock here are the edition's
// start values, never written after set-up: each page keeps its own
// (SKTDocument's printStock, printCanvasSize and printThumbnailWidth), and
// these only stand in for a page that has none yet.
//
// Empty values: bool false, numbers 0, strings null (QString(); "" is a set,
// empty string: test with isNull() vs isEmpty()), images null, lists absent
// (EditionList::isAbsent()), records std::nullopt.
//
// The field list below is the single source of truth: the members, reset()
// and toJson() are all generated from it. The edition's name and number are
// kept apart from it, so that one is never set without the other.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>

class ShapeSelectionView;

// One label template: brand, template number, description (a print-stock
// description) and paper size ("na-letter", "A4", ...).
struct LabelTemplateHelper
{
    QString brand;
    QString templateNumber;
    QString templateDescription;
    QString paperSize;

    bool operator==(const LabelTemplateHelper &other) const = default;
};

// One web font that generated pages may request.
struct CustomFont
{
    QString fontName;       // shown in font menus
    QString sourceCodeName; // the family name generated pages request
    bool isUsed = false;    // set while a page is written
    bool isCustomFont = false;

    bool operator==(const CustomFont &other) const = default;
};

// A list that can be absent (never set) as opposed to set and empty. It reads
// like a QList; assigning any list (even an empty one) makes it present, and
// a list that holds entries always counts as present.
template <typename T>
class EditionList : public QList<T>
{
public:
    EditionList() = default;
    EditionList(const QList<T> &list) : QList<T>(list), m_present(true) {}
    EditionList(QList<T> &&list) : QList<T>(std::move(list)), m_present(true) {}
    EditionList(std::initializer_list<T> list) : QList<T>(list), m_present(true) {}

    EditionList &operator=(const QList<T> &list)
    {
        QList<T>::operator=(list);
        m_present = true;
        return *this;
    }
    EditionList &operator=(QList<T> &&list)
    {
        QList<T>::operator=(std::move(list));
        m_present = true;
        return *this;
    }

    bool isAbsent() const { return !m_present && QList<T>::isEmpty(); }
    bool isPresent() const { return !isAbsent(); }
    // Back to the never-set state.
    void setAbsent()
    {
        QList<T>::clear();
        m_present = false;
    }

private:
    bool m_present = false;
};

using EditionStringList = EditionList<QString>;

// Field kinds of the table below.
using EditionBool = bool;
using EditionInt = int;
using EditionFloat = float;
using EditionString = QString;                // null when absent
using EditionImage = QString;                 // bundle image name, null when absent
using EditionStrings = EditionStringList;     // absent or a list of strings
using EditionLabelTemplate = std::optional<LabelTemplateHelper>;
using EditionLabelTemplates = EditionList<LabelTemplateHelper>;
using EditionSwatches = EditionList<std::shared_ptr<ShapeSelectionView>>;
using EditionFonts = EditionList<CustomFont>;

// X(Kind, name): every field, in the order of its group.
#define ZIB_EDITION_SETTINGS_FIELDS(X) \
    /* 1. Identity and links */ \
    X(String, bundleVersion) \
    X(String, bundleIdentifier) \
    X(String, editionTypeCode) \
    X(Image, editionLogoImage) \
    X(String, editionWebsiteLink) \
    X(String, supportEmailAddress) \
    X(String, rateAppLink) \
    X(String, videoTutorialsLink) \
    X(String, userGuideFileName) \
    X(String, viewerWelcomeText) \
    /* 2. Page files, templates and new sites */ \
    X(String, pageDocumentExtension) \
    X(String, legacyPageDocumentExtension) \
    X(String, baseTemplateFileName) \
    X(String, templateFolderName) \
    X(Int, templateThumbnailWidth) \
    X(String, starterDocumentName) \
    X(Strings, starterPageFiles) \
    X(String, sampleDocumentName) \
    X(String, newSiteFolderName) \
    X(String, pageNamePrefix) \
    /* 3. Canvas, zoom and window */ \
    X(Int, defaultCanvasWidth) \
    X(Int, defaultCanvasHeight) \
    X(Int, printCanvasWidth) \
    X(Int, printCanvasHeight) \
    X(Int, thumbnailWidth) \
    X(Float, currentZoomFactor) \
    X(Float, selectionLineWidth) \
    X(Int, sidebarWidth) \
    X(Bool, showInspectorAtStart) \
    X(String, measurementUnitName) \
    X(Bool, forcedGridFlag) \
    X(Int, forcedGridSpacing) \
    X(Bool, redrawOnEveryChange) \
    X(Bool, allowTransparentPageColor) \
    X(Bool, templateViewerMode) \
    X(Bool, dragAndDropEditor) \
    /* 4. Text, fonts and colours */ \
    X(Strings, colorPalette) \
    X(Int, colorSelectorTarget) \
    X(Int, defaultFontSize) \
    X(Strings, textCategoryDescriptions) \
    X(Strings, textCategoryFontNames) \
    X(Strings, textCategoryTextColors) \
    X(Strings, textCategoryBackgroundColors) \
    X(Bool, hideWebFonts) \
    X(Bool, previewAllFontsInMenu) \
    X(Bool, showHoverColors) \
    X(Bool, borderLineLabels) \
    X(Bool, hideUnselectableTextOutline) \
    /* 5. Images */ \
    X(Int, defaultImageWidth) \
    X(Int, maxImageSizeOverride) \
    X(Bool, skipBackgroundImageSave) \
    X(Bool, tablesHoldImages) \
    /* 6. Records, merge tags and viewers */ \
    X(Strings, recordFieldNames) \
    X(Strings, personalizationTags) \
    X(Bool, dateStampNewTextBoxes) \
    X(Bool, profilePopoverEnabled) \
    X(Bool, logoAsPageThumbnail) \
    X(Bool, readOnlyDocuments) \
    X(Bool, noReceivedPagesFolder) \
    /* 7. Print */ \
    X(String, selectedPrintStock) \
    X(LabelTemplate, defaultLabelTemplate) \
    X(LabelTemplates, offeredLabelTemplates) \
    X(Bool, labelTemplatePages) \
    X(Bool, paperSizeFromControl) \
    X(Bool, exportWholeCanvas) \
    X(Bool, exactContentExtent) \
    X(Bool, allowTransparentExport) \
    /* 8. Responsive layout, tables and forms */ \
    X(Bool, responsiveMode) \
    X(Bool, sectionConstrainedEditing) \
    X(Bool, sectionAwarePaste) \
    X(Int, defaultSectionWidth) \
    X(Int, defaultSectionHeight) \
    X(Bool, separateCSSFile) \
    X(Bool, responsiveEmailCode) \
    X(Bool, drawTableCellGuides) \
    X(Bool, selectableTableCells) \
    X(Bool, tableFixedSizeOptions) \
    X(Bool, autoRealignFormOptions) \
    X(Bool, offerSnippetFormatting) \
    /* 9. Sites, page listing and documents */ \
    X(Bool, usesPageTitles) \
    X(Bool, showPublishExtensionInListing) \
    X(Bool, regenerateAllPages) \
    X(Bool, refreshPageIconAfterSave) \
    X(Bool, orderedPages) \
    X(Int, pageListingColumns) \
    X(Bool, fixedPageList) \
    X(Bool, hidePageListingTopBar) \
    X(Bool, hidePageIconTitle) \
    X(Bool, hidePageIconTime) \
    X(Bool, customPageIconNames) \
    X(Bool, baseTemplateIconHeaderFooter) \
    X(Bool, numberedPageIcons) \
    X(Bool, showWebsiteDescription) \
    X(Bool, lockPageFileNameField) \
    X(Bool, lockPageTitleField) \
    X(Bool, plainDocumentNaming) \
    X(Bool, singleDocumentMode) \
    X(Bool, offerEditorTypeChoice) \
    X(Bool, simplifiedGalleryEdition) \
    /* 10. Galleries */ \
    X(Bool, photoGalleryEdition) \
    X(Bool, videoGalleryEdition) \
    X(Bool, fileCatalogEdition) \
    /* 11. Commands shown or hidden */ \
    X(Bool, hideLinkCommand) \
    X(Bool, hidePageLinkCommand) \
    X(Bool, hideDuplicatePageCommand) \
    X(Bool, hidePositionAndScrollCommands) \
    X(Bool, hideClickToEnlargeCommand) \
    X(Bool, hideTooltipCommand) \
    X(Bool, hideGalleryCaptionCommand) \
    X(Bool, hidePageChooserInLinkPopover) \
    X(Bool, hideMainLaunchPageCheckbox) \
    X(Bool, showAddBranchCommand) \
    X(Bool, showInsertBlankPageCommand) \
    X(Bool, hideArrangeCommands) \
    X(Bool, hideGroupCommands) \
    X(Bool, hideAlignLeftEdges) \
    X(Bool, hideAlignRightEdges) \
    X(Bool, hideMakeSameWidth) \
    X(Bool, hideMakeSameSize) \
    X(Bool, hideCenterGroupCommand) \
    X(Bool, hideDuplicateCommand) \
    X(Bool, hideAlignHorizontalSpacing) \
    X(Bool, hideAlignHorizontalCenters) \
    X(Bool, hideAlignVerticalCenters) \
    X(Bool, hideLockCommands) \
    X(Bool, hideCropImageCommand) \
    X(Bool, hideLinkSlideCommand) \
    X(Bool, hideAutoSlideshowCommand) \
    /* 12. Cloud storage */ \
    X(String, cloudStorageAppKey) \
    /* 13. Start-up values (set by DataCentre::initializeData) */ \
    X(String, imageTypeSetting) \
    X(Int, retinaFlagSetting) \
    X(Int, sectionButtonSize) \
    X(Swatches, defaultTextViews) \
    X(Swatches, defaultShapes) \
    X(String, distributionChannel) \
    X(String, tempWorkFolderPath) \
    X(String, receivedPagesFolderName) \
    X(String, tempSavePath) \
    X(Float, printPreviewScale) \
    X(Float, printPreviewPixelsPerInch) \
    X(Strings, zoomFactorTitles) \
    X(Fonts, webFontList)

struct EditionSettings
{
#define ZIB_EDITION_DECLARE_FIELD(Kind, name) Edition##Kind name{};
    ZIB_EDITION_SETTINGS_FIELDS(ZIB_EDITION_DECLARE_FIELD)
#undef ZIB_EDITION_DECLARE_FIELD

    // The process-wide instance.
    static EditionSettings &shared();

    // The running edition: its number in the edition table (the default
    // branch's number when no edition has that name), looked up once here.
    int edition() const { return m_edition; }
    // The name it was chosen by, as shown to the user.
    const QString &editionName() const { return m_editionName; }
    // Chooses the edition by its display name; the other fields stay.
    void selectEdition(const QString &name);

    // Every field back to its empty value, as before start-up.
    void reset();

    // One key per field, named as the field. Strings and images: JSON string,
    // or null when absent. Bools, ints and floats: JSON bool/number (floats
    // rounded to float precision, 0.65f gives 0.65). String lists: array, or
    // null when absent. defaultLabelTemplate: object or null.
    // offeredLabelTemplates: array of objects, or null when absent. Label
    // template objects have the keys "brand", "templateNumber",
    // "templateDescription" and "paperSize". defaultTextViews and
    // defaultShapes: the number of swatches, or null when absent.
    // webFontList: array of {"fontName","sourceCodeName","isUsed",
    // "isCustomFont"}, or null when absent.
    QJsonObject toJson() const;

    // Names of all fields, in order.
    static QStringList fieldNames();

    // The default branch's number (EditionTables::kDefaultEdition).
    static constexpr int kNoEdition = 43;

private:
    QString m_editionName;
    int m_edition = kNoEdition;
};
