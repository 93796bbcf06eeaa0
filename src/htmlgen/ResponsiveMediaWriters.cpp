// Pictures, carousels and galleries of the published responsive page.
#include "htmlgen/ResponsiveTextSupport.h"
#include "model/BaseTemplate.h"
#include "htmlgen/ResponsiveWriters.h"

#include "htmlgen/HtmlEscape.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/TransformView.h"

#include <algorithm>
#include <cmath>

using namespace responsive;

namespace {

// Plain CSS without a style tag, because fragment headers are joined inside the page's one style
// element. The selectors name shared classes such as .modal and .close, so the rules reach beyond
// the picture that brought them in.
const QString kModalStyle = QStringLiteral(
    ".modal img {\ntext-align:center;\nmargin:0 auto;\nbox-shadow: 0 5px 15px rgba(0, 0, 0, .5);\n}\n.modal{\noverflow-y: auto;\n"
    "padding:20px;\n}\n.glyphicon-remove-circle{\ncolor:#FFFFFF;\nborder-color:#FFFFFF;\nbackground-color:#000000;\n"
    "border-radius: 20px;\npadding:0px;\n}\n.close{\nposition:absolute;\ntop:10px;\nright:10px;\ncolor:white;\nwidth:44px;\n"
    "height:44px;\nfont-size: 28px;\nfont-family: Arial, Baskerville, monospace;\nopacity: 0.5;\n}\n.close:focus, .close:hover{\n"
    "opacity: 0.9;\n}\n");

// Caps dialog pictures at the window height less 60 pixels, so an 800 pixel window gives a
// max-height of 740px. The closing trigger runs the resize handler once without waiting for a real
// resize. Each picture outside responsive mail brings its own copy; repeats do no harm, as they
// set the same value. Unlike the CSS it carries its own script tags, since scripts are placed
// after the style element.
const QString kWindowHeightScript = QStringLiteral(
    "<script>\n$( document ).ready(function() {\nvar maxHeight = $(window).height() - 60 + \"px\";\n"
    "$(\".modal img\").css(\"max-height\", maxHeight);\n});\n$(window).on(\"resize\", function() {\n"
    "var maxHeight = $(window).height() - 60 + \"px\";\n$(\".modal img\").css(\"max-height\", maxHeight);\n});\n"
    "$(window).trigger('resize');\n</script>\n");

// Gives the middle part of a Bootstrap glyph name; the carousel adds "glyphicon-" in front and
// "-left" or "-right" behind, so "Circle Arrow" ends up as glyphicon-circle-arrow-left. The match
// is exact and case-sensitive, and a style that is empty or not listed falls back to the menu
// glyph.
QString glyphOf(const QString &style)
{
    if (style == QLatin1String("Triangle"))
        return QStringLiteral("triangle");
    if (style == QLatin1String("Circle Arrow"))
        return QStringLiteral("circle-arrow");
    if (style == QLatin1String("Arrow"))
        return QStringLiteral("arrow");
    if (style == QLatin1String("Chevron"))
        return QStringLiteral("chevron");
    return QStringLiteral("menu");
}

// "<folder>/<name>o.<type>" or the retina file, by the compression setting;
// empty for names that cannot be file names.
QString picturePath(const QString &folder, const QString &name, const QString &type, const WriterContext &ctx, bool retina)
{
    // Name and type are both checked, since each becomes part of the file name. Callers do not
    // test for the empty result: the picture is still written, with an empty src.
    if (!WriterText::isSafeFileToken(name) || !WriterText::isSafeFileToken(type))
        return QString(QLatin1String(""));
    const QString f = WriterText::pathPart(folder);
    return retina ? rfmt(u"%@/%@@2x.%@", {f, name, type}) : rfmt(u"%@/%@o.%@", {f, name, type});
}

// The overload pairs from here to alphaValueOf let the imageCode template treat a canvas graphic
// and a stored picture record alike. A new picture type needs its own version of each.
void populateUnits(SKTImage &g) { populateTextViewMarginType(g); }
void populateUnits(TransformView &p)
{
    // Walks getter and setter pairs for the eight paddings and margins and turns a blank unit into
    // a percent sign. The unit is stored in the record itself, so it stays filled after the page
    // is written.
    for (auto [get, set] : {std::pair{&TransformView::topPaddingType, &TransformView::setTopPaddingType},
                            std::pair{&TransformView::bottomPaddingType, &TransformView::setBottomPaddingType},
                            std::pair{&TransformView::leftPaddingType, &TransformView::setLeftPaddingType},
                            std::pair{&TransformView::rightPaddingType, &TransformView::setRightPaddingType},
                            std::pair{&TransformView::topMarginType, &TransformView::setTopMarginType},
                            std::pair{&TransformView::bottomMarginType, &TransformView::setBottomMarginType},
                            std::pair{&TransformView::leftMarginType, &TransformView::setLeftMarginType},
                            std::pair{&TransformView::rightMarginType, &TransformView::setRightMarginType}}) {
        if (WriterText::isBlank((p.*get)()))
            (p.*set)(QStringLiteral("%"));
    }
}
// How wide the canvas shows the picture: its box less margins, paddings
// and border. Mail programs need it written out; a percentage would
// stretch a small picture to the reader's window.
int mailPictureWidth(SKTImage &g)
{
    // The box model is worked out before the content rectangle is read; keep that order. The lower
    // bound of 1 keeps a picture squeezed by its margins from getting a zero or negative width
    // attribute.
    g.drawBoxModel();
    return std::max(1, int(std::lround(g.contentRect().width())));
}
// Takes both side paddings and margins off the box width. A percentage counts against the full box
// width, not against what is left, and any other unit counts as pixels: a 400 wide box with 10%
// paddings and 5 pixel margins gives 400 - 40 - 40 - 5 - 5 = 310. Blank units must have been
// filled by populateUnits first, or they would be subtracted as pixels.
int mailPictureWidth(TransformView &p)
{
    double width = p.bounds().width();
    for (auto [amount, unit] : {std::pair{p.leftPadding(), p.leftPaddingType()}, std::pair{p.rightPadding(), p.rightPaddingType()},
                                std::pair{p.leftMargin(), p.leftMarginType()}, std::pair{p.rightMargin(), p.rightMarginType()}})
        width -= unit == QLatin1String("%") ? p.bounds().width() * amount / 100.0 : double(amount);
    return std::max(1, int(std::lround(width)));
}
bool isSelectable(const SKTImage &g) { return g.selectable(); }
bool isSelectable(const TransformView &p) { return p.selectable(); }
// For a graphic this is the same opacity the template reads directly, so the alpha flag makes no
// difference there. It matters for a record, which holds an alpha value beside its opacity.
double alphaValueOf(const SKTImage &g) { return g.opacity(); }
double alphaValueOf(const TransformView &p) { return p.alphaValue(); }

// Shared writer for both picture types. It first fills gaps in the picture's settings, then builds
// the paths, the CSS rule and the escaped texts, and last picks one body: enlargeable, slideshow
// member, unlinked or linked. The defaults are written back into p, so the picture passed in is
// changed by the call.
template <class P>
CodeWidgetHelperPtr imageCode(P &p, WriterContext &ctx, bool alphaFlag)
{
    const NullText nt = NullText::Empty;
    populateUnits(p);
    // Must follow populateUnits: that call may just have filled these two units with a percent
    // sign, and a responsive page replaces whatever they hold by px.
    if (ctx.responsive) {
        p.setTopMarginType(QStringLiteral("px"));
        p.setBottomMarginType(QStringLiteral("px"));
    }
    // On a responsive page the class carries the page's class name, as in Home_pic for a picture
    // named pic. Styles of the shared header and footer pages end up in the same document, and the
    // prefix keeps pictures of equal name on different pages apart.
    const QString prefix = ctx.responsive ? classPageName(ctx) + QLatin1Char('_') : QString();
    const QString name = p.imageName(), type = p.imageType();
    // In a fixed layout a picture that cannot be selected is taken from the base template's
    // folder. A responsive page looks in its own folder whatever the flag says.
    const QString folder = (!isSelectable(p) && !ctx.responsive) ? QString(kBaseTemplateName) : ctx.pageName;
    // With compression 1 or higher this is already the retina file, and both paths are then equal.
    // The separate retina path serves mail and the thumbnails of fixed layouts, which ask for that
    // file at any setting.
    const QString path = picturePath(folder, name, type, ctx, ctx.imageCompression >= 1);
    const QString retinaPath = picturePath(folder, name, type, ctx, true);
    // CSS counts a vertical offset downwards, so the stored one changes sign: offsets 3 and -4
    // with radius 5 give "3px 4px 5px". A radius of 0 means no shadow, even when offsets are set.
    const QString shadow = p.shadowRadius() != 0
        ? rfmt(u"box-shadow: %dpx %dpx %dpx #5B5B5B;",
                             {int(p.shadowHorizontalOffset()), -int(p.shadowVerticalOffset()), int(p.shadowRadius())})
        : QString();
    const QRectF b = p.bounds();
    // Just flag value 1 pins the picture to its canvas size, with fractions cut off, so 199.7
    // becomes 199px. Other values write no size and leave the width to the img-responsive class.
    const QString size = p.responsiveResizeFlag() == 1 ? rfmt(u"width:%dpx;height:%dpx;", {int(b.width()), int(b.height())})
                                                       : QString();
    QString alignment;
    switch (p.responsiveAlignment()) {
    case 1: alignment = QStringLiteral("text-align:left;"); break;
    case 2: alignment = QStringLiteral("text-align:center;"); break;
    case 3: alignment = QStringLiteral("text-align:right;"); break;
    default: break;
    }
    // Needed before the colour is composed below: a blank colour would otherwise be written as a
    // lone "#", which is not valid CSS.
    if (WriterText::isBlank(p.borderHexColorString()))
        p.setBorderHexColorString(QStringLiteral("transparent"));
    // With style none CSS draws no border and gives it no room, whatever border width is written
    // beside it.
    if (p.borderStyle().isEmpty())
        p.setBorderStyle(QStringLiteral("none"));
    // A colour word is written as itself, a hex colour after "#".
    const QString borderColour = p.borderHexColorString() == QLatin1String("transparent")
        ? QStringLiteral("transparent")
        : QStringLiteral("#") + p.borderHexColorString();
    const float opacity = float(alphaFlag ? alphaValueOf(p) : p.opacity());
    // Mail gets the vertical paddings alone, because its side spacing has already been taken out
    // of the written picture width. Elsewhere the side paddings and margins are written too. Both
    // forms set the vertical margins to 0.
    QString box = ctx.responsiveEmail
        ? rfmt(u"padding-top:%d%@;padding-bottom:%d%@;margin-top:0;margin-bottom:0;",
                             {p.topPadding(), p.topPaddingType(), p.bottomPadding(), p.bottomPaddingType()}, nt)
        : rfmt(u"padding-top:%d%@;padding-bottom:%d%@;padding-left:%d%@;padding-right:%d%@;margin-left:%d%@;"
                             u"margin-right:%d%@;margin-top:0;margin-bottom:0;",
                             {p.topPadding(), p.topPaddingType(), p.bottomPadding(), p.bottomPaddingType(), p.leftPadding(),
                              p.leftPaddingType(), p.rightPadding(), p.rightPaddingType(), p.leftMargin(), p.leftMarginType(),
                              p.rightMargin(), p.rightMarginType()},
                             nt);
    // Units may be stored as the word pixel, which CSS does not know. Replacing it in the finished
    // text covers all sides at once: "padding-top:5pixel" becomes "padding-top:5px".
    box.replace(QLatin1String("pixel"), QLatin1String("px"));
    // For mail this text also goes inline on the div, so it repeats opacity and alignment for
    // programs that drop style sheets. The doubled percent sign prints as one.
    const QString style = ctx.responsiveEmail ? rfmt(u"%@opacity:%f;%@width:100%%;", {box, opacity, alignment}) : box;
    const QString cls = prefix + name;
    // Opacity is written on two scales: 0.5 for the opacity property and 50 for the old alpha
    // filter. Size and shadow are simply empty when not set. The style comes last, so in mail its
    // declarations follow the ones it repeats.
    const QString rule = rfmt(u".%@{%@%@border-width:%dpx;border-style:%@;border-color:%@;opacity:%f;"
                                            u"filter:alpha(opacity=%f);%@%@}\n\n",
                                            {cls, size, alignment, p.borderWidth(), WriterText::ruleValue(p.borderStyle()),
                                             borderColour, opacity, double(opacity) * 100.0, shadow, style},
                                            nt);
    // Escaped once here and then reused as title, alt and caption; escaping it again further down
    // would show the entities to the reader.
    const QString alt = WriterText::escapeAttribute(p.altText().isNull() ? QString(QLatin1String("")) : p.altText());
    const QString link = WriterText::verifyLink(p.link());
    // In mail the picture keeps its canvas width and only shrinks to fit a
    // narrower window.
    const int mailWidth = ctx.responsiveEmail ? mailPictureWidth(p) : 0;
    // Setting height to auto keeps the proportions when max-width shrinks the picture. Outside
    // responsive mail the width is 0, but no branch for those pages uses this text.
    const QString mailWidthStyle = rfmt(u"width:%dpx;max-width:100%%;height:auto;", {mailWidth});
    auto out = std::make_shared<CodeWidgetHelper>();
    // Enlargement is tested first and so wins over slideshow membership and over the plain link
    // form. The picture becomes the button that opens a dialog, and its link, if any, moves to the
    // title attributes and the caption.
    if (p.imageEnlargeFlag() == 1) {
        QString backdrop;
        // Value 0 gives a white backdrop and 2 a transparent one. Any other value adds no rule,
        // which leaves Bootstrap's own dark backdrop in place.
        if (p.backdropLightingFlag() == 0)
            backdrop = QStringLiteral(".modal-backdrop{\nbackground-color: white;\n}");
        else if (p.backdropLightingFlag() == 2)
            backdrop = QStringLiteral(".modal-backdrop{\nbackground-color: transparent;\n}");
        // The condition covers the whole expression: a published responsive page gets the
        // picture's rule followed by the dialog CSS, all other cases the dialog CSS alone.
        out->headerString = (ctx.publish && ctx.responsive) ? rule + QLatin1Char('\n') + kModalStyle + backdrop : kModalStyle + backdrop;
        // The literal text "(null)" counts as no link, so it does not end up as an address in the
        // page.
        const bool hasLink = !link.isEmpty() && link != QLatin1String("(null)");
        const QString href = WriterText::escapeAttribute(link);
        const QString attributes = hasLink ? rfmt(u"href=\"%@\" title=\"%@\"", {href, alt}) : rfmt(u"title=\"%@\"", {alt});
        // The caption is the alternative text under the enlarged picture, wrapped in the link when
        // there is one. With an empty text there is no caption paragraph at all.
        QString caption;
        if (!alt.isEmpty())
            caption = hasLink ? rfmt(u"<p align=center><span style=\"background-color:#ffffff; padding-right:10px;"
                                                   u"padding-left:10px;\"><a href=\"%@\">%@</a></span></p>",
                                                   {href, alt})
                              : rfmt(u"<p align=center><span style=\"background-color:#ffffff; padding-right:10px;"
                                                   u"padding-left:10px;\">%@</span></p>",
                                                   {alt});
        // The same id is used on the dialog and, after a "#", in the opening link's data-target.
        // Bootstrap finds the dialog by it, so pic must give popup_pic in all these places.
        const QString popup = QStringLiteral("popup_") + name;
        // The page shows a copy of about the drawn size where one is kept
        // (a fixed layout keeps a retina copy of every picture unless its
        // edition keeps originals only); the dialog's picture loads only
        // when the dialog opens.
        const QString thumbnail = (ctx.responsive || ctx.originalsOnly) ? path : retinaPath;
        // Values are taken strictly in order: five for the opening link with its thumbnail, then
        // id, label name, full picture and caption for the dialog. Any change to the pattern needs
        // the same change in the list.
        out->bodyString = rfmt(
            u"<a class=%@ href=\"#%@\" %@ data-toggle=\"modal\" data-target=\"#%@\"><img class=\"img-responsive\" src=\"%@\"></a>\n"
            u"<div class=\"modal fade\" id=\"%@\" tabindex=\"-1\" role=\"dialog\" aria-labelledby=\"#popUpLabel_%@\" aria-hidden=\"true\">\n"
            u"<button type=\"button\" class=\"close\" data-dismiss=\"modal\"><span style=\"font-size:1.5em;\" class=\"glyphicon "
            u"glyphicon-remove-circle\" aria-hidden=\"true\"></span></button>\n<img class=\"img-responsive\" loading=\"lazy\" src=\"%@\">\n%@\n</div>\n",
            {cls, popup, attributes, popup, thumbnail, popup, name, path, caption});
    } else {
        out->headerString = rule;
        // A picture that belongs to a slideshow keeps its CSS rule in the header but adds no
        // markup of its own to the body.
        if (p.slideShowNumber() != SKTNone) {
            out->bodyString = QStringLiteral("");
        } else if (!WriterText::isWritableLink(link)) {
            if (ctx.responsiveEmail) {
                // The form for ordinary mail programs, where the inline width lets the picture
                // shrink with the window. The next one differs in having no style on the img, just
                // the width attribute.
                const QString percentElement = rfmt(
                    u"<div class=%@ style='%@'><img src=\"%@\" title=\"%@\" alt=\"%@\" width=\"%d\" style='%@'></div>\n",
                    {cls, style, retinaPath, alt, alt, mailWidth, mailWidthStyle});
                const QString fixedElement = rfmt(
                    u"<div class=%@ style='%@'><img src=\"%@\" title=\"%@\" alt=\"%@\" width=\"%d\"></div>\n",
                    {cls, style, retinaPath, alt, alt, mailWidth});
                // Both forms are sent, and conditional comments pick one. Programs that understand
                // the mso conditions show the fixed form and read an opening hidden div around the
                // other; the rest see mere comments there and show the flexible form. The second
                // condition closes that div, so the two must stay paired or the rest of the mail
                // stays hidden.
                out->bodyString = rfmt(
                    u"<!--[if gte mso 9]>\n%@<div style=\"width:0px; height:0px; max-height:0; max-width:0; overflow:hidden; "
                    u"display:none; visibility:hidden; mso-hide:all;\">\n<![endif]-->\n%@<!--[if gte mso 9]>\n</div>\n<![endif]-->",
                    {fixedElement, percentElement});
            } else {
                out->bodyString = rfmt(
                    u"<div class=%@><center><img src=\"%@\" class=\"img-responsive\" title=\"%@\" alt=\"%@\"></center></div>\n",
                    {cls, path, alt, alt});
            }
        } else {
            // An empty target is stored back into the picture as _self, so the link opens in the
            // same window and the target attribute is not left blank.
            if (p.linkOption().isEmpty())
                p.setLinkOption(QStringLiteral("_self"));
            const QString href = WriterText::escapeAttribute(link);
            const QString target = WriterText::escapeAttribute(p.linkOption());
            // A linked picture in mail is sent in one form, not in two as above, so it has both
            // the width attribute and the inline width.
            out->bodyString = ctx.responsiveEmail
                ? rfmt(u"<div class=%@ style='%@'><a href='%@' target='%@'><img src=\"%@\" title=\"%@\" alt=\"%@\" "
                                     u"width=\"%d\" style='%@'></a></div>\n",
                                     {cls, style, href, target, retinaPath, alt, alt, mailWidth, mailWidthStyle})
                : rfmt(u"<div class=%@><a href='%@' target='%@'><center><img src=\"%@\" class=\"img-responsive\" "
                                     u"title=\"%@\" alt=\"%@\"></center></a></div>\n",
                                     {cls, href, target, path, alt, alt});
        }
    }
    // Mail gets no script. The other pages get the height script even when this picture has no
    // dialog.
    out->javaScriptString = ctx.responsiveEmail ? QString(QLatin1String("")) : kWindowHeightScript;
    return out;
}

} // namespace

// The record is preferred when an item holds both a record and a graphic. An item with neither
// yields an empty fragment rather than a null pointer, so the result can be used without a check.
CodeWidgetHelperPtr generateImageCode(const PictureItem &picture, WriterContext &context, bool alphaFromRecord)
{
    if (picture.record)
        return imageCode(*picture.record, context, alphaFromRecord);
    if (picture.graphic)
        return imageCode(*picture.graphic, context, alphaFromRecord);
    return std::make_shared<CodeWidgetHelper>();
}

// Builds Bootstrap carousel markup: one indicator and one item per slide, then the optional
// arrows, all tied together by one id. Unlike generateImageCode it returns null when there are no
// slides, so callers must test the result. Entries of the slide list are dereferenced unchecked
// and must not be null.
CodeWidgetHelperPtr generateCarousel(SKTSlideshow &S, WriterContext &ctx)
{
    const TransformViewArray &slides = S.imageArray();
    if (slides.isEmpty())
        return nullptr;
    // The stacking number tells carousels on one page apart: class name Home and number 2 give
    // Home_carousel2. Indicators and arrows address the carousel by this id.
    const QString id = rfmt(u"%@_carousel%d", {classPageName(ctx), ctx.stackingNumber(&S)});
    const QString folder = (!S.selectable() && !ctx.responsive) ? QString(kBaseTemplateName) : ctx.pageName;
    QString indicators = QStringLiteral("<ol class=\"carousel-indicators\">\n");
    QString inner = QStringLiteral("<div class=\"carousel-inner\" role=\"listbox\">\n");
    // Slide numbers start at 0, as data-slide-to expects, and follow the order of the items. The
    // first slide is marked active in both lists; Bootstrap shows nothing in a carousel that has
    // no active item.
    for (qsizetype i = 0; i < slides.size(); ++i) {
        const TransformView &slide = *slides.at(i);
        const QString path = picturePath(folder, slide.imageName(), slide.imageType(), ctx, ctx.imageCompression >= 1);
        // The same text is escaped in two ways, for the quoted alt attribute here and for the
        // visible caption below. A null text becomes an empty one first.
        const QString alt = WriterText::escapeAttribute(slide.altText().isNull() ? QString(QLatin1String("")) : slide.altText());
        const QString altText = WriterText::escapeText(slide.altText().isNull() ? QString(QLatin1String("")) : slide.altText());
        const QString indicator = i == 0
            ? rfmt(u"<li data-target=\"#%@\" data-slide-to=\"%d\" class=\"active\"></li>\n", {id, int(i)})
            : rfmt(u"<li data-target=\"#%@\" data-slide-to=\"%d\"></li>\n", {id, int(i)});
        // One class attribute per element.
        const QString item = rfmt(u"<div class=\"%@\">\n<img src=\"%@\" class=\"image_fullWidth center-block\" alt=\"%@\">\n"
                                                u"<div class=\"carousel-caption\">\n%@\n</div>\n</div>\n",
                                                {i == 0 ? QStringLiteral("item active") : QStringLiteral("item"), path, alt, altText});
        indicators = rfmt(u"%@\n%@", {indicators, indicator});
        inner = rfmt(u"%@\n%@", {inner, item});
    }
    // The list is collected in either case and dropped here as a whole when indicators are off.
    // Its closing tag is added at this point too, so the opening tag cannot remain alone.
    const QString indicatorsText = S.carouselIndicatorFlag() == 0 ? QString() : rfmt(u"%@\n</ol>\n", {indicators});
    inner += QStringLiteral("\n</div>\n");
    const QString glyph = glyphOf(S.carouselStyle());
    const QString controls = S.carouselArrowFlag() == 0
        ? QString()
        : rfmt(u"<a class=\"left carousel-control\" href=\"#%@\" role=\"button\" data-slide=\"prev\">\n<span "
                             u"style=\"font-size:3em;\" class=\"glyphicon glyphicon-%@-left\" aria-hidden=\"true\"></span>\n<span "
                             u"class=\"sr-only\">Previous</span>\n</a>\n<a class=\"right carousel-control\" href=\"#%@\" "
                             u"role=\"button\" data-slide=\"next\">\n<span style=\"font-size:3em;\" class=\"glyphicon glyphicon-%@-right\" "
                             u"aria-hidden=\"true\"></span>\n<span class=\"sr-only\">Next</span>\n</a>\n",
                             {id, glyph, id, glyph});
    // Bootstrap wants milliseconds, so a speed of 5 becomes "5000"; the product is formed in 64
    // bits. The word false keeps the carousel from moving on by itself.
    const QString interval = S.carouselAutoPlayFlag() == 1 ? QString::number(qint64(S.carouselSpeed()) * 1000) : QStringLiteral("false");
    auto out = std::make_shared<CodeWidgetHelper>();
    out->bodyString = rfmt(u"<div id=\"%@\" class=\"carousel slide\" data-ride=\"carousel\" data-interval=\"%@\">\n%@\n%@\n%@\n%@\n%@\n</div>\n",
                                         {id, interval, QStringLiteral("<!--START CAROUSEL-->"), indicatorsText, inner, controls,
                                          QStringLiteral("<!--END CAROUSEL-->")});
    // Any colour setting other than "Light" is written as black. The doubled percent signs come
    // out single, and the !important entries remove the shading Bootstrap lays behind the arrows.
    out->headerString = rfmt(
        u".carousel-indicators li{\nbackground-color:transparent;\n}\n.carousel-indicators .active{\nbackground-color:#%@;\n}\n"
        u".carousel-control.left, .carousel-control.right {\nbackground: none !important;\nfilter: progid: none !important;\noutline: 0;\n"
        u"top:50%%;\n}\n.carousel .carousel-control {\nvisibility: visible;\ncolor:#%@;\n}\n.carousel:hover .carousel-control {\n"
        u"visibility: visible;\n}\n.image_fullWidth {\nwidth:100%%;\n}\n",
        {S.carouselIndicatorColor() == QLatin1String("Light") ? QStringLiteral("fff") : QStringLiteral("000"),
         S.carouselArrowColor() == QLatin1String("Light") ? QStringLiteral("fff") : QStringLiteral("000")});
    out->javaScriptString = QStringLiteral("");
    // The position travels with the fragment because page assembly orders its blocks by originY.
    out->rect = S.bounds();
    out->originY = int(S.bounds().y());
    return out;
}

// Writes a thumbnail list plus a single viewer dialog that the script refills for each click. The
// arrows keep 1-based positions in their href, fit for nth-child. With four thumbnails, a click on
// the third (index 2) gives next 4 and previous 2. Pressing next shows picture 4 and computes 3
// and 5; as 5 equals the count plus one, the next arrow is hidden. A new previous position of 0
// hides the other arrow.
CodeWidgetHelperPtr grabPhotoGalleryCode(SKTGalleryGrid &G, WriterContext &ctx)
{
    const QString P = classPageName(ctx);
    const int k = ctx.stackingNumber(&G);
    // Class and dialog id share one stacking number, for example Home_galleryGrid3 and
    // Home_myModal3. CSS and script use them to stay within their own gallery.
    const QString C = rfmt(u"%@_galleryGrid%d", {P, k});
    const QString modalId = rfmt(u"%@_myModal%d", {P, k});
    // Filled by QString::arg, not by rfmt, so a single percent sign as in "top:45%" stays as it is
    // and must not be doubled. The body rule cancels the right padding Bootstrap puts on the page
    // while a dialog is open, which would shift the page sideways.
    QString style = QStringLiteral(
        ".%1{\nlist-style:none;\ncursor: pointer;\n}\nul.%1.row{\npadding:inherit;\n}\n.%1 .modal-header{\nborder:0px;\n}\n.%1 .modal-content {\n"
        "    border-radius:0;\n}\n.%1 .modal-dialog img {\n   text-align:center;\n   margin:0 auto;\n   max-height:700px;\n}\n.%1 .next {\n"
        "float:right;\ntext-align:right;\nz-index:999;\nposition:absolute !important;\ntop:45%;\nright:5%;\ncolor:#fff;\nopacity:0.20;\n"
        "padding:0px;\n}\n.%1 .previous {\nz-index:999;\nposition:absolute !important;\ntop:45%;\nleft:5%;\ncolor:#fff;\nopacity:0.20;\n"
        "padding:0px;\n}\n.%1 .glyphicon-remove-circle{\ncolor:#FFFFFF;\nborder-color:#FFFFFF;\nbackground-color:#000000;\nopacity: 0.5;\n"
        "border-radius: 20px;\npadding:0px;\n}\n@media screen and (min-width:768px){\n   .%1 .modal-dialog {\n width:700px;\n    }\n}\n"
        "@media screen and (min-width: 1024px){\n    .%1 .modal-dialog {\n    width:1000px;\n    }\n}\nbody {\n    padding-right: 0px !important\n}\n"
        ".%1 .modal-open {\n    overflow-y: auto;\n}\n.%1 .modal-body{\npadding:0px;\n}\n.%1 .modal-dialog{\nbackground-color:transparent;\n}\n"
        ".%1 .modal-body{\nbackground-color:transparent;\n}\n.%1 .modal-content{\nbackground-color:transparent;\nbox-shadow: none;\nborder:0px;\n}\n"
        ".%1 .modal-dialog img{\nbox-shadow: 0 5px 15px rgba(0, 0, 0, .5);\n}\n.%1 .controls{\ntext-shadow: 0 1px 0 #000;\ncolor:#fff;\n"
        "display:block;\n}\n.%1 .close{\ntext-shadow: 0 1px 0 #000;\nopacity: .85;\n}\n.%1 .close:focus, .close:hover{\nopacity: 1.0;\n}")
                        .arg(C);
    // The dialog body is left empty on purpose: the script fills it once the dialog is shown and
    // clears it after closing. The outer div needs the gallery class, because the gallery's rules
    // match the inner parts as its descendants.
    const QString modal = rfmt(
        u"<div class=\"%@ modal fade\" id=\"%@\" tabindex=\"-1\" role=\"dialog\" aria-labelledby=\"myModalLabel\" aria-hidden=\"true\">\n"
        u"<div class=\"%@ modal-dialog\">\n<div class=\"%@ modal-content\">\n<div class=\"%@ modal-body\">\n</div>\n</div>\n</div>\n</div>\n",
        {C, modalId, C, C, C});
    // The controls are looked up inside this gallery's own viewer, so two
    // galleries on a page do not drive each other.
    const QString script = QStringLiteral(
        "<script>$(document).ready(function(){\n$('.%1 li img').on('click',function(){\nvar src = $(this).attr('src');\n"
        "var img = '<img src=\"' + src + '\" class=\"img-responsive\"/>';\nvar index = $(this).parent('li').index();\nvar html = '';\n"
        "html +='<button type=\"button\" class=\"close\" data-dismiss=\"modal\" style=\"color:#fff;margin-bottom:-20px;margin-right:-15px;\">"
        "<span style=\"font-size:1.5em;\" class=\"glyphicon glyphicon-remove-circle\" aria-hidden=\"true\"></span></button>';\nhtml += img;\n"
        "html += '<div style=\"height:0px;clear:both;display:block;\">';\nhtml += '<a class=\"controls %1 next\" href=\"'+ (index+2) + '\">"
        "<span style=\"font-size:3em;\" class=\"glyphicon glyphicon-chevron-right\" aria-hidden=\"true\"></span></a>';\n"
        "html += '<a class=\"controls %1 previous\" href=\"' + (index) + '\"><span style=\"font-size:3em;\" class=\"glyphicon "
        "glyphicon-chevron-left\" aria-hidden=\"true\"></span></a>';\nhtml += '</div>';\n$('#%2').modal();\n"
        "$('#%2').one('shown.bs.modal', function(){\n$('#%2 .modal-body').html(html);\nif(index + 1 >= $('ul.row.%1 li').length){\n$('#%2 a.controls.next').hide();\n}\n"
        "if(index === 0){\n$('#%2 a.controls.previous').hide();\n}\n})\n"
        "$('#%2').one('hidden.bs.modal', function(){\n$('#%2 .modal-body').html('');\n});\n});\n})\n"
        "$(document).on('click', 'a.controls.%1', function(){\nvar index = $(this).attr('href');\n"
        "var src = $('ul.row.%1 li:nth-child('+ index +') img').attr('src');\n$('#%2 .modal-body img').attr('src', src);\n"
        "var newPrevIndex = parseInt(index) - 1;\nvar newNextIndex = parseInt(newPrevIndex) + 2;\nif($(this).hasClass('previous')){\n"
        "$(this).attr('href', newPrevIndex);\n$('#%2 a.controls.next').attr('href', newNextIndex);\n}else{\n$(this).attr('href', newNextIndex);\n"
        "$('#%2 a.controls.previous').attr('href', newPrevIndex);\n}\nvar total = $('ul.row.%1 li').length + 1;\nif(total === newNextIndex){\n"
        "$('#%2 a.controls.next').hide();\n}else{\n$('#%2 a.controls.next').show()\n}\nif(newPrevIndex === 0){\n"
        "$('#%2 a.controls.previous').hide();\n}else{\n$('#%2 a.controls.previous').show()\n}\nreturn false;\n});\n</script>")
                               .arg(C, modalId);
    // Bootstrap has twelve columns: one to twelve thumbnails a row.
    const int columns = std::clamp(G.numOfGalleryColumns(), 1, 12);
    // Whole-number division: 4 columns give width 3, while 5 give width 2 and leave two of the
    // twelve units free. The lower clamp also prevents a division by zero.
    const int w = 12 / columns;
    QString list = rfmt(u"<ul class=\"%@ row\">\n", {C});
    // Goes through the grid row by row, so list order is reading order, which the script's arrows
    // rely on. If two pictures claim one spot, the first in the array wins. A spot without a
    // picture writes nothing, and the following thumbnails move up.
    for (int r = 0; r < G.numOfGalleryRows(); ++r) {
        for (int c = 0; c < G.numOfGalleryColumns(); ++c) {
            TransformViewPtr image;
            for (const TransformViewPtr &p : G.imageArray()) {
                if (p && p->rowSpot() == r && p->columnSpot() == c) {
                    image = p;
                    break;
                }
            }
            if (!image)
                continue;
            // A picture that cannot be selected lives in the folder of the template it names, any
            // other in the current page's folder.
            const QString folder = image->selectable() ? ctx.pageName : image->templateName();
            const QString path = picturePath(folder, image->imageName(), image->imageType(), ctx, ctx.imageCompression >= 1);
            const QString item = rfmt(u"<li class=\"%@ col-sm-%d col-xs-%d\"><img src=\"%@\" class=\"img-responsive thumbnail\" "
                                                    u"title=\"%@\"></br>",
                                                    {C, w, w, path, WriterText::escapeAttribute(image->altText())}, NullText::Empty);
            list = rfmt(u"%@\n%@", {list, rfmt(u"%@\n</li>", {item})});
        }
    }
    list += QStringLiteral("\n</ul>");
    auto out = std::make_shared<CodeWidgetHelper>();
    // The CSS goes into the page's style element and the script, with its own tags, after it;
    // swapping the two fields would break both.
    out->headerString = style;
    out->bodyString = rfmt(u"%@\n%@\n%@\n", {QStringLiteral(""), list, modal});
    out->javaScriptString = script;
    out->rect = G.bounds();
    out->originY = int(G.bounds().y());
    return out;
}
