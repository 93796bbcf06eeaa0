// Table and section duplication: a new grid built field by field from an
// existing one, with fresh cells, new picture names and their own original
// files in this page's folder.
#include "insertion/ApplicationClipboard.h"
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace insertion;

namespace {

// A picture file name of our own making: name + "o." + type, where the name
// holds no path character and the type is JPG or PNG. Names read from a
// page can be anything, so nothing else becomes part of a path.
bool isOwnPictureFileName(const QString &fileName)
{
    // One to 64 characters of the class must come before the "o", and neither a dot nor a slash is
    // in it. "img7o.PNG" matches as "img7", "o", ".PNG"; "../img7o.png" fails on its first dot,
    // and "o.png" fails because nothing is left for the name part.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}o\\.(?:[Jj][Pp][Gg]|[Pp][Nn][Gg])$"));
    return re.match(fileName).hasMatch();
}

// The type a new original is written as: the holder's own when it is one
// of ours, else PNG.
QString pictureType(const TransformView &holder)
{
    const QString type = holder.imageType();
    if (type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0)
        return type;
    return QStringLiteral("PNG");
}

// Gives "img7" and "PNG" the name "img7o.PNG", the same form that saveOriginalImage builds for its
// path and that isOwnPictureFileName accepts. The three must change together. The two-argument
// arg() fills both places in one pass, so a "%2" inside the name is not replaced in turn.
QString originalFileName(const QString &name, const QString &type)
{
    return QStringLiteral("%1o.%2").arg(name, type);
}

// Starts from a cell made by createNewTableCell and carries the look and layout over setter by
// setter, so a field added to the cell class reaches duplicates only when it is added here too.
// The section number is the exception: it comes from the caller, not from `c`.
myTextViewPtr duplicateCell(const myTextView &c, int sectionNumber)
{
    myTextViewPtr n = ObjectInserter::createNewTableCell();
    // Plain characters only: the cell's own font and colours apply.
    n->setText(c.text());
    // The spots are copied unchanged, so the new cell takes the same row and column in the
    // duplicate as `c` has in its source.
    n->setRowSpot(c.rowSpot());
    n->setColumnSpot(c.columnSpot());
    n->textView().setFont(c.textView().font());
    n->setAlphaValue(c.alphaValue());
    n->setShadowFlag(c.shadowFlag());
    n->setTextColorString(c.textColorString());
    n->setTextHexColorString(c.textHexColorString());
    n->setColorString(c.colorString());
    n->setBackgroundHexColorString(c.backgroundHexColorString());
    n->textView().setFont(c.textView().font());
    n->textView().setAlignment(c.textView().alignment());
    n->setHoverColorString(c.hoverColorString());
    n->setHoverTextColorString(c.hoverTextColorString());
    n->setLink(c.link());
    n->setLinkOption(c.linkOption());
    n->setLinkType(c.linkType());
    n->setCornerRadius(c.cornerRadius());
    n->setTextAlignment(c.textAlignment());
    n->setBorderLine(c.borderLine());
    n->setBorderHexColorString(c.borderHexColorString());
    n->setBorderWidth(c.borderWidth());
    n->setWidth(c.width());
    n->setHeight(c.height());
    n->setFamilyName(c.familyName());
    n->setFontSize(c.fontSize());
    n->setLineSpacing(c.lineSpacing());
    n->setXsGridColumns(c.xsGridColumns());
    n->setSmallGridColumns(c.smallGridColumns());
    n->setMediumGridColumns(c.mediumGridColumns());
    n->setLargeGridColumns(c.largeGridColumns());
    n->setVerticalAlignment(c.verticalAlignment());
    // One number goes to each cell and to the table's own dictionary, so the duplicate forms a
    // section apart from its source.
    n->setSectionNumber(sectionNumber);
    return n;
}

} // namespace

// Copies one original from the folder noted as the clipboard's source page into this page's
// folder. That folder has to be set beforehand, as duplicateTable does before its picture loop.
// Missing folders and names of another form end the call without a message.
void ObjectInserter::makeCopyOfOriginalImage(const QString &newFileName, const QString &oldFileName)
{
    const QString from = ApplicationClipboard::clipboardSourcePagePath();
    const QString to = pageFolder(*m_document);
    if (from.isEmpty() || to.isEmpty() || !isOwnPictureFileName(newFileName) || !isOwnPictureFileName(oldFileName))
        return;
    const QString source = QDir(from).filePath(oldFileName);
    const QString target = QDir(to).filePath(newFileName);
    // Both tests must come before the removal below. If source and target were one file, removing
    // the target would delete the picture itself; if the source is missing, a file already at the
    // target has to stay.
    if (QFileInfo(source) == QFileInfo(target) || !QFileInfo(source).isFile())
        return;
    // QFile::copy refuses to overwrite, so an older file of that name has to go first.
    QFile::remove(target);
    // A failed copy is only logged, and duplicateTable goes on to write the original from the
    // picture in memory.
    if (!QFile::copy(source, target))
        qCInfo(lcModel) << "original picture not copied" << source << target;
}

// Collects fresh cells and picture holders, puts them with the source's settings into a property
// dictionary, and lets makeGraphic build the table from it. `y` counts only for a section pasted
// with sectionAwarePaste on; otherwise the duplicate has the bounds of its source. Returns null
// for a null source or when no table could be built.
std::shared_ptr<SKTTable> ObjectInserter::duplicateTable(const std::shared_ptr<SKTTable> &source, int y)
{
    if (!source)
        return {};
    UndoStepGuard step(m_document);
    // Pictures are copied from the page the table lives on: this one, or,
    // for a table of the last Copy, the page it was copied from.
    ApplicationClipboard::setClipboardSourcePagePath(isOnPage(source.get()) ? pageFolder(*m_document)
                                                                            : ApplicationClipboard::copiedTablesPagePath());
    // Fetched once, before the cells are made, because cells and table must carry the same number.
    const int sectionNumber = findNextSectionNumber();

    QList<myTextViewPtr> cells;
    for (const myTextViewPtr &c : source->cellHelperArray())
        if (c)
            cells.append(duplicateCell(*c, sectionNumber));

    // Names already given to pictures of this page's grids count as taken,
    // so no duplicate's original overwrites another picture's.
    SKTImageHolderList taken;
    for (const SKTGraphicPtr &g : m_document->graphics()) {
        if (auto *t = dynamic_cast<SKTTable *>(g.get())) {
            taken.append(t->imageArray());
            if (t->tableBackgroundImage())
                taken.append(t->tableBackgroundImage());
        }
    }
    QList<TransformViewPtr> images;
    for (const TransformViewPtr &v : source->imageArray()) {
        if (!v)
            continue;
        auto n = TransformView::initWithFrame(QRectF());
        const QString type = pictureType(*v);
        n->setImage(v->image());
        n->setColumnSpot(v->columnSpot());
        n->setRowSpot(v->rowSpot());
        // Original sizes are kept in points, not pixels: a picture 800 pixels wide with a device
        // pixel ratio of 2 counts as 400.
        const QSizeF points = v->image().deviceIndependentSize();
        n->setOriginalWidth(whole(points.width()));
        n->setOriginalHeight(whole(points.height()));
        n->setImageType(type);
        // Slideshow, group and gallery numbers are reset rather than copied, so the new picture
        // does not count as a member of what the old one belonged to.
        n->setSlideShowNumber(SKTNone);
        n->setGroupNumber(SKTNone);
        n->setGalleryNumber(SKTNone);
        n->setTemplateName(QStringLiteral(""));
        n->setImageName(m_document->getNextImageName(taken));
        // This copy and the saveOriginalImage call after it aim at the same path. The file copy
        // has to come first: the encoded picture then replaces it, and when the picture cannot be
        // encoded the copied file stays.
        makeCopyOfOriginalImage(originalFileName(n->imageName(), type), originalFileName(v->imageName(), type));
        n->setOriginalImagePath(saveOriginalImage(v->image(), n->imageName(), type, false, v->image().size()));
        // Must happen before the next round asks for a name, or two pictures of this table could
        // be given the same one.
        taken.append(n);
        images.append(n);
    }
    // Holds one entry or none, because the dictionary takes the background as a list.
    QList<TransformViewPtr> background;
    if (const TransformViewPtr &b = source->tableBackgroundImage()) {
        auto n = TransformView::initWithFrame(QRectF());
        const QString type = pictureType(*b);
        n->setImage(b->image());
        n->setImageType(type);
        n->setSlideShowNumber(SKTNone);
        // A background lies behind the grid and not in a cell, so it has neither row nor column.
        n->setColumnSpot(SKTNone);
        n->setRowSpot(SKTNone);
        n->setImageEnlargeFlag(SKTNone);
        n->setTemplateName(QStringLiteral(""));
        n->setForceNonRetinaFlag(true);
        n->setImageName(m_document->getNextImageName(taken));
        n->setOriginalImagePath(saveOriginalImage(b->image(), n->imageName(), type, false, b->image().size()));
        background.append(n);
    }

    QRectF bounds = source->bounds();
    int shift = 0;
    if (EditionSettings::shared().sectionAwarePaste && source->isSection()) {
        // The distance is taken before the rectangle moves, since afterwards it would be 0. With
        // the source's top at 300 and `y` at 120, shift is 180 and the duplicate starts at 120;
        // moveTop keeps the height.
        shift = whole(bounds.y() - y);
        bounds.moveTop(y);
    }

    const SKTTable &t = *source;
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(bounds));
    d.insert(QStringLiteral("numOfColumns"), fmtInt(t.numOfColumns()));
    d.insert(QStringLiteral("numOfRows"), fmtInt(t.numOfRows()));
    d.insert(QStringLiteral("padding"), fmtInt(t.padding()));
    d.insert(QStringLiteral("cellArray"), QVariant::fromValue(cells));
    d.insert(QStringLiteral("imageArray"), QVariant::fromValue(images));
    d.insert(QStringLiteral("tableBackgroundArray"), QVariant::fromValue(background));
    d.insert(QStringLiteral("borderStyle"), QStringLiteral("dashed"));
    d.insert(QStringLiteral("gridType"), t.gridType());
    d.insert(QStringLiteral("sectionNumber"), fmtInt(sectionNumber));
    // Keys paired with whole numbers, turned into text by fmtInt in the loop below. A further
    // numeric setting needs only a row here, under the key the table reads it by.
    const std::pair<const char *, int> numbers[] = {
        {"topPadding", t.topPadding()},     {"bottomPadding", t.bottomPadding()},
        {"rightPadding", t.rightPadding()}, {"leftPadding", t.leftPadding()},
        {"topMargin", t.topMargin()},       {"bottomMargin", t.bottomMargin()},
        {"rightMargin", t.rightMargin()},   {"leftMargin", t.leftMargin()},
        {"carouselArrowFlag", t.carouselArrowFlag()}, {"carouselIndicatorFlag", t.carouselIndicatorFlag()},
        {"carouselAutoPlayFlag", t.carouselAutoPlayFlag()}, {"carouselSpeed", t.carouselSpeed()},
        {"verticalAlignment", t.verticalAlignment()},
    };
    for (const auto &[key, value] : numbers)
        d.insert(QLatin1String(key), fmtInt(value));
    const std::pair<const char *, QString> words[] = {
        {"topPaddingType", t.topPaddingType()},
        {"bottomPaddingType", t.bottomPaddingType()},
        {"rightPaddingType", t.rightPaddingType()},
        {"leftPaddingType", t.leftPaddingType()},
        {"topMarginType", t.topMarginType()},
        {"bottomMarginType", t.bottomMarginType()},
        {"rightMarginType", t.rightMarginType()},
        {"leftMarginType", t.leftMarginType()},
        {"topPaddingLevelString", t.topPaddingLevelString()},
        {"bottomPaddingLevelString", t.bottomPaddingLevelString()},
        {"rightPaddingLevelString", t.rightPaddingLevelString()},
        {"leftPaddingLevelString", t.leftPaddingLevelString()},
        {"topMarginLevelString", t.topMarginLevelString()},
        {"bottomMarginLevelString", t.bottomMarginLevelString()},
        {"rightMarginLevelString", t.rightMarginLevelString()},
        {"leftMarginLevelString", t.leftMarginLevelString()},
        {"hoverPhotoCaptionStyle", t.hoverPhotoCaptionStyle()},
        {"carouselStyle", t.carouselStyle()},
        {"carouselArrowColor", t.carouselArrowColor()},
        {"carouselIndicatorColor", t.carouselIndicatorColor()},
    };
    for (const auto &[key, value] : words)
        d.insert(QLatin1String(key), value);

    auto table = std::dynamic_pointer_cast<SKTTable>(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    if (!table)
        return {};
    // Reading the dictionary takes the look of the first cell; the
    // duplicate's own frame is dashed, so it shows apart from its source.
    table->setBorderStyle(QStringLiteral("dashed"));
    table->setInterimCopyFlag(true);
    // Makes room for the new section while the table is not yet inserted, so the duplicate is not
    // itself among the sections being moved.
    if (responsive() && source->isSection())
        m_sections->identifyAndPushSectionsDownward(table->bounds());
    insertFront(table);
    // Noted on the source, not on the duplicate, and 0 unless a section was moved to `y` above.
    source->setInterimTranslatedY(shift);
    return table;
}
