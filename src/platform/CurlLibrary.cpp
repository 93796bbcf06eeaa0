/*
 * Loads libcurl at run time and forwards calls to it through a table of function pointers. The
 * first call that needs the library opens it, looks up the functions and runs libcurl's global
 * set-up, once for the process. Later calls share that outcome through one State, be it a filled
 * table or an error text. Without a usable library the wrappers answer a failure code or null, or
 * do nothing, so callers meet it as an ordinary libcurl failure. Options and info queries are
 * checked for their value's type before they reach libcurl's variadic functions.
 */
#include "platform/CurlLibrary.h"

#include "platform/Logging.h"
#include "platform/RuntimeLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace CurlLibrary {
namespace {

// decltype of libcurl's own declarations keeps every signature exactly its.
struct Api
{
    // A function added here also needs its line in loadOnce: the table starts zeroed, so a pointer
    // that is never resolved stays null and calling it would crash.
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_send) easy_send;
    decltype(&::curl_easy_recv) easy_recv;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};

// What the load reads and leaves behind. loadOnce is the one writer of api, loaded and error, and
// it runs under `once`, so whoever has come through api() can read them without a lock.
struct State
{
    std::once_flag once;
    std::string libraryName = "libcurl.so.4";
    Api api{};
    bool loaded = false;
    std::string error; // the load error, kept for easyStrerror's callers
    // The process's one library, loaded on first use.
    static State &shared()
    {
        static State s;
        return s;
    }
};

// Runs inside call_once. A failure returns normally, which counts as done: the load is not tried
// again in this process, and `error` keeps the reason.
void loadOnce(State &s)
{
    const std::string prefix = "The network library " + s.libraryName + " could not be loaded: ";
    // A test that links libcurl itself keeps its own names.
    std::string why;
    void *library = RuntimeLibrary::open(s.libraryName, &why);
    if (!library) {
        s.error = prefix + why;
        return;
    }
    // Filled locally first, so State never holds a half-resolved table. The && chain stops at the
    // first name that fails, leaving `why` as that lookup set it.
    Api a{};
    const bool all = RuntimeLibrary::resolve(library, "curl_global_init", &a.global_init, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_init", &a.easy_init, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_cleanup", &a.easy_cleanup, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_perform", &a.easy_perform, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_strerror", &a.easy_strerror, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_setopt", &a.easy_setopt, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_getinfo", &a.easy_getinfo, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_send", &a.easy_send, &why)
        && RuntimeLibrary::resolve(library, "curl_easy_recv", &a.easy_recv, &why)
        && RuntimeLibrary::resolve(library, "curl_slist_append", &a.slist_append, &why)
        && RuntimeLibrary::resolve(library, "curl_slist_free_all", &a.slist_free_all, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_init", &a.multi_init, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_add_handle", &a.multi_add_handle, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_remove_handle", &a.multi_remove_handle, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_perform", &a.multi_perform, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_poll", &a.multi_poll, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_info_read", &a.multi_info_read, &why)
        && RuntimeLibrary::resolve(library, "curl_multi_cleanup", &a.multi_cleanup, &why);
    if (!all) {
        s.error = prefix + why;
        // No libcurl function has been called yet, so nothing of it is running and it can be
        // unloaded.
        dlclose(library);
        return;
    }
    // The text comes from a.easy_strerror directly: the wrapper easyStrerror would go through
    // api() and enter the same once_flag from within its own call.
    if (const CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        s.error = "The network library " + s.libraryName + " could not start: " + a.easy_strerror(rc);
        return; // stays loaded: a failed global set-up may have left threads or handlers behind
    }
    s.api = a;
    s.loaded = true;
}

// The functions, or null when the library is not usable.
const Api *api()
{
    State &s = State::shared();
    // Threads that arrive during the first load wait here until it ends, then see its result.
    std::call_once(s.once, [&s] { loadOnce(s); });
    return s.loaded ? &s.api : nullptr;
}

enum class OptionType { Long, Object, Function, Offset, Blob, Unknown };

// libcurl numbers its options as a type base plus an index, the bases 10000 apart; the integer
// division drops the index. CURLOPT_URL is 10002, so 10002 / 10000 * 10000 gives 10000, the object
// base, while CURLOPT_WRITEFUNCTION, 20011, gives 20000, the function base.
OptionType optionType(CURLoption option)
{
    switch (option / 10000 * 10000) {
    case CURLOPTTYPE_LONG: return OptionType::Long;
    case CURLOPTTYPE_OBJECTPOINT: return OptionType::Object;
    case CURLOPTTYPE_FUNCTIONPOINT: return OptionType::Function;
    case CURLOPTTYPE_OFF_T: return OptionType::Offset;
    case CURLOPTTYPE_BLOB: return OptionType::Blob;
    default: return OptionType::Unknown;
    }
}

} // namespace

bool load()
{
    return api() != nullptr;
}

// Calls load() first, so asking for the error may itself trigger the load. Empty means the library
// is usable.
QString loadError()
{
    return load() ? QString() : QString::fromStdString(State::shared().error);
}

// Picks the message for a failed set-up: a load error comes before `otherwise`, since a missing
// library also makes easyInit and multiInit answer null.
QString setupFailure(const QString &otherwise)
{
    const QString why = loadError();
    return why.isEmpty() ? otherwise : why;
}

// Must come before the first call that loads: loadOnce reads the name once, and a later change no
// longer affects which library is used.
void setLibraryName(const QByteArray &name)
{
    State::shared().libraryName = name.toStdString();
}

CURL *easyInit()
{
    const Api *a = api();
    return a ? a->easy_init() : nullptr;
}

// Without the library easyInit gave no handle, so there is nothing to release.
void easyCleanup(CURL *handle)
{
    if (const Api *a = api())
        a->easy_cleanup(handle);
}

CURLcode easyPerform(CURL *handle)
{
    const Api *a = api();
    return a ? a->easy_perform(handle) : CURLE_FAILED_INIT;
}

// Without the library the code is ignored and the load error is returned instead. That pointer
// stays valid because the string lives in the static State and is not changed after the load.
const char *easyStrerror(CURLcode code)
{
    const Api *a = api();
    return a ? a->easy_strerror(code) : State::shared().error.c_str();
}

// When the library is not loaded, `sent` is left unwritten; check the code before reading it. The
// same holds for `received` in easyRecv.
CURLcode easySend(CURL *handle, const void *buffer, size_t length, size_t *sent)
{
    const Api *a = api();
    return a ? a->easy_send(handle, buffer, length, sent) : CURLE_FAILED_INIT;
}

CURLcode easyRecv(CURL *handle, void *buffer, size_t length, size_t *received)
{
    const Api *a = api();
    return a ? a->easy_recv(handle, buffer, length, received) : CURLE_FAILED_INIT;
}

// Null means failure, and libcurl then leaves the old list as it was: keep the old pointer until
// the result is checked, or the list can no longer be freed.
curl_slist *slistAppend(curl_slist *list, const char *text)
{
    const Api *a = api();
    return a ? a->slist_append(list, text) : nullptr;
}

void slistFreeAll(curl_slist *list)
{
    if (const Api *a = api())
        a->slist_free_all(list);
}

CURLM *multiInit()
{
    const Api *a = api();
    return a ? a->multi_init() : nullptr;
}

CURLMcode multiAddHandle(CURLM *multi, CURL *handle)
{
    const Api *a = api();
    return a ? a->multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode multiRemoveHandle(CURLM *multi, CURL *handle)
{
    const Api *a = api();
    return a ? a->multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}

CURLMcode multiPerform(CURLM *multi, int *running)
{
    const Api *a = api();
    return a ? a->multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode multiPoll(CURLM *multi, curl_waitfd *extra, unsigned extraCount, int timeoutMs, int *ret)
{
    const Api *a = api();
    return a ? a->multi_poll(multi, extra, extraCount, timeoutMs, ret) : CURLM_INTERNAL_ERROR;
}

// Null also stands for an empty queue, so a loop that reads until null ends at once without the
// library; `queued` is then not written.
CURLMsg *multiInfoRead(CURLM *multi, int *queued)
{
    const Api *a = api();
    return a ? a->multi_info_read(multi, queued) : nullptr;
}

CURLMcode multiCleanup(CURLM *multi)
{
    const Api *a = api();
    return a ? a->multi_cleanup(multi) : CURLM_INTERNAL_ERROR;
}

namespace detail {

// curl_easy_setopt is variadic: it reads its third argument as the type the option's number
// implies, and the compiler converts nothing. So the value is matched to that type here and cast
// to exactly it.
CURLcode setopt(CURL *handle, CURLoption option, const OptionValue &value)
{
    const Api *a = api();
    if (!a)
        return CURLE_FAILED_INIT;
    const OptionType type = optionType(option);
    switch (value.kind) {
    case OptionValue::Integer:
        // long and curl_off_t can differ in size, as on 32-bit Linux with 4 and 8 bytes, so one
        // integer kind needs two casts.
        if (type == OptionType::Long)
            return a->easy_setopt(handle, option, static_cast<long>(value.integer));
        if (type == OptionType::Offset)
            return a->easy_setopt(handle, option, static_cast<curl_off_t>(value.integer));
        break;
    case OptionValue::Pointer:
        if (type == OptionType::Object || type == OptionType::Blob)
            return a->easy_setopt(handle, option, value.pointer);
        if (type == OptionType::Function && !value.pointer) // nullptr: back to libcurl's own
            return a->easy_setopt(handle, option, static_cast<void (*)()>(nullptr));
        break;
    case OptionValue::Function:
        if (type == OptionType::Function)
            return a->easy_setopt(handle, option, value.function);
        break;
    }
    // A slip of ours, not of the user's: say which option.
    qCWarning(lcPlatform) << "libcurl option" << int(option) << "given a value of another kind";
    return CURLE_BAD_FUNCTION_ARGUMENT;
}

// libcurl writes the answer through a bare pointer, with the width set by the info's type. Kind
// and size are therefore compared first: CURLINFO_RESPONSE_CODE writes a long, 8 bytes on 64-bit
// Linux, so a 4-byte int target is refused rather than overrun.
CURLcode getinfo(CURL *handle, CURLINFO info, const InfoTarget &target)
{
    const Api *a = api();
    if (!a)
        return CURLE_FAILED_INIT;
    // Stays false for an info type not listed below, so an unknown one is refused too.
    bool fits = false;
    switch (info & CURLINFO_TYPEMASK) {
    case CURLINFO_STRING:
        fits = target.kind == InfoTarget::Text;
        break;
    case CURLINFO_LONG:
        fits = target.kind == InfoTarget::Integer && target.size == sizeof(long);
        break;
    case CURLINFO_OFF_T:
        fits = target.kind == InfoTarget::Integer && target.size == sizeof(curl_off_t);
        break;
    case CURLINFO_SOCKET:
        fits = target.kind == InfoTarget::Integer && target.size == sizeof(curl_socket_t);
        break;
    case CURLINFO_DOUBLE:
        fits = target.kind == InfoTarget::Real && target.size == sizeof(double);
        break;
    case CURLINFO_PTR: // also CURLINFO_SLIST
        fits = target.kind == InfoTarget::Pointer;
        break;
    default:
        break;
    }
    if (!fits) {
        qCWarning(lcPlatform) << "libcurl answer" << int(info) << "asked into a place of another kind";
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    return a->easy_getinfo(handle, info, target.target);
}

} // namespace detail

} // namespace CurlLibrary
