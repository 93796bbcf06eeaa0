#pragma once
// SKTDocument: one page. Declared once; its operations are defined in
// SKTDocument_<topic>.cpp files in the folder of the subsystem they belong to.
#include "edition/EditionSettings.h"
#include "edition/PrintGeometry.h"
#include "model/HolderViewList.h"
#include "model/PageChangeState.h"
#include "model/SKTDocumentPart.h"
#include "model/SKTGraphic.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPageLayout>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class UndoManager;
class UploadItem;
class UploadFTPS;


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
    /* the page was read from the open website's working copy */ \
    X(bool, pageInOpenSiteFlag, PageInOpenSiteFlag, false) \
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
    /* the canvas turn (0 or 90) the page was read or made with */ \
    X(int, canvasRotationDegrees, CanvasRotationDegrees, 0) \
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
    /* Set while this page is made for a preview, an export or a mail: its */ \
    /* generation links the library copies beside it. */ \
    X(bool, preparingPresentationFlag, PreparingPresentationFlag, false) \
    /* The page text its generation made last (empty while one runs). */ \
    X(QString, generatedPageSource, GeneratedPageSource, QString()) \
    X(bool, ignoreImageSaveErrorFlag, IgnoreImageSaveErrorFlag, false) \
    X(int, FTPUploadFlag, FTPUploadFlag, 0) \
    X(bool, loopThroughFlag, LoopThroughFlag, false) \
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
    X(LabelTemplateHelper, labelTemplateHelper, LabelTemplateHelper, LabelTemplateHelper()) \
    /* the print stock the page is laid out on (empty: none of its own) */ \
    X(QString, printStock, PrintStock, QString()) \
    /* where its stock's label spots lie, its bleed and turn, and how its */ \
    /* sheet prints (starting spot, offsets) */ \
    X(PrintGeometry, printGeometry, PrintGeometry, PrintGeometry()) \
    /* the canvas its stock gives (turned, with bleed); empty: the edition's */ \
    X(QSize, printCanvasSize, PrintCanvasSize, QSize()) \
    /* the thumbnail width its stock gives; 0: the edition's */ \
    X(int, printThumbnailWidth, PrintThumbnailWidth, 0) \
    /* the designs a stock change refits from, as kept in the page folder */ \
    X(QByteArray, keptStockDesigns, KeptStockDesigns, QByteArray())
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

    // State a higher layer keeps with the page, known here only by its base
    // (model/SKTDocumentPart.h); null until that layer gives the page its part.
    SKTDocumentPart *part(SKTDocumentPart::Slot slot) const { return m_parts[size_t(slot)].get(); }
    void setPart(SKTDocumentPart::Slot slot, std::unique_ptr<SKTDocumentPart> part) { m_parts[size_t(slot)] = std::move(part); }

    // The page questions of this page's graphics: a canvas showing the page
    // attaches its context and detaches it before it goes; the latest
    // attached answers. Null while no canvas shows the page.
    PageContext *pageContext() const { return m_pageContexts.empty() ? nullptr : m_pageContexts.back(); }
    void attachPageContext(PageContext *context);
    void detachPageContext(PageContext *context);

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
    // is 1, else the one its stock gives, else the edition's.
    QSizeF canvasSize() const;
    // The width a page without a fixed size is laid out in: its mail width
    // when it has one, else its stock's canvas width, else the edition's.
    int pageDefaultCanvasWidth() const;
    // The same for the height: its stock's canvas height, else the edition's.
    int pageDefaultCanvasHeight() const;
    // The width its thumbnails are drawn at: its stock's, else the edition's.
    int thumbnailWidth() const;
    // Makes `canvas` (from DataCentre::printCanvasFor) the page's canvas and
    // thumbnail width.
    void setPrintCanvas(const struct PrintCanvas &canvas);
    void setPrintInfo(const QPageLayout &printInfo);
    QPageLayout printInfo() const { return m_printInfo; }
    // Gives every graphic of the page, and the picture records of its
    // slideshows and galleries, the template name `templateName`.
    void resetTemplateName(const QString &templateName);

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

    // --- What the window shows first (read by pagefile/StoredPageReader) ---
    // The canvas area its window shows first: a read of the page reads the
    // pictures there while it reads the rest, the others when they are needed.
    QRectF firstShownArea() const { return m_firstShownArea; }
    void setFirstShownArea(const QRectF &area) { m_firstShownArea = area; }

    // --- Web-form tags and option texts (model/SKTDocument_forms.cpp) ---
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

    // --- Page save: the state the window and the page file share (model/SKTDocument.cpp;
    // the save itself: pagefile/PageFileSave, PagePictureFiles, PageThumbnails) ---
    // The page document this page is saved to (a local path); empty for a page never saved.
    const QString &fileURL() const { return m_fileURL; }
    void setFileURL(const QString &path) { m_fileURL = path; }
    // A save has written the page to `path`: a failed reread falls back to it.
    void setLoadedFileURL(const QString &path) { m_loadedFileURL = path; }
    // The document's own change state: edits count up, undo counts down, a
    // save clears it.
    using ChangeType = PageChangeState::ChangeType;
    void updateChangeCount(ChangeType type);
    bool hasUnsavedChanges() const { return m_changeState.changed(); }
    // What the save and the window ask of the page's change state.
    const PageChangeState &changeState() const { return m_changeState; }
    PageChangeState &changeState() { return m_changeState; }
    // The page as it stands is the page as opened, whose texts this edition
    // generates with `textsFingerprint`: a save of it writes nothing.
    void keepAsOpened(const QByteArray &textsFingerprint);
    // What the page's thumbnails last showed (pagefile/PageThumbnails keeps
    // it): the next save of an unchanged page draws nothing.
    struct ThumbnailMemory
    {
        QByteArray drawingKey;
        QString fingerprint;
        // How many times a save drew the canvas for the thumbnails.
        int drawCount = 0;
        // Off for a document that goes on to another page after each save.
        bool keepsDrawingKey = true;
    };
    ThumbnailMemory &thumbnailMemory() { return m_thumbnailMemory; }
    const ThumbnailMemory &thumbnailMemory() const { return m_thumbnailMemory; }
    // A presentation copy has just written the page file: `counterBefore`
    // is the change counter it found. Its write alone is no change of the
    // page, which a later save then leaves unpacked.
    void notePresentationWrite(int counterBefore);

private:
    QString m_fileURL;
    PageChangeState m_changeState;

public:

    // --- Window answers (model/SKTDocument_window.cpp) ---
    // The title from the page title and the file name; an empty page title
    // keeps the title as it was.
    void updateWindowTitle();
    const QString &windowTitle() const { return m_windowTitle; }
    bool isDocumentEdited() const;
    bool isDraft() const;
    QColor pageBackgroundColor() const { return pageColor(); }
    // The page document whose page the document holds now; empty before
    // the first successful read (pagefile/PageFileRead.h).
    const QString &loadedFileURL() const { return m_loadedFileURL; }

private:
    QString m_windowTitle;
    QString m_loadedFileURL;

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
    PageContext *observedPageContext() const override { return pageContext(); }
    void setGraphicProperties(const MapTableOwner &owner);
    void observeUndoManagerCheckpoint();
    void startObservingGraphics(const SKTGraphicList &graphics);
    void stopObservingGraphics(const SKTGraphicList &graphics);
    // Photos taken off the page that read their full picture from the page's
    // own folder keep it in a folder of their own, since the next save
    // removes the page's unused picture files and Undo may bring them back.
    void holdFullPicturesApart(const SKTGraphicList &removed);

    std::unique_ptr<UndoManager> m_undoManager;
    std::unique_ptr<QTemporaryDir> m_picturesTakenOff;
    int m_picturesTakenOffCount = 0;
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
    std::array<std::unique_ptr<SKTDocumentPart>, size_t(SKTDocumentPart::Slot::Count)> m_parts;
    std::vector<PageContext *> m_pageContexts;
    ThumbnailMemory m_thumbnailMemory;
};
