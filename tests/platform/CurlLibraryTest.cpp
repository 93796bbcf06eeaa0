/*
 * Checks the run-time loaded curl wrapper from two sides. First the library name is pointed at a
 * library the loader cannot find, and four clients (page loader, mail, cloud storage, file
 * transfer) are each made to fail; their error texts are gathered and must carry both the
 * library's name and the system loader's own reason. Then the real library is loaded and the
 * wrapper's option and answer calls are given values of right and wrong kinds. The library name is
 * state of the whole process, so the failing half runs in a child process.
 */
#include <gtest/gtest.h>
#include "TestSupport.h"
#include "platform/CloudStorageClient.h"
#include "platform/CurlLibrary.h"
#include "platform/SmtpClient.h"
#include "platform/TransferClient.h"
#include "platform/UrlLoader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <dlfcn.h>

namespace {

constexpr char kMissingLibrary[] = "libzib-missing-curl.so.4";

// What the system loader says about the missing library.
QString loaderReason()
{
    // Should a library of this name exist after all, the handle is closed and the empty string
    // returned stops the test at its assertion, before any client is tried.
    if (void *h = dlopen(kMissingLibrary, RTLD_NOW | RTLD_LOCAL)) {
        dlclose(h);
        return QString();
    }
    return QString::fromUtf8(dlerror());
}

} // namespace

// The library loads once per process, so the missing one is tried in a
// process of its own: this test runs itself again with the variable set.
TEST(CurlLibrary, EveryClientSaysWhyWithoutTheLibrary)
{
    // True in the parent, whose part ends once the child has run; false in the child, which goes
    // on with the checks below.
    if (testsupport::ranInOwnProcess("ZIB_TEST_WITHOUT_CURL"))
        return;

    // Must come before the first client is used: the library loads once, so a name set later would
    // come too late.
    CurlLibrary::setLibraryName(kMissingLibrary);
    const QString reason = loaderReason();
    ASSERT_FALSE(reason.isEmpty());
    QTemporaryDir temp;
    // Twice each: a second use after the failed load fails the same way.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        UrlLoader::Options uo;
        uo.timeoutMs = 2000;
        const auto loaded = UrlLoader::get(QStringLiteral("http://127.0.0.1:9/page.html"), uo);
        EXPECT_FALSE(loaded.ok);

        SmtpClient::Options so;
        so.host = QStringLiteral("127.0.0.1");
        so.port = 9;
        SmtpClient smtp(so);
        EXPECT_FALSE(smtp.send(QStringLiteral("a@example.com"), {QStringLiteral("b@example.com")}, "Subject: x\r\n\r\nx\r\n"));

        CloudStorageClient::Options co;
        co.apiBase = co.contentBase = QStringLiteral("http://127.0.0.1:9");
        CloudStorageClient cloud(co);
        cloud.setAccessToken(QStringLiteral("token"));
        QString cloudError;
        EXPECT_FALSE(cloud.upload("x", QStringLiteral("/x.png"), &cloudError));

        // Three texts here and one from each of the two transfer protocols below make five per
        // round.
        QStringList errors = {loaded.error, smtp.lastError(), cloudError};
        for (auto protocol : {TransferClient::Protocol::FTP, TransferClient::Protocol::SFTP}) {
            TransferClient::Options to;
            to.protocol = protocol;
            to.host = QStringLiteral("127.0.0.1");
            to.port = 9;
            to.knownHostsFile = temp.filePath(QStringLiteral("known_hosts"));
            TransferClient transfer(to);
            EXPECT_EQ(transfer.connect(), TransferClient::Stage::ConnectFailed);
            errors << transfer.lastError();
        }
        for (const QString &e : errors) {
            EXPECT_TRUE(e.contains(QLatin1String(kMissingLibrary))) << e.toStdString();
            EXPECT_TRUE(e.contains(reason)) << e.toStdString() << " lacks " << reason.toStdString();
        }
    }
    EXPECT_FALSE(CurlLibrary::load());
    EXPECT_EQ(CurlLibrary::easyPerform(nullptr), CURLE_FAILED_INIT);
}

// libcurl reads each value by the option's or answer's type; a value of
// another kind is refused before it reaches the library.
TEST(CurlLibrary, RefusesValuesOfTheWrongKind)
{
    // The missing name was set only in the child process of the test above, so the ordinary
    // library can load here.
    ASSERT_TRUE(CurlLibrary::load()) << CurlLibrary::loadError().toStdString();
    CURL *c = CurlLibrary::easyInit();
    ASSERT_NE(c, nullptr);
    char text[] = "http://127.0.0.1:9/";
    // The calls run while the array is being filled, from top to bottom, on the same handle. An
    // int is accepted where libcurl wants a long or a curl_off_t, so the plain 5 and 100 give
    // CURLE_OK.
    const struct
    {
        const char *what;
        CURLcode got, expected;
    } cases[] = {
        {"long", CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, 5), CURLE_OK},
        {"offset from int", CurlLibrary::easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, 100), CURLE_OK},
        {"text", CurlLibrary::easySetopt(c, CURLOPT_URL, text), CURLE_OK},
        {"no callback", CurlLibrary::easySetopt(c, CURLOPT_WRITEFUNCTION, nullptr), CURLE_OK},
        {"number for a text", CurlLibrary::easySetopt(c, CURLOPT_URL, 1L), CURLE_BAD_FUNCTION_ARGUMENT},
        {"text for a number", CurlLibrary::easySetopt(c, CURLOPT_TIMEOUT_MS, text), CURLE_BAD_FUNCTION_ARGUMENT},
        {"function for a text", CurlLibrary::easySetopt(c, CURLOPT_URL, &loaderReason), CURLE_BAD_FUNCTION_ARGUMENT},
        {"text for a function", CurlLibrary::easySetopt(c, CURLOPT_WRITEFUNCTION, text), CURLE_BAD_FUNCTION_ARGUMENT},
    };
    for (const auto &k : cases)
        EXPECT_EQ(k.got, k.expected) << k.what;

    // A 4-byte int for a long answer would be overrun: refused, untouched.
    int small = 7;
    EXPECT_EQ(CurlLibrary::easyGetinfo(c, CURLINFO_RESPONSE_CODE, &small), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(small, 7);
    long status = -1;
    EXPECT_EQ(CurlLibrary::easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
    // No transfer has run on this handle, so libcurl answers 0; starting from -1 shows that the
    // answer was really written.
    EXPECT_EQ(status, 0);
    ASSERT_EQ(CurlLibrary::easySetopt(c, CURLOPT_PRIVATE, text), CURLE_OK);
    char *kept = nullptr;
    EXPECT_EQ(CurlLibrary::easyGetinfo(c, CURLINFO_PRIVATE, &status), CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(CurlLibrary::easyGetinfo(c, CURLINFO_PRIVATE, &kept), CURLE_OK);
    // Both sides are char pointers, so this compares addresses: libcurl hands back the very
    // pointer it was given, not a copy of the text.
    EXPECT_EQ(kept, text);
    CurlLibrary::easyCleanup(c);
}
