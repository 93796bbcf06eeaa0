#include "platform/RuntimeLibrary.h"

#include "platform/Logging.h"

#include <dlfcn.h>

namespace RuntimeLibrary {

void *open(const std::string &name, std::string *why)
{
    // Local: the library's names stay out of the global namespace.
    void *library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        *why = reason ? reason : "unknown reason";
    }
    return library;
}

bool resolveSymbol(void *library, const char *symbol, void **slot, std::string *why)
{
    dlerror();
    void *found = dlsym(library, symbol);
    if (!found) {
        const char *reason = dlerror();
        *why = std::string(symbol) + " is missing: " + (reason ? reason : "no such symbol");
        return false;
    }
    *slot = found;
    return true;
}

QString load(const QByteArray &name, const QString &kind,
             const std::function<bool(void *library, std::string *why)> &resolveAll)
{
    std::string why;
    void *library = open(name.toStdString(), &why);
    if (library && resolveAll(library, &why))
        return {};
    const QString error = QStringLiteral("The %1 library %2 could not be loaded: %3")
                              .arg(kind, QString::fromLocal8Bit(name), QString::fromStdString(why));
    qCWarning(lcPlatform) << error;
    return error;
}

} // namespace RuntimeLibrary
