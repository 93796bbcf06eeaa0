#pragma once
// SKTDocument: one page. Declared once; its operations are defined in
// SKTDocument_<topic>.cpp files in the folder of the subsystem they belong to.
#include "edition/EditionSettings.h"
#include "model/HolderViewList.h"
#include "model/SKTDocumentPart.h"
#include "model/SKTGraphic.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPageLayout>
#include <QSet>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

class ThumbnailWrites;
class UndoManager;
class UploadItem;
class UploadFTPS;
struct GeneratorInputs;
struct PageSettingsReadInput;
struct PageSettingsReadResult;

using SKTUploadItemList = QList<std::shared_ptr<UploadItem>>;
using SKTFontNameSet = QSet<QString>;
// The holder arrays of the last stored-page read.
using SKTTextHolderList = QList<myTextViewPtr>;
using SKTImageHolderList = QList<TransformViewPtr>;
using SKTSlideshowHolderList = QList<OuterSlideShowPtr>;
using SKTGalleryHolderList = QList<GalleryGridViewPtr>;
using SKTTableHolderList = QList<TableGridViewPtr>;
using SKTLineHolderList = QList<LineViewPtr>;

// Page state fields: X(Type, name, Name, init). Plain stored values.
// clang-format off
#define SKT_DOCUMENT_STATE(X) \
    /* Page identity, files and folders */ \
    X(QString, pageName, PageName, QString()) \
    X(QString, pageOfficialName, PageOfficialName, QString()) \
    X(QString, pageFileType, PageFileType, QString()) \
    X(QString, pageFileExtension, PageFileExtension, QString()) \
    X(QString, publishExt, PublishExt, QString()) \
    X(QString, pagePath, PagePath, QString()) \
    X(QString, tempSavePathLocal, TempSavePathLocal, QString()) \
    X(QString, openWebsiteFolderTempPath, OpenWebsiteFolderTempPath, QString()) \
    X(QString, mainTemplateName, MainTemplateName, QString()) \
    X(QString, encodingType, EncodingType, QString()) \
    X(int, documentChangedCounter, DocumentChangedCounter, 0) \
    /* Page head and site inheritance */ \
    X(QString, metaDescription, MetaDescription, QString()) \
    X(QString, metaKeywords, MetaKeywords, QString()) \
    X(QString, customHeaderCode, CustomHeaderCode, QString()) \
    X(QString, baseTemplateCustomHeaderCode, BaseTemplateCustomHeaderCode, QString()) \
    X(int, inheritCustomHeaderCodeFlag, InheritCustomHeaderCodeFlag, 0) \
    X(int, inheritMetadataFlag, InheritMetadataFlag, 0) \
    X(int, inheritMetaDescriptionFlag, InheritMetaDescriptionFlag, 0) \
    X(int, inheritMetaKeywordsFlag, InheritMetaKeywordsFlag, 0) \
    X(int, useBaseTemplateFlag, UseBaseTemplateFlag, 0) \
    X(bool, duplicateBasetemplateFlag, DuplicateBasetemplateFlag, false) \
    /* Layout and canvas */ \
    X(int, docSpecificFixedCanvasFlag, DocSpecificFixedCanvasFlag, 0) \
    X(int, docSpecificPageWidth, DocSpecificPageWidth, 0) \
    X(int, docSpecificPageHeight, DocSpecificPageHeight, 0) \
    X(int, webPageWidth, WebPageWidth, 0) \
    X(bool, webPageWidthManualFlag, WebPageWidthManualFlag, false) \
    X(int, centreFlag, CentreFlag, 0) \
    /* e-mail canvas size type ("Standard" or another), as read from the page */ \
    X(QString, mailCanvasSizeType, MailCanvasSizeType, QString()) \
    /* this page's mail width in points; 0: the edition's canvas width */ \
    X(int, mailCanvasWidth, MailCanvasWidth, 0) \
    X(bool, mobileVersionFlag, MobileVersionFlag, false) \
    X(QString, fullCSSString, FullCSSString, QString()) \
    X(bool, usingBootStrapFlag, UsingBootStrapFlag, false) \
    /* Page colour and background */ \
    X(QColor, pageColor, PageColor, QColor(Qt::white)) \
    X(QString, pageColorHexString, PageColorHexString, QString()) \
    X(int, backgroundImageFlag, BackgroundImageFlag, 0) \
    X(QString, backgroundImageType, BackgroundImageType, QString()) \
    X(QImage, backgroundImage, BackgroundImage, QImage()) \
    X(int, backgroundTileOption, BackgroundTileOption, 0) \
    X(int, backgroundAttachmentOption, BackgroundAttachmentOption, 0) \
    /* Web-form settings */ \
    X(QString, siteFeedbackEmail, SiteFeedbackEmail, QString()) \
    X(QString, siteCCFeedbackEmail, SiteCCFeedbackEmail, QString()) \
    X(QString, formSentResponse, FormSentResponse, QString()) \
    X(QString, formRequiredResponse, FormRequiredResponse, QString()) \
    X(QString, formEmailVerificationMsg, FormEmailVerificationMsg, QString()) \
    X(QString, formBotCheckerResponse, FormBotCheckerResponse, QString()) \
    X(QString, formSubmitButtonValue, FormSubmitButtonValue, QString()) \
    X(QString, formRedirectURL, FormRedirectURL, QString()) \
    X(QString, formEmailServer, FormEmailServer, QString()) \
    X(QString, formEmailUsername, FormEmailUsername, QString()) \
    X(QString, formEmailPassword, FormEmailPassword, QString()) \
    X(int, grabIPFlag, GrabIPFlag, 0) \
    X(int, formOrderLayoutOption, FormOrderLayoutOption, 0) \
    X(QStringList, formItemArray, FormItemArray, QStringList()) \
    /* Saving, generation and reading */ \
    X(bool, storeImageNowFlag, StoreImageNowFlag, false) \
    X(bool, ignoreImageSaveErrorFlag, IgnoreImageSaveErrorFlag, false) \
    X(int, FTPUploadFlag, FTPUploadFlag, 0) \
    X(bool, loopThroughFlag, LoopThroughFlag, false) \
    X(QVariantList, sourceCodeArray, SourceCodeArray, QVariantList()) \
    X(SKTTextHolderList, textViewArray, TextViewArray, SKTTextHolderList()) \
    X(SKTImageHolderList, imageViewArray, ImageViewArray, SKTImageHolderList()) \
    X(SKTTextHolderList, htmlSnippetArray, HtmlSnippetArray, SKTTextHolderList()) \
    X(SKTSlideshowHolderList, slideshowArray, SlideshowArray, SKTSlideshowHolderList()) \
    X(SKTGalleryHolderList, galleryArray, GalleryArray, SKTGalleryHolderList()) \
    X(SKTTableHolderList, tableArray, TableArray, SKTTableHolderList()) \
    X(SKTLineHolderList, lineArray, LineArray, SKTLineHolderList()) \
    X(SKTFontNameSet, notSupportedFontSet, NotSupportedFontSet, SKTFontNameSet()) \
    /* Publishing, export and sharing */ \
    X(SKTUploadItemList, uploadItemArray, UploadItemArray, SKTUploadItemList()) \
    X(bool, uploadImageFlag, UploadImageFlag, false) \
    X(bool, uploadAllPagesFlag, UploadAllPagesFlag, false) \
    X(bool, uploadDocumentsFlag, UploadDocumentsFlag, false) \
    X(QString, shareLink, ShareLink, QString()) \
    X(std::shared_ptr<UploadFTPS>, uploadFTPS, UploadFTPS, nullptr) \
    /* Mail */ \
    X(QString, mailHeader, MailHeader, QString()) \
    X(QString, mailFooter, MailFooter, QString()) \
    X(QString, mailTooltipText, MailTooltipText, QString()) \
    X(QImage, mailImage, MailImage, QImage()) \
    X(QString, uploadTimeStampFolder, UploadTimeStampFolder, QString()) \
    X(QString, dropboxLink, DropboxLink, QString()) \
    X(bool, showCodeOnlyFlag, ShowCodeOnlyFlag, false) \
    X(QString, sendMailResults, SendMailResults, QString()) \
    X(QString, sendMailInCompleteString, SendMailInCompleteString, QString()) \
    /* Records and print stock */ \
    X(QVariantMap, profileDictionary, ProfileDictionary, QVariantMap()) \
    X(LabelTemplateHelper, labelTemplateHelper, LabelTemplateHelper, LabelTemplateHelper())
// clang-format on

// The kinds under which scripting sees the page's graphics.
enum class SKTScriptKind { Graphics, Rectangles, Circles, Lines, TextAreas, Images, Slideshows, Galleries, Tables };

// An error of the scripting interface, as a value.
struct SKTScriptError
{
    enum Code { RangeError = 1, ReadOnlyElement = 2 };
    Code code = RangeError;
    QString message;
};

// Index, range and relative specifiers of the scripting object model.
struct SKTObjectSpecifier
{
    enum class Type { Index, Range, Relative };
    enum class Position { Before, After };
    Type type = Type::Index;
    QString key;                                // element key ("graphics", "images", ...)
    int index = 0;                              // Index
    std::shared_ptr<SKTObjectSpecifier> start;  // Range (may be null)
    std::shared_ptr<SKTObjectSpecifier> end;    // Range (may be null)
    std::shared_ptr<SKTObjectSpecifier> base;   // Relative
    Position position = Position::After;        // Relative

    static SKTObjectSpecifier indexSpecifier(const QString &key, int index);
    static SKTObjectSpecifier rangeSpecifier(const QString &key, std::optional<SKTObjectSpecifier> start,
                                             std::optional<SKTObjectSpecifier> end);
    static SKTObjectSpecifier relativeSpecifier(const QString &key, const SKTObjectSpecifier &base, Position position);
};

class SKTDocument : public QObject, private SKTGraphicObserver
{
    Q_OBJECT
public:
    SKTDocument();
    ~SKTDocument() override;

    UndoManager *undoManager() const { return m_undoManager.get(); }

    // The page's object of a higher layer's type T (an SKTDocumentPart made
    // from `SKTDocument &`), made on first use. Main thread, or the one
    // thread that holds the page.
    template <class T>
    T &part() const
    {
        auto &slot = m_parts[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_unique<T>(const_cast<SKTDocument &>(*this));
        return static_cast<T &>(*slot);
    }

    // --- Graphics list and undo (model/SKTDocument_graphics.cpp) ---
    // Index 0 is the front-most graphic.
    const SKTGraphicList &graphics() const { return m_graphics; }
    // The n-th graphic lands at the n-th smallest index. Undoable. False
    // (and nothing changes) when the counts differ or an index is out of range.
    bool insertGraphics(const SKTGraphicList &graphics, const QList<int> &indexes);
    bool removeGraphicsAtIndexes(const QList<int> &indexes);
    bool insertGraphic(const SKTGraphicPtr &graphic, int index);
    bool removeGraphicAtIndex(int index);
    void addInGraphics(const SKTGraphicPtr &graphic);
    int indexOfGraphic(const SKTGraphic *graphic) const;
    // Removes all graphics and discards the list.
    void clearAllGraphics();
    // The size of the canvas: the page's own when docSpecificFixedCanvasFlag
    // is 1, else the edition's.
    QSizeF canvasSize() const;
    // The width a page without a fixed size is laid out in: its mail width
    // when it has one, else the edition's default canvas width.
    int pageDefaultCanvasWidth() const;
    void setPrintInfo(const QPageLayout &printInfo);
    QPageLayout printInfo() const { return m_printInfo; }

    // --- Page extents and trimming (model/SKTDocument_extents.cpp) ---
    int findMaxScreenWidth() const;
    int findMaxScreenHeight() const;
    // Nothing when no graphic counts.
    std::optional<int> findMinScreenX() const;
    static std::optional<int> findMaxScreenWidthForArray(const SKTGraphicList &graphics);
    static std::optional<int> findMinScreenXForArray(const SKTGraphicList &graphics);
    void trimAllObjects(int amount, const SKTGraphicList &graphics);
    // Shifts the page so its left-most counted graphic starts at x 0; a page
    // where nothing counts stays as it is.
    void trimAndCenter();
    // A number no graphic of the page uses yet, always 1 or above.
    int findNextGroupNumber() const;

    // --- Scripting object model (model/SKTDocument_scripting.cpp) ---
    static std::optional<SKTScriptKind> scriptKindForKey(const QString &key);
    static QString keyForScriptKind(SKTScriptKind kind);
    SKTGraphicList graphicsWithKind(SKTScriptKind kind) const;
    // Rectangles and circles are the scripted and pasted kinds, and the
    // one-space text boxes that pages keep as rectangles and ovals.
    SKTGraphicList rectangles() const { return graphicsWithKind(SKTScriptKind::Rectangles); }
    SKTGraphicList circles() const { return graphicsWithKind(SKTScriptKind::Circles); }
    SKTGraphicList lines() const { return graphicsWithKind(SKTScriptKind::Lines); }
    SKTGraphicList textAreas() const { return graphicsWithKind(SKTScriptKind::TextAreas); }
    SKTGraphicList images() const { return graphicsWithKind(SKTScriptKind::Images); }
    SKTGraphicList slideshows() const { return graphicsWithKind(SKTScriptKind::Slideshows); }
    SKTGraphicList galleries() const { return graphicsWithKind(SKTScriptKind::Galleries); }
    SKTGraphicList tables() const { return graphicsWithKind(SKTScriptKind::Tables); }
    static bool graphicIsOfKind(const SKTGraphic &graphic, SKTScriptKind kind);
    // Insert into / remove from a kind's element list by index.
    std::optional<SKTScriptError> insertObjectInKind(SKTScriptKind kind, const SKTGraphicPtr &graphic, int index);
    std::optional<SKTScriptError> removeObjectFromKind(SKTScriptKind kind, int index);
    // A new scripted graphic; the abstract "SKTGraphic" makes a circle.
    static SKTGraphicPtr newScriptingObjectOfClass(const QString &className);
    std::optional<SKTObjectSpecifier> objectSpecifierForGraphic(const SKTGraphic *graphic) const;
    // Index numbers within the specifier's element; nothing leaves the
    // specifier to the default evaluation, an empty list means no match.
    std::optional<QList<int>> indicesOfObjectsByEvaluatingObjectSpecifier(const SKTObjectSpecifier &specifier) const;
    // The graphics a specifier names (our own evaluation plus the default one).
    SKTGraphicList evaluateObjectSpecifier(const SKTObjectSpecifier &specifier) const;

    // --- Page generation (htmlgen/SKTDocument_generate.cpp) ---
    // Writes the page (design form, or published with `publishFlag`),
    // leaves it in GeneratedPageSource and answers it.
    QString generateSourceCode(const QString &pageName, bool publishFlag, bool changedFlag);
    QString generateSourceCode(const QString &pageName, bool publishFlag, bool changedFlag, const GeneratorInputs &inputs);
    bool needJqueryScripts() const;
    bool needImagePopupScript() const;
    void resetTemplateName(const QString &templateName);

    // --- Stored-page reading: page settings (pagefile/SKTDocument_readSettings.cpp) ---
    // Reads the page settings of a stored page text into this document. On
    // failure answers false with `error` set and leaves the document as it was.
    bool readPageSettings(const PageSettingsReadInput &input, PageSettingsReadResult *result,
                          QString *error = nullptr);

    // --- Stored-page reading: objects (pagefile/SKTDocument_presentObjects.cpp) ---
    // Reads the objects of a stored page into holders, highest z-index
    // first. Nothing (with `error` set) when the page cannot be read; the
    // holder arrays then hold nothing of a previous page.
    std::optional<HolderViewList> presentObjects(const QString &pageText, const QString &pageName,
                                                 const QString &siteWorkFolder, const QString &templateName,
                                                 const QString &pagePath, QString *error = nullptr);
    // Key lookup in a tokenised rule line: the token after the first token
    // equal to `key` when the key occurs in `line`, else `nullValue`.
    static QString parseForItemTypeString(const QString &line, const QStringList &tokens, const QString &key,
                                          const QString &nullValue);
    static int parseForItemTypeInt(const QString &line, const QStringList &tokens, const QString &key, int nullValue);
    static float parseForItemTypeFloat(const QString &line, const QStringList &tokens, const QString &key,
                                       float nullValue);
    // The picture of an image from the page folder of `pagePath`: an original
    // copy, else the retina copy, else the plain file. Empty when none loads.
    QImage retrieveImageFile(const QString &pagePath, const QString &imageName, const QString &imageType) const;
    // The canvas area its window shows first: a read of the page reads the
    // pictures there while it reads the rest, the others when they are needed.
    QRectF firstShownArea() const { return m_firstShownArea; }
    void setFirstShownArea(const QRectF &area) { m_firstShownArea = area; }

    // --- Stored-page reading: text rules and body texts (pagefile/SKTDocument_readText.cpp) ---
    // A text holder from one tokenised text rule; null (logged) when the
    // rule lacks "position", "left", "top" or "z-index".
    myTextViewPtr generateATextView(const QString &ruleLine, const QString &templateName);
    // Takes the content lines of the holders of class `classWord` (snippets)
    // out of `bodyLines` and gives each holder its text; answers the holders.
    SKTTextHolderList grabTextContent(QStringList &bodyLines, const SKTTextHolderList &holders,
                                      const QString &classWord);
    // The body-text steps of a read: texts of the text holders, of the
    // legacy table cells (the caller then appends the cells to
    // textViewArray), and the links and alternative texts of images.
    // `ruleNumbers` holds each holder's rule number (".text%d"); without
    // them a holder's number is its place in textViewArray.
    void readTextContents(const QStringList &bodyLines, const QList<int> &ruleNumbers = {});
    void readLegacyCellTexts(const QStringList &bodyLines, const SKTTextHolderList &legacyCells);
    void readImageLinks(const QStringList &bodyLines);
    // A web-form field holder from one tokenised text rule of a form page;
    // null when the rule's form type is none of the field kinds or the rule
    // lacks "position", "left", "top" or "z-index".
    myTextViewPtr generateAFormField(const QString &ruleLine);

    // --- Form builders (insertion/SKTDocument_formBuilders.cpp) ---
    // New holders of the pieces of a web form, not inserted anywhere.
    myTextViewPtr createNewTextField(int x, int y, int width, int height) const;
    myTextViewPtr createNewParagraph(int x, int y, int width, int height) const;
    myTextViewPtr createCheckbox(int x, int y) const;
    myTextViewPtr createRadioButton(int x, int y) const;
    // Takes the next free form tag and group number of the page.
    myTextViewPtr createSubmitButton(int x, int y, int width, int height) const;
    myTextViewPtr createNewTextLabel(int x, int y) const;
    myTextViewPtr createNewBotCheckerTextLabel(int x, int y) const;
    // The form tag for a new field: 1 or more.
    int findNextFormTag() const;
    // Gives every option's button the text of its option label.
    void syncAllOptionForms();
    // Gives the buttons of option label `label` (same form and option tag,
    // not a label) the label's text.
    void updateFormOption2(const myTextViewPtr &label);

    // --- Page image names (model/SKTDocument_imageNames.cpp) ---
    // The next free "image%d" name of the page, also counting `extraImages`.
    QString getNextImageName(const SKTImageHolderList &extraImages) const;
    // True when another image of the page (or of `extraImages`) has
    // `image`'s name.
    bool isImageNameAlreadyInUse(const TransformViewPtr &image, const SKTImageHolderList &extraImages) const;
    // Copies the files of image `oldName` to `newName` in the page folder
    // (plain, retina and original copies, each when it exists;
    // pagefile/SKTDocument_imageFiles.cpp).
    bool transferImageFilesForNewName(const QString &oldName, const QString &newName, const QString &imageType);

    // --- Page save (pagefile/SKTDocument_save.cpp; image files: SKTDocument_imageFiles.cpp; thumbnails: SKTDocument_snapshot.cpp) ---
    // The page document this page is saved to (a local path); empty for a page never saved.
    const QString &fileURL() const { return m_fileURL; }
    void setFileURL(const QString &path) { m_fileURL = path; }
    // The document's own change state: edits count up, undo counts down, a
    // save clears it. An edit made after undoing past the saved state leaves
    // that state out of reach: the page stays changed until it is saved.
    enum class ChangeType { Done, Undone, Cleared };
    void updateChangeCount(ChangeType type);
    bool hasUnsavedChanges() const { return m_changeCount != 0 || m_savedStateLost; }
    // Asked for a path when a page without a file is saved; empty cancels.
    void setSavePanel(std::function<QString()> panel) { m_savePanel = std::move(panel); }
    // Page base name: the document file name without extension, else the
    // template the page came from, else "untitled".
    QString createFileName() const;
    // Saves the page to `path` (its own document or a new one), writing only
    // when something changed. False after an alert when a write failed: the
    // document then stays changed and keeps its file, and the previous page
    // document is left as it was.
    bool saveThisPage(const QString &path, bool publishFlag, QString *error = nullptr);
    bool saveToURL(const QString &path);
    // Saves to the document's file, or asks the save panel for one; calls
    // `didSave` with the outcome.
    bool saveDocumentWithDelegate(const std::function<void(bool saved)> &didSave = {});
    bool askPageToSaveItself();
    // The page as it stands is the page as opened: what was put on it
    // without an edit of the user's (the label maker's address box on an
    // empty page) makes no save write, and any edit after it writes it too.
    void keepAsOpened();
    // True when a newly generated page equals the page file on disk.
    bool compareSource(bool publishFlag);
    // True when `text` equals the file's text (read as a page file).
    static bool areFileContentsTheSame(const QString &text, const QString &path);
    bool savePagePreparation(QString *error = nullptr);
    bool savePageFile(bool publishFlag, QString *error = nullptr);
    // A presentation copy has just written the page file: `counterBefore`
    // is the change counter it found. Its write alone is no change of the
    // page, which a later save then leaves unpacked.
    void notePresentationWrite(int counterBefore);
    bool directlySavePageFile(QString *error = nullptr);
    bool saveCSSFile(QString *error = nullptr);
    bool clearTempFolder();
    // The published page in the page's encoding, at tempFiles/N.E or `path`.
    bool generatePublishVersion(QString *error = nullptr);
    bool exportPublishVersion(const QString &path, QString *error = nullptr);
    // Bytes of a page text: in the page's chosen encoding for upload and
    // export, else ASCII when the text allows and UTF-16 otherwise.
    QByteArray encodedPageText(const QString &text, bool chosenEncoding, bool *ok = nullptr) const;
    // Image files of the page folder: I.T, I@2x.T, Io.T, I_mask.png.
    // `image` is an SKTImage graphic or a picture record.
    bool saveImage(const SKTGraphicPtr &image, QString *error = nullptr);
    bool saveImage(const TransformViewPtr &record, QString *error = nullptr);
    bool saveMaskImage(const SKTGraphicPtr &image, QString *error = nullptr);
    bool saveMaskImage(const TransformViewPtr &record, QString *error = nullptr);
    bool saveBackgroundImage(QString *error = nullptr);
    // Every picture, mask and background file of the page, then the removal
    // of our own image files no picture uses any more.
    bool saveAllImageFiles(QString *error = nullptr);
    QStringList removeUnusedImageFiles();
    // The notes the last save's pack gives the picture copies it wrote or
    // kept (by file name in the page folder): what each was made from, so
    // that the next save of an unchanged picture keeps the packed copy.
    const QHash<QString, QByteArray> &pictureCopyNotes() const { return m_pictureCopyNotes; }
    // Whether the file `path` of the page folder is the copy of the same
    // name in the page document the page was read from, packed with `note`.
    bool holdsPackagedCopy(const QString &fileName, const QString &path, const QByteArray &note) const;
    void notePictureCopy(const QString &fileName, const QByteArray &note) { m_pictureCopyNotes.insert(fileName, note); }
    bool isImageInUse(const QString &baseName, const QString &extension, const SKTImageHolderList &extraImages) const;
    bool isVideoInUse(const QString &fileName) const;
    // Asks the user when every picture file of the page folder is empty.
    // False when the pictures are not saved and the user did not choose to
    // ignore it: the page then stays changed, for another save.
    bool checkToMakeSureOriginalImagesAreSavedProperly();
    // The canvas drawn into an image, and the page's two thumbnails.
    QImage imageWithSubviews();
    bool saveScreenshot(QString *error = nullptr);
    bool saveCustomScreenshot(const QImage &image, QString *error = nullptr);

    // How many times a save drew the canvas for the page thumbnails.
    int thumbnailDrawCount() const { return m_thumbnailDrawCount; }
    // Whether a save keeps the key of the drawing its thumbnails show, so
    // that the next save of an unchanged page draws nothing. A document
    // that goes on to another page after each save (a regeneration's) has
    // no use for it.
    void setKeepsThumbnailDrawingKey(bool keeps);

private:
    // The page texts of one save, generated once and handed to every step
    // that compares or writes them.
    struct PageTexts
    {
        QString pageName;
        bool publishForm = false; // the page file's text is the published form
        QString page;
        QString designForm; // responsive editions: the design form's text
    };
    PageTexts generatePageTexts(bool publishForm);
    bool savePageFile(const PageTexts &texts, QString *error);
    bool savePagePreparation(const PageTexts &texts, QString *error);
    bool writePageText(const QString &text, QString *error);
    // With `drawnTexts`, a save that drew the canvas gets the texts
    // generated after the drawing (when it generated them for its key).
    bool saveThumbnails(const PageTexts *texts, QString *error, ThumbnailWrites *writes = nullptr,
                        PageTexts *drawnTexts = nullptr);

    QString m_fileURL;
    int m_changeCount = 0;
    int m_lastUndoCount = 0;
    bool m_savedStateLost = false;
    // Set by a step added behind the saved state until a redo says it was one.
    bool m_stepMayLoseSavedState = false;
    // The change counter of the page as read or saved: an undo or redo back
    // to that state brings it back, so a save then writes what it would
    // have written there.
    int m_counterWhenSaved = 0;
    // The counter the undone edits had left, for their redo; -1 for none.
    int m_counterAwayFromSaved = -1;
    void returnedToSavedState();
    std::function<QString()> m_savePanel;
    // What the canvas thumbnails last drawn showed, and their fingerprint.
    QByteArray m_thumbnailDrawingKey;
    QString m_thumbnailFingerprint;
    int m_thumbnailDrawCount = 0;
    bool m_keepsThumbnailDrawingKey = true;
    QHash<QString, QByteArray> m_pictureCopyNotes;
    // For a page another edition (or version) made: the fingerprint of the
    // texts this edition generated for it right after reading it. A save
    // that generates the same has nothing of its own to write.
    QByteArray m_textsAsOpened;
    // A presentation copy (a preview, a publish) writes its form of the page
    // file into the work folder and raises the change counter: the counter
    // it left while nothing else has raised it since the page was read or
    // saved, else -1.
    int m_counterAfterPresentation = -1;
    // Whether the page document at `path` holds the page files of the work
    // folder as they are.
    bool packageHolds(const QString &path) const;
    static QByteArray fingerprintOf(const PageTexts &texts);
    // Called by a read with the page text it read.
    void rememberTextsAsOpened(const QString &storedText, bool underAnotherName);
    void takeTextsAsOpened();
    // Objects added since the read take the page's name as their template.
    void giveNewGraphicsThePageName();
    // The files of the page document read for holdsPackagedCopy(), once a
    // save; what they are is the page file layer's (pagefile/).
    struct PackagedFiles;
    mutable std::shared_ptr<const PackagedFiles> m_packagedFiles;

public:

    // --- Page open and reload (pagefile/SKTDocument_open.cpp) ---
    // Points the document at the page document `path` and reads its page.
    // False with `error` set when the page cannot be read: the document then
    // holds its previous page, fields and file, untouched (an empty document
    // without a file when there was none).
    bool readFromURL(const QString &path, QString *error = nullptr);
    // Reads or rereads the page of fileURL() (or, for a page of the open
    // website, the copy in the SiteWorkFolder) with the same failure rule;
    // a failed reread points the document back at the page it holds.
    bool refreshDocument(QString *error = nullptr);
    // The mobile/full view switch: any segment but 0 shows the mobile view.
    bool updateMobileView(int selectedSegment, QString *error = nullptr);
    // The title from the page title and the file name; an empty page title
    // keeps the title as it was.
    void updateWindowTitle();
    const QString &windowTitle() const { return m_windowTitle; }
    bool isDocumentEdited() const;
    bool isDraft() const;
    // The close prompt: true when the document may close. An edited page
    // asks whether to save; "Yes" closes only when the save worked.
    bool canCloseDocument();
    // Whether some page's close prompt waits for its answer now.
    static bool isAnyCloseQuestionOpen();
    QColor pageBackgroundColor() const { return pageColor(); }
    // The page document whose page the document holds now; empty before
    // the first successful read.
    const QString &loadedFileURL() const { return m_loadedFileURL; }
    // Process-wide values of page reads (main thread only, or a thread's own
    // under ThreadReadState).
    static bool pageInOpenSiteFlag();
    static void setPageInOpenSiteFlag(bool flag);
    static QString pendingSiteWorkFolderPath();
    static void setPendingSiteWorkFolderPath(const QString &path);
    static int canvasRotationDegrees();
    static void setCanvasRotationDegrees(int degrees);
    // Run after a read for pages that use the site's base template; the site
    // commands install it.
    static void setAutoBaseTemplateApplier(std::function<void(SKTDocument &)> applier);
    // While one lives on a thread, that thread's page reads keep these
    // values to themselves, starting from the process's: a worker that reads
    // and saves pages of its own leaves the window's values alone.
    class ThreadReadState
    {
    public:
        ThreadReadState();
        ~ThreadReadState();
        ThreadReadState(const ThreadReadState &) = delete;
        ThreadReadState &operator=(const ThreadReadState &) = delete;

    private:
        struct Values;
        std::unique_ptr<Values> m_values;
    };

private:
    QString m_windowTitle;
    QString m_loadedFileURL;
    // Close questions waiting for their answers, over every page.
    static int s_closeQuestionsOpen;

public:
    // --- Page state (model/SKTDocument.cpp) ---
#define SKT_DOCUMENT_ACCESSORS(Type, name, Name, init) \
    const Type &name() const { return m_##name; }       \
    void set##Name(const Type &v) { m_##name = v; }
    SKT_DOCUMENT_STATE(SKT_DOCUMENT_ACCESSORS)
#undef SKT_DOCUMENT_ACCESSORS

    // Written by the transfer thread while the main thread reads them.
    int uploadCounter() const { return m_uploadCounter.load(); }
    void setUploadCounter(int v) { m_uploadCounter.store(v); }
    QString connectionLog() const;
    void setConnectionLog(const QString &log);
    void appendToConnectionLog(const QString &text);

    // Takes the next free form item name ("form%d") and records it.
    QString nextFormItemName();
    // A form page (model/FormPage.h): its type or its page file says so.
    bool isFormPage() const;

    // Run on "contactUpdatedMail"; the mail subsystem installs the refresher.
    void refreshRecipientList();
    void setRecipientListRefresher(std::function<void()> refresher) { m_recipientListRefresher = std::move(refresher); }

Q_SIGNALS:
    void graphicsInserted(const QList<int> &indexes);
    void graphicsRemoved(const QList<int> &indexes);
    void canvasSizeChanged(const QSizeF &size);
    // The title the page's window shows was set afresh.
    void windowTitleChanged();

private:
    // --- Undo recorder ---
    // Per undo group: for each graphic (identity), the first old value of each key.
    struct MapTableOwner {
        std::vector<std::pair<SKTGraphicPtr, QVariantMap>> entries;
        std::unordered_map<const SKTGraphic *, size_t> index;
        QVariantMap &entryFor(const SKTGraphicPtr &graphic);
    };
    void graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &oldValue) override;
    void setGraphicProperties(const MapTableOwner &owner);
    void observeUndoManagerCheckpoint();
    void startObservingGraphics(const SKTGraphicList &graphics);
    void stopObservingGraphics(const SKTGraphicList &graphics);

    std::unique_ptr<UndoManager> m_undoManager;
    SKTGraphicList m_graphics;
    std::unordered_map<const SKTGraphic *, SKTGraphicPtr> m_undoGroupInsertedGraphics;
    std::shared_ptr<MapTableOwner> m_undoGroupOldPropertiesPerGraphic;
    QString m_undoGroupPresentablePropertyName;
    bool m_undoGroupHasChangesToMultipleProperties = false;
    QPageLayout m_printInfo;
    QRectF m_firstShownArea;

#define SKT_DOCUMENT_MEMBER(Type, name, Name, init) Type m_##name = init;
    SKT_DOCUMENT_STATE(SKT_DOCUMENT_MEMBER)
#undef SKT_DOCUMENT_MEMBER

    std::atomic<int> m_uploadCounter{0};
    mutable QMutex m_connectionLogMutex;
    QString m_connectionLog;
    std::function<void()> m_recipientListRefresher;
    mutable std::unordered_map<std::type_index, std::unique_ptr<SKTDocumentPart>> m_parts;
};
