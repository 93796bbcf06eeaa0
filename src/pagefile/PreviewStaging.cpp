/*
 * Brings a page's files up to date on disk, then copies the folder that holds them so a web
 * preview can load it. The copying works from disk alone, so edits show in a preview only if
 * prepForPresentation has run before stage. sourceFolder picks the folder to hand to stage, which
 * fills a uniquely named folder through copyFolderContents and registers it with StagedCopies.
 * That registry hangs on the application object and deletes the folders at quit.
 */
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
        document.setPageName(PageFileSave(document).createFileName());
    const QString folder = document.tempSavePathLocal() + u'/' + document.pageName();
    if (!document.tempSavePathLocal().isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    // The page's pictures are written with it: the copy shows what the
    // canvas shows.
    document.setStoreImageNowFlag(true);
    // Read before the save, because notePresentationWrite compares it with the counter afterwards:
    // 0 before and 1 after marks the write as the presentation's own, while 2 before and 3 after
    // still counts as an edit, unless an earlier presentation left that 2.
    const int counter = document.documentChangedCounter();
    if (!PageFileSave(document).savePageFile(publishFlag, error))
        return false;
    document.notePresentationWrite(counter);
    return PagePictureFiles(document).saveAllImageFiles(error);
}

PresentationMode::PresentationMode(SKTDocument &document)
    : m_document(document), m_was(document.preparingPresentationFlag())
{
    document.setPreparingPresentationFlag(true);
}

// Puts back the value found at construction rather than false, so an inner scope ending inside an
// outer one leaves the mode on.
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

// Stops at the first failure and leaves what was copied so far; clearing that up is the caller's
// part.
bool copyFolderContents(const QString &from, const QString &to, QString *error)
{
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // With `from` /a/site and `to` /t/p, the file /a/site/N/full.css lands at /t/p/N/full.css.
        const QString target = to + u'/' + source.relativeFilePath(path);
        // Tested before isDir, which follows a link and would answer true for one that points to a
        // folder.
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                if (error)
                    *error = QStringLiteral("The folder %1 could not be created.").arg(target);
                // QFile::copy never overwrites, so a file already at the target also ends up here.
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

namespace {

const char *const kStagedCopiesName = "previewStagedCopies";

// The copies stage made. The application object owns them: a preview reads
// its copy only while it shows, so none outlives the application's quit.
class StagedCopies : public QObject
{
public:
    explicit StagedCopies(QCoreApplication *app) : QObject(app)
    {
        setObjectName(QLatin1String(kStagedCopiesName));
        connect(app, &QCoreApplication::aboutToQuit, this, &StagedCopies::removeAll);
    }
    ~StagedCopies() override { removeAll(); }

    // The application's, made on first use; none without an application.
    static StagedCopies *ofApplication(bool make)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        // The class has no Q_OBJECT, so it is found by name and cast unchecked: no other direct
        // child of the application may carry this name.
        auto *copies = static_cast<StagedCopies *>(
            app->findChild<QObject *>(QLatin1String(kStagedCopiesName), Qt::FindDirectChildrenOnly));
        if (!copies && make)
            copies = new StagedCopies(app);
        return copies;
    }
    void add(const QString &folder) { m_folders.append(folder); }
    void removeAll()
    {
        for (const QString &folder : std::as_const(m_folders))
            QDir(folder).removeRecursively();
        // Emptied so that the destructor, running after aboutToQuit, finds nothing left to remove.
        m_folders.clear();
    }

private:
    QStringList m_folders;
};

} // namespace

void removeStagedCopies()
{
    if (StagedCopies *copies = StagedCopies::ofApplication(false))
        copies->removeAll();
}

QString stage(const QString &source, const QString &tempFilesFolder, QString *error)
{
    if (source.isEmpty() || !QFileInfo(source).isDir()) {
        if (error)
            *error = QStringLiteral("The page's folder %1 does not exist.").arg(source);
        return QString();
    }
    // mkdir makes one level only, so the parent of `tempFilesFolder` must exist.
    if (!QFileInfo(tempFilesFolder).isDir() && !QDir().mkdir(tempFilesFolder)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be created.").arg(tempFilesFolder);
        return QString();
    }
    // The X's are replaced with a unique ending, and until auto-removal is switched off each early
    // return deletes the folder.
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
    if (StagedCopies *copies = StagedCopies::ofApplication(true))
        copies->add(staging.path());
    return staging.path();
}

} // namespace PreviewStaging
