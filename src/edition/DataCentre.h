#pragma once
// DataCentre: the class of class operations that serves the whole system.
// Operations are defined in DataCentre_<topic>.cpp files in the folder of the
// subsystem they belong to. Keep each group below to its own subsystem.
#include <QString>
#include <QStringList>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QRectF>
#include <QByteArray>
#include <QVariant>
#include <memory>

class LabelHelper;
struct PrintGeometry;

// The design canvas a print stock gives a page: its size (turned and with
// bleed as the page's geometry says), and the thumbnail width (0: the
// edition's own) and zoom that suit it.
struct PrintCanvas
{
    QSize size;
    int thumbnailWidth = 0;
    float zoomFactor = 0.0f;
};

class DataCentre
{
public:
    // --- Edition configuration (edition/DataCentre_edition.cpp) ---
    // BEGIN edition-configuration
    // Fills EditionSettings::shared() from the bundle display name: the values
    // of the one edition whose name matches exactly, else the default branch.
    static void runAppSpecificSetups();
    // The display names of all editions, in the order they are compared.
    static QStringList editionDisplayNames();
    // The label templates of the "labels" csv resource, sorted by template number.
    static QList<struct LabelTemplateHelper> readLabelTemplates();
    // The print stock the running edition starts with; empty for none.
    static QString editionPrintStock();
    // Edition set-up only: `description` becomes the edition's start stock,
    // and the canvas, thumbnail width and zoom it gives (upright, no bleed)
    // the edition's start values (an unknown stock keeps the canvas). Pages
    // and windows keep their own stock and canvas, never these.
    static void setEditionPrintStock(const QString &description);
    // END edition-configuration

    // --- Print-stock services used by the edition configuration (edition/DataCentre_print.cpp) ---
    // BEGIN print-stock
    // Builds the process-wide print-stock catalogue (145 rows, in order).
    static void loadPrintLabels();
    // First catalogue row with exactly this description, or null.
    static std::shared_ptr<LabelHelper> grabLabelHelper(const QString &description);
    // First row on this paper with columns x rows == labelsPerSheet, or null.
    static std::shared_ptr<LabelHelper> grabLabelHelperBasedOnSelection(int labelsPerSheet,
                                                                       const QString &paperSize);
    // `geometry` recomputed for `row` (its bleed and turn as they are; a
    // stock that turns turns it) and the canvas the stock gives. Touches
    // nothing shared: pages read on any thread call it.
    static PrintCanvas printCanvasFor(const LabelHelper &row, PrintGeometry &geometry);
    // END print-stock

    // --- Hex colour strings (edition/DataCentre_color.cpp) ---
    // BEGIN colour
    // The transparent colour. Never converted by the two operations below:
    // every reader compares with it first and uses Qt::transparent instead.
    static constexpr const char *kClearColorString = "CLEAR0";
    static bool isClearColorString(const QString &hex) { return hex == QLatin1String(kClearColorString); }

    // Opaque sRGB colour from six hex digits RRGGBB (surrounding white space
    // and a leading "0x"/"0X" are accepted). Anything else gives opaque black.
    static QColor colorWithHexString(const QString &hex);
    // Upper-case RRGGBB of a colour, consulting the edition's colour palette;
    // a null QString when the colour cannot be expressed in RGB (an invalid
    // QColor).
    static QString asHexString(const QColor &color);
    // The same with an explicit palette (empty: no palette).
    static QString asHexString(const QColor &color, const QStringList &palette);
    // END colour

    // --- Image encoding and geometry (edition/DataCentre_image.cpp) ---
    // BEGIN image
    // Images are QImage; an image's size in points is its
    // deviceIndependentSize() (pixels / devicePixelRatio), so a @2x image
    // is one with devicePixelRatio 2. No function here depends on a screen.

    // JPEG bytes of every pixel, with the resolution recording the point size
    // (72 dpi at ratio 1, 144 dpi at ratio 2), at jpegQualityForFactor().
    static QByteArray JPEGRepresentationOfImage(const QImage &image, float compressionFactor);
    // The one mapping of a compression factor to a JPEG quality, used by
    // every JPEG the program writes: factor x 100 for factors in (0, 1);
    // 0 (unset), 1.0 and anything else give 100.
    static int jpegQualityForFactor(float compressionFactor);
    // PNG bytes, resolution recorded as for JPEG.
    static QByteArray PNGRepresentationOfImage(const QImage &image);

    // Proportional sizes in whole numbers (sides truncated, 0 counts as 1).
    // Width n and height n * h / w.
    static QSize returnNewSizeMatchWidthRegardlessOfHeight(const QSizeF &size, int width);
    // The longer side becomes n.
    static QSize returnNewSize(const QSizeF &size, int withWidth);

    // A new image that has `size` pixels when shown at `devicePixelRatio`
    // (whole part used, at least 1): its point size is size / ratio. A side
    // of 0 keeps the image's own point size. Null for a null image; the
    // transparent placeholder "clearicon.png" when the new image cannot be
    // made. The given image is not changed.
    static QImage imageWithImage(const QImage &image, const QSizeF &size, qreal devicePixelRatio);
    // The transparent placeholder of failed redraws.
    static QImage clearIconImage();
    // The part of the image inside `sourceRect` stretched into `targetRect`
    // of a new image of the target's size (rectangles in points; the new
    // image keeps the given one's pixel ratio).
    static QImage cropImage(const QImage &image, const QRectF &sourceRect, const QRectF &targetRect);
    // The image turned about its centre, counter-clockwise for positive
    // degrees, centred on a canvas: sides swapped for +-90/+-270, the same
    // for +-180, else a square of the longer side + 20.
    static QImage rotateImage(const QImage &image, float degrees);
    // Every non-transparent pixel takes the colour (source-atop); an invalid
    // colour leaves the image as it is.
    static QImage imageTintedWithColor(const QImage &image, const QColor &color);
    // `transform` with a rotation by `degrees` about `point` appended, as
    // graphics draw and hit-test their rotated bounds.
    static QTransform transformRotatingAroundPoint(const QPointF &point, double degrees, const QTransform &transform);
    // END image

    // --- File, time, list and network helpers (edition/DataCentre_file.cpp) ---
    // BEGIN file
    // A page file name (no extension) from a title. Usual rule: only ASCII
    // letters, digits, "_" and "-" are kept. With `plainDocumentNaming`: white
    // space, unassigned/non-characters, symbols and every character that is
    // not an isPageNameCharacter are removed. Either way the
    // name never holds "/" or starts with ".", is at most 200 UTF-8 bytes, and
    // is kFallbackFileName when nothing usable is left of a non-empty title;
    // an empty title gives the empty string.
    static constexpr const char *kFallbackFileName = "page";
    static QString generateNewFileName(const QString &title);
    static QString generateNewFileName(const QString &title, bool plainDocumentNaming);
    // The one rule for a page's file name (no extension): a name is usable
    // when generateNewFileName keeps it as it is, so every name the program
    // makes can be checked, saved and renamed again under the same rule.
    static bool isPageFileName(const QString &baseName);
    // A character any page file name may hold: ASCII letters, digits, "_",
    // "-", "@" and ".", and printable non-space characters beyond ASCII.
    static bool isPageNameCharacter(char32_t c);
    // Whether an image file of a published page is to be uploaded: never the
    // submit-button images, and a full-size copy ("nameo.ext") only when the
    // page has no retina variant "name@2x.ext". Looks at names only.
    static bool shouldUploadThisImage(const QString &filePath);
    // Whether the retina variant of a full-size copy lies beside it
    // ("photoo.png" -> "photo@2x.png").
    static bool isThere2xImage(const QString &filePath);
    // UTF-8 text of a bundle resource; a null QString when it is missing or
    // not valid UTF-8.
    static QString readBundleFile(const QString &name, const QString &type);
    // A new list sorted by one key, ascending or descending; equal keys keep
    // their order. Elements are looked up by key as: QVariantMap/QVariantHash
    // (dotted key path), QObject pointers (property), or any type or pointer
    // to a type with `QVariant value(const QString &) const`. Missing values
    // sort first.
    template <typename T>
    static QList<T> sortArray(const QList<T> &array, const QString &key, bool ascending)
    {
        return sortArrayBy(array, [&key](const T &element) { return sortKeyOf(element, key); }, ascending);
    }
    // The same with the key taken by a function of the element.
    template <typename T, typename KeyFunction>
    static QList<T> sortArrayBy(const QList<T> &array, KeyFunction keyOf, bool ascending)
    {
        QList<std::pair<QVariant, qsizetype>> keyed;
        keyed.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            keyed.append({QVariant(keyOf(array.at(i))), i});
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto &a, const auto &b) {
            const int c = compareSortKeys(a.first, b.first);
            return ascending ? c < 0 : c > 0;
        });
        QList<T> sorted;
        sorted.reserve(array.size());
        for (const auto &k : keyed)
            sorted.append(array.at(k.second));
        return sorted;
    }
    // Natural order of two sort keys (numbers by value, text by code unit,
    // missing values first).
    static int compareSortKeys(const QVariant &a, const QVariant &b);
    // The value of a dotted key path in nested maps.
    static QVariant valueForKeyPath(const QVariant &value, const QString &keyPath);
    template <typename T>
    static QVariant sortKeyOf(const T &element, const QString &key)
    {
        if constexpr (std::is_same_v<T, QVariant> || std::is_same_v<T, QVariantMap> || std::is_same_v<T, QVariantHash>)
            return valueForKeyPath(QVariant(element), key);
        else if constexpr (requires { element->value(key); })
            return element ? QVariant(element->value(key)) : QVariant();
        else if constexpr (requires { element.value(key); })
            return QVariant(element.value(key));
        else if constexpr (requires { element->property(key.toUtf8().constData()); })
            return element ? element->property(key.toUtf8().constData()) : QVariant();
        else
            static_assert(sizeof(T) == 0, "sortArray: elements must be readable by key");
    }
    // Whether the default route is up (reachable, no connection needed).
    static bool isInternetConnection();
    // Writes the time of day (HH:mm:ss) to the log.
    static void printCurrentTime();
    // END file

    // --- Start-up initialisation (edition/DataCentre_startup.cpp) ---
    // BEGIN startup
    // Runs once per process before any window exists: fonts, the edition
    // configuration, image defaults, default swatches, the private work folder.
    static void initializeData();
    // initializeData in two steps, for a start that does other work between
    // them: the edition, its folders and image defaults, the bundle's fonts
    // begun (no font may be asked for until the second step)...
    // With `fontsAfterFirstWindow`, the second step readies only what the
    // first window (the welcome window) needs, the system's fonts, and
    // ensureFontData does the rest once that window has shown.
    static void initializeEditionData(bool fontsAfterFirstWindow = false);
    // ...then the bundle's fonts, and the text styles and shapes made in them;
    // `fontsAfterFirstWindow` as given to initializeEditionData.
    static void initializeFontData(bool fontsAfterFirstWindow = false);
    // What initializeFontData left for after the first window, when it did;
    // at once otherwise. Anything that shows or makes a page asks first.
    static void ensureFontData();
    // Makes every font file of the resource folder "fonts" usable in this process.
    static void loadCustomFont();
    // Begins that; loadCustomFont finishes it.
    static void beginLoadingCustomFont(bool afterFirstWindow = false);
    // A fresh list of the web fonts generated pages may request, every entry
    // unused. Each generation run keeps the list it got: writers on other
    // threads never share or replace one another's list.
    static QList<struct CustomFont> prepCustomFont();
    // The process's private work folder under `basePath` (created with its
    // parents, mode 0700, never through a symbolic link). A running instance
    // keeps its own folder, so a second instance never empties the first one's
    // folders. Empty when no private folder can be made.
    static QString claimTempWorkFolder(const QString &basePath);
    // Creates `path` (with its parents) as a folder only this user can enter;
    // a symbolic link in its place is removed, never followed. False when the
    // path holds something else or belongs to another user.
    static bool makePrivateFolder(const QString &path);
    // Removes this run's work folder (`tempWorkFolderPath`: unpacked pages and
    // sites, staged copies, scratch files) at a normal quit; links in it are
    // removed, never followed. A run that ends otherwise leaves it for the
    // next start to empty.
    static void removeTempWorkFolder();

    // Shape outlines (model/SKTShapes.cpp) and preset swatches (DataCentre_swatches.cpp).
    // The outline named `shapeName` in a 100 x 100 box, y growing downward;
    // an empty path for any other name.
    static class QPainterPath grabShapeBezierPath(const QString &shapeName);
    static std::shared_ptr<class ShapeSelectionView> createDefaultShape(const QString &sizeName, const QString &hexColor, int cornerRadius);
    // Seven shape swatches in one colour.
    static QList<std::shared_ptr<ShapeSelectionView>> createBatchOfShapes(const QString &hexColor);
    // A 400 x 42 text-style swatch; no font or null text leave the swatch without them.
    static std::shared_ptr<ShapeSelectionView> createDefaultTextView(const QString &backgroundHexColor, const QString &textHexColor,
                                                                     const std::optional<class QFont> &font, const QString &text);
    // END startup

    // --- Shared progress window (window/dialogs/ProgressWindow.cpp) ---
    // BEGIN progress
    // Callable from any thread: calls from other threads reach the main
    // thread in order. Without a widget application they do nothing.
    // Replaces any progress window by a fresh one: "Please wait", empty
    // detail, spinning indicator, level 0 of 10.
    static void showProgressIndicator();
    // The same without the level indicator.
    static void showProgressIndicatorWithoutLevelIndicator();
    // "Please wait: n/t completed", level n of t, the detail line; closes the
    // window and brings the main window forward when n equals t.
    static void updateProgressBar(int completed, int total, const QString &detail);
    // Closes and discards the window.
    static void dismissProgressIndicator();
    // Text views of code-built panels: selectable and editable with the
    // normal text colour, or neither with the disabled one
    // (canvas/DataCentre_views.cpp).
    static void enableTextView(bool flag, class QTextEdit *textView);
    // END progress

private:
    // Set while the bundle's fonts, text styles and shapes wait for after
    // the first window. Process-wide: the fonts are activated once for
    // every window of the run.
    static bool s_fontDataDue;
    // The work folders this process claimed, by root: written by claimTempWorkFolder.
    struct ClaimedFolders;
    static ClaimedFolders &claimedFolders();
};
