// File names, the upload filter for page images, bundle texts, sorting by
// key, network reachability and the time of day in the log.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/Reachability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>

namespace {

const QLatin1String kFileNameCharacters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-");
// Leaves room for an extension and "@2x" within the usual 255-byte limit
// of a file name.
constexpr qsizetype kMaxFileNameBytes = 200;

const QLatin1String kSubmitImage("submit.png");
const QLatin1String kSubmitImage2x("submit@2x.png");
const QLatin1String kRetinaMarker("@2x");
// A full-size copy of "name.ext" is stored as "nameo.ext".
const QLatin1String kFullSizeMarker("o.");

bool isRemovedByPlainNaming(char32_t ucs4)
{
    if (QChar::isSpace(ucs4))
        return true;
    if (QChar::isNonCharacter(ucs4))
        return true;
    switch (QChar::category(ucs4)) {
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate: // a lone half of a pair
    case QChar::Other_Control:   // NUL and other controls cannot live in a path
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

QString keepFileNameCharacters(const QString &title)
{
    QString name;
    for (QChar c : title)
        if (kFileNameCharacters.contains(c))
            name.append(c);
    return name;
}

QString removePlainNamingCharacters(const QString &title)
{
    QString name;
    const QList<uint> codePoints = title.toUcs4();
    for (uint cp : codePoints)
        if (!isRemovedByPlainNaming(cp) && DataCentre::isPageNameCharacter(cp))
            name.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1));
    return name;
}

// Cuts a name to at most kMaxFileNameBytes of UTF-8 without splitting a
// character.
QString limitLength(const QString &name)
{
    if (name.toUtf8().size() <= kMaxFileNameBytes)
        return name;
    QString cut;
    qsizetype bytes = 0;
    for (uint cp : name.toUcs4()) {
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1);
        bytes += ch.toUtf8().size();
        if (bytes > kMaxFileNameBytes)
            break;
        cut.append(ch);
    }
    return cut;
}

} // namespace

QString DataCentre::generateNewFileName(const QString &title)
{
    return generateNewFileName(title, EditionSettings::shared().plainDocumentNaming);
}

QString DataCentre::generateNewFileName(const QString &title, bool plainDocumentNaming)
{
    if (title.isEmpty())
        return QString(""); // callers test for the empty name
    QString name = plainDocumentNaming ? removePlainNamingCharacters(title) : keepFileNameCharacters(title);
    // The name becomes a path component: never hidden, never "." or "..".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = limitLength(name);
    if (name.isEmpty())
        name = QLatin1String(kFallbackFileName);
    return name;
}

bool DataCentre::isPageNameCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == '@' || c == '.';
    return QChar::isPrint(c) && !QChar::isSpace(c) && !QChar::isNonCharacter(c);
}

bool DataCentre::isPageFileName(const QString &baseName)
{
    return !baseName.isEmpty() && generateNewFileName(baseName) == baseName;
}

bool DataCentre::shouldUploadThisImage(const QString &filePath)
{
    // Only the answer matters here: nothing on disk is touched.
    const QString name = QFileInfo(filePath).fileName();
    if (name == kSubmitImage || name == kSubmitImage2x)
        return false;
    if (!name.contains(kRetinaMarker) && name.contains(kFullSizeMarker))
        return !isThere2xImage(filePath);
    return true;
}

bool DataCentre::isThere2xImage(const QString &filePath)
{
    const QFileInfo info(filePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    // "nameo.ext" is the full-size copy of "name.ext", whose retina variant
    // is "name@2x.ext". Only that one trailing "o" marks the copy.
    if (!stem.endsWith(u'o') || stem.size() < 2)
        return false;
    const QString variant = stem.chopped(1) + kRetinaMarker + extension;
    return QFileInfo::exists(info.dir().filePath(variant));
}

QString DataCentre::readBundleFile(const QString &name, const QString &type)
{
    const QString path = Bundle::pathForResource(name, type);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString();
    if (text.isNull())
        text = QString(""); // an empty resource is text, not a missing one
    return text;
}

QVariant DataCentre::valueForKeyPath(const QVariant &value, const QString &keyPath)
{
    QVariant current = value;
    for (const QString &key : keyPath.split(u'.')) {
        if (current.typeId() == QMetaType::QVariantMap)
            current = current.toMap().value(key);
        else if (current.typeId() == QMetaType::QVariantHash)
            current = current.toHash().value(key);
        else
            return QVariant();
    }
    return current;
}

int DataCentre::compareSortKeys(const QVariant &a, const QVariant &b)
{
    const bool aMissing = !a.isValid() || a.isNull();
    const bool bMissing = !b.isValid() || b.isNull();
    if (aMissing || bMissing)
        return aMissing == bMissing ? 0 : (aMissing ? -1 : 1);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    if (order == QPartialOrdering::Equivalent)
        return 0;
    // Values of unrelated types: by their text.
    const int c = QString::compare(a.toString(), b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool DataCentre::isInternetConnection()
{
    return Reachability::isDefaultRouteReachable();
}

void DataCentre::printCurrentTime()
{
    qCInfo(lcEdition).noquote() << QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}
