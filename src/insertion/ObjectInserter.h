#pragma once
// ObjectInserter: the canvas's insertion operations, headless. It puts text
// boxes, shapes, zoom bubbles, badges, lines and branches, tables, widgets,
// sections, slideshows, snippets, contents and sitemaps on the page of one
// SKTDocument through its undoable insert, and keeps the canvas slots the
// table, grid and slideshow commands act on. Every public operation is one
// undo step, with the pushes and realignment it causes. The canvas owns one,
// forwards its menu actions, its delete and its palette drops to it.
#include "model/PageGraphicsContext.h"
#include "model/RetinaCopy.h"
#include "model/SKTGraphic.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Pasteboard;
class SKTDocument;
class SKTTable;
class SKTGalleryGrid;
class SKTImage;
class SKTSlideshow;
class SKTText;

// One page tile of the site listing, as the contents and sitemaps read it.
struct PageTile
{
    QString pageTitle;
    QString pagePublishFileName;
};

// A font by family and point size (the family need not be installed).
struct FontSpec
{
    QString family = QStringLiteral("Helvetica Neue");
    double pointSize = 15;
};

// The eighteen values of a text box, with the defaults most callers pass.
struct TextBoxRequest
{
    QString text;
    QString link;
    QRectF frame;
    int groupNumber = -99;
    QString backgroundHex = QStringLiteral("CLEAR0");
    QString textHex = QStringLiteral("555555");
    FontSpec font;
    int cornerRadius = 0;
    float opacity = 1.0f;
    QString hoverColor;
    QString hoverTextColor;
    QString linkType;
    QString borderStyle = QStringLiteral("none");
    int borderWidth = 0;
    QString borderHex = QStringLiteral("000000");
    QString alignment = QStringLiteral("left");
    QString textType = QStringLiteral("Text");
    bool insetFlag = false;
    // The box grows downward until its text shows whole (within the
    // canvas): a box born smaller than its own type would show nothing.
    bool growToText = false;
};

// The sixteen values of a new image graphic.
struct ImageRequest
{
    QImage image;
    QString imageType = QStringLiteral("PNG");
    QPointF point;
    bool copyFlag = false;
    QString link;
    QSizeF pixelSize;
    int groupNumber = -99;
    QSizeF displaySize;
    int enlargeFlag = 0;
    QString borderStyle = QStringLiteral("none");
    QString borderHex = QStringLiteral("FFFFFF");
    int borderWidth = 0;
    int shadowFlag = 0;
    int bubbleFlag = 0;
    QString bubbleShape;
    QRectF frame;
    // The bytes of the file `image` was read from: an untouched picture is
    // kept as those bytes instead of being encoded anew.
    QByteArray originalData;
    // `image` is a copy reduced from the picture `originalData` holds; the
    // graphic keeps the copy and the bytes, not the full picture.
    bool imageReduced = false;
    // The file `image` was read from, reduced, when `originalData` is empty:
    // the original is written from it, and the graphic keeps only the copy
    // and the written original's path (or this file's when none could be
    // written), reading the full picture from there when it is needed.
    QString sourceFile;
    // That file's bytes, read with its picture on the pool.
    QByteArray sourceBytes;
    // Or a copy of that file, as it is, in the page folder, which `image`
    // was read from: it becomes the original (or goes).
    QString sourceCopy;
    // A retina copy made from the same read as `image`; the graphic keeps it
    // when its original is those very bytes.
    std::shared_ptr<const retinacopy::MadeAhead> retinaAhead;
};

// The choices of the branch popover.
struct BranchSettings
{
    int count = 5;
    double size = 0.7;
    double distance = 300;
    QString lineType = QStringLiteral("dashed");
    int spread = 360;
};

class ObjectInserter
{
public:
    // What the canvas tells the inserter about itself.
    struct Hooks
    {
        // Selection as indexes into the page's graphics, in selection order.
        std::function<QList<int>()> selectionIndexes;
        std::function<void(const QList<int> &)> changeSelectionIndexes;
        // The page tiles of the main window's site listing.
        std::function<QList<PageTile>()> siteIconArray;
        // After a section's members were fitted to its cells.
        std::function<void(SKTGraphic &)> refocusResponsiveAlignment{};
        // The page background picture chooser of the document window.
        std::function<void()> newPageBackground{};
        // The background video window, for the selected table.
        std::function<void()> launchVideoBackground{};
    };

    explicit ObjectInserter(SKTDocument *document);
    ~ObjectInserter();
    ObjectInserter(const ObjectInserter &) = delete;
    ObjectInserter &operator=(const ObjectInserter &) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The selection as indexes into the page's graphics, in selection order.
    QList<int> selectionIndexesInOrder() const { return m_hooks.selectionIndexes ? m_hooks.selectionIndexes() : QList<int>(); }
    // The site's page tiles; none without a site listing.
    QList<PageTile> siteIconArray() const { return m_hooks.siteIconArray ? m_hooks.siteIconArray() : QList<PageTile>(); }
    SKTDocument *document() const { return m_document; }
    // The section rules over this document's graphics and selection.
    PageGraphicsContext &sections() { return *m_sections; }

    // --- Canvas slots (checked against the page before use) ---
    std::shared_ptr<SKTTable> selectedTable() const;
    void assignNewSelectedTable(const std::shared_ptr<SKTTable> &table) { m_selectedTable = table; }
    std::shared_ptr<SKTGalleryGrid> selectedGalleryGrid() const;
    void setSelectedGalleryGrid(const std::shared_ptr<SKTGalleryGrid> &grid) { m_selectedGalleryGrid = grid; }
    std::shared_ptr<SKTSlideshow> selectedSlideshow() const;
    void setSelectedSlideshow(const std::shared_ptr<SKTSlideshow> &show) { m_selectedSlideshow = show; }
    std::shared_ptr<SKTImage> selectedImage() const;
    void setSelectedImage(const std::shared_ptr<SKTImage> &image) { m_selectedImage = image; }
    QPointF lastTouchPoint() const { return m_lastTouchPoint; }
    void setLastTouchPoint(const QPointF &point) { m_lastTouchPoint = point; }
    // Top-left corner of the visible part of the page; none when the canvas
    // is in no scroll view.
    std::optional<QPointF> visibleOrigin() const { return m_visibleOrigin; }
    void setVisibleOrigin(const std::optional<QPointF> &origin) { m_visibleOrigin = origin; }
    // Size of the visible part of the page; none when unknown.
    void setVisibleSize(const std::optional<QSizeF> &size) { m_visibleSize = size; }
    // The canvas as the window shows it (a frame preset may show other than
    // the page's own size); none: the page's.
    void setShownCanvasSize(const std::optional<QSizeF> &size) { m_shownCanvasSize = size; }
    // The graphics of the current selection, in page order.
    SKTGraphicList selectedGraphics() const;

    // --- Text boxes and shapes ---
    SKTGraphicPtr addTextBox(const TextBoxRequest &request);
    // The origin for objects placed from a menu.
    QPointF calculateOriginPoint() const;
    // The point `offset` into the visible part of the page (from the page's
    // corner when there is no scroll view), stepped clear as below: where
    // menu commands place what they make.
    QPointF visibleMenuPoint(const QPointF &offset) const;
    // `point`, or the first point down the paste diagonal where no object
    // on the page starts.
    QPointF clearOfPlacedObjects(QPointF point) const;
    // Whether an operation took its place from the menu origin since the
    // last call (which resets it).
    bool takeMenuOriginAsked() { return std::exchange(m_menuOriginAsked, false); }
    // Moves `added`, together, to the free spot nearest to where they were
    // put, where they cover no other object a user sees: inside the page,
    // the visible part first, members of a section inside its content.
    // Where the page has no such spot they stay where they were put. One
    // undo step with the insertion; true when they moved.
    bool moveClearOfOthers(const SKTGraphicList &added);
    // Moves `added`, together, onto the canvas shown where they reach past
    // its edges, shrunk to it (keeping their proportions) where they are
    // larger. Fixed pages only; one undo step with the insertion; true when
    // they changed.
    bool keepOnPage(const SKTGraphicList &added);
    // What joined a section takes its column's width now, as the page read
    // again shows it; undone with the insertion.
    void fitIntoTheirSections(const SKTGraphicList &added);
    SKTGraphicPtr addNewSelectedTextView(int presetIndex);
    SKTGraphicPtr addNewShape(int presetIndex);
    // What a filled shape (rectangle or oval) is made of: a text box holding
    // one space, in `fill`, without a border.
    static PropertyDictionary filledShapeProperties(const QRectF &frame, const QColor &fill, double cornerRadius);
    SKTGraphicPtr convertTextViewToSKTGraphic(const myTextViewPtr &holder);
    SKTGraphicPtr addZoomBubbleTextbox_drag(const QPointF &point, int cornerRadius, const QString &shape, int zoomFlag);
    // The image or gallery picture behind `graphic`.
    struct ImageUnder
    {
        SKTGraphicPtr image;
        TransformViewPtr record;
        explicit operator bool() const { return image || record; }
    };
    ImageUnder grabImageUnderneath(const SKTGraphic &graphic) const;
    bool shouldShowCreateZoomBubble() const;
    SKTGraphicPtr createZoomBubble();
    SKTGraphicPtr generateZoomBubble(const SKTGraphic &bubble, int bubbleFlag, const QString &shape);
    // Badge variants 1 to 4 at the menu origin; `addZibLink_drag` at a point.
    void addZibLink(int variant);
    void addZibLink_drag(const QPointF &point, int variant = 1);

    // --- Address boxes and the individual card (ObjectInserter_addresses.cpp) ---
    // The full-address block of merge tags, left aligned, at `point`.
    SKTGraphicPtr addFullAddress_drag(const QPointF &point);
    // The label editions' "Enter address here" box, centred, at `point`.
    SKTGraphicPtr addLabelPlaceholder_drag(const QPointF &point);
    // The box both make: origin exactly `point`, sized and lettered from
    // the page's canvas.
    TextBoxRequest addressBoxRequest(const QPointF &point, const QString &text, const QString &alignment) const;
    // The family tree's individual: a card, its text box and a photo at
    // `point`, in that order, sharing one new group number.
    QList<SKTGraphicPtr> addIndividual_drag(const QPointF &point);

    // --- Lines and branches ---
    SKTGraphicPtr addTrueLine(const QPointF &begin, const QPointF &end, const QString &hex, const QString &style,
                              double width, bool beginArrow, bool endArrow, int groupNumber);
    SKTGraphicPtr addLine(const QString &style);
    void setArrows(bool start, bool on);
    bool showDrawStartArrow() const;
    bool showHideStartArrow() const;
    bool showDrawEndArrow() const;
    bool showHideEndArrow() const;
    bool arrowOptionsShown() const;
    bool addBranchShown() const;
    // The branch command: false (after the "Nothing Selected" alert) when
    // there is nothing to multiply.
    bool multiplyNewShapes();
    void addMultipleShapesSelected(const BranchSettings &settings);
    static QRectF generateNewRect(const QRectF &rect);
    static double DegreesToRadians(double degrees);

    // --- Sections ---
    std::shared_ptr<SKTTable> addSection(const QStringList &spans, int count, const QPointF &point);
    std::shared_ptr<SKTTable> addSectionTemplate(int count, const QPointF &point);
    int findNextSectionNumber() const;
    // Before a delete: adds the members and handle bars of selected
    // sections to the selection after one question; false when the user
    // cancelled (the selection is then empty).
    bool checkForSelectedSections();

    // --- Tables and widgets ---
    static myTextViewPtr createNewTableCell();
    std::shared_ptr<SKTTable> addTable_drag(const QPointF &point);
    std::shared_ptr<SKTTable> addTable();
    std::shared_ptr<SKTTable> addTable_Responsive(const QStringList &spans, int count, const QPointF &point);
    std::shared_ptr<SKTTable> addTable_Strip(const QPointF &point, bool dark);
    std::shared_ptr<SKTTable> addTable_multiColumnWidth_drag(const QPointF &point);
    enum class Navbar { Plain, Centered, Fixed, FixedCentered, Dropdown };
    std::shared_ptr<SKTTable> addNavbar(const QPointF &point, Navbar kind);
    enum class Widget { TextCarousel, CollapsibleTextPanel, CollapsibleImagePanel, PhotoHoverCaption };
    std::shared_ptr<SKTTable> addWidget(const QPointF &point, Widget kind);
    std::shared_ptr<SKTTable> addTableOfContents(const QPointF &point);
    std::shared_ptr<SKTTable> addTableOfSitemap(bool horizontal, const QList<PageTile> &tiles);
    std::shared_ptr<SKTTable> addTableOfSitemapHorizontal();
    std::shared_ptr<SKTTable> addTableOfSitemapVertical();

    // --- Slideshows and snippets ---
    std::shared_ptr<SKTSlideshow> addSlideshow_drag(const QPointF &point);
    std::shared_ptr<SKTSlideshow> addSlideshow();
    SKTGraphicPtr addSnippet_drag(const QString &code, const QRectF &rect);
    enum class Snippet { Starter, Video, Payment };
    SKTGraphicPtr addSnippet(Snippet kind);
    static QString snippetCode(Snippet kind, bool wideVideo);
    static void showPaymentNotice();

    // --- Pictures ---
    SKTGraphicPtr addImageIntoArray(const ImageRequest &request);
    // The request's copy of its file made the original named `name`: its
    // path; empty when the copy does not serve (and is gone), with `error`
    // set when it could not be put in place.
    QString originalFromCopy(const ImageRequest &request, const QString &name, QString *error, qint64 *size);
    // The image graphic of `request`, its original at `original`, placed.
    SKTGraphicPtr addImageGraphic(const ImageRequest &request, const QString &name, const QString &original,
                                  bool reduced, bool fromFile, bool keepRetinaAhead);
    QString getNextImageName() const;
    // Writes the original picture beside the page (temporary file, then
    // rename, so a failed write leaves the old original); the path, empty
    // when the page has no folder. With `reduced`, `image` is a copy
    // reduced from the picture `fileBytes` hold, decoded again when the
    // bytes cannot be the original as they are.
    // `asFileBytes` tells whether the original is `fileBytes` as they are.
    QString saveOriginalImage(const QImage &image, const QString &name, const QString &type, bool copyFlag,
                              const QSize &pixelSize, QString *error = nullptr, const QByteArray &fileBytes = {},
                              bool reduced = false, bool *asFileBytes = nullptr);
    // The widest original written as its file's bytes; a wider one is drawn
    // at this width.
    static int widestOriginal();
    void proceedsToAddGalleryImages(const QStringList &paths);
    void proceedsToAddGalleryImagesToTable(const QStringList &paths);
    void proceedsToAddSlideshowImage(const QStringList &paths);
    // "PNG" for .png and .PNG, else "JPG".
    static QString imageTypeForPath(const QString &path);

    // --- Slides, photo-grid and table pictures (ObjectInserter_slides.cpp) ---
    // The panel "Add one or more images to slideshow", then the chosen
    // files as new slides of the selected slideshow; false when none came.
    bool addSlideshowImage();
    // A slide holder for `image` (at most `TandelMaxImageSize` wide) with
    // its original written beside the page; none, with `error` set, when
    // the original could not be written.
    TransformViewPtr createNewSlideshowImage(const QImage &image, const QString &type, QString *error = nullptr);
    // One chosen file takes the place of the current slide.
    bool replaceSlide();
    bool replaceSlideWithFile(const QString &path);
    // Removes the current slide; false when there is none.
    bool deleteSlide();
    // The current slide's link; false when there is no current slide.
    bool saveSlideLink(const QString &link);
    // The photo grid's panels: add from the last click on, replace the
    // picture under it; and its removal.
    bool addGalleryImage();
    bool replaceGalleryImage();
    bool deleteGalleryImage();
    // The selected table's cell pictures; a navigation bar or dropdown menu
    // takes one file.
    bool addGalleryImageToTable();
    bool deleteTableImage();

    // --- Photo grids (ObjectInserter_galleries.cpp) ---
    // A 500 x 200 grid of three columns at `point` holding three placeholder
    // photos; it becomes the selected photo grid.
    std::shared_ptr<SKTGalleryGrid> addImageGallery_drag(const QPointF &point);
    // A 100 x 150 grid for one enlargeable photo, empty.
    std::shared_ptr<SKTGalleryGrid> addEnlargeablePhoto_drag(const QPointF &point);

    // --- Section backgrounds (ObjectInserter_sectionBackground.cpp) ---
    // Lets the user choose the selected section's background picture,
    // which replaces its background video; false when nothing was applied.
    bool addSectionBackgroundImage();
    // The image panel of a section background; empty when cancelled.
    static QString chooseSectionBackgroundImageFile();
    // Makes the picture of `path` the background of `table` (the selected
    // table when none is given), scaled to the table's width, its original
    // saved beside the page; false, with `error` set, when the file is no
    // readable picture or there is no table.
    bool applySectionBackgroundImage(const QString &path, const std::shared_ptr<SKTTable> &table = nullptr,
                                     QString *error = nullptr);
    // Removes the selected table's background picture (its files stay);
    // false when it had none.
    bool removeTableBackgroundImage();
    bool doesSelectedTableContainBackgroundPattern() const;

    // --- Duplication (ObjectInserter_duplicate.cpp) ---
    // A new grid like `table` (fresh cells, renamed pictures with their own
    // originals, dashed frame, a new section number), inserted at the front;
    // `y` is the top of a duplicated section in section-aware editions.
    std::shared_ptr<SKTTable> duplicateTable(const std::shared_ptr<SKTTable> &table, int y);
    // Copies the picture file `oldFileName` of the clipboard's source page
    // into this page's folder as `newFileName`; failures are only logged.
    void makeCopyOfOriginalImage(const QString &newFileName, const QString &oldFileName);

    // --- Pictures from files and the clipboard (ObjectInserter_pictures.cpp) ---
    // An image graphic at `point` from an image file / the picture on a
    // pasteboard, at most the edition's default image width wide; false
    // (nothing inserted) when there is no readable picture.
    bool makeNewImageFromContentsOfFile(const QString &path, const QPointF &point);
    bool makeNewImageFromPasteboard(const Pasteboard &pasteboard, const QPointF &point);
    // The image panel after a photo item's drop: the chosen files placed
    // from `point`, 20 points apart; false when nothing was placed.
    bool addNewImage_drag(const QPointF &point);
    // The menu's photo command: the chosen files placed from the insertion
    // point, 20 points apart; false when nothing was placed.
    bool addNewImage();
    // The PDF panel after a PDF item's drop: every page of the chosen file
    // an image, the last page at `point`, each earlier one 50 points
    // further right and in front; false when nothing was placed.
    bool addNewPDF_drag(const QPointF &point);
    // The panel for one picture, which then replaces the selected image's.
    bool launchReplaceImage();
    // The selected image shows `picture` (its type kept): fixed layout keeps
    // the width and takes the picture's proportions, the original is
    // written again; false, with an alert, when the original could not be
    // written (nothing changes then).
    bool replaceImage(const QImage &picture);
    // The same with the picture of a file, whose bytes become the original
    // when they hold a picture of the image's new type. Both are one undo
    // step: picture, original and frame go back together.
    bool replaceImageWithFile(const QString &path);
    // The last image file made an image this way.
    QString tempImagePath() const { return m_tempImagePath; }
    // "PNG" for .png in any letter case and for pictures with transparency, else "JPG".
    static QString imageTypeForPicture(const QString &path, const QImage &image);
    // Whether the file's extension names a picture format we read.
    static bool isReadableImageFile(const QString &path);
    // The "Image Not Read" alert for a file that is no picture we read.
    static void alertImageNotRead(const QString &path, const QString &why);
    // The alert for a picture whose original could not be written.
    static void alertOriginalNotWritten(const QString &why);

    // --- Palette drops ---
    // The insertion of one palette item at a canvas point (the drop point
    // after the canvas's zoom adjustment); false for a name that is no
    // palette item of this class (the canvas then treats it as a file).
    bool dropPaletteItem(const QString &paletteDragName, const QPointF &point, double zoomFactor = 1.0);
    // Whether `paletteDragName` is one dropPaletteItem knows.
    static bool isPaletteItem(const QString &paletteDragName);
    // The insertion a palette item's drop calls ("addTextBox", "addSection"
    // ...); empty for a name that is no palette item.
    static QString paletteOperation(const QString &paletteDragName);
    // The background items: the page or section background picture, or
    // the background video window of the section under `point`; true when
    // a command ran.
    bool dropBackgroundItem(const QString &paletteDragName, const QPointF &point);
    // Responsive drops land in a section: the point itself when a section's
    // content holds it, else a point 3 points inside a one-column section
    // made there.
    QPointF makeSectionForDrop(const QPointF &point);

    // The TempWorkFolder file a sample picture is written to, and the
    // picture itself (a bundle resource when one is there, else drawn).
    static QImage samplePicture(const QString &name);

    // The dictionaries (each naming its class) the last operation built.
    QList<PropertyDictionary> builtDictionaries() const;

private:
    bool replacePicture(const QImage &picture, const QString &type, const QByteArray &fileBytes);
    // Places the picture files in order, the n-th at pointAt(20 n); a file
    // that is no readable picture gets the "Image Not Read" alert.
    bool placeImageFiles(const QStringList &paths, const std::function<QPointF(int)> &pointAt, bool limitDisplaySize);
    void insertFront(const SKTGraphicPtr &graphic);
    void insertBack(const SKTGraphicPtr &graphic);
    bool isOnPage(const SKTGraphic *graphic) const;
    // Whether a selected line has (`drawn`) or lacks its start (end) arrow.
    bool anySelectedLineArrow(bool start, bool drawn) const;
    // A remembered graphic, or null once it has left the page.
    template <class T>
    std::shared_ptr<T> keptIfOnPage(const std::weak_ptr<T> &kept) const
    {
        auto g = kept.lock();
        return isOnPage(g.get()) ? g : nullptr;
    }
    // Section placement of the responsive editions: the graphic made a
    // member of the section under `origin`, or, outside every section,
    // the graphic marked as outside (-99).
    SKTGraphicPtr placeInSection(const QPointF &origin, const SKTGraphicPtr &graphic);
    void addPicturesToGrid(const QStringList &paths, bool table);
    // A one-row photo grid at `point` (in its section's rectangle in the
    // responsive editions), inserted at the front.
    std::shared_ptr<SKTGalleryGrid> addPhotoGrid(const QPointF &point, const QSizeF &size, int columns, int shadow,
                                                 int backdrop, bool shiftMembers);
    // Writes a sample picture into the TempWorkFolder as `fileName`; the
    // path, or empty after an alert when it could not be written.
    QString writeSamplePicture(const QString &resourceName, const QString &fileName);

    SKTDocument *m_document;
    std::unique_ptr<PageGraphicsContext> m_sections;
    Hooks m_hooks;
    std::weak_ptr<SKTTable> m_selectedTable;
    std::weak_ptr<SKTGalleryGrid> m_selectedGalleryGrid;
    std::weak_ptr<SKTSlideshow> m_selectedSlideshow;
    std::weak_ptr<SKTImage> m_selectedImage;
    std::weak_ptr<SKTText> m_styleTextbox;
    QPointF m_lastTouchPoint;
    std::optional<QPointF> m_visibleOrigin;
    std::optional<QSizeF> m_visibleSize;
    std::optional<QSizeF> m_shownCanvasSize;
    mutable bool m_menuOriginAsked = false;
    QString m_tempImagePath;
};
