#pragma once
// PageMarkerText: the texts of page markers and NamedBlocks and the escape of
// the values written into them. The generator writes markers with these and
// the page-file reader finds and decodes them with the same texts.
//
// Values written into markers are escaped ("%", "<", ">", "=" and, in
// one-line markers, line breaks become %XX) so that no value can close the
// comment or a block early.
#include <QString>

class PageMarkerText
{
public:
    // Marker texts.
    static const QString kUseBaseTemplate;          // "<!--USE BASE TEMPLATE-->"
    static const QString kBaseTemplateDuplicated;   // "<!--BASE TEMPLATE DUPLICATED-->"
    static const QString kInheritMetadata;          // "<!--INHERIT METADATA-->"
    static const QString kInheritCustomHeader;      // "<!--INHERIT CUSTOM HEADER-->"
    static const QString kRotateCanvas90;           // "<!--ROTATE CANVAS:90-->"
    static const QString kPublishExtStart;          // "<!--PUBLISHEXTSTART=="
    static const QString kPublishExtEnd;            // "==PUBLISHEXTEND-->"
    static const QString kPageTitleStart;           // "<!--PAGETITLESTART=="
    static const QString kPageTitleEnd;             // "==PAGETITLEEND-->"
    static const QString kCustomHeaderCode;         // "<!--Custom Header Code:"
    static const QString kContentTypeMeta;
    static const QString kKeywordsMeta;
    static const QString kDescriptionMeta;
    static const QString kBootstrapCss;             // "bootstrap.min.css"
    static const QString kCenteredContent;          // "#content{position:relative;width:"
    static const QString kManualViewPort;           // "<!---manual view port calculation--->"

    // --- Escaping of marker values ---
    static QString encodeMarkerValue(const QString &value, bool keepLineBreaks = false);
    static QString decodeMarkerValue(const QString &value);
    // "<!--PAGETITLESTART==%@==PAGETITLEEND-->" with the escaped title.
    static QString generatePageTitleMarker(const QString &title);

    // --- Named blocks ---
    static QString generateStartString(const QString &name);
    static QString generateEndString(const QString &name);
    static QString generateFullString(const QString &value, const QString &name);
};
