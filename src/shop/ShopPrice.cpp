/*
 * Turns a typed amount into a plain number and that number back into text with two decimals.
 * normalized chains read and stored, so in a locale with a decimal comma "4,9" becomes "4.90".
 */
#include "shop/ShopPrice.h"

#include <cmath>

namespace ShopPrice {

std::optional<double> read(const QString &typed, const QLocale &locale)
{
    const QString text = typed.trimmed();
    const QString point = locale.decimalPoint();
    QString plain;
    bool separator = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits pass; digits of other scripts make the whole text unreadable.
        if (c >= u'0' && c <= u'9') {
            plain += c;
        } else if (!separator && (c == u'.' || QStringView(text).sliced(i).startsWith(point))) {
            separator = true;
            plain += u'.';
            // A locale's separator may be longer than one character; the loop's own step covers
            // the first.
            if (c != u'.')
                i += point.size() - 1;
        } else {
            return std::nullopt;
        }
    }
    if (plain.isEmpty() || plain == QStringLiteral("."))
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString stored(double amount)
{
    return QString::number(std::round(amount * 100.0) / 100.0, 'f', 2);
}

QString normalized(const QString &typed, const QLocale &locale)
{
    const auto amount = read(typed, locale);
    return amount ? stored(*amount) : QString();
}

} // namespace ShopPrice
