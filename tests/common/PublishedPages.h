#pragma once
// Pages as a visitor meets them: sent by the program's own upload list and
// FTP transfer to pyftpdlib, served from that folder by php -S, and opened
// in headless Chromium with every public host refused.
#include "ChromiumPages.h"
#include "publish/UploadFTPS.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <memory>

namespace testsupport {

class PhpServer;

// pyftpdlib storing into ROOT/www, which php -S serves.
class PublishedSite
{
public:
    explicit PublishedSite(const QString &root);
    ~PublishedSite();
    PublishedSite(const PublishedSite &) = delete;
    PublishedSite &operator=(const PublishedSite &) = delete;

    // Whether both servers answer; else why not.
    bool running(QString *why = nullptr) const;
    int ftpPort() const;
    QString user() const { return QStringLiteral("visitor"); }
    QString password() const { return QStringLiteral("open sesame 3"); }
    // The folder the uploads land in and php serves.
    QString folder() const;
    // Where php serves `name` of that folder.
    QString url(const QString &name) const;
    // Sends `items` through the program's transfer with this server's
    // settings (private stores); false with `why`.
    bool upload(const QList<UploadItem> &items, QString *why);
    // What php -S logged so far (one line per request).
    QString log();

private:
    QString m_root;
    struct Peers;
    std::unique_ptr<Peers> m_peers;
};

// A published page: its name in messages, its file in the served folder
// and its address; `fluid` pages must fit narrow windows too.
struct PublishedPage
{
    QString name;
    QString file;
    QString url;
    bool fluid = true;
    // Boxes measured and whether the document is answered, at 1,280 px.
    QStringList selectors = {};
    bool dom = false;
    // Hosts of services the page's content itself shows (a payment
    // button's picture): their loads may fail.
    QStringList services = {};
};
// Loads every page at 1,280 and 375 px in one Chromium start (fixed-layout
// pages at 1,280 only) and fails the test for a page wider than its window,
// any script or console error or failed load (console.log lines aside), and
// any error or element tidy must close or drop in what the server sends. `wide` gets each page's
// load at 1,280 px.
void expectPagesFitAndNestValidly(const QList<PublishedPage> &pages, QList<ChromiumPageResult> *wide = nullptr);

} // namespace testsupport
