#pragma once
// Where the picture of an image-map e-mail lives: attached to the message,
// on the site's web server (uploaded with the publishing transfer), or in
// cloud storage behind a shared link.
#include <QDateTime>
#include <QList>
#include <QString>

#include "publish/UploadFTPS.h"

class CloudStorageClient;
class UserDefaults;

namespace MailImageHosting {

enum class Option { Attachment, Ftp, Cloud };

// `uploadOption`: "dropbox" → Cloud, "ftp" → Ftp, anything else → Attachment.
Option option(UserDefaults &defaults);
Option optionFor(const QString &value);
QString valueFor(Option option); // "attachment", "ftp", "dropbox"
// "Current option selected: FTP" ...
QString optionSheetLabel(Option option);
// "FTP", "Dropbox", "Attachment" (the recipient sheet's "Mail Storage Option Selected: %1").
QString recipientSheetLabel(Option option);

// A remote picture name that never repeats: "yyyyMMdd-HHmmss-<random>_krandelmails.png".
QString remotePictureName(const QDateTime &now = QDateTime::currentDateTime());

// The one upload item of the page picture: folder "" for FTP, "/" otherwise.
UploadItem uploadItem(const QString &picturePath, Option option, const QString &remoteName);

// The picture's address in the e-mail: the file name beside imagemap.html
// (attachment), baseurl + "/" + remote name (FTP), the cloud link (cloud).
// Empty with `error` when a hosted address is missing: the e-mail must not go out then.
QString pictureSource(Option option, const QString &baseUrl, const QString &remoteName, const QString &cloudLink,
                      QString *error = nullptr);

// FTP: the picture copied beside itself under its remote name and listed
// with PublishList::chosenFiles for an UploadRun (remote folder "", the
// site's remote path). Empty with `error` when the copy fails.
QList<UploadItem> ftpUploadList(const QString &picturePath, const QString &remoteName, QString *error = nullptr);

// Cloud: uploads the picture as "/<remoteName>" and gets its shared link in
// the direct-download form. Synchronous (call on a worker); false with
// `error` on any failure: the e-mail must not go out then.
bool hostOnCloud(CloudStorageClient &client, const QString &picturePath, const QString &remoteName, QString *link,
                 QString *error = nullptr);

} // namespace MailImageHosting
