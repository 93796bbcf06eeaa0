/*
 * Takes pages through a whole publishing round trip on this machine: the program's own transfer
 * stores them through an FTP server, a PHP server hands out the same folder, and the pages it
 * sends are then judged by curl, tidy and Chromium. PublishedSite owns both servers, so it must
 * stay alive while its addresses are being checked. The page check itself takes just a list of
 * addresses and reports through gtest.
 */
#include "PublishedPages.h"

#include "ChromiumPages.h"
#include "PhpServer.h"
#include "TestSupport.h"
#include "../publish/PublishPeers.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "publish/TransferSettings.h"
#include "publish/UploadRun.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

// Members are built in this order, PHP first, and destroyed in reverse.
struct PublishedSite::Peers
{
    explicit Peers(const QString &root, const QString &user, const QString &password)
        : php(root), ftp(root + QStringLiteral("/www"), user, password)
    {
    }
    PhpServer php;
    publishpeer::PyFtpPeer ftp;
};

// user() and password() can be called this early because they return constants and read no member.
PublishedSite::PublishedSite(const QString &root)
    : m_root(root), m_peers(std::make_unique<Peers>(root, user(), password()))
{
}

// Defined here because unique_ptr can destroy Peers just where that type is complete; the header
// merely declares it.
PublishedSite::~PublishedSite() = default;

// PHP is asked first, so its log is the reason given when both servers are down. `why` stays
// untouched on success.
bool PublishedSite::running(QString *why) const
{
    if (!m_peers->php.ready) {
        if (why)
            *why = QStringLiteral("php -S: ") + m_peers->php.log();
        return false;
    }
    if (!m_peers->ftp.running()) {
        if (why)
            *why = QStringLiteral("pyftpdlib: ") + QString::fromUtf8(m_peers->ftp.errorOutput());
        return false;
    }
    return true;
}

int PublishedSite::ftpPort() const
{
    return m_peers->ftp.port();
}

QString PublishedSite::folder() const
{
    return m_root + QStringLiteral("/www");
}

QString PublishedSite::url(const QString &name) const
{
    return m_peers->php.url(name);
}

// Unlike in running(), `why` must not be null here.
bool PublishedSite::upload(const QList<UploadItem> &items, QString *why)
{
    UserDefaults defaults(m_root + QStringLiteral("/settings/zib.json"));
    SecretStore secrets(m_root + QStringLiteral("/settings/secrets.json"));
    TransferSettings settings(defaults, secrets);
    if (!publishpeer::useLoopbackFtp(settings, ftpPort(), user(), password(), url(QString()))) {
        *why = QStringLiteral("the password was not stored");
        return false;
    }
    UploadRun run;
    QEventLoop loop;
    bool ended = false;
    bool success = false;
    // The handler writes to the locals above by reference. `loop` is its context object, so the
    // connection ends with the loop, before those locals' scope is left.
    QObject::connect(&run, &UploadRun::finished, &loop, [&](bool ok, int index, const QString &details) {
        ended = true;
        success = ok;
        if (!ok)
            *why = QStringLiteral("item %1: %2").arg(index).arg(details);
        loop.quit();
    });
    // The timer just leaves the loop. `ended` then stays false, which is how a timeout is told
    // from a transfer that finished.
    QTimer::singleShot(scaledMs(120000), &loop, &QEventLoop::quit);
    if (!run.start(items, QString(), settings)) {
        *why = QStringLiteral("the transfer did not start");
        return false;
    }
    // If the transfer ended inside start(), quit() came before exec() and had no effect; entering
    // the loop now would wait out the whole time limit.
    if (!ended)
        loop.exec();
    if (!ended)
        *why = QStringLiteral("the transfer did not end in time");
    return ended && success;
}

QString PublishedSite::log()
{
    return m_peers->php.log();
}

// The four lists run in parallel: entry i of each describes load i. ASSERT failures leave just
// this function, so the caller's test goes on, perhaps with `wide` partly filled.
void expectPagesFitAndNestValidly(const QList<PublishedPage> &pages, QList<ChromiumPageResult> *wide)
{
    QList<ChromiumPage> loads;
    QStringList names;
    QList<int> widths;
    QList<QStringList> services;
    for (const PublishedPage &page : pages) {
        // A fluid page followed by a fixed one gives three loads, at 1280, 375 and 1280 px.
        for (const int width : {1280, 375}) {
            if (width < 1280 && !page.fluid)
                continue;
            ChromiumPage load;
            load.url = page.url;
            load.width = width;
            load.height = 900;
            load.steps = QJsonArray{QJsonObject{{"value", "document.documentElement.scrollWidth"}}};
            if (width == 1280) {
                load.selectors = page.selectors;
                load.dom = page.dom;
            }
            loads << load;
            names << QStringLiteral("%1 at %2 px").arg(page.name).arg(width);
            widths << width;
            services << page.services;
        }
        // Nested as a parser reads what the server sends: nothing tidy must
        // close early or drop.
        const ProcessResult sent = run(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--fail"), page.url});
        EXPECT_EQ(sent.exitCode, 0) << page.name.toStdString() << ": " << sent.err.toStdString();
        const QStringList written = QString::fromUtf8(sent.out).split(u'\n');
        static const QRegularExpression lineNumber(QStringLiteral("^line (\\d+) "));
        const ProcessResult tidy = run(QStringLiteral("tidy"), {QStringLiteral("-errors"), QStringLiteral("-quiet")}, 60000, sent.out);
        for (const QString &line : QString::fromUtf8(tidy.err).split(u'\n'))
            if (line.contains(QLatin1String("Error:")) || line.contains(QLatin1String("missing </"))
                || line.contains(QLatin1String("discarding unexpected")))
                ADD_FAILURE() << page.name.toStdString() << ": " << line.toStdString() << "\n  "
                              << written.value(lineNumber.match(line).captured(1).toInt() - 1).left(200).toStdString();
    }
    QString why;
    const QList<ChromiumPageResult> results = loadInChromium(loads, &why);
    ASSERT_EQ(results.size(), loads.size()) << why.toStdString();
    for (qsizetype i = 0; i < results.size(); ++i) {
        // Appended before the checks below, so the caller also gets a load that fails them.
        if (wide && widths.at(i) == 1280)
            wide->append(results.at(i));
        const std::string name = names.at(i).toStdString();
        ASSERT_TRUE(results.at(i).loaded) << name;
        ASSERT_EQ(results.at(i).steps.size(), 1) << name;
        // A step without a number reads as 0, which the first check below catches.
        const int scrollWidth = results.at(i).steps.at(0).toObject().value("value").toInt();
        EXPECT_GT(scrollWidth, 0) << name;
        EXPECT_LE(scrollWidth, widths.at(i)) << name << " is wider than its window";
        // Every public host is refused: a page that needs one fails here.
        for (const QString &error : results.at(i).errors) {
            // The closing slash makes the whole host match: a service "a.b" does not excuse a
            // failed load from "a.bc".
            const bool service = std::any_of(services.at(i).begin(), services.at(i).end(), [&](const QString &host) {
                return error.startsWith(QStringLiteral("failed: https://") + host + u'/');
            });
            if (!error.startsWith(QLatin1String("console.log")) && !service)
                ADD_FAILURE() << name << ": " << error.toStdString();
        }
    }
}

} // namespace testsupport
