/*
 * Handles the files and folders of a site: it finds free names, unpacks packages, puts pages in
 * place, copies documents and removes what is no longer needed. Work is prepared under a unique
 * scratch name and then moved to its final one, so a half-done copy does not appear under a page's
 * name. A page in the work folder is a group of entries sharing one stem, which freePageStem looks
 * for and placeUnpackedPage fills. Most failures are reported by an empty text or false.
 */
#include "site/SiteFiles.h"
#include "site/SiteSession.h"

#include "edition/EditionSettings.h"
#include "pagefile/PageDocumentOrigins.h"
#include "pagefile/PagePackage.h"
#include "platform/Logging.h"
#include "platform/ZipArchive.h"
#include "model/FormPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

// lstat does not follow links, so a link whose target is gone still counts as existing and its
// name as taken.
bool SiteFiles::exists(const QString &path)
{
    struct stat sb;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &sb) == 0;
}

// Form documents are asked for first, as they have a page type of their own. The empty answer
// means that the name is no page document, and removeStaleTemporaries relies on that.
QString SiteFiles::pageTypeForDocument(const QString &documentName)
{
    const QString ext = QFileInfo(documentName).suffix();
    const EditionSettings &e = EditionSettings::shared();
    if (FormPage::isFormDocument(documentName))
        return FormPage::kPageFileExtension;
    if (!ext.isEmpty()
        && (ext == e.pageDocumentExtension || ext == e.legacyPageDocumentExtension || ext == QLatin1String("qmt")))
        return QStringLiteral("html");
    return QString();
}

QString SiteFiles::baseTemplateFileName()
{
    const EditionSettings &e = EditionSettings::shared();
    if (!e.baseTemplateFileName.isEmpty())
        return e.baseTemplateFileName;
    return QStringLiteral("basetemplate.") + e.pageDocumentExtension;
}

QString SiteFiles::secondExtensionOrQmt()
{
    const QString second = EditionSettings::shared().legacyPageDocumentExtension;
    return second.isEmpty() ? QStringLiteral("qmt") : second;
}

bool SiteFiles::baseNameTaken(const QString &siteFolder, const QString &baseName)
{
    const EditionSettings &e = EditionSettings::shared();
    // The stem ends with the dot. An empty legacy extension is therefore skipped, or the test
    // would look for a file named "about." with nothing after it.
    const QString stem = siteFolder + u'/' + baseName + u'.';
    return exists(stem + e.pageDocumentExtension) || exists(stem + PagePackage::kFormsDocumentExtension)
        || (!e.legacyPageDocumentExtension.isEmpty() && exists(stem + e.legacyPageDocumentExtension));
}

QString SiteFiles::makeScratchFolder(const QString &parent, const QString &prefix)
{
    // mkdtemp writes the unique letters over the six X in this very buffer, so it must be a
    // modifiable array, and the name is read back from it afterwards.
    QByteArray pattern = QFile::encodeName(parent + u'/' + prefix + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        qCWarning(lcSite) << "Cannot create a folder in" << parent << ::strerror(errno);
        return QString();
    }
    return QFile::decodeName(pattern);
}

QString SiteFiles::unpackIntoFreshFolder(const QString &packagePath, const QString &parent, QString *error)
{
    const QString folder = makeScratchFolder(parent);
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("No folder can be made in %1.").arg(parent);
        return QString();
    }
    // A negative count means failure; the folder is removed again so that nothing is left behind.
    // On success the folder belongs to the caller.
    if (PagePackage::unzipDocumentCount(packagePath, folder, error) < 0) {
        PagePackage::removePath(folder);
        return QString();
    }
    return folder;
}

QString SiteFiles::freePageStem(const QString &folder, const QString &base, const QString &type)
{
    // Tests the page, both pictures and the bare stem, because placeUnpackedPage uses these four
    // names for one page.
    auto taken = [&](const QString &name) {
        const QString stem = folder + u'/' + name;
        return exists(stem + u'.' + type) || exists(stem + QStringLiteral(".png"))
            || exists(stem + QStringLiteral("@2x.png")) || exists(stem);
    };
    QString name = base;
    // Numbering starts at 4: when "about" is taken the next tries are "about4" and "about5".
    for (int n = 4; taken(name); ++n)
        name = base + QString::number(n);
    return name;
}

QString SiteFiles::placeUnpackedPage(const QString &unpacked, const QString &folder, const QString &name,
                                     const QString &type, QString *storedName)
{
    QString page;
    const QFileInfoList entries = QDir(unpacked).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // The page named after the package when there is one, else the first.
    for (const QFileInfo &fi : entries) {
        if (fi.isSymLink() || fi.suffix() != type)
            continue;
        // With name "b" and the files a, b and c, a is taken first, b replaces it and c changes
        // nothing.
        if (page.isEmpty() || fi.completeBaseName() == name)
            page = fi.fileName();
    }
    if (page.isEmpty())
        return QString();
    const QString inner = QFileInfo(page).completeBaseName();
    if (storedName)
        *storedName = inner;
    const QString stem = folder + u'/' + name;
    // The page goes first, since without it the rest is of no use; when this move fails, the other
    // files stay where they are.
    if (!PagePackage::movePath(unpacked + u'/' + page, stem + u'.' + type))
        return QString();
    // The pictures may be missing, so the results of these two moves are not looked at.
    PagePackage::movePath(unpacked + u'/' + inner + QStringLiteral(".png"), stem + QStringLiteral(".png"));
    PagePackage::movePath(unpacked + u'/' + inner + QStringLiteral("@2x.png"), stem + QStringLiteral("@2x.png"));
    // Comes last because the moves above take their files out of this folder; what remains becomes
    // the page's own folder. A failure is only logged and the stem is still answered.
    if (!PagePackage::movePath(unpacked, stem))
        qCWarning(lcSite) << "Cannot move the page folder to" << stem;
    return stem;
}

bool SiteFiles::copyFileNoReplace(const QString &from, const QString &to)
{
    if (exists(to))
        return false;
    const QFileInfo target(to);
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The temporary is a hidden neighbour of the target, such as ".about.qmt.a1B2c3", so the final
    // move stays within one folder.
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                           + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    const QString temp = QFile::decodeName(pattern);
    // mkstemp makes it private; a page the user copies, renames or drops
    // in is a new page file like any other.
    if (::fchmod(fd, mode_t(ZipArchive::newFileMode())) != 0)
        qCWarning(lcSite) << "Cannot set the mode of" << temp;
    QFile out;
    // The QFile takes over the descriptor and closes it together with itself.
    bool ok = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    while (ok) {
        const QByteArray chunk = source.read(1 << 20);
        // An empty chunk means either the end of the file or a read error; the check of
        // source.error() after the loop tells them apart.
        if (chunk.isEmpty())
            break;
        ok = out.write(chunk) == chunk.size();
    }
    // flush hands Qt's buffer to the system before fsync puts it on disk, so the content is
    // complete before the file gets its final name.
    ok = ok && source.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!ok || !PagePackage::movePath(temp, to)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool SiteFiles::removeWorkFolder(const QString &path)
{
    const QString received = QDir::cleanPath(PagePackage::receivedPagesFolder());
    const QString clean = QDir::cleanPath(path);
    // Only a direct child of the received pages folder may be removed. If that is /w/pages, then
    // /w/pages/a1 passes, while /w/pages itself, /w/pages/a1/b and /w/pages/../x are refused.
    if (!clean.startsWith(received + u'/') || clean.mid(received.size() + 1).contains(u'/'))
        return false;
    // Both spellings are forgotten, since the path given may differ from the clean one, for
    // example by a trailing slash.
    PageDocumentOrigins::forgetFolder(path);
    PageDocumentOrigins::forgetFolder(clean);
    return PagePackage::removePath(clean);
}

int SiteFiles::removeStaleTemporaries(const QString &siteFolder)
{
    if (siteFolder.isEmpty())
        return 0;
    // The filter accepts names with a known page type and four fixed site files, and turns down
    // others.
    return ZipArchive::removeStaleTemporariesIn(siteFolder, [](const QString &name) {
        return !pageTypeForDocument(name).isEmpty() || name == SiteSession::kOrderIndexFileName
            || name == SiteSession::kSiteDescriptionFile || name == SiteSession::kFaviconFile
            || name == SiteSession::kFaviconOriginalFile;
    });
}

namespace {

// The walk gives a folder's contents before the folder, so rmdir meets an emptied one. Links are
// not followed: unlink removes the link and leaves its target.
int removeEntry(const char *path, const struct stat *, int kind, struct FTW *)
{
    // Gone already (another remover) is fine; the walk goes on either way.
    if (kind == FTW_DP || kind == FTW_D || kind == FTW_DNR)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

} // namespace

// Renames the folder aside, as from "work" to ".work.gone-a1B2c3", so its name is free at once
// while the slow removal goes on in a thread. True means that the removal has started, not that it
// is done. On false the folder is still in its place.
bool SiteFiles::removeInBackground(const QString &folder)
{
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    const QString prefix = u'.' + info.fileName() + QStringLiteral(".gone-");
    const QString aside = makeScratchFolder(parent, prefix);
    // A folder renamed over the empty one made for it.
    if (aside.isEmpty()
        || ::rename(QFile::encodeName(folder).constData(), QFile::encodeName(aside).constData()) != 0) {
        if (!aside.isEmpty())
            ::rmdir(QFile::encodeName(aside).constData());
        return false;
    }
    QList<QByteArray> gone;
    // Collects every folder with this prefix, so remains of an earlier removal that was cut short
    // go too.
    for (const QString &name : QDir(parent).entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        gone.append(QFile::encodeName(parent + u'/' + name));
    // Plain system calls only: the thread may still run while the process ends.
    std::thread([gone] {
        // The thread owns its copy of the list, as this function returns before the walk ends.
        // FTW_MOUNT keeps the walk within one file system.
        for (const QByteArray &path : gone)
            ::nftw(path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }).detach();
    return true;
}
