// Renaming a page document, switching its use of the base template, and
// writing its picture originals again at the current maximum size.
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageRename.h"
#include "pagefile/PageFileSave.h"
#include "model/BaseTemplate.h"

#include "model/SKTDocument.h"

#include "edition/DataCentre.h"
#include "model/SKTImage.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageSaveSupport.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

constexpr int kNotInSlideshow = -99;

// Two paths name one file (a case-only rename on a file system that ignores case).
bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    bool ok = true;
    const QFileInfoList entries = source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink())
            continue;
        const QString target = to + u'/' + fi.fileName();
        if (fi.isDir())
            ok = copyFolder(fi.absoluteFilePath(), target) && ok;
        else if (!QFileInfo::exists(target))
            ok = QFile::copy(fi.absoluteFilePath(), target) && ok;
    }
    return ok;
}

bool savePageWith(const PageRename::SavePage &save, SKTDocument &d, const QString &path)
{
    return save ? save(d, path) : PageFileSave(d).saveThisPage(path, false);
}

} // namespace

PageRename::Outcome PageRename::renameFileName(SKTDocument &d, const QString &newName, const SavePage &save)
{
    if (newName == d.pageName())
        return Outcome::Unchanged;
    const QString current = d.fileURL();
    // A page never saved has no document to rename.
    if (current.isEmpty())
        return Outcome::Unchanged;
    if (newName.isEmpty())
        return Outcome::EmptyName;
    // The same rule as for a new page, so the renamed page saves again.
    if (!DataCentre::isPageFileName(newName) || !PageSaveSupport::isSafeName(newName))
        return Outcome::UnsafeName;
    QString type = d.pageFileType();
    if (type.isEmpty())
        type = QFileInfo(current).suffix();
    const QString newPath = QFileInfo(current).absolutePath() + u'/' + newName + u'.' + type;
    if (newPath.toLower() != current.toLower() && QFileInfo::exists(newPath))
        return Outcome::NameTaken;
    // The rename takes the place of the old document: one saved from
    // another window since this copy was read would go.
    if (PageDocumentOrigins::changedSinceTaken(d.tempSavePathLocal(), d.pageName(), current))
        return Outcome::SavedElsewhere;

    const QString oldName = d.pageName();
    const QString oldPagePath = d.pagePath();
    d.setPageName(newName);
    if (!d.tempSavePathLocal().isEmpty()) {
        // The page folder (pictures, originals, parts) goes with the name;
        // the old one stays for the listing's working copy.
        const PageWorkFolder oldWork(d.tempSavePathLocal(), oldName, d.pageFileExtension());
        const PageWorkFolder newWork(d.tempSavePathLocal(), newName, d.pageFileExtension());
        if (QFileInfo(oldWork.pageFolder()).isDir() && !copyFolder(oldWork.pageFolder(), newWork.pageFolder()))
            qCWarning(lcPageFile) << "page folder not fully copied to" << newWork.pageFolder();
        d.setPagePath(newWork.pageFile());
    }
    d.setFileURL(newPath);
    d.setDocumentChangedCounter(d.documentChangedCounter() + 1);
    QString why;
    if (!PageFileSave(d).directlySavePageFile(&why))
        qCWarning(lcPageFile) << "page file not written before the rename:" << why;
    // The new document first; the old one goes only once the new one exists.
    if (!savePageWith(save, d, newPath)) {
        d.setPageName(oldName);
        d.setPagePath(oldPagePath);
        d.setFileURL(current);
        return Outcome::NotWritten;
    }
    if (QFileInfo::exists(current) && !sameFile(current, newPath) && !QFile::remove(current))
        qCWarning(lcPageFile) << "the old page document stays:" << current;
    if (oldName == kBaseTemplateName)
        d.resetTemplateName(newName);
    return Outcome::Renamed;
}

void PageRename::switchBaseTemplate(SKTDocument &d, const PageReadOptions &read, const SavePage &save)
{
    d.setUseBaseTemplateFlag(d.useBaseTemplateFlag() == 0 ? 1 : 0);
    d.setDocumentChangedCounter(d.documentChangedCounter() + 1);
    if (!savePageWith(save, d, d.fileURL()))
        return;
    PageFileRead(d, read).refreshDocument();
}

void PageRename::compressAllOriginals(SKTDocument &d)
{
    const qint64 stored = UserDefaults::standard().integerForKey(QStringLiteral("TandelMaxImageSize"));
    const double M = stored > 0 ? double(stored) : 5000.0;
    const QString folder = PagePackage::pathWithoutExtension(d.pagePath());
    for (const SKTGraphicPtr &g : d.images()) {
        auto *image = dynamic_cast<SKTImage *>(g.get());
        if (!image || image->slideShowNumber() != kNotInSlideshow || folder.isEmpty())
            continue;
        const QImage picture = image->fullContents();
        if (picture.isNull())
            continue;
        const double w = picture.width();
        const double h = picture.height();
        const QSizeF size(std::min(M, w), M < w ? h / (w / M) : h);
        const QImage scaled = DataCentre::imageWithImage(picture, size, 1);
        const bool jpg = image->imageType() == QLatin1String("JPG");
        const QByteArray data = jpg ? DataCentre::JPEGRepresentationOfImage(scaled.convertToFormat(QImage::Format_RGB32), 1.0f)
                                    : DataCentre::PNGRepresentationOfImage(scaled);
        const QString path = folder + u'/' + image->imageName() + QStringLiteral("o.") + image->imageType();
        QSaveFile file(path);
        if (data.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            qCWarning(lcPageFile) << "original not written again:" << path;
    }
}
