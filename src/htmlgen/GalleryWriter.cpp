/*
 * Writes one style rule for each gallery of a page and passes the gallery's pictures on to the
 * shared writer context. populateGalleryImageDimensions() copies gallery settings onto the
 * pictures, and writeGalleries() lays the pictures out, writes the rules and appends the pictures
 * to the context's picture list. Both reach the pictures through galleryImagesOf().
 */
#include "htmlgen/GalleryWriter.h"

#include "model/SKTGalleryGrid.h"
#include "model/SKTTable.h"

#include <cmath>
#include <type_traits>

QList<TransformViewPtr> galleryImagesOf(const SKTGalleryGrid &gallery)
{
    // The lambda is generic because "if constexpr" drops the unused branch only inside a template.
    // That lets the code compile whether imageArray() yields a QVariant or a list.
    return [](const auto &g) -> QList<TransformViewPtr> {
        const auto &a = g.imageArray();
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, QVariant>)
            return SKTTable::imageListFromValue(a);
        else
            return QList<TransformViewPtr>(a.begin(), a.end());
    }(gallery);
}

void populateGalleryImageDimensions(const SKTGraphicList &galleries)
{
    const qsizetype count = galleries.size();
    for (qsizetype i = 0; i < count; ++i) {
        auto g = std::dynamic_pointer_cast<SKTGalleryGrid>(galleries.at(i));
        if (!g)
            continue;
        for (const TransformViewPtr &image : galleryImagesOf(*g)) {
            // Numbers run from the end of the list, and entries that are not galleries use one up
            // too: of three entries the first gets 2 and the last 0.
            ZIB_SET_FIELD(*image, GalleryNumber, int(count - 1 - i));
            ZIB_SET_FIELD(*image, ShadowFlag, g->shadowFlag());
            ZIB_SET_FIELD(*image, BackdropLightingFlag, g->backdropLightingFlag());
        }
    }
}

QString writeGalleries(const SKTGraphicList &galleries, WriterContext &ctx)
{
    QString rules;
    const NullText nt = ctx.nullText();
    eachFromTheTop<SKTGalleryGrid>(galleries, [&](const std::shared_ptr<SKTGalleryGrid> &gallery, int n) {
        SKTGalleryGrid &g = *gallery;
        // Picture rectangles come from the gallery's own layout, drawn or not.
        g.layoutImages();

        const QRectF b = g.bounds();
        const int z = ctx.zIndexOf(g);
        QString templateName = WriterText::withoutPathExtension(g.templateName());
        if (templateName.isEmpty())
            templateName = ctx.mainTemplateName;
        // The resolved name is stored before the rule is built, because the rule reads it back
        // from the gallery.
        g.setTemplateName(templateName);

        const int rows = ZIB_FIELD(g, numOfGalleryRows, g.numOfRows());
        const int columns = ZIB_FIELD(g, numOfGalleryColumns, g.numOfColumns());
        // Browsers ignore declarations they do not know, so names such as numOfRows can carry
        // gallery settings in the rule. The values must follow the order of the placeholders.
        // Positions and sizes are cut towards zero: 10.9 is written as 10.
        HtmlFormat::append(rules,
                           u"\n.galleryGrid%d{position:absolute;left:%dpx;top:%dpx;z-index:%d;width:%dpx;height:%dpx;fixed:%d;"
                           u"numOfRows:%d;numOfColumns:%d;groupNumber:%d;padding:%d;shadowFlag:%d;backdrop:%d;templateName:%@;"
                           u"manualLayerIndex:%d;galleryNumber:%d;sectionNumber:%d;sectionRowSpot:%d;sectionColumnSpot:%d;}\n\n",
                           {n, std::trunc(b.x()), std::trunc(b.y()), z, std::trunc(b.width()), std::trunc(b.height()),
                            g.moveLock(), rows, columns, g.groupNumber(), ZIB_FIELD(g, padding, 0), g.shadowFlag(),
                            g.backdropLightingFlag(), WriterText::ruleValue(g.templateName()), g.manualLayerIndex(), n,
                            g.sectionNumber(), g.sectionRowSpot(), g.sectionColumnSpot()},
                           nt);

        const QList<TransformViewPtr> images = galleryImagesOf(g);
        for (const TransformViewPtr &image : images) {
            // Pictures take the stacking index of their gallery, not one of their own.
            ctx.setTag(*image, z);
            // A gallery picture belongs to no slideshow or table.
            ZIB_SET_FIELD(*image, SlideShowNumber, SKTNone);
            ZIB_SET_FIELD(*image, TableNumber, SKTNone);
        }
        for (const TransformViewPtr &image : images)
            ctx.imageViewArray.append(PictureItem{nullptr, image});
    });
    return rules;
}
