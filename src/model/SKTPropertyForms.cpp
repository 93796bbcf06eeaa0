#include "model/SKTPropertyForms.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

namespace SKTForms {

namespace {

QString shortest(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QList<double> numbersIn(const QString &s)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    QList<double> out;
    auto it = number.globalMatch(s);
    while (it.hasNext())
        out.append(it.next().captured(0).toDouble());
    return out;
}

// Leading number of a string, as the lenient conversions read it.
double leadingNumber(const QString &s, bool integer)
{
    int i = 0;
    const int n = s.size();
    while (i < n && s.at(i).isSpace())
        ++i;
    const int start = i;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+'))
        ++i;
    const int digitsStart = i;
    while (i < n && s.at(i).isDigit())
        ++i;
    bool haveDigits = i > digitsStart;
    if (!integer) {
        if (i < n && s.at(i) == u'.') {
            ++i;
            const int fracStart = i;
            while (i < n && s.at(i).isDigit())
                ++i;
            haveDigits = haveDigits || i > fracStart;
        }
        if (haveDigits && i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
            int j = i + 1;
            if (j < n && (s.at(j) == u'-' || s.at(j) == u'+'))
                ++j;
            const int expStart = j;
            while (j < n && s.at(j).isDigit())
                ++j;
            if (j > expStart)
                i = j;
        }
    }
    if (!haveDigits)
        return 0;
    // A plain whole number of up to 15 ASCII digits is exact as a double:
    // read it here, without the general conversion (most values of a read
    // page are such numbers).
    if (i - digitsStart <= 15) {
        double whole = 0;
        int k = digitsStart;
        for (; k < i && s.at(k).unicode() >= u'0' && s.at(k).unicode() <= u'9'; ++k)
            whole = whole * 10 + (s.at(k).unicode() - u'0');
        if (k == i)
            return s.at(start) == u'-' ? -whole : whole;
    }
    return QStringView(s).mid(start, i - start).toDouble();
}

} // namespace

QString stringFromRect(const QRectF &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(shortest(r.x()), shortest(r.y()), shortest(r.width()), shortest(r.height()));
}

QRectF rectFromString(const QString &s)
{
    const QList<double> n = numbersIn(s);
    if (n.size() != 4)
        return {};
    return QRectF(n[0], n[1], n[2], n[3]);
}

QString stringFromPoint(const QPointF &p)
{
    return QStringLiteral("{%1, %2}").arg(shortest(p.x()), shortest(p.y()));
}

QPointF pointFromString(const QString &s)
{
    const QList<double> n = numbersIn(s);
    if (n.size() != 2)
        return {};
    return QPointF(n[0], n[1]);
}

QString intString(qint64 v)
{
    return QString::number(v);
}

QString fractionString(double v)
{
    return QString::asprintf("%f", v);
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

bool isString(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool isData(const QVariant &v)
{
    return v.typeId() == QMetaType::QByteArray;
}

int toInt(const QVariant &v)
{
    double d = 0;
    if (isNumber(v))
        d = v.toDouble();
    else if (isString(v))
        d = leadingNumber(v.toString(), true);
    else
        return 0;
    if (!(d == d))
        return 0;
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return -2147483647 - 1;
    return int(d);
}

double toDouble(const QVariant &v)
{
    if (isNumber(v))
        return v.toDouble();
    if (isString(v))
        return leadingNumber(v.toString(), false);
    return 0;
}

QByteArray archiveColor(const QColor &c)
{
    if (!c.isValid())
        return {};
    const QRgba64 rgba = c.rgba64();
    return QByteArrayLiteral("rgba64:")
        + QByteArray::number(rgba.red(), 16).rightJustified(4, '0')
        + QByteArray::number(rgba.green(), 16).rightJustified(4, '0')
        + QByteArray::number(rgba.blue(), 16).rightJustified(4, '0')
        + QByteArray::number(rgba.alpha(), 16).rightJustified(4, '0');
}

QColor unarchiveColor(const QByteArray &data)
{
    static const QByteArray prefix = QByteArrayLiteral("rgba64:");
    if (!data.startsWith(prefix) || data.size() != prefix.size() + 16)
        return {};
    quint16 parts[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        parts[i] = quint16(data.mid(prefix.size() + 4 * i, 4).toUInt(&ok, 16));
        if (!ok)
            return {};
    }
    return QColor::fromRgba64(parts[0], parts[1], parts[2], parts[3]);
}

QByteArray archiveImage(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QImage unarchiveImage(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide
        || qint64(size.width()) * size.height() > kMaxImagePixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace SKTForms
