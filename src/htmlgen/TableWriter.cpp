/*
 * Writes the .tableGrid rule of each table and hands the table's pictures and cells on to the
 * passes that write them. populateTableNumbers stamps a table's number on its cells and pictures,
 * while writeTables lays the table out, builds its rule and fills the shared lists in the context.
 * Pictures go to imageViewArray; cells go to textViewArray, htmlSnippetArray or the responsive
 * grid writer, depending on the context flags. The stacking value tagged onto the cells here is
 * read back by the text-box pass, so the tables have to be written before the text boxes.
 */
#include "htmlgen/TableWriter.h"

#include "htmlgen/ImageWriter.h"
#include "htmlgen/ResponsiveWriters.h"
#include "model/SKTTable.h"

#include <cmath>

void populateTableNumbers(const SKTGraphicList &tables, bool tablesHoldImages)
{
    const qsizetype count = tables.size();
    for (qsizetype i = 0; i < count; ++i) {
        auto t = std::dynamic_pointer_cast<SKTTable>(tables.at(i));
        if (!t)
            continue;
        // The last entry gets 0 and the first the highest number: with three entries, index 0 gets
        // 2, index 1 gets 1 and index 2 gets 0. An entry that is no SKTTable is skipped but still
        // uses up its number.
        const int number = int(count - 1 - i);
        if (const TransformViewPtr background = t->tableBackgroundImage())
            ZIB_SET_FIELD(*background, TableNumber, number);
        for (const myTextViewPtr &cell : t->cellHelperArray())
            ZIB_SET_FIELD(*cell, TableNumber, number);
        if (tablesHoldImages) {
            for (const TransformViewPtr &image : t->imageArray())
                ZIB_SET_FIELD(*image, TableNumber, number);
        }
    }
}

QString writeTables(const SKTGraphicList &tables, WriterContext &ctx)
{
    QString rules;
    const NullText nt = ctx.nullText();
    // k goes into the class name and again into tableNumber. The cells carry the number from
    // populateTableNumbers, so both have to count the same way for a cell to match its table.
    eachFromTheTop<SKTTable>(tables, [&](const std::shared_ptr<SKTTable> &table, int k) {
        SKTTable &t = *table;
        // Has to come before the cells are handed over, because valuesOfCell later reads the place
        // and size stored in each cell.
        t.layoutCells();

        // Background picture.
        const TransformViewPtr background = t.tableBackgroundImage();
        // Its rule is written on every pass: without it the page reopens
        // without the picture. The files are written only when asked.
        if (background) {
            ZIB_SET_FIELD(*background, SlideShowNumber, SKTNone);
            ZIB_SET_FIELD(*background, GalleryNumber, SKTNone);
            const PictureItem picture{nullptr, background};
            // All four conditions must hold for the file to be written. The picture joins
            // imageViewArray either way, so a pass that stores nothing still hands it on.
            if (ctx.storeImageNow && t.selectable() && ctx.changed && !ctx.loopThrough)
                saveImage(picture, ctx);
            ctx.imageViewArray.append(picture);
        }
        ctx.fontUsed(t.fontFamily());
        const QRectF b = t.bounds();
        // One stacking value serves the whole table: it goes into the rule and, as a tag, onto the
        // cells and cell pictures further down.
        const int z = ctx.zIndexOf(t);
        QString templateName = WriterText::withoutPathExtension(t.templateName());
        if (templateName.isEmpty())
            templateName = ctx.mainTemplateName;
        // The name without its extension, or the fallback, is stored in the table because the rule
        // below reads it back from there.
        t.setTemplateName(templateName);
        const QString position = t.scrollFlag() == 1 ? QStringLiteral("fixed") : QStringLiteral("absolute");
        if (t.parallaxScrollEffect().isEmpty())
            t.setParallaxScrollEffect(QStringLiteral("None"));

        // The rule.
        HtmlFormat::append(rules,
                           u"\n.tableGrid%d{position:%@;left:%dpx;top:%dpx;z-index:%d;width:%dpx;height:%dpx;fixed:%d;"
                           u"numOfRows:%d;numOfColumns:%d;groupNumber:%d;padding:%d;shadowFlag:%d;backdrop:%d;templateName:%@;"
                           u"tableNumber:%d;manualLayerIndex:%d;gridType:%@;sectionNumber:%d;sectionRowSpot:%d;"
                           u"sectionColumnSpot:%d;sectionTopPadding:%d;sectionBottomPadding:%d;sectionLeftPadding:%d;"
                           u"sectionRightPadding:%d;sectionID:%@;initialLaunchState:%d;",
                           {k, position, std::trunc(b.x()), std::trunc(b.y()), z, std::trunc(b.width()),
                            std::trunc(b.height()), t.moveLock(), t.numOfRows(), t.numOfColumns(), t.groupNumber(),
                            t.padding(), t.shadowFlag(), t.backdropLightingFlag(), WriterText::ruleValue(t.templateName()),
                            k, t.manualLayerIndex(), WriterText::ruleValue(t.gridType()), t.sectionNumber(),
                            t.sectionRowSpot(), t.sectionColumnSpot(), t.topPadding(), t.bottomPadding(), t.leftPadding(),
                            t.rightPadding(), WriterText::ruleValue(t.sectionIDString()), t.initialLaunchStateFlag()},
                           nt);
        // Continues the rule opened above; the closing brace comes only with the next append.
        // Values are matched to placeholders by position, so a new field needs both at the same
        // place in their lists. The four paddings already went out as section paddings and are
        // repeated here beside the margins, units and levels.
        HtmlFormat::append(rules,
                           u"topPaddingStr:%d;bottomPaddingStr:%d;leftPaddingStr:%d;rightPaddingStr:%d;topMarginStr:%d;"
                           u"bottomMarginStr:%d;leftMarginStr:%d;rightMarginStr:%d;topPaddingTypeStr:%@;"
                           u"bottomPaddingTypeStr:%@;leftPaddingTypeStr:%@;rightPaddingTypeStr:%@;topMarginTypeStr:%@;"
                           u"bottomMarginTypeStr:%@;leftMarginTypeStr:%@;rightMarginTypeStr:%@;topPaddingLevelStr:%@;"
                           u"bottomPaddingLevelStr:%@;leftPaddingLevelStr:%@;rightPaddingLevelStr:%@;topMarginLevelStr:%@;"
                           u"bottomMarginLevelStr:%@;leftMarginLevelStr:%@;rightMarginLevelStr:%@;",
                           {t.topPadding(), t.bottomPadding(), t.leftPadding(), t.rightPadding(), t.topMargin(),
                            t.bottomMargin(), t.leftMargin(), t.rightMargin(), t.topPaddingType(), t.bottomPaddingType(),
                            t.leftPaddingType(), t.rightPaddingType(), t.topMarginType(), t.bottomMarginType(),
                            t.leftMarginType(), t.rightMarginType(), t.topPaddingLevelString(),
                            t.bottomPaddingLevelString(), t.leftPaddingLevelString(), t.rightPaddingLevelString(),
                            t.topMarginLevelString(), t.bottomMarginLevelString(), t.leftMarginLevelString(),
                            t.rightMarginLevelString()},
                           nt);
        // Two names differ from their source: videoPattern takes videoBackground() and
        // carouselArrowStyle takes carouselStyle().
        HtmlFormat::append(rules,
                           u"sameHeightForAllRowsFlag:%d;sameWidthForAllColumnsFlag:%d;navbarFixedToTopFlag:%@;"
                           u"navbarCenteredFlag:%@;hoverPhotoCaptionStyle:%@;parallaxScrollEffect:%@;videoPattern:%@;"
                           u"dropdownMenuShowBrandFlag:%d;navbarShadowFlag:%d;tableStyleFlag:%d;carouselArrowFlag:%d;"
                           u"carouselArrowColor:%@;carouselIndicatorFlag:%d;carouselIndicatorColor:%@;carouselAutoPlayFlag:%d;"
                           u"carouselSpeed:%d;carouselArrowStyle:%@;max-width:%d;sectionColumnPadding:%d;}\n",
                           {t.sameHeightForAllRowsFlag(), t.sameWidthForAllColumnsFlag(),
                            WriterText::ruleValue(t.navbarFixedToTopFlag()), WriterText::ruleValue(t.navbarCenteredFlag()),
                            WriterText::ruleValue(t.hoverPhotoCaptionStyle()), WriterText::ruleValue(t.parallaxScrollEffect()),
                            WriterText::ruleValue(t.videoBackground()), t.dropdownMenuShowBrandFlag(), t.navbarShadowFlag(),
                            t.tableStyleFlag(), t.carouselArrowFlag(), WriterText::ruleValue(t.carouselArrowColor()),
                            t.carouselIndicatorFlag(), WriterText::ruleValue(t.carouselIndicatorColor()),
                            t.carouselAutoPlayFlag(), t.carouselSpeed(), WriterText::ruleValue(t.carouselStyle()),
                            t.maxWidth(), t.sectionColumnPadding()},
                           nt);

        // valuesOfCell uses this tag as the cell's z-index unless the cell has a manual layer of
        // its own.
        for (const myTextViewPtr &cell : t.cellHelperArray())
            ctx.setTag(*cell, z);
        if (ctx.tablesHoldImages) {
            for (const TransformViewPtr &image : t.imageArray()) {
                ctx.setTag(*image, z);
                image->setSelectable(true);
                // A cell picture belongs to no slideshow or gallery.
                ZIB_SET_FIELD(*image, SlideShowNumber, SKTNone);
                ZIB_SET_FIELD(*image, GalleryNumber, SKTNone);
                ctx.imageViewArray.append(PictureItem{nullptr, image});
            }
        }

        // The cells, last record first. The published responsive page
        // writes grids through the responsive writers instead.
        if (ctx.responsive && ctx.publish) {
            // The return leaves only the lambda, so the tables after this one still get their
            // turn. The rule, tags and pictures of this table are already done; just its cells
            // take another route and enter neither list.
            writeResponsiveGrid(table, ctx);
            return;
        }
        const myTextViewList &cells = t.cellHelperArray();
        QList<TextItem> &target = ctx.responsive ? ctx.htmlSnippetArray : ctx.textViewArray;
        // The text-box pass reads its list from the end, so adding the cells backwards brings them
        // out in record order: cells 0, 1, 2 go in as 2, 1, 0 and are met as 0, 1, 2.
        for (qsizetype c = cells.size() - 1; c >= 0; --c)
            target.append(TextItem{nullptr, cells.at(c)});
    });
    return rules;
}
