#include "htmlgen/HtmlEscape.h"

#include "model/PageMarkerText.h"

#include <QUrl>

QString HtmlEscape::escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

QString HtmlEscape::escapeAttribute(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

namespace {

struct Entity
{
    QLatin1String entity;
    QChar c;
};

// One pass, so "&amp;lt;" stays "&lt;": decoding is the exact inverse of
// escaping.
template <size_t N>
QString decodeEntities(const QString &text, const Entity (&table)[N])
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            bool matched = false;
            for (const Entity &e : table) {
                if (view.mid(i).startsWith(e.entity)) {
                    out += e.c;
                    i += e.entity.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

QString HtmlEscape::unescapeText(const QString &text)
{
    static const Entity table[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&#39;"), QLatin1Char('\'')},
    };
    return decodeEntities(text, table);
}

QString HtmlEscape::unescapeBodyText(const QString &text)
{
    static const Entity table[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},     {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},      {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&#39;"), QLatin1Char('\'')},    {QLatin1String("&copy;"), QChar(0x00A9)},
        {QLatin1String("&reg;"), QChar(0x00AE)},        {QLatin1String("&pound;"), QChar(0x00A3)},
    };
    return decodeEntities(text, table);
}

QString HtmlEscape::escapeRuleValue(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '%': out += QLatin1String("%25"); break;
        case ';': out += QLatin1String("%3B"); break;
        case '{': out += QLatin1String("%7B"); break;
        case '}': out += QLatin1String("%7D"); break;
        case '<': out += QLatin1String("%3C"); break;
        case '>': out += QLatin1String("%3E"); break;
        case '\r': out += QLatin1String("%0D"); break;
        case '\n': out += QLatin1String("%0A"); break;
        default: out += c;
        }
    }
    return out;
}

QString HtmlEscape::unescapeRuleValue(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < n) {
            const QString hex = text.mid(i + 1, 2).toUpper();
            QChar c;
            if (hex == QLatin1String("25")) c = QLatin1Char('%');
            else if (hex == QLatin1String("3B")) c = QLatin1Char(';');
            else if (hex == QLatin1String("7B")) c = QLatin1Char('{');
            else if (hex == QLatin1String("7D")) c = QLatin1Char('}');
            else if (hex == QLatin1String("3C")) c = QLatin1Char('<');
            else if (hex == QLatin1String("3E")) c = QLatin1Char('>');
            else if (hex == QLatin1String("0D")) c = QLatin1Char('\r');
            else if (hex == QLatin1String("0A")) c = QLatin1Char('\n');
            if (!c.isNull()) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString HtmlEscape::escapeMarkerValue(const QString &text, bool keepLineBreaks)
{
    return PageMarkerText::encodeMarkerValue(text, keepLineBreaks);
}

QString HtmlEscape::unescapeMarkerValue(const QString &text)
{
    return PageMarkerText::decodeMarkerValue(text);
}

QString HtmlEscape::escapeUrlPathComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool HtmlEscape::isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String("(null)") || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return !name.contains(QLatin1String(".."));
}

bool HtmlEscape::isIdToken(const QString &name)
{
    if (name.isEmpty() || !(name[0].isLetter() && name[0].unicode() < 0x80))
        return false;
    for (QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

void HtmlEscape::applyEntityTable(QString &text)
{
    static const struct { char16_t c; const char16_t *replacement; } table[] = {
        {0x00A9, u"&copy;"}, {0x00AE, u"&reg;"},  {0x2019, u"'"},     {0x2014, u"-"},
        {0x2018, u"'"},      {0x201C, u"\""},     {0x201D, u"\""},    {0x00A3, u"&pound;"},
        {0x00A2, u"&cent;"}, {0x00A5, u"&yen;"},  {0x20AC, u"&euro;"}, {0x00BF, u"&iquest;"},
    };
    bool any = false;
    for (QChar c : std::as_const(text)) {
        const ushort u = c.unicode();
        if (u >= 0xA2 && (u <= 0xBF || (u >= 0x2014 && u <= 0x20AC))) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    for (const auto &e : table)
        text.replace(QChar(e.c), QString::fromUtf16(e.replacement));
}
