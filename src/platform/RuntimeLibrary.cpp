#include "platform/RuntimeLibrary.h"

#include "platform/Logging.h"

#include <openssl/crypto.h>

#include <dlfcn.h>

#include <mutex>

namespace RuntimeLibrary {

namespace {

// libzip and libcurl bring OpenSSL with them, and libzip's temporary names
// already call it on the threads that pack pages. OpenSSL frees its state
// from an exit handler, while a pool thread ending at the same exit still
// frees its own part of it: a double free as the process quits. So OpenSSL
// is told, before its first use, to leave its state to the process's end.
struct CryptoExit
{
    // Tells OpenSSL once a process; its flag is kept here.
    static void keepCryptoThroughExit()
    {
        static std::once_flag once;
        void *crypto = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (!crypto)
            return;
        std::call_once(once, [crypto] {
            if (auto init = reinterpret_cast<decltype(&::OPENSSL_init_crypto)>(dlsym(crypto, "OPENSSL_init_crypto")))
                init(OPENSSL_INIT_NO_ATEXIT, nullptr);
        });
        dlclose(crypto);
    }
};

} // namespace

void *open(const std::string &name, std::string *why)
{
    // Local: the library's names stay out of the global namespace.
    void *library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        *why = reason ? reason : "unknown reason";
        return nullptr;
    }
    CryptoExit::keepCryptoThroughExit();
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
