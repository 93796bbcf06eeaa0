/*
 * Turns user text into forms that can stand in element content, attributes, rules, meta values and
 * addresses, and reads most of them back. The entity forms share two helpers, encodeEntities and
 * decodeEntities, which differ only by the table they are given; marker values are handed to
 * PageMarkerText. Each text must be escaped once and decoded once with the matching pair, because
 * the escape character is itself escaped. The name checks and applyEntityTable stand apart and
 * have no inverse.
 */
#include "htmlgen/HtmlEscape.h"

#include "model/PageMarkerText.h"

#include <QUrl>

#include <algorithm>
#include <span>
#include <vector>

namespace {

struct Entity
{
    QLatin1String entity;
    QChar c;
};

// Each form's one table serves both ways, so escaping and decoding cannot
// drift apart.
const Entity kAttributeEntities[] = {
    {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&lt;"), QLatin1Char('<')},
    {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&quot;"), QLatin1Char('"')},
    {QLatin1String("&#39;"), QLatin1Char('\'')},
};
// Element content needs only the first three.
const std::span<const Entity> kTextEntities = std::span(kAttributeEntities).first(3);

const Entity kBodyTextEntities[] = {
    {QLatin1String("&copy;"), QChar(0x00A9)},
    {QLatin1String("&reg;"), QChar(0x00AE)},
    {QLatin1String("&pound;"), QChar(0x00A3)},
};

// The numbers are the decimal code points, so 0x2028 is 8232. The closing semicolon is part of
// each entry, which keeps "&#13;" from matching the start of "&#133;".
const Entity kLineBreakEntities[] = {
    {QLatin1String("&#10;"), QChar(0x0a)},   {QLatin1String("&#11;"), QChar(0x0b)},
    {QLatin1String("&#12;"), QChar(0x0c)},   {QLatin1String("&#13;"), QChar(0x0d)},
    {QLatin1String("&#133;"), QChar(0x85)},  {QLatin1String("&#8232;"), QChar(0x2028)},
    {QLatin1String("&#8233;"), QChar(0x2029)},
};

// The percent sign needs its own row: a typed "%3B" is stored as "%253B" and comes back as "%3B",
// not as a semicolon.
const Entity kRuleValueEntities[] = {
    {QLatin1String("%25"), QLatin1Char('%')},  {QLatin1String("%3B"), QLatin1Char(';')},
    {QLatin1String("%7B"), QLatin1Char('{')},  {QLatin1String("%7D"), QLatin1Char('}')},
    {QLatin1String("%3C"), QLatin1Char('<')},  {QLatin1String("%3E"), QLatin1Char('>')},
    {QLatin1String("%0D"), QLatin1Char('\r')}, {QLatin1String("%0A"), QLatin1Char('\n')},
};

std::vector<Entity> joined(std::span<const Entity> a, std::span<const Entity> b)
{
    std::vector<Entity> out(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

QString encodeEntities(const QString &text, std::span<const Entity> table)
{
    QString out;
    out.reserve(text.size() + 8);
    // Only the source text is scanned, never the output, so "<" becomes "&lt;" and its new
    // ampersand is not escaped again.
    for (QChar c : text) {
        const auto e = std::find_if(table.begin(), table.end(), [c](const Entity &e) { return e.c == c; });
        if (e != table.end())
            out += e->entity;
        else
            out += c;
    }
    return out;
}

// One pass, so "&amp;lt;" stays "&lt;": decoding is the exact inverse of
// encoding. Every entity of a table starts with the same character.
QString decodeEntities(const QString &text, std::span<const Entity> table,
                       Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    // The table must not be empty, and joined tables must share this first character, or the
    // entities of the second would never be tried.
    const QChar lead = table.front().entity.front();
    if (!text.contains(lead))
        return text;
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == lead) {
            bool matched = false;
            for (const Entity &e : table) {
                if (view.mid(i).startsWith(e.entity, cs)) {
                    out += e.c;
                    // Stops on the entity's last character, and the loop's own step moves past it.
                    // In "a&lt;b" the index goes from 1 to 4, then to 5, the "b".
                    i += e.entity.size() - 1;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // A lead character that starts no entity of the table is plain text, so "AT&T" passes
        // unchanged.
        out += text.at(i);
    }
    return out;
}

} // namespace

QString HtmlEscape::escapeText(const QString &text)
{
    // These are the first three rows of the attribute table, so the order of its rows matters
    // here.
    return encodeEntities(text, kTextEntities);
}

QString HtmlEscape::escapeAttribute(const QString &text)
{
    return encodeEntities(text, kAttributeEntities);
}

QString HtmlEscape::unescapeText(const QString &text)
{
    // The wider table also fits escapeText: a typed "&#39;" was stored as "&amp;#39;" and decodes
    // to "&#39;" again.
    return decodeEntities(text, kAttributeEntities);
}

QString HtmlEscape::unescapeBodyText(const QString &text)
{
    static const std::vector<Entity> table = joined(kAttributeEntities, kBodyTextEntities);
    return decodeEntities(text, table);
}

// Line breaks as numeric character references: the value stays on its one
// line in the page, and a browser still reads the same text.
QString HtmlEscape::escapeMetaValue(const QString &text)
{
    static const std::vector<Entity> table = joined(kAttributeEntities, kLineBreakEntities);
    return encodeEntities(text, table);
}

QString HtmlEscape::unescapeMetaValue(const QString &text)
{
    // Must join the same tables as escapeMetaValue, or the pair stops being inverse.
    static const std::vector<Entity> table = joined(kAttributeEntities, kLineBreakEntities);
    return decodeEntities(text, table);
}

QString HtmlEscape::escapeRuleValue(const QString &text)
{
    return encodeEntities(text, kRuleValueEntities);
}

// The hex digits are read in either case.
QString HtmlEscape::unescapeRuleValue(const QString &text)
{
    return decodeEntities(text, kRuleValueEntities, Qt::CaseInsensitive);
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
    // The encoded bytes are all ASCII, so Latin-1 loses nothing. A slash is encoded too: "a/b c"
    // becomes "a%2Fb%20c", still one component.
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
    // Two dots in a row are refused anywhere, so "a..b" fails while "photo.jpg" passes.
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
    // Run this after escapeText: escaping later would turn "&copy;" into "&amp;copy;". The
    // replacements are plain ASCII, so no row changes what another row wrote.
    static const struct { char16_t c; const char16_t *replacement; } table[] = {
        {0x00A9, u"&copy;"}, {0x00AE, u"&reg;"},  {0x2019, u"'"},     {0x2014, u"-"},
        {0x2018, u"'"},      {0x201C, u"\""},     {0x201D, u"\""},    {0x00A3, u"&pound;"},
        {0x00A2, u"&cent;"}, {0x00A5, u"&yen;"},  {0x20AC, u"&euro;"}, {0x00BF, u"&iquest;"},
    };
    bool any = false;
    for (QChar c : std::as_const(text)) {
        const ushort u = c.unicode();
        // The bounds enclose every character of the table. Others inside them, such as the degree
        // sign, only cost a pass that changes nothing.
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
