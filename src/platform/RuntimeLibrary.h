#pragma once
// A shared library opened when it is first needed, its names kept to itself
// (a program that links the library too keeps its own).

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

namespace RuntimeLibrary {

// The opened library, or null with the loader's reason in `why`.
void *open(const std::string &name, std::string *why);

// The address of `symbol` in `library` into `slot`; false, with
// "<symbol> is missing: <reason>" in `why`, when the library has none.
bool resolveSymbol(void *library, const char *symbol, void **slot, std::string *why);

// The same, typed as the function it is declared as.
template <typename F>
bool resolve(void *library, const char *symbol, F *slot, std::string *why)
{
    void *found = nullptr;
    if (!resolveSymbol(library, symbol, &found, why))
        return false;
    *slot = reinterpret_cast<F>(found);
    return true;
}

// Opens `name` and has `resolveAll` fill in its functions (false, with the
// reason in `why`, when one is missing). Empty when all is there; else "The
// <kind> library <name> could not be loaded: <reason>", for the user, and
// logged. The library stays open either way.
QString load(const QByteArray &name, const QString &kind,
             const std::function<bool(void *library, std::string *why)> &resolveAll);

// The functions of a library loaded on first use, once per process (and per
// table type): `Functions` has a QString `error`, set from load() above, and
// `resolveAll(functions, library, why)` fills in the rest.
template <typename Functions, typename ResolveAll>
const Functions &loadedOnce(const QByteArray &name, const QString &kind, ResolveAll resolveAll)
{
    static const Functions functions = [&] {
        Functions f;
        f.error = load(name, kind,
                       [&f, &resolveAll](void *library, std::string *why) { return resolveAll(f, library, why); });
        return f;
    }();
    return functions;
}

} // namespace RuntimeLibrary
