#pragma once
// The page generator's per-kind passes and the state of one generation run.
//
// The driver (PageGenerator::generate) calls the passes below in
// this order: populateGalleryImageDimensions, populateTableNumbers (set-up),
// then writeSlideshowPass, writeGalleryPass, writeTablePass,
// writeSnippetPass, writeLinePass, writeImagePass, writeTextBoxPass. Each
// pass reads and appends to the working lists of the run and fills its page
// texts (PageTexts); objects inside a responsive section put their fragment
// into run.sourceCodeArray, galleries and widgets outside every section into
// run.topLevelFragments.
//
// The passes are defined in htmlgen/ObjectWriterPasses.cpp over each
// writer's own entry (writeImages, writeLineRules, ...), which all share one
// WriterContext (htmlgen/WriterSupport.h) per run; a kind whose writer is not
// in the tree yet writes nothing. Writers do not define these passes.
//
// The run asks no window or canvas for anything: the page colour, the next
// image name and the section under a point come in through GeneratorInputs.
#include "edition/EditionSettings.h"
#include "htmlgen/CodeWidgetHelper.h"
#include "htmlgen/HtmlFormat.h"
#include "model/SKTGraphic.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SKTDocument;
class SKTTable;
struct WriterContext;
struct FormPassTexts;

// An entry of textViewArray / htmlSnippetArray: a text graphic, or a cell
// record appended by the table pass (with the table it belongs to).
struct TextRecord
{
    SKTGraphicPtr graphic;          // SKTText, or null for a cell record
    myTextViewPtr cell;             // cell record, or null
    std::shared_ptr<SKTTable> table; // the cell's table
    int tableNumber = -99;
};

// An entry of imageViewArray: an image graphic, or a picture record (slide,
// gallery image, cell image, table background) appended by a pass.
struct ImageRecord
{
    SKTGraphicPtr graphic;   // SKTImage, or null for a record
    TransformViewPtr record; // picture record, or null
    SKTGraphicPtr owner;     // slideshow, gallery or table holding the record
    QString role;            // "slide", "gallery", "cell", "tableBackground" or empty
};

// The page texts the passes fill; the head and the assemblies place them.
// Each starts as the empty text (never null): a text no pass fills is
// written as nothing, not as "(null)".
struct PageTexts
{
    QString keywordsMeta = QStringLiteral("");
    QString contentRule = QStringLiteral("");
    QString slideshowRules = QStringLiteral(""), slideshowButtonRules = QStringLiteral(""),
            slideshowScript = QStringLiteral(""), slideshowBody = QStringLiteral("");
    QString galleryRules = QStringLiteral("");
    QString tableRules = QStringLiteral("");
    QString snippetRules = QStringLiteral(""), snippetBody = QStringLiteral("");
    QString lineRules = QStringLiteral("");
    QString imageRules = QStringLiteral(""), retinaRules = QStringLiteral(""), imageBody = QStringLiteral("");
    QString textBoxRules = QStringLiteral(""), textBoxBody = QStringLiteral("");
    QString customHeaderCodeText = QStringLiteral("");
    QString galleryCaptionRule = QStringLiteral("");
    // form pages (form handler): opening tag and closing text of the form
    QString formOpenTag = QStringLiteral(""), formCloseText = QStringLiteral("");
    // published form pages: the form handler's PHP block, before any output
    QString formHandlerPrelude = QStringLiteral("");
};

// Page facts supplied by the caller (window controller, site regeneration,
// tests). Anything left unset is taken from the document and the settings.
struct GeneratorInputs
{
    // Six hex digits without "#", or "CLEAR0"; unset/empty gives "FFFFFF".
    std::optional<QString> pageColorHexString;
    // The next free image name ("image%d") given extra names in use.
    std::function<QString(const QStringList &extraNames)> nextImageName;
    // The section graphic whose cell lies under a page point, or null.
    std::function<SKTGraphicPtr(const QPointF &point)> sectionUnderPoint;
    bool websiteOpenFlag = false;
    bool preparingPresentationFlag = false;
    std::optional<bool> internetConnection;   // asked of the system when unset
    std::optional<double> backgroundQualityPercentage; // user default when unset
    std::optional<int> imageCompression;      // user default when unset
    // Whether to write image, mask, background and CSS files (a display-only
    // run may switch it off).
    bool writeFiles = true;
    // Whether to remove our own unused files from the page folder.
    bool cleanUpPageFolder = true;
    // Canvas rotation (0 or 90) and the e-mail canvas size type; unset
    // takes the page's own (SKTDocument::canvasRotationDegrees(),
    // SKTDocument::mailCanvasSizeType()).
    std::optional<int> canvasRotationDegrees;
    std::optional<QString> mailCanvasSizeType;
};

class GeneratorRun
{
public:
    GeneratorRun(SKTDocument &document, const EditionSettings &edition, const QString &pageName, bool publishFlag,
                 bool changedFlag, GeneratorInputs inputs);

    SKTDocument &document;
    const EditionSettings &edition;
    const QString pageName;
    const bool publishFlag; // false: design form (StoredPage)
    const bool changedFlag; // lets the table pass store table background images
    GeneratorInputs inputs;

    // Working lists, in the order of the document's graphics (index 0 front-most).
    QList<TextRecord> textViewArray;
    QList<TextRecord> htmlSnippetArray;
    QList<ImageRecord> imageViewArray;
    SKTGraphicList slideshowArray;
    SKTGraphicList galleryArray;
    SKTGraphicList tableArray;
    SKTGraphicList lineArray;
    CodeWidgetHelperList sourceCodeArray;
    CodeWidgetHelperList topLevelFragments;

    PageTexts texts;
    QString pageColor;              // six hex digits or "CLEAR0"
    QList<CustomFont> webFontList;  // this run's own list (DataCentre::prepCustomFont)
    std::shared_ptr<WriterContext> writerContext; // shared by the writers
    std::shared_ptr<FormPassTexts> formPass;      // form fields met by the text box pass
    // One line per picture file the passes could not write; a caller that
    // let the run write files reports them (the page's pictures are then
    // not all on disk).
    QStringList imageSaveErrors;
    bool fixedMenuFlag = false;     // set by the table pass
    int fixedMenuHeight = 0;

    // "(null)" in the design form, "" in published pages.
    NullText nullText() const { return publishFlag ? NullText::Empty : NullText::Marker; }
    QString format(QStringView fmt, std::initializer_list<FormatArg> args) const
    {
        return HtmlFormat::format(fmt, args, nullText());
    }
    void append(QString &out, QStringView fmt, std::initializer_list<FormatArg> args) const
    {
        HtmlFormat::append(out, fmt, args, nullText());
    }

    // Marks every web font of this run whose fontName equals `familyName` used.
    void markFontUsed(const QString &familyName);

    // Stacking number: graphics count less the graphic's index (front-most = count).
    int stackingNumber(const SKTGraphic *graphic) const;

    // The page name is one safe path component (not empty, "(null)", "..",
    // no separator). Nothing is written or removed under an unsafe name.
    bool pageNameIsSafe() const;
    // tempSavePathLocal/pageName: where the page's images, masks and CSS go.
    // Empty when the page name is unsafe or no work folder is set.
    QString pageFolder() const;
    // The folder the clean-up looks at (site work folder while a website is open).
    QString cleanUpFolder() const;

    // Writes bytes to `path` through a temporary file renamed over the old
    // one; nothing is removed before its replacement exists. Creates the
    // parent folder. False on failure (the old file then stays).
    static bool writeFileAtomically(const QString &path, const QByteArray &bytes);
    // Writes `fileName` into pageFolder() (a safe name only) and records it.
    bool writePageFile(const QString &fileName, const QByteArray &bytes);
    QStringList writtenFiles;

    // The next free image name of the page: no picture of the page (image,
    // slide, gallery or table picture) nor any of `extraNames` carries it.
    QString nextImageName(const QStringList &extraNames = {}) const;
    // Gives every picture of the page a name no other picture of the page
    // has: an unset or unusable name, or one a picture before it already
    // carries, becomes the next free name. Answers the names given.
    QStringList nameEveryPicture();
};

// --- Passes (defined by the writers; see the header comment) ---
void populateGalleryImageDimensions(GeneratorRun &run);
void populateTableNumbers(GeneratorRun &run);
void writeSlideshowPass(GeneratorRun &run);
void writeGalleryPass(GeneratorRun &run);
void writeTablePass(GeneratorRun &run);
void writeSnippetPass(GeneratorRun &run);
void writeLinePass(GeneratorRun &run);
void writeImagePass(GeneratorRun &run);
void writeTextBoxPass(GeneratorRun &run);
