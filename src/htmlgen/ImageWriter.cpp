#include "htmlgen/ImageWriter.h"
#include "model/BaseTemplate.h"
#include "htmlgen/ResponsiveWriters.h"
#include "edition/DataCentre.h"
#include "edition/WrittenImageFiles.h"

#include "model/OriginalPictureBytes.h"
#include "model/SKTImage.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

// A field of either kind of picture, typed as `fallback`.
#define PIC_GET(p, name, fallback) \
    ((p).graphic ? ZIB_FIELD(*(p).graphic, name, fallback) : ZIB_FIELD(*(p).record, name, fallback))
#define PIC_SET(p, Name, value)                     \
    do {                                            \
        if ((p).graphic)                            \
            ZIB_SET_FIELD(*(p).graphic, Name, value); \
        else                                        \
            ZIB_SET_FIELD(*(p).record, Name, value);  \
    } while (0)

int imageNameIndex(const QString &imageName)
{
    if (imageName.size() <= 5)
        return 0;
    // Leading white space, a sign and the digits that follow, as intValue reads them.
    const QString rest = imageName.mid(5);
    qsizetype i = 0;
    while (i < rest.size() && rest.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < rest.size() && (rest.at(i) == QLatin1Char('-') || rest.at(i) == QLatin1Char('+'))) {
        negative = rest.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    while (i < rest.size() && rest.at(i).isDigit() && rest.at(i).unicode() < 128) {
        v = std::min<qint64>(v * 10 + (rest.at(i).unicode() - '0'), std::numeric_limits<int>::max());
        ++i;
    }
    return int(negative ? -v : v);
}

namespace {

QImage pictureImage(const PictureItem &p)
{
    if (p.graphic)
        return p.graphic->inputImage().isNull() ? p.graphic->contents() : p.graphic->inputImage();
    return p.record->image();
}

QImage pictureMask(const PictureItem &p)
{
    if (p.graphic)
        return p.graphic->maskImage();
    return ZIB_FIELD(*p.record, maskImage, QImage());
}

// Ends a write through `file`: counts the file or names the failure.
bool finishWrite(QSaveFile &file, bool ok, const QString &path, WriterContext &ctx)
{
    ok = ok && file.commit();
    if (!ok) {
        file.cancelWriting();
        ctx.imageSaveErrors.append(QStringLiteral("Could not write %1").arg(path));
    } else {
        ++ctx.imagesSaved;
    }
    return ok;
}

bool writeImageFile(const QString &path, const QImage &image, const char *format, WriterContext &ctx)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QImageWriter writer(&file, format);
        if (qstrcmp(format, "jpg") == 0)
            writer.setQuality(DataCentre::jpegQualityForFactor(1.0f));
        ok = writer.write(image);
    }
    return finishWrite(file, ok, path, ctx);
}

bool writeFileBytes(const QString &path, const QByteArray &bytes, WriterContext &ctx)
{
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    return finishWrite(file, ok, path, ctx);
}

bool pictureFolderReady(const PictureItem &p, WriterContext &ctx, QString *name)
{
    if (ctx.pageFolder.isEmpty())
        return false;
    *name = PIC_GET(p, imageName, QString());
    if (!WriterText::isSafeFileToken(*name)) {
        ctx.imageSaveErrors.append(QStringLiteral("No file name for the picture \"%1\"").arg(*name));
        return false;
    }
    if (!QDir().mkpath(ctx.pageFolder)) {
        ctx.imageSaveErrors.append(QStringLiteral("Could not create %1").arg(ctx.pageFolder));
        return false;
    }
    return true;
}

struct Shadow
{
    int offsetY = 0;
    double blur = 0.0;
};

} // namespace

bool saveImage(const PictureItem &p, WriterContext &ctx)
{
    QString name;
    if (!pictureFolderReady(p, ctx, &name))
        return ctx.pageFolder.isEmpty();
    const QImage image = pictureImage(p);
    if (image.isNull())
        return true;
    const QString type = PIC_GET(p, imageType, QString());
    const bool jpeg = type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0
                      || type.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
    const QString ext = WriterText::isSafeFileToken(type) ? type : QStringLiteral("PNG");
    const char *format = jpeg ? "jpg" : "png";
    const QDir dir(ctx.pageFolder);
    // A file this process wrote from the same picture and left untouched
    // since is kept: a page saved again does not encode its photos again.
    // `bytes`, when it gives any, is the file as it is to be written.
    auto write = [&](const QString &path, int copyWidth, const std::function<QImage()> &copy,
                     const std::function<QByteArray()> &bytes) {
        const writtenimages::Content content = writtenimages::contentOf(image, copyWidth, format);
        if (writtenimages::isUpToDate(path, content)) {
            ++ctx.imagesSaved;
            return true;
        }
        const QByteArray data = bytes ? bytes() : QByteArray();
        const bool written = data.isEmpty() ? writeImageFile(path, copy(), format, ctx) : writeFileBytes(path, data, ctx);
        writtenimages::noteWritten(path, written ? content : writtenimages::Content{});
        return written;
    };
    // A picture held reduced is copied from its full picture: the original
    // as the file it is, the retina copy drawn from it.
    QImage full;
    auto fullImage = [&] {
        if (full.isNull())
            full = p.isRecord() ? p.record->fullImage() : p.graphic->holdsReduced() ? p.graphic->fullInputImage() : image;
        return full;
    };
    const QString originalPath = dir.filePath(name + QLatin1String("o.") + ext);
    const QString fullFile = p.isRecord() ? p.record->fullPicturePath() : p.graphic->fullPicturePath();
    bool ok;
    if (!fullFile.isEmpty() && QFileInfo(fullFile).canonicalFilePath() == QFileInfo(originalPath).canonicalFilePath()) {
        // The original is already that file.
        ++ctx.imagesSaved;
        ok = true;
    } else {
        // The original keeps the bytes of the file the picture came from.
        ok = write(originalPath, 0, fullImage,
                   [&] { return OriginalPictureBytes::forOriginal(p.graphic.get(), p.record.get(), image, ext); });
    }
    // The retina copy holds at most twice the drawn width in pixels.
    const int twice = int(2 * std::max(1.0, PIC_GET(p, bounds, QRectF()).width()));
    ok = write(dir.filePath(name + QLatin1String("@2x.") + ext), twice,
               [&] {
                   // Held reduced to at least that width, the held copy gives it;
                   // else its file, read no wider.
                   QImage source = image;
                   if (image.width() < twice)
                       source = !full.isNull() || p.isRecord() ? fullImage()
                                                               : p.graphic->fullInputImage(QSize(twice, INT_MAX));
                   return source.width() > twice ? source.scaledToWidth(twice, Qt::SmoothTransformation) : source;
               },
               {})
         && ok;
    return ok;
}

bool saveMaskImage(const PictureItem &p, WriterContext &ctx)
{
    QString name;
    if (!pictureFolderReady(p, ctx, &name))
        return ctx.pageFolder.isEmpty();
    const QImage mask = pictureMask(p);
    if (mask.isNull())
        return true;
    return writeImageFile(QDir(ctx.pageFolder).filePath(name + QLatin1String("_mask.png")), mask, "png", ctx);
}

namespace {

// A picture and the number its name carries ("image12": 12), which orders
// the pictures.
struct ImageCounterHelp
{
    PictureItem picture;
    int imageNameIndex = 0;
};

// The pictures in the order of their names' numbers. A name that cannot be
// a file name or selector is replaced first, so the sort, the rule and the
// files agree.
QList<ImageCounterHelp> sortedImageRecords(WriterContext &ctx)
{
    QList<ImageCounterHelp> records;
    records.reserve(ctx.imageViewArray.size());
    for (const PictureItem &p : std::as_const(ctx.imageViewArray)) {
        if (!WriterText::isSafeFileToken(PIC_GET(p, imageName, QString()))) {
            const QString fresh = ctx.takeNextImageName();
            if (!fresh.isEmpty())
                PIC_SET(p, ImageName, fresh);
        }
        if (!WriterText::isSafeFileToken(PIC_GET(p, imageType, QString())))
            PIC_SET(p, ImageType, QString(QStringLiteral("PNG")));
        records.append({p, imageNameIndex(PIC_GET(p, imageName, QString()))});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const ImageCounterHelp &a, const ImageCounterHelp &b) { return a.imageNameIndex < b.imageNameIndex; });
    return records;
}

// What the rule of one picture says besides its own fields.
struct ImageRuleFacts
{
    QRectF bounds;
    int left = 0, top = 0, width = 0, height = 0;
    int slideShowNumber = SKTNone;
    int rowSpot = SKTNone, columnSpot = SKTNone, galleryNumber = SKTNone, tableNumber = SKTNone;
    int z = 0;
    Shadow shadow;
    QString position;
    float opacity = 1.0f;
    QString templateName;
    QString units[8];
};

// Placement and drawing size: a slide takes its frame; a bordered picture
// keeps its proportions inside the border.
void takeDrawnImageBox(const PictureItem &p, bool isSlide, ImageRuleFacts &f)
{
    f.bounds = PIC_GET(p, bounds, QRectF());
    if (isSlide) {
        const QRectF frame = p.record->frame();
        f.left = int(frame.x());
        f.top = int(frame.y());
        f.width = int(frame.width());
        f.height = int(frame.height());
        PIC_SET(p, Selectable, true);
        return;
    }
    f.left = int(f.bounds.x());
    f.top = int(f.bounds.y());
    const int b = PIC_GET(p, borderWidth, 0);
    const double W = f.bounds.width(), H = f.bounds.height();
    if (b > 0) {
        f.width = int(W);
        // A zero width keeps no proportion to keep.
        f.height = W != 0.0 ? int(double(int(W - 2 * b)) * H / W) + 2 * b : int(H);
    } else {
        f.width = int(W - 2 * b);
        f.height = int(H - 2 * b);
    }
}

// The stacking and, for a record, its place in a grid.
void takeImageGridPlace(const PictureItem &p, const WriterContext &ctx, ImageRuleFacts &f)
{
    if (p.isRecord()) {
        const TransformView &r = *p.record;
        f.rowSpot = ZIB_FIELD(r, rowSpot, SKTNone);
        f.columnSpot = ZIB_FIELD(r, columnSpot, SKTNone);
        f.galleryNumber = ZIB_FIELD(r, galleryNumber, SKTNone);
        f.tableNumber = ZIB_FIELD(r, tableNumber, SKTNone);
        f.z = ctx.tagOf(r);
    } else {
        f.z = ctx.zIndexOf(*p.graphic);
    }
}

// A picture belongs to the base template or to this page.
QString takeImageTemplateName(const PictureItem &p, const WriterContext &ctx)
{
    QString templateName = WriterText::withoutPathExtension(PIC_GET(p, templateName, QString()));
    if (templateName != kBaseTemplateName)
        templateName = ctx.pageName;
    PIC_SET(p, TemplateName, templateName);
    return templateName;
}

// The unit types of the paddings and margins; an unset one is written empty.
void takeImageUnitTypes(const PictureItem &p, QString (&units)[8])
{
    units[0] = PIC_GET(p, topPaddingType, QString());
    units[1] = PIC_GET(p, bottomPaddingType, QString());
    units[2] = PIC_GET(p, leftPaddingType, QString());
    units[3] = PIC_GET(p, rightPaddingType, QString());
    units[4] = PIC_GET(p, topMarginType, QString());
    units[5] = PIC_GET(p, bottomMarginType, QString());
    units[6] = PIC_GET(p, leftMarginType, QString());
    units[7] = PIC_GET(p, rightMarginType, QString());
    for (QString &u : units) {
        if (u.isNull() || u == QLatin1String("(null)"))
            u = QLatin1String("");
    }
    PIC_SET(p, TopPaddingType, units[0]);
    PIC_SET(p, BottomPaddingType, units[1]);
    PIC_SET(p, LeftPaddingType, units[2]);
    PIC_SET(p, RightPaddingType, units[3]);
    PIC_SET(p, TopMarginType, units[4]);
    PIC_SET(p, BottomMarginType, units[5]);
    PIC_SET(p, LeftMarginType, units[6]);
    PIC_SET(p, RightMarginType, units[7]);
}

// The picture's object rule: what the reader reads the picture back from.
void appendImageObjectRule(QString &r, const PictureItem &p, const ImageRuleFacts &f, NullText nt)
{
    const QString name = PIC_GET(p, imageName, QString());
    const QString type = PIC_GET(p, imageType, QString());
    const double reflection = PIC_GET(p, reflection, 0.0);
    const bool variantA = f.opacity < 1.0f;
    HtmlFormat::append(r,
                       u".%@{position:%@;left:%dpx;top:%dpx;z-index:%d;imagename:%@;imagetype:%@;width:%dpx;height:%dpx;"
                       u"reflection:%d;reflection-fraction:%f;border-width:%dpx;border-style:%@;border-color:#%@;fixed:%d;",
                       {name, f.position, f.left, f.top, f.z, name, type, f.width, f.height, reflection > 0 ? 1 : 0,
                        float(reflection), PIC_GET(p, borderWidth, 0), PIC_GET(p, borderStyle, QString()),
                        PIC_GET(p, borderHexColorString, QString()), PIC_GET(p, moveLock, 0)},
                       nt);
    if (variantA)
        HtmlFormat::append(r, u"opacity:%f;filter:alpha(opacity=%f);", {f.opacity, double(f.opacity) * 100.0}, nt);
    HtmlFormat::append(r,
                       u"box-shadow:%dpx %dpx %fpx #000000;shadowOpacity:%f;shadowRadius:%f;shadowOffSetY:%d;"
                       u"imageAlpha:%f;display:inline;retina:%d;slideShowNumber:%d;groupNumber:%d;enlarge:%d;"
                       u"galleryNumber:%d;galleryRowSpot:%d;galleryColumnSpot:%d;tableNumber:%d;templateName:%@;"
                       u"backdrop:%d;manualLayerIndex:%d;originalHeight:%d;bubbleFlag:%d;bubbleShape:%@;imageMaskFlag:%d;",
                       {0, f.shadow.offsetY, f.shadow.blur, 1.0, f.shadow.blur, f.shadow.offsetY, f.opacity,
                        PIC_GET(p, retinaFlag, false) ? 1 : 0, f.slideShowNumber, PIC_GET(p, groupNumber, SKTNone),
                        PIC_GET(p, imageEnlargeFlag, 0), f.galleryNumber, f.rowSpot, f.columnSpot, f.tableNumber,
                        WriterText::ruleValue(f.templateName), PIC_GET(p, backdropLightingFlag, 0),
                        PIC_GET(p, manualLayerIndex, 0), std::trunc(f.bounds.height()), PIC_GET(p, bubbleFlag, 0),
                        PIC_GET(p, bubbleShape, QString()), pictureMask(p).isNull() ? 0 : 1},
                       nt);
    HtmlFormat::append(r,
                       u"shadowBlurRadius:%f;shadowDistanceX:%f;shadowDistanceY:%f;rotationAngle:%f;"
                       u"responsiveResizeFlag:%d;responsiveAlignmentFlag:%d;sectionNumber:%d;sectionRowSpot:%d;"
                       u"sectionColumnSpot:%d;",
                       {PIC_GET(p, shadowRadius, 0.0f), PIC_GET(p, shadowHorizontalOffset, 0.0f),
                        PIC_GET(p, shadowVerticalOffset, 0.0f), PIC_GET(p, rotationAngle, 0.0f),
                        PIC_GET(p, responsiveResizeFlag, 0), PIC_GET(p, responsiveAlignment, 0),
                        PIC_GET(p, sectionNumber, SKTNone), PIC_GET(p, sectionRowSpot, SKTNone),
                        PIC_GET(p, sectionColumnSpot, SKTNone)},
                       nt);
    const QString (&units)[8] = f.units;
    HtmlFormat::append(r,
                       u"topPaddingStr:%d;bottomPaddingStr:%d;leftPaddingStr:%d;rightPaddingStr:%d;topMarginStr:%d;"
                       u"bottomMarginStr:%d;leftMarginStr:%d;rightMarginStr:%d;topPaddingTypeStr:%@;"
                       u"bottomPaddingTypeStr:%@;leftPaddingTypeStr:%@;rightPaddingTypeStr:%@;topMarginTypeStr:%@;"
                       u"bottomMarginTypeStr:%@;leftMarginTypeStr:%@;rightMarginTypeStr:%@;",
                       {PIC_GET(p, topPadding, 0), PIC_GET(p, bottomPadding, 0), PIC_GET(p, leftPadding, 0),
                        PIC_GET(p, rightPadding, 0), PIC_GET(p, topMargin, 0), PIC_GET(p, bottomMargin, 0),
                        PIC_GET(p, leftMargin, 0), PIC_GET(p, rightMargin, 0), units[0], units[1], units[2], units[3],
                        units[4], units[5], units[6], units[7]},
                       nt);
    if (!variantA)
        HtmlFormat::append(r, u"slideNumber:%d;", {PIC_GET(p, slideNumber, 0)}, nt);
    r += QLatin1String("}\n\n");
}

// The picture's element in the body, linked when it has a link that can
// be written.
void appendImageElement(QString &body, const PictureItem &p, const QString &src, const QString &shownFile,
                        const QString &altText, const QString &link, NullText nt)
{
    const QString name = PIC_GET(p, imageName, QString());
    const QString type = PIC_GET(p, imageType, QString());
    const QString alt = WriterText::escapeAttribute(altText);
    if (!WriterText::isWritableLink(link)) {
        HtmlFormat::append(body,
                           u"<div class=%@><img src=\"%@/%@.%@\" width=100%% class=\"img-responsive\" title=\"%@\" alt=\"%@\"></div>\n",
                           {name, src, shownFile, type, alt, alt}, nt);
        return;
    }
    if (PIC_GET(p, linkOption, QString()).isEmpty())
        PIC_SET(p, LinkOption, QString(QStringLiteral("_self")));
    const QString target = PIC_GET(p, linkOption, QString(QStringLiteral("_self")));
    HtmlFormat::append(body,
                       u"<div class=%@><a href=\"%@\" target=\"%@\"><img src=\"%@/%@.%@\" width=100%% "
                       u"class=\"img-responsive\" title=\"%@\" alt=\"%@\"></a></div>\n",
                       {name, WriterText::escapeAttribute(link), WriterText::escapeAttribute(target), src, shownFile,
                        type, alt, alt},
                       nt);
}

// One picture: its files, its rules and its element.
void writeOneImage(const PictureItem &p, WriterContext &ctx, ImagePassTexts &out)
{
    const NullText nt = ctx.nullText();
    ImageRuleFacts f;
    f.slideShowNumber = p.graphic ? p.graphic->slideShowNumber() : ZIB_FIELD(*p.record, slideShowNumber, SKTNone);
    const bool isSlide = p.isRecord() && f.slideShowNumber != SKTNone;
    takeDrawnImageBox(p, isSlide, f);

    if (PIC_GET(p, altText, QString()).isNull())
        PIC_SET(p, AltText, QString(QLatin1String("")));
    const QString altText = PIC_GET(p, altText, QString(QLatin1String("")));
    const QString link = WriterText::verifyLink(PIC_GET(p, link, QString()));

    if (PIC_GET(p, shadowFlag, 0) == 1)
        f.shadow = {2, 3.0};
    f.position = PIC_GET(p, scrollFlag, 0) == 1 ? QStringLiteral("fixed") : QStringLiteral("absolute");
    f.opacity = isSlide ? 1.0f : float(PIC_GET(p, opacity, 1.0));

    ctx.storeImageNow = true;
    const bool selectable = PIC_GET(p, selectable, true);
    if (selectable && !ctx.loopThrough)
        saveImage(p, ctx);
    // A picture of the base template beneath the page has its mask in the
    // base template's folder.
    if (selectable && !pictureMask(p).isNull())
        saveMaskImage(p, ctx);

    takeImageGridPlace(p, ctx, f);
    f.templateName = takeImageTemplateName(p, ctx);
    const QString folder = selectable ? ctx.pageName : f.templateName;
    takeImageUnitTypes(p, f.units);
    appendImageObjectRule(out.imageRules, p, f, nt);

    // Every picture, an enlargeable one too, is shown from its retina copy
    // (at most twice the drawn width), or from its original in the editions
    // that keep no other copy.
    const QString name = PIC_GET(p, imageName, QString());
    const QString type = PIC_GET(p, imageType, QString());
    const QString src = WriterText::pathPart(folder);
    const bool originalShown = ctx.originalsOnly && !ctx.responsive;
    const QString shownFile = name + (originalShown ? QStringLiteral("o") : QStringLiteral("@2x"));
    if (PIC_GET(p, retinaFlag, false))
        HtmlFormat::append(out.retinaRules,
                           u".%@{position:%@;background-size:%dpx %dpx !important;z-index:%d;"
                           u"background:transparent url(\"%@/%@.%@\");}",
                           {name, f.position, f.width, f.height, f.z + 1, src, shownFile, type}, nt);

    // An enlargeable picture, whatever holds it, is the pop-up: its picture
    // opens the original in a dialog. Slides are written by their
    // slideshow. Table pictures are placed by their own rule in the fixed
    // layout, so they get their element here as well; without it they
    // would not show.
    if (PIC_GET(p, imageEnlargeFlag, 0) == 1) {
        const CodeWidgetHelperPtr popup = generateImageCode(p, ctx);
        out.imageRules += QLatin1Char('\n') + popup->headerString + QLatin1Char('\n');
        out.imageBody += popup->bodyString;
        return;
    }
    if (!isSlide)
        appendImageElement(out.imageBody, p, src, shownFile, altText, link, nt);
}

} // namespace

ImagePassTexts writeImages(WriterContext &ctx)
{
    ImagePassTexts out;
    out.retinaRules = QStringLiteral("@media(-webkit-min-device-pixel-ratio: 2) {");
    for (const ImageCounterHelp &rec : sortedImageRecords(ctx))
        writeOneImage(rec.picture, ctx, out);
    return out;
}
