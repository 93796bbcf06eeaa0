#pragma once
// Copies of pages that keep their look without the internet: a preview, a
// page exported to a folder, a site's source files. Their script and style
// libraries come from copies beside them, and the fonts they name from the
// application's own font files, written into a folder beside them with a
// stylesheet of their faces. The stored pages keep their public links.
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace OfflinePages {

// The folder of font files and its stylesheet, relative to the pages' folder.
extern const QString kFontFolder;
extern const QString kFontStylesheet;

// A family named in a page: in a style ("Poiret One") or in a web-font
// request ("Poiret+One"), not inside a longer name; any thread.
class FamilyPatterns
{
public:
    static QRegularExpression of(const QString &family);

private:
    // Guards s_compiled.
    static QMutex s_mutex;
    // Compiled once per family, by of: every published page is searched for
    // every bundled family. Process-wide: kept by the family's name.
    static QHash<QString, QRegularExpression> s_compiled;
};

// A bundled font file and the family names its faces give.
struct BundledFont
{
    QString file;
    QStringList families;
};
// The application's font files (the resource folder's "fonts").
QList<BundledFont> bundledFonts();

// Whether `page` links a local library copy.
bool linksLocalLibraries(const QString &page);
// The library copies from `resourceFolder` written into `folder` where
// missing, the style sheet's icon font beside them in the font folder.
bool copyLibraries(const QString &folder, const QString &resourceFolder, QString *error = nullptr);

// `page` with its public library links turned into the local copies and its
// web-font links into `stylesheet` (a relative address); the stylesheet is
// linked when the page names one of `fonts`' families. `used` gets the
// fonts the page names. Nothing else of the page changes.
QString offlineText(const QString &page, const QList<BundledFont> &fonts, const QString &stylesheet,
                    QList<int> *used = nullptr);

// Rewrites the pages `pageFiles` (paths below `folder`) as offlineText
// does, in their own encoding, and writes beside them what they link: the
// library copies from `resourceFolder` when missing and the named fonts
// with their stylesheet. False with `error` when something could not be
// written.
bool makeSelfContained(const QString &folder, const QStringList &pageFiles, const QString &resourceFolder,
                       QString *error = nullptr);

// `fonts` named by index in `named` copied into the font folder of
// `folder`, with the stylesheet of their faces; with `declareEvery` it
// declares every font's faces (a browser loads only the faces it draws), so
// pages sent earlier with other fonts keep theirs.
bool writeFonts(const QString &folder, const QList<BundledFont> &fonts, QList<int> named, QString *error = nullptr,
                bool declareEvery = false);

// The page files at the top of `folder` (.html, .htm, .php).
QStringList pagesIn(const QString &folder);

} // namespace OfflinePages
