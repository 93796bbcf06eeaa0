/*
 * Holds the marker texts used in a page's HTML and builds markers that enclose a value.
 * encodeMarkerValue escapes the characters that could end a marker, decodeMarkerValue restores
 * them, and the functions for whole markers put an encoded value between a start and an end text.
 * The functions share no changing state, so they can be called in any order.
 */
#include "model/PageMarkerText.h"

#include "platform/HexDigits.h"

const QString PageMarkerText::kUseBaseTemplate = QStringLiteral("<!--USE BASE TEMPLATE-->");
const QString PageMarkerText::kBaseTemplateDuplicated = QStringLiteral("<!--BASE TEMPLATE DUPLICATED-->");
const QString PageMarkerText::kInheritMetadata = QStringLiteral("<!--INHERIT METADATA-->");
const QString PageMarkerText::kInheritCustomHeader = QStringLiteral("<!--INHERIT CUSTOM HEADER-->");
const QString PageMarkerText::kRotateCanvas90 = QStringLiteral("<!--ROTATE CANVAS:90-->");
const QString PageMarkerText::kPublishExtStart = QStringLiteral("<!--PUBLISHEXTSTART==");
const QString PageMarkerText::kPublishExtEnd = QStringLiteral("==PUBLISHEXTEND-->");
const QString PageMarkerText::kPageTitleStart = QStringLiteral("<!--PAGETITLESTART==");
const QString PageMarkerText::kPageTitleEnd = QStringLiteral("==PAGETITLEEND-->");
const QString PageMarkerText::kCustomHeaderCode = QStringLiteral("<!--Custom Header Code:");
// Stops just before the charset value, as the two below stop after the opening quote of theirs:
// each is the front part of a tag, not a whole one.
const QString PageMarkerText::kContentTypeMeta =
    QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=");
const QString PageMarkerText::kKeywordsMeta = QStringLiteral("<meta name=\"keywords\" content=\"");
const QString PageMarkerText::kDescriptionMeta = QStringLiteral("<meta name=\"description\" content=\"");
const QString PageMarkerText::kBootstrapCss = QStringLiteral("bootstrap.min.css");
const QString PageMarkerText::kCenteredContent = QStringLiteral("#content{position:relative;width:");
const QString PageMarkerText::kManualViewPort = QStringLiteral("<!---manual view port calculation--->");

// ---------------------------------------------------------------- escaping

QString PageMarkerText::encodeMarkerValue(const QString &value, bool keepLineBreaks)
{
    // The percent sign is escaped with the rest, otherwise a typed %3C would decode to another
    // character. The value a=b% becomes a%3Db%25. Kept line breaks pass unchanged, and decoding
    // works the same either way.
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        const char16_t u = c.unicode();
        const bool lineBreak = u == u'\n' || u == u'\r' || u == 0x0b || u == 0x0c || u == 0x85 || u == 0x2028
            || u == 0x2029;
        // '=' too: a value holding "==" would otherwise end its marker early.
        if (u == u'%' || u == u'<' || u == u'>' || u == u'=' || (lineBreak && !keepLineBreaks)) {
            // Padded to two digits because the decoder reads exactly two: a line feed gives %0A.
            // Only the line and paragraph separators exceed 0xFF here and take four, as in %u2028;
            // the u stays outside toUpper because the decoder expects it in lower case.
            if (u < 0x100)
                out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
            else
                out += QStringLiteral("%u") + QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// Goes through the value once and does not look again at what it produced, so %253C gives %3C and
// is not decoded further. A percent sign that starts no complete escape is copied as it stands, as
// in 100%.
QString PageMarkerText::decodeMarkerValue(const QString &value)
{
    if (!value.contains(u'%'))
        return value;
    QString out;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        // The length test keeps all six characters in range. One bad digit drops the attempt, and
        // since u is no hex digit the two-digit form fails as well, so the percent sign is copied
        // literally.
        if (c == u'%' && i + 5 < n && value.at(i + 1) == u'u') {
            int v = 0;
            bool ok = true;
            for (int k = 2; ok && k <= 5; ++k) {
                const int h = hexDigitValue(value.at(i + k));
                ok = h >= 0;
                v = v * 16 + h;
            }
            if (ok) {
                out += QChar(char16_t(v));
                i += 5;
                continue;
            }
        }
        if (c == u'%' && i + 2 < n) {
            const int a = hexDigitValue(value.at(i + 1));
            const int b = hexDigitValue(value.at(i + 2));
            if (a >= 0 && b >= 0) {
                out += QChar(char16_t(a * 16 + b));
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString PageMarkerText::generatePageTitleMarker(const QString &title)
{
    return kPageTitleStart + encodeMarkerValue(title) + kPageTitleEnd;
}

// ------------------------------------------------------------ named blocks

QString PageMarkerText::generateStartString(const QString &name) { return QStringLiteral("<!====%1STARTSTRING--").arg(name); }
QString PageMarkerText::generateEndString(const QString &name) { return QStringLiteral("--%1ENDSTRING====>").arg(name); }

// The name goes in unescaped, while the value is escaped with its line breaks kept, so a<b is
// stored as a%3Cb between the two texts.
QString PageMarkerText::generateFullString(const QString &value, const QString &name)
{
    return generateStartString(name) + encodeMarkerValue(value, true) + generateEndString(name);
}

