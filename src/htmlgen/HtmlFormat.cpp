/*
 * Fills format templates with typed arguments and writes numbers the same way in every locale.
 * HtmlFormat::append copies the literal runs and hands each conversion to the next argument's
 * appendTo, which converts between text and number where the two do not agree. Arguments are used
 * strictly in order; surplus ones are ignored.
 */
#include "htmlgen/HtmlFormat.h"

#include <cmath>

namespace {
void appendInteger(QString &out, qint64 v)
{
    out += QString::number(v);
}

void appendFixed(QString &out, double v, int decimals)
{
    if (std::isnan(v)) {
        out += QLatin1String("nan");
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? QLatin1String("-inf") : QLatin1String("inf");
        return;
    }
    out += QString::number(v, 'f', decimals);
}

qint64 truncatedToWhole(double v)
{
    // Converting a double outside the range of qint64 is undefined, so such values are caught
    // first. The limit 9.2e18 lies just below 2^63, about 9.223e18. In range, 2.9 gives 2 and -2.9
    // gives -2.
    if (!std::isfinite(v))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}
} // namespace

void FormatArg::appendTo(QString &out, QChar conversion, int decimals, NullText nullText) const
{
    const char c = conversion.toLatin1();
    if (const auto *ps = std::get_if<const QString *>(&m_value)) {
        // Only the address of the caller's text is held, so that text must live until formatting
        // ends. For a number conversion, text that does not parse, such as "12px", counts as 0.
        const QString &s = **ps;
        if (c == '@')
            out += s.isNull() ? HtmlFormat::nullText(nullText) : s;
        else if (c == 'd')
            appendInteger(out, s.trimmed().toLongLong());
        else
            appendFixed(out, s.trimmed().toDouble(), decimals);
    } else if (const auto *s = std::get_if<QString>(&m_value)) {
        if (c == '@')
            out += *s;
        else if (c == 'd')
            appendInteger(out, s->trimmed().toLongLong());
        else
            appendFixed(out, s->trimmed().toDouble(), decimals);
    } else if (const auto *i = std::get_if<qint64>(&m_value)) {
        if (c == 'f')
            appendFixed(out, double(*i), decimals);
        else
            appendInteger(out, *i);
    } else if (const auto *d = std::get_if<double>(&m_value)) {
        if (c == 'd')
            appendInteger(out, truncatedToWhole(*d));
        else if (c == '@')
            out += QString::number(*d, 'g', 15);
        else
            appendFixed(out, *d, decimals);
    }
}

void HtmlFormat::append(QString &out, QStringView fmt, std::initializer_list<FormatArg> args, NullText nullText)
{
    const FormatArg *next = args.begin();
    const FormatArg *end = args.end();
    const qsizetype n = fmt.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (fmt[i] != QLatin1Char('%'))
            continue;
        out += fmt.mid(runStart, i - runStart);
        qsizetype j = i + 1;
        if (j >= n) { // a lone percent sign at the end stays
            out += QLatin1Char('%');
            runStart = n;
            break;
        }
        int decimals = 6;
        if (fmt[j] == QLatin1Char('.')) {
            qsizetype k = j + 1;
            int value = 0;
            while (k < n && fmt[k].isDigit()) {
                value = value * 10 + fmt[k].digitValue();
                ++k;
            }
            // Accepts "%.02f" as two decimals. Anything else after the dot leaves j on the dot, so
            // "%.2d" is copied as it stands and takes no argument.
            if (k < n && fmt[k] == QLatin1Char('f') && k > j + 1) {
                decimals = qMin(value, 30);
                j = k;
            }
        }
        const QChar conv = fmt[j];
        if (conv == QLatin1Char('%')) {
            out += QLatin1Char('%');
        } else if (conv == QLatin1Char('@') || conv == QLatin1Char('d') || conv == QLatin1Char('f')
                   || conv == QLatin1Char('i')) {
            if (next != end) {
                next->appendTo(out, conv == QLatin1Char('i') ? QLatin1Char('d') : conv, decimals, nullText);
                ++next;
            } else {
                out += HtmlFormat::nullText(nullText); // more conversions than arguments
            }
        } else { // not a conversion we know: keep the text as it stands
            out += fmt.mid(i, j - i + 1);
        }
        // Resumes after the conversion, so the second sign of "%%" does not start a new one.
        i = j;
        runStart = j + 1;
    }
    if (runStart < n)
        out += fmt.mid(runStart);
}

QString HtmlFormat::format(QStringView fmt, std::initializer_list<FormatArg> args, NullText nullText)
{
    QString out;
    out.reserve(fmt.size() + 64);
    append(out, fmt, args, nullText);
    return out;
}

QString HtmlFormat::trimSpacesAndTabs(const QString &text)
{
    qsizetype a = 0, b = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (a < b && blank(text[a]))
        ++a;
    // The bound b > a matters for all-blank text: the first loop has already moved a to the end,
    // and the result is empty.
    while (b > a && blank(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}
