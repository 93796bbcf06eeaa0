/*
 * Builds each path the shop uses from one base folder, and decides which names may become part of
 * such a path. Every path goes through path(), so an override moves the database, pages, photos
 * and sent lists together. Sent lists are checked line by line when read, while product codes are
 * checked before they become a photo folder.
 */
#include "shop/ShopFolder.h"

#include "platform/Bundle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

QString ShopFolder::s_pathOverride;

QString ShopFolder::path()
{
    QString p = s_pathOverride;
    if (p.isEmpty()) {
        // A variable that is set but empty counts as unset.
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty())
            base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        p = base + QStringLiteral("/zib/shop/") + Bundle::identifier();
    }
    // Runs on every call, so the base folder is created on first use; the subfolders named below
    // are not.
    QDir().mkpath(p);
    return p;
}

void ShopFolder::setPathOverride(const QString &folder)
{
    s_pathOverride = folder;
}

QString ShopFolder::databasePath()
{
    return path() + QStringLiteral("/db1.sqlite");
}

QString ShopFolder::customizedFolder()
{
    return path() + QStringLiteral("/shopTemplatesCustomized");
}

QString ShopFolder::templatesFolder()
{
    return path() + QStringLiteral("/shopTemplates");
}

QString ShopFolder::profileFolder()
{
    return path() + QStringLiteral("/profile");
}

QString ShopFolder::phpFilePath()
{
    return customizedFolder() + QStringLiteral("/database.php");
}

QString ShopFolder::sentListPath(const QString &server)
{
    // The server text may hold slashes, so the file name takes 16 hex digits of its hash instead.
    const QByteArray hash = QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return path() + QStringLiteral("/sent-") + QString::fromLatin1(hash) + QStringLiteral(".txt");
}

std::optional<QStringList> ShopFolder::readSentList(const QString &server, QStringList *dropped)
{
    QFile file(sentListPath(server));
    // A list that can't be opened gives nullopt, unlike an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList files;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (isShopFilePath(line))
            files << line;
        else if (dropped)
            *dropped << line;
    }
    files.removeDuplicates();
    return files;
}

bool ShopFolder::isShopFilePath(const QString &rel)
{
    if (rel.isEmpty() || rel.size() > 1024 || rel.startsWith(u'/') || rel.contains(u'\\'))
        return false;
    for (const QChar c : rel)
        if (c.category() == QChar::Other_Control)
            return false;
    // No empty, "." or ".." part: each names one folder or the file.
    for (const QString &part : rel.split(u'/'))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

bool ShopFolder::writeSentList(const QString &server, const QStringList &files)
{
    // The earlier list stays in place until commit() succeeds.
    QSaveFile file(sentListPath(server));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An empty list is stored as a lone newline, which reads back as no files.
    const QByteArray bytes = (files.join(u'\n') + u'\n').toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

QString ShopFolder::photoFolder(const QString &code)
{
    if (!isSafeCode(code))
        return {};
    return customizedFolder() + u'/' + code;
}

bool ShopFolder::isSafeCode(const QString &code)
{
    return codeProblem(code).isEmpty();
}

QString ShopFolder::codeProblem(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("The product code is empty.");
    // This also covers "." and "..".
    if (code.startsWith(u'.'))
        return QStringLiteral("A product code may not start with \".\".");
    for (const QChar c : code) {
        if (c == u'/' || c == u'\\')
            return QStringLiteral("A product code may not hold \"/\" or \"\\\".");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("A product code may not hold control characters.");
    }
    return {};
}

QString ShopFolder::keptCode(const QString &typed)
{
    // Trim before checking: " .a" passes codeProblem(), but its kept form ".a" doesn't.
    return typed.trimmed();
}
