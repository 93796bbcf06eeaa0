/*
 * Turns the address of a published page into a page document on disk and opens it. importPage
 * works in stages: it completes the address, fetches and decodes the text, looks for a generator
 * tag, reads the picture rules, picks a free name, then writes working files, fetches pictures,
 * draws thumbnails and packs. The stages before the working files settle whether the page is
 * acceptable, so a refused page leaves no half-made folder. openImportedPage needs the successful
 * Result of importPage. syncPageAction runs both on the calling thread, while syncPage fetches on
 * a detached thread and opens through the main event loop.
 */
#include "pagefile/PageFileRead.h"
#include "pagefile/PageImport.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/FormPage.h"
#include "model/SKTDocument.h"
#include "pagefile/PagePackage.h"
#include "pagefile/PageThumbnails.h"
#include "model/PageTextFile.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/UrlLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <iconv.h>
#include <thread>

namespace {

// Both markers stop before the closing quote of the attribute, so whatever follows the product
// name in the tag still matches. The comparison is exact in letter case, spacing and quote style.
const QString kWebDesignerMarker = QStringLiteral("<meta name='Generator' content='HTML Zib");
const QString kFormsDesignerMarker = QStringLiteral("<meta name='Generator' content='Drovik Forms");
const QString kStyleEnd = QStringLiteral("</style></head>");
const QString kBackgroundRule = QStringLiteral("body{background-image:url(");
// Rule sizes beyond this are not pictures of a page.
constexpr int kMaxRuleSide = 20000;

// Converts the whole input in one call. A null result means the bytes are not text in that
// encoding, while empty input must give an empty text that is not null, because importPage refuses
// on isNull.
QString iconvDecode(const QByteArray &bytes, const char *encoding)
{
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == iconv_t(-1))
        return QString();
    QByteArray out;
    // Four output bytes for each input byte leave room for the longest UTF-8 character, so the
    // conversion cannot run out of space: 10 bytes in give a buffer of 56.
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // iconv moves both pointers and lowers both counters as it goes. Input left over counts as
    // failure just like an error code, so a text cut in the middle of a character is refused.
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0)
        return QString();
    // outLeft is the unused tail of the buffer: with 56 bytes reserved and 36 left, the text is
    // the first 20.
    out.truncate(out.size() - qsizetype(outLeft));
    QString text = QString::fromUtf8(out);
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

QString qtDecode(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    // Stateless makes an incomplete sequence at the end an error instead of something kept for a
    // next call. The conversion happens on assignment to the string, so hasError has a meaning
    // only after that line.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString();
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

// The address without its path extension, query and fragment: the page
// folder on the server.
QUrl baseAddress(const QUrl &address)
{
    QUrl base = address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    const QString path = base.path(QUrl::FullyEncoded);
    // The path is read in encoded form and set back in strict mode, so an escape such as %20 stays
    // as it is and is not encoded a second time.
    base.setPath(PagePackage::pathWithoutExtension(path), QUrl::StrictMode);
    return base;
}

QString childAddress(const QUrl &base, const QString &fileName)
{
    // The file name is appended without encoding. That holds for the names used here: a checked
    // rule name with its type, the same with @2x, or the fixed background name.
    return base.toString(QUrl::FullyEncoded) + u'/' + fileName;
}

// A fetched picture, or a null image when the bytes are none or too small.
QImage fetchedImage(UrlLoader &loader, const QString &address)
{
    const QByteArray data = loader.getData(address);
    if (data.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size comes from the picture's header, before any pixels are decoded, so an oversized
    // picture costs no memory. The limit is 40000 a side, twice that of a rule, to leave room for
    // retina pictures. A format that reports no size goes on to be read.
    if (size.isValid() && (size.width() > kMaxRuleSide * 2 || size.height() > kMaxRuleSide * 2))
        return QImage();
    QImage image = reader.read();
    // A picture one pixel wide or high counts as not fetched, so 1 by 50 is dropped like a failed
    // read.
    if (image.isNull() || image.width() <= 1 || image.height() <= 1)
        return QImage();
    return image;
}

struct ImageRule
{
    QString name;
    QString type;
    int width = 0;
    int height = 0;
};

QString itemAfter(const QStringList &items, const QString &key)
{
    // The key must equal a whole item, so "max-width" is not taken for "width". The first match
    // wins, and a key at the very end has no value.
    const qsizetype i = items.indexOf(key);
    return i >= 0 && i + 1 < items.size() ? items.at(i + 1).trimmed() : QString();
}


// The picture rules of the page's style sheet, and whether it asks for a
// background picture; the reason when a rule names what may not be fetched.
QString readImportImageRules(const QString &page, QList<ImageRule> *rules, bool *wantsBackground)
{
    // Without the end of the style sheet the head is empty: no rules and no background are found,
    // but the page is not refused for it.
    const qsizetype styleEnd = page.indexOf(kStyleEnd);
    const QString head = styleEnd < 0 ? QString() : page.left(styleEnd);
    for (const QString &line : head.split(u'\n')) {
        if (line.contains(kBackgroundRule))
            *wantsBackground = true;
        if (!line.startsWith(QLatin1String(".image")))
            continue;
        QString cleaned = line;
        cleaned.replace(u';', u':').replace(u'=', u':').replace(u'{', u':');
        cleaned.remove(QStringLiteral("px")).remove(u'#').remove(u'"').remove(u'}');
        // The separators are now all colons. For example,
        // .image3{imagename:pic1;imagetype:JPG;width:120px;height:80px} becomes the items .image3,
        // imagename, pic1, imagetype, JPG, width, 120, height, 80, and each value stands right
        // after its key.
        const QStringList items = cleaned.split(u':');
        ImageRule rule;
        rule.name = itemAfter(items, QStringLiteral("imagename"));
        rule.type = itemAfter(items, QStringLiteral("imagetype"));
        bool wOk = false, hOk = false;
        rule.width = itemAfter(items, QStringLiteral("width")).toInt(&wOk);
        rule.height = itemAfter(items, QStringLiteral("height")).toInt(&hOk);
        // Only a line lacking both name and type is passed over. With just one of them it goes on
        // to the checks below, where the empty one makes the whole page refused.
        if (rule.name.isEmpty() && rule.type.isEmpty())
            continue; // not a picture rule
        if (!PageImport::isPlainImageName(rule.name))
            return QStringLiteral("The page names an image \"%1\" that is not a plain image name.")
                .arg(rule.name.left(80));
        if (rule.type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) != 0
            && rule.type.compare(QLatin1String("PNG"), Qt::CaseInsensitive) != 0)
            return QStringLiteral("The page names an image of type \"%1\"; only JPG and PNG are imported.")
                .arg(rule.type.left(20));
        // A bad size costs only this picture, not the import: "auto", 0 and 20001 all end here. As
        // the rule is never added, the picture is not listed as missing either.
        if (!wOk || !hOk || rule.width <= 0 || rule.height <= 0 || rule.width > kMaxRuleSide
            || rule.height > kMaxRuleSide)
            continue; // no usable size: the picture is left out
        rules->append(rule);
    }
    return QString();
}

// Fetches the pictures the rules name into `pageFolder`, sized as the rules
// say, and the background picture when asked; the files written, and the
// pictures that could not be fetched by their names.
void writeImportedPictures(UrlLoader &loader, const QUrl &base, const QList<ImageRule> &rules, bool wantsBackground,
                           const QString &pageFolder, QStringList *imageFiles, QStringList *missingImages)
{
    for (const ImageRule &rule : std::as_const(rules)) {
        const QString fileName = rule.name + QStringLiteral("o.") + rule.type;
        const bool jpeg = rule.type.compare(QLatin1String("JPG"), Qt::CaseInsensitive) == 0;
        bool written = false;
        for (const QString &variant : {rule.name, rule.name + QStringLiteral("@2x")}) {
            const QImage image = fetchedImage(loader, childAddress(base, variant + u'.' + rule.type));
            if (image.isNull())
                continue;
            // The rule's size decides, not the picture's proportions. For a rule of 120 by 80, a
            // retina picture of 240 by 160 is stored as 120 by 80 too, with more detail to scale
            // from.
            const QImage sized = image.scaled(rule.width, rule.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QByteArray data = jpeg ? DataCentre::JPEGRepresentationOfImage(sized, 1.0f)
                                   : DataCentre::PNGRepresentationOfImage(sized);
            if (data.isEmpty())
                continue;
            QFile out(pageFolder + u'/' + fileName);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(data) == data.size())
                written = true;
        }
        // Several rules may name the same picture, so it is listed once, and a later failed fetch
        // does not report a picture as missing that an earlier rule has already written.
        if (written && !imageFiles->contains(fileName))
            imageFiles->append(fileName);
        else if (!written && !imageFiles->contains(fileName) && !missingImages->contains(rule.name))
            missingImages->append(rule.name);
    }
    if (wantsBackground) {
        // The address inside the background rule is not used: the picture is looked for under this
        // fixed name and kept in its own size, as no rule gives one.
        const QImage background = fetchedImage(loader, childAddress(base, QStringLiteral("background.PNG")));
        if (!background.isNull()) {
            const QByteArray data = DataCentre::PNGRepresentationOfImage(background);
            QFile out(pageFolder + QStringLiteral("/background.PNG"));
            if (!data.isEmpty() && out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(data) == data.size())
                imageFiles->append(QStringLiteral("background.PNG"));
        }
        if (!imageFiles->contains(QStringLiteral("background.PNG")))
            missingImages->append(QStringLiteral("background"));
    }
}

// The listing shows a page by the thumbnails its document holds, which a
// fetched page lacks: the page is read from a first packing of the working
// files and drawn beside them, so the document is packed with them. False
// with the reason when the page cannot be read: it would open as nothing.
bool drawImportedThumbnails(const QString &work, const QString &name, const QString &documentExtension, QString *error)
{
    const QString draft = work + u'/' + name + u'.' + documentExtension;
    // A failed first packing costs only the thumbnails, so the answer is true and the import goes
    // on. Only a draft that was packed but cannot be read stops it.
    if (!PagePackage::zipDocument(work + u'/' + name, draft)) {
        qCWarning(lcPageFile) << "no thumbnails for the imported page" << name << ": it could not be packed";
        return true;
    }
    SKTDocument page;
    QString why;
    const bool read = PageFileRead(page).readFromURL(draft, &why);
    if (read) {
        // The folder the draft was unpacked into must be noted before the document is pointed at
        // the working files, otherwise nothing would remember it for removal.
        const QString unpacked = page.tempSavePathLocal();
        page.setTempSavePathLocal(work);
        page.setPageName(name);
        if (!PageThumbnails(page).saveScreenshot(&why))
            qCWarning(lcPageFile) << "no thumbnails for the imported page" << name << ":" << why;
        // The paths are compared in cleaned form because removing the working folder here would
        // take away the files that the final packing still needs.
        if (!unpacked.isEmpty() && QDir::cleanPath(unpacked) != QDir::cleanPath(work))
            PagePackage::removePath(unpacked);
    } else {
        *error = why;
    }
    PagePackage::removePath(draft);
    return read;
}

} // namespace

QString PageImport::completeAddress(const QString &typed)
{
    // Text of four characters or fewer is left alone, and anything beginning with "http" counts as
    // complete. Whether the outcome is a usable address is decided later, by isHttpUrl in
    // importPage.
    const QString a = typed.trimmed();
    // The scheme is compared without regard to case: "HTTP://" is an
    // address already.
    if (a.size() > 4 && !a.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return QStringLiteral("http://") + a;
    return a;
}

bool PageImport::isPlainImageName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return plain.match(name).hasMatch();
}

QString PageImport::decodePage(const QByteArray &bytes, int encodingSegment)
{
    // A null text means the bytes do not fit the chosen encoding. A segment outside the enum is
    // treated like Ascii, through the default case.
    switch (encodingSegment) {
    case Utf8: {
        QByteArray b = bytes;
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return qtDecode(b, QStringConverter::Utf8);
    }
    case Utf16:
        // UTF-16 is made of two-byte units, so an odd count cannot be whole text and is refused
        // before decoding.
        if (bytes.size() % 2 != 0)
            return QString();
        return qtDecode(bytes, QStringConverter::Utf16);
    case Windows1251:
        return iconvDecode(bytes, "CP1251");
    case Gb18030:
        return iconvDecode(bytes, "GB18030");
    default:
        for (char c : bytes) {
            // The cast matters where char is signed: byte 0xE9 would be -23 there and pass as
            // plain ASCII.
            if (uchar(c) > 0x7F)
                return QString();
        }
        return QString::fromLatin1(bytes);
    }
}

QString PageImport::notAbleToSyncText(const QString &reason)
{
    QString text = QStringLiteral(
        "Please check to make sure:\n\n1.This page is compatible with HTML Zib\n2.You have internet connection and "
        "are able to access this URL\n3.URL is complete with file name and extension\n"
        "For example: http://www.example.com/index.html");
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text;
}

PageImport::Result PageImport::importPage(const QString &typedAddress, const Options &options)
{
    const EditionSettings &ed = EditionSettings::shared();
    Result r;
    r.address = completeAddress(typedAddress);
    // Each refusal returns a copy of the result as filled so far, so the caller still gets the
    // completed address and, once fetched, the page text along with the reason.
    auto refuse = [&r](const QString &why) {
        r.ok = false;
        r.error = why;
        qCWarning(lcPageFile).noquote() << "page import refused:" << why;
        return r;
    };

    if (!UrlLoader::isHttpUrl(r.address))
        return refuse(QStringLiteral("\"%1\" is not a web address.").arg(r.address.left(200)));
    const QUrl address(r.address, QUrl::StrictMode);

    // 3 (first half). Only page files: .html or .php, by the address alone.
    const QString rawPath = address.path(QUrl::FullyEncoded);
    const QString lastComponent = rawPath.mid(rawPath.lastIndexOf(u'/') + 1);
    const QString extension = QFileInfo(lastComponent).suffix();
    // The comparison is case-sensitive, so "Home.HTML" is refused. The suffix is what follows the
    // last dot: "Home.v2.php" counts as php.
    if (extension != QLatin1String("html") && extension != QLatin1String("php"))
        return refuse(QStringLiteral("The address does not name an .html or .php page file."));

    // The page itself, within its own time and size bounds.
    UrlLoader::Options pageOptions;
    pageOptions.timeoutMs = options.pageTimeoutMs;
    pageOptions.maxBytes = options.maxPageBytes;
    pageOptions.caFile = options.caFile;
    const UrlLoader::Result fetched = UrlLoader::get(r.address, pageOptions);
    if (!fetched.ok)
        return refuse(fetched.error);
    const QString page = decodePage(fetched.body, options.encodingSegment);
    // Stored before the null check, so a refused result also shows whether the bytes could be
    // decoded.
    r.pageText = page;
    if (page.isNull())
        return refuse(QStringLiteral("The page is not text in the chosen encoding."));

    // Only our own pages.
    QString documentExtension;
    // The extension decides the document type: html needs the web marker and becomes a page
    // document of this edition, php may carry either marker and becomes a form document.
    if (extension == QLatin1String("html")) {
        if (!page.contains(kWebDesignerMarker))
            return refuse(QStringLiteral("The page was not made with HTML Zib (it has no Generator tag of ours)."));
        documentExtension = ed.pageDocumentExtension;
    } else {
        if (!page.contains(kFormsDesignerMarker) && !page.contains(kWebDesignerMarker))
            return refuse(QStringLiteral("The page was not made with HTML Zib (it has no Generator tag of ours)."));
        documentExtension = FormPage::kDocumentType;
    }
    // An empty extension would leave the document's file name ending in a bare dot, so the import
    // stops before any path is built.
    if (documentExtension.isEmpty())
        return refuse(QStringLiteral("This edition has no page document type."));
    r.pageFileExtension = extension;

    // The image rules, checked before anything becomes a path or address.
    QList<ImageRule> rules;
    bool wantsBackground = false;
    if (const QString why = readImportImageRules(page, &rules, &wantsBackground); !why.isEmpty())
        return refuse(why);

    // The page name, and a free one when the document exists already.
    const QString ownName = DataCentre::generateNewFileName(PagePackage::pathWithoutExtension(lastComponent));
    if (ownName.isEmpty())
        return refuse(QStringLiteral("No page name can be made from the address."));
    const QString received = PagePackage::receivedPagesFolder();
    // The website folder only receives the finished document. The working files stay under the
    // received-pages folder in either case.
    const QString destinationFolder = options.websiteFolder.isEmpty() ? received : options.websiteFolder;
    QString name = ownName;
    // Numbering starts at 2: with Home and Home2 present the page becomes Home3. Only the
    // destination folder is searched.
    for (int n = 2; QFileInfo::exists(destinationFolder + u'/' + name + u'.' + documentExtension); ++n)
        name = ownName + QString::number(n);
    r.pageName = name;
    r.renamed = name != ownName;

    // The working files, in a folder of their own.
    const QString work = received + u'/' + name;
    // A successful import leaves its working folder in place, so one from an earlier import under
    // this name is cleared first. Otherwise its old pictures would be packed into the new
    // document.
    PagePackage::removePath(work);
    const QString pageFolder = work + u'/' + name;
    if (!QDir().mkpath(pageFolder))
        return refuse(QStringLiteral("The folder \"%1\" cannot be made.").arg(pageFolder));
    // For a page named Home the text becomes Home/Home.html, beside the folder Home/Home that
    // takes the pictures.
    if (!PageTextFile::writeNew(work + u'/' + name + u'.' + extension, page)) {
        PagePackage::removePath(work);
        return refuse(QStringLiteral("The page cannot be written into \"%1\".").arg(work));
    }

    // The pictures: plain, then retina (which replaces the plain one).
    UrlLoader loader;
    UrlLoader::Options imageOptions;
    imageOptions.timeoutMs = options.imageTimeoutMs;
    imageOptions.maxBytes = options.maxImageBytes;
    imageOptions.caFile = options.caFile;
    loader.setOptions(imageOptions);
    // Pictures that fail do not refuse the import. They end up in missingImages for the caller to
    // report.
    writeImportedPictures(loader, baseAddress(address), rules, wantsBackground, pageFolder, &r.imageFiles,
                          &r.missingImages);
    // This has to come after the pictures, which the thumbnails show, and before the final
    // packing, which takes the thumbnails in.
    if (QString why; !drawImportedThumbnails(work, name, documentExtension, &why)) {
        PagePackage::removePath(work);
        return refuse(QStringLiteral("The page cannot be read: %1").arg(why));
    }

    // Packed under a name nobody holds.
    QDir().mkpath(destinationFolder);
    const QString destination = destinationFolder + u'/' + name + u'.' + documentExtension;
    // The document is packed under a temporary name in the destination folder itself, so an
    // unfinished file never bears the final name and the last step is a move within one folder.
    const QString staging = destinationFolder + u'/' + QStringLiteral(".import-") + name + u'.' + documentExtension;
    PagePackage::removePath(staging);
    if (!PagePackage::zipDocument(pageFolder, staging)) {
        PagePackage::removePath(staging);
        return refuse(QStringLiteral("The page document \"%1\" cannot be written.").arg(destination));
    }
    // Another document may have taken the name since the search for a free one. A failed move is
    // therefore reported as that, and the staging file is given up.
    if (!PagePackage::movePath(staging, destination)) {
        PagePackage::removePath(staging);
        return refuse(QStringLiteral("A page document \"%1\" appeared while importing; nothing was replaced.")
                          .arg(QFileInfo(destination).fileName()));
    }
    r.documentPath = destination;
    r.intoWebsite = !options.websiteFolder.isEmpty();
    r.ok = true;
    return r;
}

bool PageImport::openImportedPage(const Result &result, SKTDocument &document, QString *error)
{
    if (!result.ok || result.documentPath.isEmpty()) {
        if (error)
            *error = result.error;
        return false;
    }
    const bool intoWebsite = result.intoWebsite;
    // Posted before the page is read: the new document is in the website's folder even if opening
    // it fails below.
    if (intoWebsite)
        NotificationCenter::defaultCenter().post(QStringLiteral("websiteUpdated"), nullptr);
    // The page is read from its new document, which is complete on disk.
    if (!PageFileRead(document).readFromURL(result.documentPath, error))
        return false;
    if (!intoWebsite) {
        // An untitled page: its first save asks for a place.
        document.setFileURL(QString());
        // Has to follow the clearing of the file URL, so the title is made for an untitled page.
        document.updateWindowTitle();
    }
    return true;
}

PageImport::Result PageImport::syncPageAction(const QString &typedAddress, const Options &options, SKTDocument &document)
{
    Result r = importPage(typedAddress, options);
    if (r.ok) {
        QString error;
        // A page that cannot be opened turns the result into a failure, but its document stays on
        // disk and documentPath still names it.
        if (!openImportedPage(r, document, &error)) {
            r.ok = false;
            r.error = error;
        }
    }
    return r;
}

void PageImport::syncPage(const QString &typedAddress, const Options &options, SKTDocument *document,
                          std::function<void(const Result &)> done)
{
    // The application object must exist when this is called, since it carries the second half over
    // to the main thread.
    QObject *mainContext = QCoreApplication::instance();
    QPointer<SKTDocument> target(document);
    // The thread outlives this call, so it captures copies. It is detached: nobody can wait for it
    // or cancel it.
    std::thread([typedAddress, options, target, done, mainContext]() {
        Result r = importPage(typedAddress, options);
        QMetaObject::invokeMethod(
            mainContext,
            [r, target, done]() mutable {
                // The document may have been closed during the fetch, in which case the guarded
                // pointer is null. The page is then not opened, yet ok stays true because its
                // document was written.
                if (r.ok && target) {
                    QString error;
                    if (!openImportedPage(r, *target, &error)) {
                        r.ok = false;
                        r.error = error;
                    }
                }
                if (done)
                    done(r);
            },
            Qt::QueuedConnection);
    }).detach();
}
