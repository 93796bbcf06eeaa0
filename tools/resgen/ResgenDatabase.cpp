// bundledDatabase/db1.sqlite, the shop store's template, made from schema.sql.
#include "ResgenSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace resgen {

// Runs schema.sql in a database file in a temporary folder, then passes the finished file's bytes
// to the output, so SQLite itself never opens a file there.
void buildDatabase(const Options &o)
{
    const QByteArray schema = readAll(o.sourceDir + QStringLiteral("/bundledDatabase/schema.sql"));
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder for the database"));
    const QString path = dir.filePath(QStringLiteral("db1.sqlite"));
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle that needs closing; closing null does nothing.
        sqlite3_close(db);
        fail(QStringLiteral("cannot create %1").arg(path));
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(db, schema.constData(), nullptr, nullptr, &message);
    // Copied before sqlite3_free releases SQLite's own text.
    const QString error = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    // Closed before readAll below, so the file is complete when its bytes are read.
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        fail(QStringLiteral("schema.sql: %1").arg(error));
    writeIfChanged(o.outDir + QStringLiteral("/bundledDatabase/db1.sqlite"), readAll(path));
}

} // namespace resgen
