#pragma once
// The shop's own folder, kept across runs and instances:
//   $XDG_DATA_HOME/zib/shop/<bundle identifier>/
// with "db1.sqlite", "shopTemplatesCustomized" (the published shop: pages,
// product photos, the buy-button script and "database.php", all that goes
// to the server), "shopTemplates" (unpacked page templates) and "profile"
// (featured pictures).
#include <QString>
#include <QStringList>
#include <optional>

class ShopFolder
{
public:
    // The folder (created when missing).
    static QString path();
    // Tests point the shop at a folder of their own; empty restores the default.
    static void setPathOverride(const QString &folder);

    static QString databasePath();          // path()/db1.sqlite
    static QString customizedFolder();      // path()/shopTemplatesCustomized
    static QString templatesFolder();       // path()/shopTemplates
    static QString profileFolder();         // path()/profile
    static QString phpFilePath();           // customizedFolder()/database.php
    // The list of the shop's files a server holds from earlier publishes,
    // one per server (`server` names it: protocol, host, port, user and
    // remote path): path()/sent-<hash>.txt.
    static QString sentListPath(const QString &server);
    // Its files, relative to the shop's remote folder; none when there is no
    // list. Lines that name no shop file (see isShopFilePath) are left out
    // and given in `dropped`.
    static std::optional<QStringList> readSentList(const QString &server, QStringList *dropped = nullptr);
    static bool writeSentList(const QString &server, const QStringList &files);
    // Whether `rel` can name one of the shop's own files below its remote
    // folder: a relative path of plain names, never leading out of it.
    static bool isShopFilePath(const QString &rel);
    // The photo folder of a product code; empty when the code is not safe.
    static QString photoFolder(const QString &code);

    // A product code names a page and a folder: it must be non-empty, hold
    // no "/", "\" or control character and not start with ".".
    static bool isSafeCode(const QString &code);
    // Why a code is refused, as the user reads it; empty when it is safe.
    static QString codeProblem(const QString &code);
    // A typed or imported code as it is kept: without the spaces around it,
    // which no visitor sees and which would make "A-1 " another product.
    static QString keptCode(const QString &typed);

private:
    // The folder in place of the user's data folder: set by setPathOverride (tests).
    // Process-wide, as the shop's folder is one per user and edition.
    static QString s_pathOverride;
};
