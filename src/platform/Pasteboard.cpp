/*
 * Puts typed data into, and reads it from, one of three backings: the system clipboard, an owned
 * QMimeData that collects a drag, or the borrowed data of a drop. Readers get the backing from
 * current(), while data is added through Private::add(), which refuses a drop's data. Type names
 * become MIME types on the way in and are turned back through a table that the whole process
 * shares under a mutex. The change count rises when contents are replaced or emptied, not when
 * data is added to them.
 */
#include "platform/Pasteboard.h"
#include "platform/Logging.h"
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>

namespace {

// File names exactly as given (they need not be paths); text/uri-list carries
// the absolute ones for other programs.
const QString kFileNamesMime = QStringLiteral("application/x-zib-file-names");
const QString kQtImageMime = QStringLiteral("application/x-qt-image");


bool isMimeType(const QString &type)
{
    // Both sides of the slash need at least one character and spaces do not match, so "text/plain"
    // passes while "Quillane Text Box" becomes a private type.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&^_.+-]*/[A-Za-z0-9!#$&^_.+-]+$"));
    return re.match(type).hasMatch();
}

// The caller owns the copy. A null source gives an empty one, so add() can fill a clipboard that
// has nothing to offer.
QMimeData *copyOf(const QMimeData *source)
{
    auto *copy = new QMimeData;
    if (!source)
        return copy;
    for (const QString &f : source->formats()) {
        // The picture is carried over as image data below, so its Qt-internal format is not copied
        // as bytes.
        if (f == kQtImageMime)
            continue;
        copy->setData(f, source->data(f));
    }
    if (source->hasImage())
        copy->setImageData(source->imageData());
    return copy;
}

QByteArray encodePasteboardImage(const QImage &image, const char *format)
{
    if (image.isNull())
        return {};
    // Support for a format can depend on the installed image plugins; without a writer for it the
    // result is empty, as for a null image.
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(format)))
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return out;
}

} // namespace

struct Pasteboard::Private {
    Kind kind = Kind::Owned;
    std::unique_ptr<QMimeData> owned;
    // Borrowed from the caller of forMimeData() and not deleted here.
    const QMimeData *external = nullptr;
    qint64 changeCount = 0;
    // True while add() replaces the clipboard's data, so that a dataChanged emitted during that
    // call is not counted.
    bool selfUpdate = false;
    QMetaObject::Connection clipboardConnection;

    // An emptied owned board counts as a change like any other.
    void renewOwned()
    {
        owned = std::make_unique<QMimeData>();
        ++changeCount;
    }

    // The clipboard owns its data, so it takes a filled copy; a drop's data
    // stays as it came.
    template <class Fill>
    bool add(Fill fill)
    {
        switch (kind) {
        case Kind::Clipboard: {
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (!clipboard)
                return false;
            // setMimeData() replaces everything on the clipboard, so the present contents are
            // copied first and the new item joins them.
            QMimeData *next = copyOf(clipboard->mimeData());
            fill(*next);
            selfUpdate = true;
            clipboard->setMimeData(next);
            selfUpdate = false;
            return true;
        }
        case Kind::Owned:
            fill(*owned);
            return true;
        case Kind::External:
            return false;
        }
        return false;
    }
};

// Dashes left at the ends are dropped: " (Big) Box! " becomes "-big-box-" and then "big-box". A
// name with no usable character, such as "!!!", ends up as "application/x-zib-type".
QString Pasteboard::mimeTypeForType(const QString &type)
{
    if (isMimeType(type))
        return type.toLower();
    QString slug = type.toLower();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    const QString mime = QStringLiteral("application/x-zib-") + (slug.isEmpty() ? QStringLiteral("type") : slug);
    QMutexLocker lock(&s_namesMutex);
    // Names that differ only in case or punctuation share one MIME type, and typeForMimeType()
    // then gives back the one passed last.
    s_privateNames.insert(mime, type);
    return mime;
}

QString Pasteboard::typeForMimeType(const QString &mimeType)
{
    QMutexLocker lock(&s_namesMutex);
    return s_privateNames.value(mimeType, mimeType);
}

QMutex Pasteboard::s_namesMutex;
QHash<QString, QString> Pasteboard::s_privateNames;

Pasteboard::Pasteboard() : Pasteboard(Kind::Owned) {}

Pasteboard::Pasteboard(Kind kind) : d(std::make_unique<Private>())
{
    d->kind = kind;
    if (kind == Kind::Owned)
        d->owned = std::make_unique<QMimeData>();
}

Pasteboard::~Pasteboard()
{
    if (d->clipboardConnection)
        QObject::disconnect(d->clipboardConnection);
}

Pasteboard &Pasteboard::general()
{
    // Built once and kept for the life of the process. The QGuiApplication must exist before the
    // first call, because without a clipboard at that moment dataChanged is not connected and
    // later changes go uncounted.
    static Pasteboard *board = [] {
        auto *b = new Pasteboard(Kind::Clipboard);
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            Private *p = b->d.get();
            b->d->clipboardConnection = QObject::connect(clipboard, &QClipboard::dataChanged, [p] {
                if (!p->selfUpdate)
                    ++p->changeCount;
            });
        }
        return b;
    }();
    return *board;
}

std::unique_ptr<Pasteboard> Pasteboard::forMimeData(const QMimeData *data)
{
    // std::make_unique could not call this constructor, which is private.
    std::unique_ptr<Pasteboard> b(new Pasteboard(Kind::External));
    b->d->external = data;
    return b;
}

const QMimeData *Pasteboard::current() const
{
    switch (d->kind) {
    case Kind::Clipboard: {
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData() : nullptr;
    }
    case Kind::Owned:
        return d->owned.get();
    case Kind::External:
        return d->external;
    }
    return nullptr;
}

// The types themselves are not stored as contents: the board is only emptied, and a declared type
// shows up in types() once data has been set for it.
qint64 Pasteboard::declareTypes(const QStringList &types)
{
    for (const QString &t : types)
        mimeTypeForType(t); // remembers the private names for types()
    switch (d->kind) {
    case Kind::Clipboard:
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setMimeData(new QMimeData); // counted by dataChanged
        break;
    case Kind::Owned:
        d->renewOwned();
        break;
    case Kind::External:
        qCWarning(lcPlatform) << "pasteboard: a drop's data cannot be changed";
        break;
    }
    return d->changeCount;
}

bool Pasteboard::setData(const QByteArray &data, const QString &type)
{
    const QString mime = mimeTypeForType(type);
    return d->add([&](QMimeData &m) { m.setData(mime, data); });
}

bool Pasteboard::setString(const QString &string, const QString &type)
{
    return setData(string.toUtf8(), type);
}

bool Pasteboard::setFileNames(const QStringList &names)
{
    QJsonArray list;
    QList<QUrl> urls;
    for (const QString &n : names) {
        list.append(n);
        if (n.startsWith(QLatin1Char('/')))
            urls.append(QUrl::fromLocalFile(n));
    }
    if (!setData(QJsonDocument(list).toJson(QJsonDocument::Compact), kFileNamesMime))
        return false;
    QByteArray uriList;
    for (const QUrl &u : urls)
        uriList += u.toEncoded() + "\r\n";
    // With no absolute path among the names the URI list is left out, which still counts as
    // success.
    return urls.isEmpty() || setData(uriList, FileNamesType);
}

bool Pasteboard::setImage(const QImage &image)
{
    if (image.isNull())
        return false;
    const QByteArray png = encodePasteboardImage(image, "png");
    // A PNG that could not be encoded is left out, and the picture is then offered as image data
    // alone.
    return d->add([&](QMimeData &m) {
        m.setImageData(image);
        if (!png.isEmpty())
            m.setData(PNGType, png);
    });
}

QStringList Pasteboard::types() const
{
    QStringList out;
    const QMimeData *data = current();
    if (!data)
        return out;
    for (const QString &f : data->formats()) {
        if (f == kQtImageMime)
            continue;
        // The private list is reported under the public file type, and only once even when a URI
        // list stands beside it.
        if (f == kFileNamesMime) {
            if (!out.contains(FileNamesType))
                out.append(FileNamesType);
            continue;
        }
        const QString t = typeForMimeType(f);
        if (!out.contains(t))
            out.append(t);
    }
    // A picture put up without PNG bytes is listed as PNG at the end, since dataForType() can make
    // them from it.
    if (data->hasImage() && !out.contains(PNGType))
        out.append(PNGType);
    return out;
}

QString Pasteboard::availableTypeFromArray(const QStringList &wanted) const
{
    // Named first: contents another process put up carry our private MIME
    // types, which types() reads back as names only once this process knows them.
    QStringList names;
    for (const QString &t : wanted)
        names.append(typeForMimeType(mimeTypeForType(t)));
    const QStringList offered = types();
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        // The order of `wanted` decides, not the order on offer, and the caller gets its own
        // spelling back: "IMAGE/PNG" is found as "image/png" and returned as "IMAGE/PNG".
        if (offered.contains(names.at(i)) || offered.contains(wanted.at(i)))
            return wanted.at(i);
    }
    return {};
}

QByteArray Pasteboard::dataForType(const QString &type) const
{
    const QMimeData *data = current();
    if (!data)
        return {};
    const QString mime = mimeTypeForType(type);
    // Bytes put up under the type itself come before any made from the picture, so they arrive
    // unchanged.
    if (data->hasFormat(mime))
        return data->data(mime);
    if ((mime == PNGType || mime == TIFFType) && data->hasImage())
        return encodePasteboardImage(qvariant_cast<QImage>(data->imageData()), mime == PNGType ? "png" : "tiff");
    return {};
}

QString Pasteboard::stringForType(const QString &type) const
{
    const QMimeData *data = current();
    if (!data)
        return {};
    // QMimeData decodes plain text itself; other types are read as UTF-8, which is what
    // setString() writes.
    if (mimeTypeForType(type) == StringType)
        return data->hasText() ? data->text() : QString();
    return QString::fromUtf8(dataForType(type));
}

QStringList Pasteboard::fileNames() const
{
    const QMimeData *data = current();
    QStringList out;
    if (!data)
        return out;
    // The private list comes first because the URI list lacks the names that are not absolute
    // paths. Without it, URLs that are not local files are dropped.
    if (data->hasFormat(kFileNamesMime)) {
        for (const QJsonValue &v : QJsonDocument::fromJson(data->data(kFileNamesMime)).array())
            if (v.isString())
                out.append(v.toString());
        return out;
    }
    for (const QUrl &u : data->urls())
        if (u.isLocalFile())
            out.append(u.toLocalFile());
    return out;
}

QImage Pasteboard::image() const
{
    const QMimeData *data = current();
    if (!data)
        return {};
    if (data->hasImage()) {
        const QImage img = qvariant_cast<QImage>(data->imageData());
        // Image data that does not convert to a QImage is not the end: the encoded forms are tried
        // in turn, and the first that decodes is used.
        if (!img.isNull())
            return img;
    }
    for (const QString &mime : {PNGType, TIFFType, JPEGType}) {
        if (data->hasFormat(mime)) {
            const QImage img = QImage::fromData(data->data(mime));
            if (!img.isNull())
                return img;
        }
    }
    return {};
}

qint64 Pasteboard::changeCount() const
{
    return d->changeCount;
}

void Pasteboard::clearContents()
{
    switch (d->kind) {
    case Kind::Clipboard:
        // selfUpdate is not set here, so the dataChanged this raises is counted as a change.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->clear();
        break;
    case Kind::Owned:
        d->renewOwned();
        break;
    case Kind::External:
        break;
    }
}

QMimeData *Pasteboard::takeMimeData()
{
    if (d->kind != Kind::Owned)
        return nullptr;
    // Ownership passes to the caller. A new object must take its place at once, because add() uses
    // `owned` without checking it for null.
    QMimeData *out = d->owned.release();
    d->renewOwned();
    return out;
}
