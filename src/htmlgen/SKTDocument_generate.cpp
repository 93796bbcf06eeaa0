// Page generation operations of SKTDocument.
#include "model/SKTDocument.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"

QString SKTDocument::generateSourceCode(const QString &pageName, bool publishFlag, bool changedFlag)
{
    // A default-constructed GeneratorInputs fills the last argument, so both overloads run through
    // the same code below.
    return generateSourceCode(pageName, publishFlag, changedFlag, GeneratorInputs{});
}

QString SKTDocument::generateSourceCode(const QString &pageName, bool publishFlag, bool changedFlag,
                                        const GeneratorInputs &inputs)
{
    // The run is a local object built for this one call, so anything it holds itself ends with the
    // call.
    GeneratorRun run(*this, EditionSettings::shared(), pageName, publishFlag, changedFlag, inputs);
    return PageGenerator::generate(run);
}

bool SKTDocument::needJqueryScripts() const
{
    return PageGenerator::needJqueryScripts(*this);
}

bool SKTDocument::needImagePopupScript() const
{
    return PageGenerator::needImagePopupScript(*this);
}

void SKTDocument::resetTemplateName(const QString &templateName)
{
    // Text boxes and images hold no records of their own here, so setting the graphic is enough.
    for (const auto &g : textAreas())
        g->setTemplateName(templateName);
    for (const auto &g : images())
        g->setTemplateName(templateName);
    // Sets the container and each of its picture records together. The slideshow writer uses a
    // slide's own template name as the image folder when the slide is not selectable, so a record
    // left behind would keep pointing at the old folder.
    auto resetRecords = [&templateName](const SKTGraphicPtr &g, const TransformViewList &list) {
        g->setTemplateName(templateName);
        for (const auto &r : list)
            r->setTemplateName(templateName);
    };
    // The picture records are reachable only through the concrete type, so an entry that fails the
    // cast is passed over whole, its own name included.
    for (const auto &g : slideshows())
        if (auto s = std::dynamic_pointer_cast<SKTSlideshow>(g))
            resetRecords(g, s->imageArray());
    for (const auto &g : galleries())
        if (auto s = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
            resetRecords(g, s->imageArray());
    for (const auto &g : tables())
        g->setTemplateName(templateName);
    for (const auto &g : lines())
        g->setTemplateName(templateName);
}
