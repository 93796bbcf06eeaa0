#pragma once
// HtmlEscape: the one escaping of user text written into pages, and its
// inverse for the stored-page reader. Each pair is exact: unescapeX(escapeX(t))
// == t for every text, so reading a StoredPage and generating it again gives
// the same text byte for byte.
//
//   text       element content: "&" "<" ">"             -> &amp; &lt; &gt;
//   attribute  quoted attribute values: also '"' and "'" -> &quot; &#39;
//   rule value a string value inside an ObjectRule (one CSS line): "%" ";"
//              "{" "}" "<" ">" CR LF                     -> %25 %3B %7B %7D %3C %3E %0D %0A
//   marker     a PageMarker or NamedBlock value: PageMarkerText::encodeMarkerValue
//   url path   one path component of a page-relative address (page name,
//              file name): percent-encoded except unreserved characters
#include <QString>

class HtmlEscape
{
public:
    static QString escapeText(const QString &text);
    static QString unescapeText(const QString &text); // decodes the five entities below only
    // unescapeText plus the three named entities older pages carry in body text.
    static QString unescapeBodyText(const QString &text);
    static QString escapeAttribute(const QString &text);
    static QString unescapeAttribute(const QString &text) { return unescapeText(text); }

    static QString escapeRuleValue(const QString &text);
    static QString unescapeRuleValue(const QString &text);

    static QString escapeMarkerValue(const QString &text, bool keepLineBreaks = false);
    static QString unescapeMarkerValue(const QString &text);

    static QString escapeUrlPathComponent(const QString &text);

    // A name fit to be one path component of our own files: not empty,
    // not "(null)", ".", "..", no "/" or "\\", no NUL or control characters.
    static bool isSafeFileName(const QString &name);
    // An HTML id / class token: letters, digits, "-", "_", starting with a letter.
    static bool isIdToken(const QString &name);

    // The fixed entity table of published text (copyright, registered, pound,
    // cent, yen, euro, inverted question mark become entities; curly quotes
    // and the em dash become their plain forms).
    static void applyEntityTable(QString &text);
};
