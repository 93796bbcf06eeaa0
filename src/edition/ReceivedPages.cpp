/*
 * Chooses how firmly a file is written: a path under the received-pages folder skips the flush to
 * disk, any other path gets it.
 */
#include "edition/ReceivedPages.h"
#include "edition/EditionSettings.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

bool ReceivedPages::contains(const QString &path)
{
    const EditionSettings &e = EditionSettings::shared();
    if (e.tempWorkFolderPath.isEmpty() || e.receivedPagesFolderName.isEmpty() || path.isEmpty())
        return false;
    // The closing slash keeps a sibling folder whose name merely begins the same from matching.
    const QString folder = QDir::cleanPath(e.tempWorkFolderPath + u'/' + e.receivedPagesFolderName) + u'/';
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(folder);
}

bool ReceivedPages::replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return AtomicFile::replace(path, bytes, contains(path) ? AtomicFile::Flush::None : AtomicFile::Flush::ToDisk, error);
}
