// The clipboard block: an array of PropertyDictionary values in a plain,
// self-describing JSON form. Strings, numbers and booleans are JSON values;
// data, dates and dictionaries are tagged objects ({"$data": base64},
// {"$date": ISO 8601}, {"$map": {...}}); arrays are arrays. Colours travel as
// their archive data, images as PNG data, cell records as dictionaries.
#include "model/SKTGraphic.h"

#include "edition/EditionSettings.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTTable.h"
#include "platform/Logging.h"

#include "platform/StringTables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The encoder writes these tags and decode() looks for the same ones, so changing a tag makes
// blocks already on the clipboard unreadable.
const QString kData = QStringLiteral("$data");
const QString kDate = QStringLiteral("$date");
const QString kMap = QStringLiteral("$map");

// Declared ahead because maps and values encode each other recursively.
std::optional<QJsonValue> encodeClipboardValue(const QVariant &v);

// One value without a plain form fails the whole map, and through the recursion the whole block.
// The wrapper keeps property keys apart from tags: a map holding a key "$data" becomes {"$map":
// {"$data": ...}}, and decode() checks for tags only on the outer object.
std::optional<QJsonValue> encodeClipboardMap(const QVariantMap &map)
{
    QJsonObject o;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        std::optional<QJsonValue> e = encodeClipboardValue(it.value());
        if (!e)
            return std::nullopt;
        o.insert(it.key(), *e);
    }
    return QJsonObject{{kMap, o}};
}

// Null records are skipped, so the array can be shorter than the list.
template <class Ptr>
QJsonValue encodeRecords(const QList<Ptr> &records)
{
    QJsonArray a;
    for (const Ptr &r : records) {
        if (r)
            a.append(*encodeClipboardMap(r->toVariantMap()));
    }
    return a;
}

// Returns nullopt for a type that has no plain form here, an invalid QVariant included, instead of
// writing a null that would be lost on reading.
std::optional<QJsonValue> encodeClipboardValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return QJsonValue(v.toString());
    case QMetaType::Bool: return QJsonValue(v.toBool());
    // JSON has a single number type, so the integer kinds come back from decode() as doubles: an
    // int 5 returns as 5.0. Whole numbers beyond 2^53 lose their last digits.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return QJsonValue(v.toDouble());
    case QMetaType::QByteArray:
        return QJsonObject{{kData, QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
        // Converted to UTC so that the moment survives a paste under another time zone.
        return QJsonObject{{kDate, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QVariantMap: return encodeClipboardMap(v.toMap());
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &e : v.toList()) {
            std::optional<QJsonValue> j = encodeClipboardValue(e);
            if (!j)
                return std::nullopt;
            a.append(*j);
        }
        return a;
    }
    default: break;
    }
    // These list types get their ids at run time, so they cannot be case labels above. They do not
    // come back as the same type: decode() yields a plain list of maps.
    if (v.metaType() == QMetaType::fromType<myTextViewList>())
        return encodeRecords(v.value<myTextViewList>());
    if (v.metaType() == QMetaType::fromType<TransformViewList>())
        return encodeRecords(v.value<TransformViewList>());
    return std::nullopt;
}

// Anything of an unexpected form decodes to an invalid value, which the
// readers treat as absent.
QVariant decode(const QJsonValue &j)
{
    switch (j.type()) {
    case QJsonValue::String: return j.toString();
    case QJsonValue::Bool: return j.toBool();
    case QJsonValue::Double: return j.toDouble();
    case QJsonValue::Array: {
        QVariantList l;
        for (const QJsonValue &e : j.toArray()) {
            QVariant d = decode(e);
            // Undecodable elements are dropped and later ones move up: [1, null, 2] gives a list
            // of two.
            if (d.isValid())
                l.append(d);
        }
        return l;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        // A tagged object has exactly one key. An object with more keys, or with one unknown key,
        // is rejected rather than guessed at.
        if (o.size() != 1)
            return {};
        if (o.contains(kData) && o.value(kData).isString()) {
            // A single bad character rejects the whole string, so damaged data counts as absent
            // instead of arriving shortened.
            auto r = QByteArray::fromBase64Encoding(o.value(kData).toString().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
            return r ? QVariant(*r) : QVariant();
        }
        if (o.contains(kDate) && o.value(kDate).isString()) {
            const QDateTime d = QDateTime::fromString(o.value(kDate).toString(), Qt::ISODateWithMs);
            return d.isValid() ? QVariant(d) : QVariant();
        }
        if (o.contains(kMap) && o.value(kMap).isObject()) {
            QVariantMap m;
            const QJsonObject inner = o.value(kMap).toObject();
            for (auto it = inner.constBegin(); it != inner.constEnd(); ++it) {
                QVariant d = decode(it.value());
                // Leaving the key out lets the reader fall back to the property's default for
                // absent keys.
                if (d.isValid())
                    m.insert(it.key(), d);
            }
            return m;
        }
        return {};
    }
    default: return {};
    }
}

QString lookupError(const QString &key, const QString &fallback)
{
    return StringTables::localized(key, QStringLiteral("SKTError"), fallback);
}

} // namespace

// The texts are looked up by keys built from the code: code 3 uses "description3" and
// "failureReason3".
SKTError SKTErrorForCode(int code)
{
    SKTError e;
    e.domain = SKTErrorDomain;
    e.code = code;
    e.localizedDescription =
        lookupError(QStringLiteral("description%1").arg(code),
                    QStringLiteral("Sketch could not complete the operation because an unknown error occurred."));
    e.localizedFailureReason =
        lookupError(QStringLiteral("failureReason%1").arg(code), QStringLiteral("An unknown error occurred."));
    return e;
}

// All or nothing: one value that cannot be encoded gives nullopt and a log line, so a paste never
// meets a partly copied selection.
std::optional<QByteArray> SKTGraphic::pasteboardDataWithGraphics(const SKTGraphicList &graphics)
{
    QJsonArray block;
    for (const PropertyDictionary &d : propertiesWithGraphics(graphics)) {
        std::optional<QJsonValue> j = encodeClipboardValue(d);
        if (!j) {
            qCWarning(lcModel) << "a graphic's dictionary has a value without a plain form; nothing copied";
            return std::nullopt;
        }
        block.append(*j);
    }
    return QJsonDocument(block).toJson(QJsonDocument::Compact);
}

// Only data that is not JSON, or whose top level is not an array, is an error. Bad entries inside
// a valid array are dropped later, so a successful result can still be an empty list. The error
// pointer may be null.
std::optional<SKTGraphicList> SKTGraphic::graphicsWithPasteboardData(const QByteArray &data, SKTError *error,
                                                                     const std::optional<QString> &onPage)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        if (error)
            *error = SKTErrorForCode(SKTUnknownPasteboardReadError);
        return std::nullopt;
    }
    QVariantList dictionaries;
    for (const QJsonValue &e : doc.array())
        dictionaries.append(decode(e));
    return graphicsWithPropertiesPasted(dictionaries, onPage);
}

// Keeps the order of the dictionaries but skips entries that are not maps, have no string
// className or produce no graphic, so positions in the result need not match those in the input.
SKTGraphicList SKTGraphic::graphicsWithPropertiesPasted(const QVariantList &dictionaries,
                                                        const std::optional<QString> &onPage)
{
    const bool responsive = EditionSettings::shared().responsiveMode;
    SKTGraphicList out;
    for (const QVariant &entry : dictionaries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        // Works on a copy, so the overrides below leave the caller's list alone. They must be in
        // place before graphicWithProperties() reads the dictionary.
        PropertyDictionary d = entry.toMap();
        const QVariant cls = d.value(QStringLiteral("className"));
        if (!SKTForms::isString(cls))
            continue;
        const QString className = cls.toString();
        // Group numbers are read from a dictionary but not written to one, so in responsive mode a
        // pasted section gets its number here. A string will do, as the property is read by
        // integer conversion.
        if (responsive && className == QLatin1String("SKTTable")
            && d.value(QStringLiteral("gridType")).toString() == QLatin1String("section"))
            d.insert(QStringLiteral("groupNumber"), QStringLiteral("-8888"));
        // A pasted object is the page's own: one copied from the base
        // template would otherwise stay unselectable there and be saved as
        // the base template's.
        if (onPage)
            d.insert(QStringLiteral("templateName"), *onPage);
        if (SKTGraphicPtr g = graphicWithProperties(className, d, onPage))
            out.append(g);
    }
    return out;
}
