#pragma once

// libcurl, loaded when the first transfer needs it. Linked, it and the dozen
// libraries it needs load at every start; only publishing, mail, cloud
// storage and address loading use it. The calls mirror libcurl's own under
// names of their own, so nothing here defines libcurl's exported names.

#include <QByteArray>
#include <QString>
#include <curl/curl.h>

#include <type_traits>

namespace CurlLibrary {

// Loads the library and runs its global set-up, once per process; later
// calls give the first answer. Thread-safe.
bool load();
// Why the library is not usable (names it and gives the loader's reason);
// empty when it loaded.
QString loadError();
// The reason to give when a handle could not be made: the load error, else
// otherwise.
QString setupFailure(const QString &otherwise);
// The library to load instead of libcurl.so.4. Only before the first load.
void setLibraryName(const QByteArray &name);

// Without the library these fail: null handles, CURLE_FAILED_INIT,
// CURLM_INTERNAL_ERROR; freeing functions do nothing.
CURL *easyInit();
void easyCleanup(CURL *handle);
CURLcode easyPerform(CURL *handle);
const char *easyStrerror(CURLcode code);
// On a connection made with CURLOPT_CONNECT_ONLY; CURLE_AGAIN when it would block.
CURLcode easySend(CURL *handle, const void *buffer, size_t length, size_t *sent);
CURLcode easyRecv(CURL *handle, void *buffer, size_t length, size_t *received);
curl_slist *slistAppend(curl_slist *list, const char *text);
void slistFreeAll(curl_slist *list);
CURLM *multiInit();
CURLMcode multiAddHandle(CURLM *multi, CURL *handle);
CURLMcode multiRemoveHandle(CURLM *multi, CURL *handle);
CURLMcode multiPerform(CURLM *multi, int *running);
CURLMcode multiPoll(CURLM *multi, curl_waitfd *extra, unsigned extraCount, int timeoutMs, int *ret);
CURLMsg *multiInfoRead(CURLM *multi, int *queued);
CURLMcode multiCleanup(CURLM *multi);

namespace detail {

struct OptionValue
{
    enum Kind { Integer, Pointer, Function } kind;
    long long integer = 0;
    void *pointer = nullptr;
    void (*function)() = nullptr;
};
CURLcode setopt(CURL *handle, CURLoption option, const OptionValue &value);

struct InfoTarget
{
    enum Kind { Text, Integer, Real, Pointer } kind;
    size_t size;
    void *target;
};
CURLcode getinfo(CURL *handle, CURLINFO info, const InfoTarget &target);

} // namespace detail

// libcurl reads the value by the option's type (its number / 10000): the
// value goes through as exactly that type, or the call fails with
// CURLE_BAD_FUNCTION_ARGUMENT when it is of another kind.
template <typename T>
CURLcode easySetopt(CURL *handle, CURLoption option, T value)
{
    using V = detail::OptionValue;
    if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return detail::setopt(handle, option, V{V::Integer, static_cast<long long>(value)});
    else if constexpr (std::is_null_pointer_v<T>)
        return detail::setopt(handle, option, V{V::Pointer});
    else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
        return detail::setopt(handle, option, V{V::Function, 0, nullptr, reinterpret_cast<void (*)()>(value)});
    else {
        static_assert(std::is_pointer_v<T>, "a libcurl option takes a number, a pointer or a function");
        return detail::setopt(handle, option, V{V::Pointer, 0, const_cast<void *>(static_cast<const void *>(value))});
    }
}

// The answer is written through out, which must be of the type libcurl
// writes for info; else CURLE_BAD_FUNCTION_ARGUMENT and out is untouched.
template <typename T>
CURLcode easyGetinfo(CURL *handle, CURLINFO info, T *out)
{
    using I = detail::InfoTarget;
    if constexpr (std::is_same_v<T, char *> || std::is_same_v<T, const char *>)
        return detail::getinfo(handle, info, I{I::Text, sizeof(T), out});
    else if constexpr (std::is_integral_v<T>)
        return detail::getinfo(handle, info, I{I::Integer, sizeof(T), out});
    else if constexpr (std::is_floating_point_v<T>)
        return detail::getinfo(handle, info, I{I::Real, sizeof(T), out});
    else {
        static_assert(std::is_pointer_v<T>, "libcurl answers with a text, a number or a pointer");
        return detail::getinfo(handle, info, I{I::Pointer, sizeof(T), out});
    }
}

} // namespace CurlLibrary
