#include "pagefile/PreviewStaging.h"

#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePictureFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace PreviewStaging {

bool prepForPresentation(SKTDocument &document, bool publishFlag, QString *error)
{
    if (document.pageName().isEmpty())
        document.setPageName(document.part<PageFileSave>().createFileName());
    const QString folder = document.tempSavePathLocal() + u'/' + document.pageName();
    if (!document.tempSavePathLocal().isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    // The page's pictures are written with it: the copy shows what the
    // canvas shows.
    document.setStoreImageNowFlag(true);
    const int counter = document.documentChangedCounter();
    if (!document.part<PageFileSave>().savePageFile(publishFlag, error))
        return false;
    document.notePresentationWrite(counter);
    return document.part<PagePictureFiles>().saveAllImageFiles(error);
}

PresentationMode::PresentationMode(SKTDocument &document)
    : m_document(document), m_was(document.preparingPresentationFlag())
{
    document.setPreparingPresentationFlag(true);
}

PresentationMode::~PresentationMode()
{
    m_document.setPreparingPresentationFlag(m_was);
}

QString sourceFolder(const SKTDocument &document)
{
    if (document.pageInOpenSiteFlag() && !document.openWebsiteFolderTempPath().isEmpty())
        return document.openWebsiteFolderTempPath();
    if (!document.pagePath().isEmpty())
        return QFileInfo(document.pagePath()).absolutePath();
    return document.tempSavePathLocal();
}

bool copyFolderContents(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + source.relativeFilePath(path);
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                if (error)
                    *error = QStringLiteral("The folder %1 could not be created.").arg(target);
                return false;
            }
        } else if (!QFile::copy(path, target)) {
            if (error)
                *error = QStringLiteral("%1 could not be copied to %2.").arg(path, target);
            return false;
        }
    }
    return true;
}

QStringList StagedCopies::s_folders;
bool StagedCopies::s_hooked = false;

void StagedCopies::removeAtQuit(const QString &folder)
{
    // A preview reads its copy only while it shows: none outlives the process.
    if (!s_hooked) {
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { removeAll(); });
            s_hooked = true;
        }
    }
    s_folders.append(folder);
}

void StagedCopies::removeAll()
{
    for (const QString &folder : std::as_const(s_folders))
        QDir(folder).removeRecursively();
    s_folders.clear();
}

void removeStagedCopies()
{
    StagedCopies::removeAll();
}

QString stage(const QString &source, const QString &tempFilesFolder, QString *error)
{
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        if (error)
            *error = QStringLiteral("The page's folder %1 does not exist.").arg(source);
        return QString();
    }
    if (!QFileInfo(tempFilesFolder).isDir() && !QDir().mkdir(tempFilesFolder)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be created.").arg(tempFilesFolder);
        return QString();
    }
    QTemporaryDir staging(tempFilesFolder + QStringLiteral("/preview-XXXXXX"));
    if (!staging.isValid()) {
        if (error)
            *error = QStringLiteral("No preview folder could be made in %1: %2").arg(tempFilesFolder, staging.errorString());
        return QString();
    }
    if (!copyFolderContents(source, staging.path(), error))
        return QString(); // the half copy goes with `staging`
    // The copy outlives this call: the preview window reads it.
    staging.setAutoRemove(false);
    StagedCopies::removeAtQuit(staging.path());
    return staging.path();
}

} // namespace PreviewStaging
