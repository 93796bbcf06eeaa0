/*
 * Works out where the picture of an image-map e-mail is stored and which address the HTML uses for
 * it. The stored setting becomes an Option; a hosted picture then gets a fresh remote name, which
 * has to be the same for the upload and for the address. For FTP, ftpUploadList prepares the files
 * and pictureSource joins the base URL and the name; for the cloud, hostOnCloud uploads and
 * returns the link that pictureSource passes on. Nothing is remembered between calls, so the
 * caller carries the name and the link along.
 */
#include "mail/MailImageHosting.h"

#include "mail/ImageMapEmail.h"
#include "mail/MailSettings.h"
#include "platform/CloudStorageClient.h"
#include "platform/UserDefaults.h"
#include "platform/TransferClient.h"
#include "publish/PublishList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRandomGenerator>

namespace MailImageHosting {

// The match is exact and case-sensitive; an unset or unknown value means Attachment, which needs
// no server.
Option optionFor(const QString &value)
{
    if (value == QLatin1String("dropbox"))
        return Option::Cloud;
    if (value == QLatin1String("ftp"))
        return Option::Ftp;
    return Option::Attachment;
}

Option option(UserDefaults &defaults)
{
    return optionFor(defaults.stringForKey(MailKeys::uploadOption));
}

// The reverse of optionFor: both must use the same strings, or a saved choice would read back as
// Attachment.
QString valueFor(Option option)
{
    switch (option) {
    case Option::Cloud: return QStringLiteral("dropbox");
    case Option::Ftp: return QStringLiteral("ftp");
    case Option::Attachment: break;
    }
    return QStringLiteral("attachment");
}

QString recipientSheetLabel(Option option)
{
    switch (option) {
    case Option::Cloud: return QStringLiteral("Dropbox");
    case Option::Ftp: return QStringLiteral("FTP");
    case Option::Attachment: break;
    }
    return QStringLiteral("Attachment");
}

QString optionSheetLabel(Option option)
{
    return QStringLiteral("Current option selected: ") + recipientSheetLabel(option);
}

QString remotePictureName(const QDateTime &now)
{
    // Sortable, 24-hour, calendar year, and a random part so two sends in the
    // same second never share a name.
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    // The bound 36 is the number of letters and digits in the array without its closing zero byte,
    // and must change with it. Eight picks give about 2.8 million million suffixes.
    for (int i = 0; i < 8; ++i)
        suffix += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
    return now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('-') + suffix + QLatin1Char('_')
        + ImageMapEmail::pictureFileName;
}

UploadItem uploadItem(const QString &picturePath, Option option, const QString &remoteName)
{
    UploadItem item = UploadItem::with(picturePath, option == Option::Ftp ? QString() : QStringLiteral("/"),
                                       remoteName);
    item.imageName = QStringLiteral("krandelmails");
    item.imageIndex = 0;
    item.originalImageFlag = false;
    return item;
}

QString pictureSource(Option option, const QString &baseUrl, const QString &remoteName, const QString &cloudLink,
                      QString *error)
{
    switch (option) {
    case Option::Attachment:
        return ImageMapEmail::pictureFileName;
    case Option::Ftp: {
        QString base = baseUrl.trimmed();
        if (base.isEmpty() || remoteName.isEmpty()) {
            if (error)
                *error = QStringLiteral("The web address of the site (base URL) is missing, so the e-mail's picture "
                                        "would have no address. Set it in the publishing settings.");
            return {};
        }
        // Strips all trailing slashes, so a base ending in "//" is still joined to the name by
        // exactly one.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        return base + QLatin1Char('/') + remoteName;
    }
    case Option::Cloud:
        if (cloudLink.trimmed().isEmpty()) {
            if (error)
                *error = QStringLiteral("The cloud storage gave no link for the e-mail's picture, so the e-mail was "
                                        "not sent. Sign in again and send once more.");
            return {};
        }
        return cloudLink.trimmed();
    }
    return {};
}

QList<UploadItem> ftpUploadList(const QString &picturePath, const QString &remoteName, QString *error)
{
    // The name becomes part of a local path below, so a slash in it would put the copy in another
    // folder.
    if (TransferClient::refusedNameReason(remoteName).size() || remoteName.contains(QLatin1Char('/'))) {
        if (error)
            *error = QStringLiteral("\"%1\" is no usable picture name.").arg(remoteName);
        return {};
    }
    const QString copy = QFileInfo(picturePath).absoluteDir().filePath(remoteName);
    // QFile::copy does not overwrite, so a leftover copy has to go first. The remote name must
    // therefore differ from the picture's own file name. The new copy stays on disk, as the
    // returned list refers to it.
    QFile::remove(copy);
    if (!QFile::copy(picturePath, copy)) {
        if (error)
            *error = QStringLiteral("The picture %1 could not be prepared for the upload.").arg(picturePath);
        return {};
    }
    return PublishList::chosenFiles({copy}, QString());
}

bool hostOnCloud(CloudStorageClient &client, const QString &picturePath, const QString &remoteName, QString *link,
                 QString *error)
{
    QFile f(picturePath);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The picture %1 could not be read: %2").arg(picturePath, f.errorString());
        return false;
    }
    // The same path is used for the upload and the link request, and the upload comes first
    // because the link is for the stored file. The caller's link is written only after both have
    // succeeded.
    const QString remote = QLatin1Char('/') + remoteName;
    if (!client.upload(f.readAll(), remote, error))
        return false;
    QString url;
    if (!client.sharedLink(remote, &url, error))
        return false;
    if (link)
        *link = CloudStorageClient::directDownloadLink(url);
    return true;
}

} // namespace MailImageHosting
