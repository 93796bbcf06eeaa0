#include "print/PageImageSize.h"

#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"

QSize PageImageSize::pageImageSize(const SKTDocument &d)
{
    const EditionSettings &e = EditionSettings::shared();
    // A whole canvas too large for one picture (a family tree's) gives the
    // part in use instead of no picture.
    if (e.exportWholeCanvas) {
        // The canvas the page's stock gives, else the edition's start canvas.
        const QSize own = d.printCanvasSize();
        const QSize whole = own.width() > 0 && own.height() > 0 ? own : QSize(e.defaultCanvasWidth, e.defaultCanvasHeight);
        if (double(whole.width()) * whole.height() <= kMaxImagePixels)
            return whole;
    }
    return usedPartSize(d);
}

QSize PageImageSize::usedPartSize(const SKTDocument &d)
{
    const EditionSettings &e = EditionSettings::shared();
    if (d.docSpecificFixedCanvasFlag() == 1)
        return QSize(d.docSpecificPageWidth(), d.docSpecificPageHeight());
    if (EditionFamily::is(EditionFamily::Family::ImageMapMail, e.edition())) {
        // The page's mail width; "Flex" follows the objects.
        const int width = d.mailCanvasSizeType() == QLatin1String("Flex") ? d.findMaxScreenWidth() : d.pageDefaultCanvasWidth();
        return QSize(width, d.findMaxScreenHeight());
    }
    const int margin = e.exactContentExtent ? 0 : 50;
    return QSize(d.findMaxScreenWidth() + margin, d.findMaxScreenHeight() + margin);
}
