/*
 * Forwards each call to the shared PdfEngine instance, which is fetched anew each time. A null
 * instance becomes false or -1 before an engine method is reached.
 */
#include "platform/PdfTools.h"

#include "platform/PdfEngine.h"

namespace PdfTools {

bool join(const QStringList &inputs, const QString &output, QString *error)
{
    PdfEngine *pdf = PdfEngine::instance(error);
    return pdf && pdf->join(inputs, output, error);
}

bool writeCompressed(const QString &input, const QString &output, QString *error)
{
    PdfEngine *pdf = PdfEngine::instance(error);
    return pdf && pdf->writeCompressed(input, output, error);
}

bool writeReduced(const QString &input, const QString &output, double pixelsPerInch, QString *error, int *reduced)
{
    // Zeroed before the engine is fetched, so the caller reads 0 when none loads.
    if (reduced)
        *reduced = 0;
    PdfEngine *pdf = PdfEngine::instance(error);
    return pdf && pdf->writeReduced(input, output, pixelsPerInch, error, reduced);
}

int pageCount(const QString &path)
{
    PdfEngine *pdf = PdfEngine::instance();
    return pdf ? pdf->pageCount(path) : -1;
}

} // namespace PdfTools
