/*
 * Loads the PDF plugin on the first request and keeps either the engine or the reason it is
 * missing. The load happens once in a process: after a failure it is not tried again, and later
 * callers get the same error text.
 */
#include "platform/PdfEngine.h"

#include "platform/Plugins.h"

#include <QObject>

namespace {

const char *const kPdfPluginName = "libzibpdf.so";

struct Loaded
{
    PdfEngine *engine = nullptr;
    QString error;
};

} // namespace

PdfEngine *PdfEngine::instance(QString *error)
{
    static const Loaded loaded = [] {
        Loaded l;
        QObject *root = Plugins::load(QString::fromLatin1(kPdfPluginName), &l.error);
        // Gives null when the plugin's root object does not carry the interface ID declared for
        // PdfEngine.
        l.engine = qobject_cast<PdfEngine *>(root);
        if (root && !l.engine)
            l.error = QStringLiteral("%1 is not a PDF plugin of this version").arg(QString::fromLatin1(kPdfPluginName));
        if (!l.engine)
            l.error = QStringLiteral("PDF support is missing: %1.").arg(l.error);
        return l;
    }();
    if (!loaded.engine && error)
        *error = loaded.error;
    return loaded.engine;
}
