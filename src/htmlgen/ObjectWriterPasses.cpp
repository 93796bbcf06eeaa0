// The driver's passes over the writers' own entries. The writers share one
// WriterContext per run (htmlgen/WriterSupport.h), made from the run's
// collected lists before the first pass; what they leave in it goes back
// into the run after the last pass. A kind whose writer is not in the tree
// yet writes nothing.
#include "htmlgen/ObjectWriters.h"

#include "htmlgen/FormControlWriter.h"
#include "htmlgen/GalleryWriter.h"
#include "htmlgen/ImageWriter.h"
#include "htmlgen/LineWriter.h"
#include "htmlgen/ResponsiveWriters.h"
#include "htmlgen/SlideshowWriter.h"
#include "htmlgen/SnippetWriter.h"
#include "htmlgen/TableWriter.h"
#include "htmlgen/TextBoxWriter.h"
#include "htmlgen/WriterSupport.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/UserDefaults.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "platform/Logging.h"

namespace {
// Without a window: the section whose column lies under the point.
std::function<SKTGraphicPtr(const QPointF &)> sectionCellUnder(SKTDocument &d)
{
    // Gathered once, when the lookup is made: a section added to the document later is not found.
    // The lambda keeps its own copy of the list, so the graphics stay alive after this function
    // returns.
    SKTGraphicList sections;
    for (const SKTGraphicPtr &g : d.tables()) {
        if (g->isSectionOrTemplate())
            sections.append(g);
    }
    // Cell positions are read at each call, so moved cells are respected. Where sections overlap,
    // the first in the list wins; a point on a cell's edge counts as inside, and a point in no
    // cell gives null.
    return [sections](const QPointF &p) -> SKTGraphicPtr {
        for (const SKTGraphicPtr &g : sections) {
            auto t = std::dynamic_pointer_cast<SKTTable>(g);
            if (!t)
                continue;
            for (const myTextViewPtr &c : t->cellHelperArray()) {
                if (QRectF(c->originX(), c->originY(), c->width(), c->height()).contains(p))
                    return g;
            }
        }
        return nullptr;
    };
}

// The first pass to call this builds the context and fixes its contents; later calls return the
// same object. After that the writers read the context's lists, so an entry added to the run's own
// text, snippet or image list goes unseen and is dropped by takeBack().
WriterContext &contextFor(GeneratorRun &run)
{
    if (run.writerContext)
        return *run.writerContext;
    auto c = std::make_shared<WriterContext>();
    SKTDocument &d = run.document;
    c->pageName = run.pageName;
    c->mainTemplateName = d.mainTemplateName();
    c->publish = run.publishFlag;
    c->responsive = run.edition.responsiveMode;
    c->responsiveEmail = run.edition.responsiveEmailCode;
    c->originalsOnly = run.edition.skipBackgroundImageSave;
    // The optional is tested for presence, not for value, so a caller's 0 is used and does not
    // fall back to the user default.
    c->imageCompression = run.inputs.imageCompression
        ? *run.inputs.imageCompression
        : int(UserDefaults::standard().integerForKey(QStringLiteral("imageCompression")));
    c->sectionUnderPoint = run.inputs.sectionUnderPoint ? run.inputs.sectionUnderPoint : sectionCellUnder(d);
    c->tablesHoldImages = run.edition.tablesHoldImages;
    c->changed = run.changedFlag;
    c->loopThrough = d.loopThroughFlag();
    c->storeImageNow = d.storeImageNowFlag();
    // Empty when the run may not write files, the same answer pageFolder() gives for an unsafe
    // page name.
    c->pageFolder = run.inputs.writeFiles ? run.pageFolder() : QString();
    c->graphics = d.graphics();
    // The callbacks hold a plain pointer to the run, so the run must stay at its address while the
    // context is in use. Capturing the shared context itself would make it own itself and never be
    // freed.
    GeneratorRun *r = &run;
    // Names held by the context's pictures are passed as extra names, since writers may have added
    // or renamed pictures there that the run's own list does not show.
    c->nextImageName = [r]() {
        QStringList taken;
        if (r->writerContext) {
            for (const PictureItem &p : r->writerContext->imageViewArray) {
                if (p.record)
                    taken << p.record->imageName();
                if (p.graphic)
                    taken << p.graphic->imageName();
            }
        }
        return r->nextImageName(taken);
    };
    c->markFontUsed = [r](const QString &family) { r->markFontUsed(family); };
    // The cast gives null for a cell record, which then carries only its cell. The table and its
    // number are not copied into the context.
    for (const TextRecord &t : run.textViewArray)
        c->textViewArray.append(TextItem{std::dynamic_pointer_cast<SKTText>(t.graphic), t.cell});
    for (const TextRecord &t : run.htmlSnippetArray)
        c->htmlSnippetArray.append(TextItem{std::dynamic_pointer_cast<SKTText>(t.graphic), t.cell});
    for (const ImageRecord &i : run.imageViewArray)
        c->imageViewArray.append(PictureItem{std::dynamic_pointer_cast<SKTImage>(i.graphic), i.record});
    run.writerContext = c;
    return *c;
}

// A page text as a pass left it; a pass that wrote nothing gives the empty
// text, so the page shows nothing in its place.
QString pageText(const QString &text)
{
    // Only a null string is replaced; an empty one passes through unchanged.
    return text.isNull() ? QStringLiteral("") : text;
}

// What the passes left in the shared context goes back into the run.
void takeBack(GeneratorRun &run)
{
    // Without a context no writer ran, and the run's lists stay as they were collected.
    if (!run.writerContext)
        return;
    WriterContext &c = *run.writerContext;
    // The lists are rebuilt, not merged. Owner, role and table come back unset and the table
    // number returns to -99, so code after the passes cannot rely on them.
    run.imageViewArray.clear();
    for (const PictureItem &p : c.imageViewArray)
        run.imageViewArray.append(ImageRecord{p.graphic, p.record, nullptr, {}});
    run.textViewArray.clear();
    for (const TextItem &t : c.textViewArray)
        run.textViewArray.append(TextRecord{t.graphic, t.cell, nullptr});
    run.htmlSnippetArray.clear();
    for (const TextItem &t : c.htmlSnippetArray)
        run.htmlSnippetArray.append(TextRecord{t.graphic, t.cell, nullptr});
    // Replaces whatever the run held. The context does not start with the run's fragments, so a
    // pass must append to the context for its fragment to survive.
    run.sourceCodeArray = c.sourceCodeArray;
    run.topLevelFragments = c.topLevelFragments;
    // The image pass leaves the store-now flag set on the document.
    if (c.storeImageNow)
        run.document.setStoreImageNowFlag(true);
    run.imageSaveErrors = c.imageSaveErrors;
    for (const QString &e : c.imageSaveErrors)
        qCWarning(lcHtmlGen) << e;
}
} // namespace

// The two set-up passes work straight on the document's objects and do not create the context.
void populateGalleryImageDimensions(GeneratorRun &run)
{
    populateGalleryImageDimensions(run.document.galleries());
}

void populateTableNumbers(GeneratorRun &run)
{
    populateTableNumbers(run.document.tables(), run.edition.tablesHoldImages);
}

// Rules, script and body are taken for every kind of page; carousel fragments are added only for
// published responsive pages.
void writeSlideshowPass(GeneratorRun &run)
{
    const SlideshowPassTexts t = writeSlideshows(run.slideshowArray, contextFor(run));
    run.texts.slideshowRules = pageText(t.slideshowRules);
    run.texts.slideshowButtonRules = pageText(t.slideshowButtonRules);
    run.texts.slideshowScript = pageText(t.slideshowScript);
    run.texts.slideshowBody = pageText(t.slideshowBody);
    WriterContext &ctx = contextFor(run);
    if (ctx.responsive && ctx.publish) {
        for (const SKTGraphicPtr &g : run.slideshowArray) {
            if (auto s = std::dynamic_pointer_cast<SKTSlideshow>(g))
                placeWidgetFragment(generateCarousel(*s, ctx), s->bounds(), ctx);
        }
    }
}

void writeGalleryPass(GeneratorRun &run)
{
    run.texts.galleryRules = pageText(writeGalleries(run.galleryArray, contextFor(run)));
    WriterContext &ctx = contextFor(run);
    if (ctx.responsive && ctx.publish) {
        for (const SKTGraphicPtr &g : run.galleryArray) {
            auto gallery = std::dynamic_pointer_cast<SKTGalleryGrid>(g);
            if (!gallery)
                continue;
            CodeWidgetHelperPtr f = grabPhotoGalleryCode(*gallery, ctx);
            // Partial overlap is enough: a gallery from y 380 to 620 counts as inside a section
            // that ends at 400. The t != g test stops a graphic from matching itself.
            bool inSection = false;
            for (const SKTGraphicPtr &t : run.document.tables())
                inSection = inSection || (t != g && t->isSectionOrTemplate() && t->bounds().intersects(g->bounds()));
            (inSection ? ctx.sourceCodeArray : ctx.topLevelFragments).append(f);
        }
    }
}

// Has to run before the snippet, image and text box passes, because the cell records it appends
// are read by them from the shared context.
void writeTablePass(GeneratorRun &run)
{
    run.texts.tableRules = pageText(writeTables(run.tableArray, contextFor(run)));
}

// Takes its items from the context, not from run.htmlSnippetArray, so snippets found in table
// cells are included.
void writeSnippetPass(GeneratorRun &run)
{
    const SnippetPassTexts t = writeSnippets(contextFor(run));
    run.texts.snippetRules = pageText(t.snippetRules);
    run.texts.snippetBody = pageText(t.snippetBody);
}

void writeLinePass(GeneratorRun &run)
{
    run.texts.lineRules = pageText(writeLineRules(run.lineArray, contextFor(run)));
}

void writeImagePass(GeneratorRun &run)
{
    const ImagePassTexts texts = writeImages(contextFor(run));
    run.texts.imageRules = pageText(texts.imageRules);
    run.texts.retinaRules = pageText(texts.retinaRules);
    run.texts.imageBody = pageText(texts.imageBody);
    // Free pictures of a published responsive page; gallery pictures show
    // through their gallery's grid only, table pictures through their table.
    WriterContext &ctx = contextFor(run);
    if (ctx.responsive && ctx.publish) {
        for (const PictureItem &p : ctx.imageViewArray) {
            // Entries with a record belong to a slide, gallery, cell or table background and get
            // no fragment of their own here.
            if (!p.graphic || p.record)
                continue;
            CodeWidgetHelperPtr f = generateImageCode(p, ctx);
            // The position is set here from the graphic's bounds; int() drops the fraction, so a
            // top edge of 120.7 gives 120.
            f->rect = p.graphic->bounds();
            f->originY = int(f->rect.y());
            f->responsiveResizeFlag = p.graphic->responsiveResizeFlag();
            ctx.sourceCodeArray.append(f);
        }
    }
}

void writeTextBoxPass(GeneratorRun &run)
{
    // Made anew before the writer starts, and shared with the form control writer, so the fields
    // it meets are still reachable through the run afterwards.
    run.formPass = std::make_shared<FormPassTexts>();
    const TextBoxPassTexts t = writeTextBoxes(contextFor(run), makeFormControlWriter(run.formPass));
    run.texts.textBoxRules = pageText(t.textBoxRules);
    run.texts.textBoxBody = pageText(t.textBoxBody);
    WriterContext &ctx = contextFor(run);
    if (ctx.responsive && ctx.publish) {
        // Runs from the end of the list, so the back-most text comes first. Cell texts are
        // skipped, as they belong to their table.
        for (qsizetype i = ctx.textViewArray.size() - 1; i >= 0; --i) {
            const TextItem &item = ctx.textViewArray.at(i);
            if (item.graphic && !item.cell)
                ctx.sourceCodeArray.append(generateTextViewCode(*item.graphic, ctx));
        }
    }
    // Stands outside the responsive branch so that every run gets its lists and save errors back.
    // This pass must stay last: what a later pass left in the context would not reach the run.
    takeBack(run);
}
