/*
 * Builds the ordered upload lists for a publish, each entry pairing a local file with its remote
 * folder and name. The open page is listed by walking its document's objects, a whole site by
 * reading each page's folder on disk. Both routes rewrite and encode a page into the scratch
 * folder first, gather in PublishedLinks which libraries and fonts that copy links, and only then
 * stage those files, so the copies must exist before the library entries can be made. Where a
 * site's form pages need a published form, writePublishedFormPages has to run before wholeSite,
 * which reads that form in place of the working file. A list that cannot be completed comes back
 * empty with a message.
 */
#include "publish/PublishList.h"

#include "htmlgen/FormHandlerWriter.h"
#include "model/BaseTemplate.h"

#include "edition/EditionSettings.h"
#include "htmlgen/PageGenerator.h"
#include "model/PageTextFile.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PagePackage.h"
#include "site/SiteSession.h"
#include "pagefile/PageSaveSupport.h"
#include "pagefile/PageThumbnails.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "publish/OfflinePages.h"
#include "platform/Logging.h"
#include "platform/ParallelWork.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <vector>
#include <iconv.h>

namespace {

// These names serve twice: as the base names of the two shared pages, and as the folders that hold
// their pictures, both in the site's work folder and on the server. Changing one changes all of
// these places.
const QString kSharedHeader = QStringLiteral("website_shared_header");
const QString kSharedFooter = QStringLiteral("website_shared_footer");

// Windows-1251 bytes as text; empty with `ok` false when iconv cannot.
QString fromWindows1251(const QByteArray &bytes, bool *ok)
{
    *ok = false;
    // iconv_open takes the target encoding first and the source second. On failure it gives no
    // descriptor, so there is nothing to close on that return.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1))
        return {};
    // No Windows-1251 character needs more than three bytes in UTF-8, so four per input byte
    // cannot run out. The extra four keep the buffer from being empty when the input is.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    // iconv's parameter is not const, but it only moves this pointer along and does not write to
    // the input.
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *o = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A byte the code page does not assign fails the whole conversion. The caller then keeps the
    // text it had instead of getting half a page.
    if (r == size_t(-1))
        return {};
    // outLeft is the unused tail of the buffer. Three Cyrillic letters give a buffer of 3 * 4 + 4
    // = 16 bytes and use two bytes each, so outLeft is 10 and 6 bytes remain.
    out.truncate(out.size() - qsizetype(outLeft));
    *ok = true;
    return QString::fromUtf8(out);
}

// What one picture of the page needs for its entries.
struct PictureFacts
{
    QString name;
    QString type;
    bool selectable = false;
    // Folder of the site's work folder that holds the picture when it is not the page's own. It
    // may be empty or the text "(null)".
    QString templateName;
    bool forceNonRetina = false;
    // The value 1 marks an enlargeable picture, for which the original may be listed beside the
    // retina copy; other values are treated alike.
    int enlarge = 0;
    // Writes back to the picture this record was taken from. A closure lets graphics and grid
    // records share one list although their pointer types differ.
    std::function<void()> markRetina;
};

// A graphic or a grid's picture record: both answer the same questions.
template <class Picture>
PictureFacts pictureFactsOf(const Picture &p, bool forceNonRetina)
{
    PictureFacts f;
    f.name = p->imageName();
    f.type = p->imageType();
    f.selectable = p->selectable();
    f.templateName = p->templateName();
    f.forceNonRetina = forceNonRetina;
    f.enlarge = p->imageEnlargeFlag();
    // The pointer is captured by value because the closure is called after this function has
    // returned, when the parameter no longer exists.
    f.markRetina = [p] { p->setRetinaFlag(true); };
    return f;
}

PictureFacts pictureFactsOf(const SKTGraphicPtr &g)
{
    // A graphic that is not an SKTImage has no such flag to ask, so it counts as not forced.
    const auto image = std::dynamic_pointer_cast<SKTImage>(g);
    return pictureFactsOf(g, image && image->forceNonRetinaFlag());
}

PictureFacts pictureFactsOf(const TransformViewPtr &r)
{
    return pictureFactsOf(r, r->forceNonRetinaFlag());
}

// A file that is not there is skipped without an error. Callers can therefore name each copy a
// picture might have and leave it to the disk which of them are listed.
void appendIfExists(QList<UploadItem> &items, const QString &localPath, const QString &remoteFolder,
                    const QString &remoteName)
{
    if (QFileInfo(localPath).isFile())
        items.append(UploadItem::with(localPath, remoteFolder, remoteName));
}

// A name from the page as the user may read it in a message.
QString shownName(const QString &name)
{
    QString out;
    // Control characters become question marks so they cannot break up the message. A name of 75
    // characters shows its first 60 followed by three dots.
    for (QChar c : name.left(60))
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u'?') : c;
    return name.size() > 60 ? out + QStringLiteral("...") : out;
}

// The entries of one folder, in the order the folder lists them.
QStringList folderEntries(const QString &folder)
{
    // Subfolders and hidden files are left out, and a folder that does not exist gives an empty
    // list, so callers need not check for it. Sorting by name keeps the upload order the same from
    // run to run.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// ------------------------------------------------------------ environment

PublishEnvironment PublishEnvironment::current(const QString &siteWorkFolder, const QString &siteFolder)
{
    const EditionSettings &e = EditionSettings::shared();
    PublishEnvironment env;
    env.tempFilesFolder = PagePackage::tempWorkFolder() + u'/' + PagePackage::kScratchFolderName;
    env.siteWorkFolder = siteWorkFolder;
    env.siteFolder = siteFolder;
    env.responsiveMode = e.responsiveMode;
    env.tablesHoldImages = e.tablesHoldImages;
    // Read as a threshold at zero: in responsive mode a value above zero sends the retina copy of
    // a picture, and zero sends the original.
    env.imageCompression = int(UserDefaults::standard().integerForKey(QStringLiteral("imageCompression")));
    return env;
}

// ------------------------------------------------------------ charsets and copies

QString PublishList::charsetForDeclaration(const QString &declared)
{
    const QString d = declared.trimmed();
    // Both spellings give one result, because writePublishCopy compares it with exactly
    // "windows-1251" to decide on its code page handling.
    if (d.compare(QLatin1String("Win-1251"), Qt::CaseInsensitive) == 0
        || d.compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("windows-1251");
    if (d.compare(QLatin1String("UTF-16"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF-16");
    return QStringLiteral("UTF-8");
}

QString PublishList::clearMissingHeadValues(const QString &page)
{
    const qsizetype headEnd = page.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
    if (headEnd < 0)
        return page;
    // Most heads hold no "(null)" at all.
    if (!QStringView(page).left(headEnd).contains(QLatin1String("(null)"), Qt::CaseInsensitive))
        return page;
    static const QRegularExpression missing(
        QStringLiteral("(<title>)\\(null\\)(</title>)|(<meta name=\"(?:keywords|description)\" content=\")\\(null\\)(\")"),
        QRegularExpression::CaseInsensitiveOption);
    QString head = page.left(headEnd);
    // Only one alternative of the pattern matches at a time and the groups of the other are empty,
    // so naming all four puts back just the text around the "(null)". A title of "(null)" becomes
    // an empty title element.
    head.replace(missing, QStringLiteral("\\1\\2\\3\\4"));
    return head + page.mid(headEnd);
}

// The bundle's fonts, read once: the pages name them by family.
const QList<OfflinePages::BundledFont> &bundledFonts()
{
    // A static local is initialised once even when several threads arrive together, which matters
    // because wholeSite writes its page copies in parallel.
    static const QList<OfflinePages::BundledFont> fonts = OfflinePages::bundledFonts();
    return fonts;
}

QString PublishList::linkedBoxesAsSpans(const QString &page)
{
    // The box's text runs to the first closing div, which the closing link must follow directly. A
    // box with another div inside it, or with a line break in its text, does not match and stays
    // as stored.
    static const QRegularExpression linkedBox(
        QStringLiteral("(<a href=\"[^\"]*\" target=\"[^\"]*\">)<div class=(text\\d+)>((?:(?!</div>).)*)</div></a>"));
    // Only a page with a link right around a text box has one to turn.
    if (!page.contains(QLatin1String("\"><div class=text")))
        return page;
    QString out = page;
    out.replace(linkedBox, QStringLiteral("\\1<span class=\\2 style=\"display:block\">\\3</span></a>"));
    return out;
}

// The steps build on each other: the stored bytes become text, the text is rewritten for visitors,
// the links it then holds are noted, and the result is encoded in the declared charset. The target
// is written last, once the complete bytes are in memory.
bool PublishList::writePublishCopy(const QString &source, const QString &target, QString *error, PublishedLinks *links,
                                   bool scratch, const QString &publishedName)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
        // No older copy may stand in for it.
        if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
            QFile::remove(target);
        PageSaveSupport::setError(error, QStringLiteral("The page file %1 is missing.").arg(source));
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The declared charset decides how the copy is encoded, while decode reports in `format` how
    // the stored bytes were read. The two can differ, so both are needed below.
    const QString charset = charsetForDeclaration(PageMarkers::grabEncodingType(source));
    PageTextFile::Format format;
    QString text = PageTextFile::decode(bytes, &format);
    if (format.encoding == PageTextFile::Encoding::Latin1 && charset == QLatin1String("windows-1251")) {
        // A page already written in its own code page.
        bool ok = false;
        const QString cp = fromWindows1251(bytes, &ok);
        if (ok)
            text = cp;
    }
    // Browsers know the code page only by its registered name.
    if (charset == QLatin1String("windows-1251"))
        text.replace(QRegularExpression(QStringLiteral("charset=Win-1251"), QRegularExpression::CaseInsensitiveOption),
                     QStringLiteral("charset=windows-1251"));
    text = clearMissingHeadValues(text);
    text = linkedBoxesAsSpans(text);
    // A page written under another name (renamed, copied, saved as) still
    // posts to the file it is published as.
    text = FormHandlerWriter::postingTo(text, publishedName.isEmpty() ? QFileInfo(target).fileName() : publishedName);
    // The libraries and fonts go up with the site: the page works and looks
    // as drawn wherever their public hosts cannot be reached.
    QList<int> fonts;
    text = OfflinePages::offlineText(text, bundledFonts(), OfflinePages::kFontStylesheet, &fonts);
    if (links) {
        // Merged, not assigned, so one PublishedLinks can gather over several copies. The test
        // looks at the text after offlineText has changed it, since only then are the links local.
        links->libraries = links->libraries || OfflinePages::linksLocalLibraries(text);
        for (int i : std::as_const(fonts))
            if (!links->fonts.contains(i))
                links->fonts << i;
    }
    bool ok = true;
    // `ok` turns false when the text cannot be expressed in the declared charset. That stops the
    // publish of this page before the target is written.
    const QByteArray out = PageGenerator::encodePublishedPage(text, charset, &ok);
    if (!ok) {
        PageSaveSupport::setError(error, QStringLiteral("%1 cannot be written in %2.").arg(source, charset));
        return false;
    }
    // mkpath also succeeds when the folder already exists. The comma expression below returns
    // false whatever setError answers.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return PageSaveSupport::setError(error, QStringLiteral("The folder of %1 cannot be created.").arg(target)), false;
    return scratch ? AtomicFile::replace(target, out, AtomicFile::Flush::None, error)
                   : PageSaveSupport::writeFile(target, out, error);
}

bool PublishList::shouldUploadThisImage(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name == QLatin1String("submit.png") || name == QLatin1String("submit@2x.png"))
        return false;
    // An original ("Xo.T") whose retina copy ("X@2x.T") lies beside it.
    if (name.contains(QLatin1String("o.")) && !name.contains(QLatin1String("@2x"))) {
        const QString base = info.completeBaseName();
        if (base.endsWith(u'o')) {
            const QString retina = info.absolutePath() + u'/' + base.chopped(1) + QStringLiteral("@2x.") + info.suffix();
            if (QFileInfo::exists(retina))
                return false;
        }
    }
    return true;
}

bool PublishList::isSharedPartPage(const PageTileInfo &tile)
{
    // Only the last extension is dropped and the comparison is case-sensitive, so
    // "website_shared_header.html" is a shared part and "Website_Shared_Header.html" is not.
    const QString base = QFileInfo(tile.pageName).completeBaseName();
    return base == kSharedHeader || base == kSharedFooter;
}

void PublishList::transferJquery(const QString &pageWorkFolder)
{
    for (const char *name : {"jquery-2.2.2.min.js", "bootstrap.min.js", "bootstrap.min.css"}) {
        const QString target = pageWorkFolder + u'/' + QLatin1String(name);
        // A file already in the page folder is kept as it is, even if the bundle's differs.
        if (QFileInfo::exists(target))
            continue;
        const QString source = Bundle::pathForResource(QLatin1String(name));
        if (!source.isEmpty())
            QFile::copy(source, target);
    }
}

QList<UploadItem> PublishList::libraryItems(const PublishEnvironment &env, const PublishedLinks &links, QString *error)
{
    QList<UploadItem> items;
    // An empty list has two meanings here: nothing is linked, or staging failed. Callers tell them
    // apart by looking at `links` again.
    if (!links.libraries && links.fonts.isEmpty())
        return items;
    // Staged afresh: only what these pages link goes up.
    const QString folder = env.tempFilesFolder + QStringLiteral("/libraries");
    PagePackage::removePath(folder);
    if (links.libraries && !OfflinePages::copyLibraries(folder, Bundle::resourcePath(), error))
        return {};
    // One stylesheet for every page: the faces of pages published before stay declared.
    if (!OfflinePages::writeFonts(folder, bundledFonts(), links.fonts, error, true))
        return {};
    // The staged folder itself is listed, so whatever was copied there goes up without its names
    // being repeated here. An empty remote folder stands for the top of the site.
    for (const QString &name : folderEntries(folder))
        items.append(UploadItem::with(folder + u'/' + name, QString(), name));
    const QString fonts = folder + u'/' + OfflinePages::kFontFolder;
    for (const QString &name : folderEntries(fonts))
        items.append(UploadItem::with(fonts + u'/' + name, OfflinePages::kFontFolder, name));
    return items;
}

// ------------------------------------------------------------ the current page

QList<UploadItem> PublishList::singlePage(SKTDocument &doc, bool withImages, const PublishEnvironment &env,
                                          QString *error)
{
    QList<UploadItem> items;
    const QString pageName = doc.pageName();
    const QString pageFolder = doc.tempSavePathLocal() + u'/' + pageName;
    const QString remotePageFolder = u'/' + pageName;
    // The extension is stored in the document and must be set before the published name is put
    // together further down.
    if (doc.publishExt().isEmpty())
        doc.setPublishExt(doc.pageFileExtension());
    const QString source = doc.tempSavePathLocal() + u'/' + pageName + u'.' + doc.pageFileExtension();
    const QString copy = env.tempFilesFolder + u'/' + pageName + u'.' + doc.pageFileExtension();
    // Checked before the pictures are walked, so a missing page stops the publish before any image
    // in the document is marked.
    if (!QFileInfo(source).isFile()) {
        QFile::remove(copy);
        PageSaveSupport::setError(error, QStringLiteral("The page file %1 is missing, so the page was not published.")
                                             .arg(QFileInfo(source).fileName()));
        return {};
    }

    if (withImages) {
        // Pictures: the page's own, then slideshows', galleries', and tables' where they hold pictures.
        QList<PictureFacts> pictures;
        for (const SKTGraphicPtr &g : doc.images())
            pictures << pictureFactsOf(g);
        for (const SKTGraphicPtr &g : doc.slideshows())
            if (auto show = std::dynamic_pointer_cast<SKTSlideshow>(g))
                for (const TransformViewPtr &r : show->imageArray()) {
                    // A record takes over its container's setting before its facts are copied,
                    // because `selectable` decides whether the page folder or a template folder is
                    // searched.
                    r->setSelectable(g->selectable());
                    pictures << pictureFactsOf(r);
                }
        for (const SKTGraphicPtr &g : doc.galleries())
            if (auto grid = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
                for (const TransformViewPtr &r : grid->imageArray()) {
                    r->setSelectable(g->selectable());
                    pictures << pictureFactsOf(r);
                }
        {
            // Both flags are set before the facts are taken. The forced flag is what makes the
            // loop below list the plain copy of the picture.
            auto asTableBackground = [&](const TransformViewPtr &r) {
                r->setForceNonRetinaFlag(true);
                r->setTableBackgroundImageFlag(true);
                pictures << pictureFactsOf(r);
            };
            if (env.tablesHoldImages)
                for (const SKTGraphicPtr &g : doc.tables())
                    if (auto table = std::dynamic_pointer_cast<SKTTable>(g))
                        for (const TransformViewPtr &r : table->imageArray())
                            asTableBackground(r);
            // A section's background picture is in every edition.
            for (const SKTGraphicPtr &g : doc.tables())
                if (auto table = std::dynamic_pointer_cast<SKTTable>(g))
                    if (table->tableBackgroundImage()) {
                        // It lies where its section's own pictures lie.
                        table->tableBackgroundImage()->setSelectable(g->selectable());
                        asTableBackground(table->tableBackgroundImage());
                    }
        }
        for (const PictureFacts &p : pictures) {
            // In responsive mode every picture is taken from the page's own folder, whatever its
            // selectable flag says.
            const bool own = p.selectable || env.responsiveMode;
            // A page from elsewhere may name any folder here: only plain names pass.
            const bool noFolder = p.templateName.isEmpty() || p.templateName == QLatin1String("(null)");
            if (!own && !noFolder && !PageSaveSupport::isSafeName(p.templateName)) {
                PageSaveSupport::setError(error, QStringLiteral("The template folder name \"%1\" of a picture is not "
                                                                "a plain folder name, so the page was not published.")
                                                     .arg(shownName(p.templateName)));
                return {};
            }
            // Locally the template's own name picks the folder, but remotely all such pictures
            // share "basetemplate".
            const QString folder = own ? pageFolder : env.siteWorkFolder + u'/' + p.templateName;
            const QString remote = own ? remotePageFolder : QStringLiteral("/basetemplate");
            const QString plain = p.name + u'.' + p.type;
            const QString retina = p.name + QStringLiteral("@2x.") + p.type;
            const QString original = p.name + QStringLiteral("o.") + p.type;
            if (p.forceNonRetina)
                appendIfExists(items, folder + u'/' + plain, remote, plain);
            if (env.responsiveMode) {
                const QString n = env.imageCompression > 0 ? retina : original;
                appendIfExists(items, folder + u'/' + n, remote, n);
            }
            if (p.enlarge != 1) {
                // This changes the document and happens whether or not a retina file is found on
                // disk.
                p.markRetina();
                // The fixed layout's page shows the retina copy of every
                // picture that is not enlargeable, section backgrounds too.
                if (!p.forceNonRetina || !env.responsiveMode)
                    appendIfExists(items, folder + u'/' + retina, remote, retina);
            } else if (!env.responsiveMode) {
                // An enlargeable picture shows its retina copy on the page.
                appendIfExists(items, folder + u'/' + retina, remote, retina);
            }
            if (p.enlarge == 1 && (!env.responsiveMode || env.imageCompression == 0))
                appendIfExists(items, folder + u'/' + original, remote, original);
        }

        // Background.
        if (doc.backgroundImageFlag() > 0
            && (doc.useBaseTemplateFlag() == 0 || pageName == kBaseTemplateName)) {
            // Reached only when the page shows a background of its own: a page built on the base
            // template leaves it to the template page. Any type other than "JPG" is taken as PNG.
            const bool jpg = doc.backgroundImageType() == QLatin1String("JPG");
            QString name = jpg ? QStringLiteral("background.JPG") : QStringLiteral("background.PNG");
            if (env.responsiveMode)
                name = jpg ? QStringLiteral("backgroundo.JPG") : QStringLiteral("backgroundo.PNG");
            appendIfExists(items, pageFolder + u'/' + name, remotePageFolder, name);
        }

        // Shared header and footer pictures, whether the page shows them or not.
        if (!env.siteWorkFolder.isEmpty())
            for (const QString &part : {kSharedHeader, kSharedFooter}) {
                const QString folder = env.siteWorkFolder + u'/' + part;
                for (const QString &name : folderEntries(folder)) {
                    // The suffix must be in capitals to match, so other files in the shared
                    // folders are passed over.
                    const QString ext = QFileInfo(name).suffix();
                    if (ext == QLatin1String("JPG") || ext == QLatin1String("PNG"))
                        appendIfExists(items, folder + u'/' + name, u'/' + part, name);
                }
            }
    }

    // Video backgrounds of tables.
    for (const SKTGraphicPtr &g : doc.tables()) {
        // This loop lies outside the picture block, so videos are listed even when the publish is
        // made without images.
        const QString video = g->videoBackground();
        if (video.isEmpty())
            continue;
        // The name comes from the page and is joined to a folder path. A name with a folder in it
        // stops the whole publish instead of being skipped.
        if (!PageSaveSupport::isSafeName(video)) {
            PageSaveSupport::setError(error, QStringLiteral("The video file name \"%1\" of a section is not a plain "
                                                            "file name of the page folder, so the page was not published.")
                                                 .arg(shownName(video)));
            return {};
        }
        appendIfExists(items, pageFolder + u'/' + video, remotePageFolder, video);
    }

    // The page file, last, after the libraries and fonts it links.
    PublishedLinks links;
    // The scratch copy keeps the working extension while the upload uses the publish extension. A
    // page stored as "home.html" may go out as "home.php", so this name is passed on for the form
    // to post to.
    const QString published = pageName + u'.' + doc.publishExt();
    if (!writePublishCopy(source, copy, error, &links, true, published))
        return {};
    const QList<UploadItem> libraries = libraryItems(env, links, error);
    // Links without any entries mean staging failed, and the page must not go up without the files
    // it needs. No links and no entries is the normal case of a page that needs none.
    if (libraries.isEmpty() && (links.libraries || !links.fonts.isEmpty()))
        return {};
    items += libraries;
    items.append(UploadItem::with(copy, QString(), published));
    return items;
}

// ------------------------------------------------------------ the whole site

namespace {

// What one page of the site adds to the list: its publish copy and the
// pictures of its folder.
struct SitePageWork
{
    bool missing = false; // no working file
    bool failed = false;  // its copy could not be written: `error`
    QString error;
    // Kept for each page and merged afterwards, so the worker threads share no list.
    PublishedLinks links;
    QList<UploadItem> items;
};

// Runs on a worker thread, so it puts its results only into its own record. A missing working file
// or a shared part page adds no page entry, but the pictures of its folder are still listed.
SitePageWork sitePageWork(const PublishSitePage &page, bool withImages, const PublishEnvironment &env)
{
    SitePageWork work;
    const PageTileInfo &tile = page.tile;
    const QString local = page.localFile;
    if (!QFileInfo(local).isFile()) {
        work.missing = true;
    } else if (!PublishList::isSharedPartPage(tile)) {
        // The copy is named after the working file, so pages with different file names write to
        // different copies while they run side by side.
        const QString copy = env.tempFilesFolder + u'/' + QFileInfo(local).fileName();
        const QString source = page.publishedForm.isEmpty() ? local : page.publishedForm;
        if (!PublishList::writePublishCopy(source, copy, &work.error, &work.links, true, tile.pagePublishFileName)) {
            work.failed = true;
            return work;
        }
        work.items.append(UploadItem::with(copy, QString(), tile.pagePublishFileName));
    }
    if (!withImages)
        return work;
    // The page "home.html" has its files in the folder "home" beside it, and the remote folder
    // takes the same name.
    const QString pageFolder = PagePackage::pathWithoutExtension(local);
    const QString remoteFolder = QFileInfo(pageFolder).fileName();
    // An original the page links (an enlarged view) goes up with it.
    QByteArray pageText;
    // At most 16 MB of the page is read. If it cannot be opened the text stays empty, and the name
    // filter alone decides about the pictures.
    if (QFile file(local); file.open(QIODevice::ReadOnly))
        pageText = file.read(qint64(16) << 20);
    for (const QString &name : folderEntries(pageFolder)) {
        const QString path = pageFolder + u'/' + name;
        if (env.responsiveMode) {
            static const QStringList kinds{QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("mov"),
                                           QStringLiteral("mp4"), QStringLiteral("MOV"), QStringLiteral("MP4")};
            // Suffixes are compared exactly as written in the list, capitals included.
            if (!kinds.contains(QFileInfo(name).suffix()))
                continue;
        } else if (!PublishList::shouldUploadThisImage(path) && !pageText.contains((u'/' + name + u'"').toUtf8())) {
            continue;
        }
        work.items.append(UploadItem::with(path, remoteFolder, name));
    }
    return work;
}

} // namespace

QList<UploadItem> PublishList::wholeSite(const QList<PublishSitePage> &pages, bool withImages,
                                         const PublishEnvironment &env, QStringList *missing, QString *error)
{
    // Pages are independent: their copies are written on every core, and
    // the list is put together in the site's order, as one thread makes it.
    const qsizetype count = pages.size();
    // One slot for each page, made before the threads start. Each thread writes only to the slot
    // of its own index, so no lock is needed and the order is kept.
    std::vector<SitePageWork> done(static_cast<size_t>(count));
    // Pages after the first that cannot be copied are not worked on.
    std::atomic<qsizetype> firstFailure{count};
    parallelwork::forEachIndex(count, int(std::min<qsizetype>(parallelwork::usableCores(), count)), [&](qsizetype k) {
        // The limit starts at the page count, so at first no page is skipped. After page 5 fails,
        // later pages are skipped but pages 0 to 4 still run, since one of them may fail too and
        // its error comes first.
        if (k > firstFailure)
            return;
        done[size_t(k)] = sitePageWork(pages.at(k), withImages, env);
        if (done[size_t(k)].failed) {
            qsizetype seen = firstFailure;
            // The limit can only go down. If page 7 failed first and page 3 fails next, it moves
            // from 7 to 3; in the other order page 7 leaves at once. A failed exchange reloads
            // `seen`, so the comparison is made again with the current value.
            while (k < seen && !firstFailure.compare_exchange_weak(seen, k)) {
            }
        }
    });

    QList<UploadItem> items;
    PublishedLinks links;
    for (qsizetype k = 0; k < count; ++k) {
        SitePageWork &work = done[size_t(k)];
        if (work.missing) {
            // Never an empty copy over the live page.
            qCWarning(lcPublish) << "local html file does not exist" << pages.at(k).localFile;
            // A shared header or footer without a working file is logged but not named to the
            // caller, since neither is published as a page.
            if (!isSharedPartPage(pages.at(k).tile) && missing)
                missing->append(pages.at(k).tile.pagePublishFileName);
        }
        // Going in site order, this meets the earliest failure first. Pages skipped by the threads
        // all lie behind it, so their unfilled slots are never merged.
        if (work.failed) {
            if (error)
                *error = work.error;
            return {};
        }
        links.libraries = links.libraries || work.links.libraries;
        for (int i : std::as_const(work.links.fonts))
            if (!links.fonts.contains(i))
                links.fonts << i;
        items += std::move(work.items);
    }
    // Before the pages, so no page is live without them.
    const QList<UploadItem> libraries = libraryItems(env, links, error);
    if (libraries.isEmpty() && (links.libraries || !links.fonts.isEmpty()))
        return {};
    items = libraries + items;
    if (!env.siteFolder.isEmpty()) {
        const QString favicon = env.siteFolder + QStringLiteral("/favicon.ico");
        // Comes after the pages and is sent with or without images; a site that has no icon simply
        // adds nothing.
        appendIfExists(items, favicon, QString(), QStringLiteral("favicon.ico"));
    }
    return items;
}

bool PublishList::writePublishedFormPages(QList<PublishSitePage> &pages, const SiteSession &site,
                                          SKTDocument *current, const QString &folder, QString *error)
{
    bool made = false;
    for (PublishSitePage &page : pages) {
        if (!page.tile.isFormPage() || isSharedPartPage(page.tile) || !QFileInfo(page.localFile).isFile())
            continue;
        // The folder is made once, when the first form page turns up, so a site without forms does
        // not create it.
        if (!made && !(made = PageSaveSupport::ensureFolder(folder, error)))
            return false;
        const QString target = folder + u'/' + QFileInfo(page.localFile).fileName();
        QString why;
        bool ok = false;
        // Paths are compared in absolute form so that different spellings of one file match. The
        // open page is written from its document in memory, not from what the disk holds.
        if (current && !current->pagePath().isEmpty()
            && QFileInfo(current->pagePath()).absoluteFilePath() == QFileInfo(page.localFile).absoluteFilePath()) {
            ok = PageFileSave(*current).exportPublishVersion(target, &why);
        } else {
            // Read as a tile click reads it.
            SKTDocument form;
            PageThumbnails(form).setKeepsThumbnailDrawingKey(false);
            form.setFileURL(site.openWebsiteFolderPath + u'/' + page.tile.pageName);
            // The form is written only if it could be read, and `why` then carries the message of
            // the step that failed.
            ok = PageFileRead(form, site.pageReadOptions()).refreshDocument(&why)
                 && PageFileSave(form).exportPublishVersion(target, &why);
        }
        if (!ok) {
            PageSaveSupport::setError(error, QStringLiteral("The form page %1 could not be prepared for publishing: %2")
                                                 .arg(shownName(page.tile.pagePublishFileName), why));
            return false;
        }
        // Set only after the form has been written. If a later page fails, the earlier ones keep
        // the forms they were given.
        page.publishedForm = target;
    }
    return true;
}

QList<UploadItem> PublishList::chosenFiles(const QStringList &paths, const QString &pageName)
{
    QList<UploadItem> items;
    // The files are taken in the order given and not checked for existence here. Only the last
    // part of each path becomes the remote name.
    for (const QString &path : paths)
        items.append(UploadItem::with(path, pageName, QFileInfo(path).fileName()));
    return items;
}
