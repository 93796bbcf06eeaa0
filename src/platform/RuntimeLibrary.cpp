#include "platform/RuntimeLibrary.h"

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

} // namespace RuntimeLibrary
