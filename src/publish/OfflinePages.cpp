/*
 * Makes web pages load their libraries and fonts from files beside them instead of from public
 * hosts. makeSelfContained drives the work: it lists the bundled fonts, passes each page's text
 * through offlineText, writes back what changed, then copies the libraries and finally the fonts
 * the pages name. Fonts travel between these steps as indexes into one list, so that list must
 * stay the same from offlineText to writeFonts. A failed copy or write stops the work with a text
 * in `error`, and files written until then remain. A mutex guards the cache of family patterns,
 * which is kept between calls.
 */
#include "publish/OfflinePages.h"

#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QRegularExpression>

#include <array>

namespace OfflinePages {

const QString kFontFolder = QStringLiteral("webfonts");
// Must lie directly in kFontFolder: the rules in the sheet name the font files without a path, and
// a browser resolves them from where the sheet is.
const QString kFontStylesheet = QStringLiteral("webfonts/webfonts.css");

QMutex FamilyPatterns::s_mutex;
QHash<QString, QRegularExpression> FamilyPatterns::s_compiled;

// Builds the pattern that finds a family name in a page, once per family. "Open Sans" becomes
// "Open", one space or plus sign, then "Sans", ignoring case, so it is found both in a style and
// in a link that writes Open+Sans. A letter, digit, "_" or "-" directly before or after rules a
// match out, so "Open Sans-Bold" does not count.
QRegularExpression FamilyPatterns::of(const QString &family)
{
    QMutexLocker lock(&s_mutex);
    if (const auto found = s_compiled.constFind(family); found != s_compiled.cend())
        return *found;
    QString words;
    for (const QString &word : family.split(u' ', Qt::SkipEmptyParts))
        words += (words.isEmpty() ? QString() : QStringLiteral("[ +]")) + QRegularExpression::escape(word);
    QRegularExpression pattern(QStringLiteral("(?<![\\w-])") + words + QStringLiteral("(?![\\w-])"),
                               QRegularExpression::CaseInsensitiveOption);
    // Compiled before it is stored, so that later copies taken from the cache share the compiled
    // form.
    pattern.optimize();
    s_compiled.insert(family, pattern);
    return pattern;
}

namespace {

// The public addresses of the libraries and the copies that replace them.
const std::pair<const char *, const char *> kLibraryCopies[] = {
    {"https://code.jquery.com/jquery-2.2.2.min.js", "jquery-2.2.2.min.js"},
    {"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/css/bootstrap.min.css", "bootstrap.min.css"},
    {"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/js/bootstrap.min.js", "bootstrap.min.js"},
};

QString fontFormat(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("woff2"))
        return QStringLiteral("woff2");
    if (suffix == QLatin1String("otf"))
        return QStringLiteral("opentype");
    return QStringLiteral("truetype");
}


bool isAsciiWordChar(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// A family's first word in lower case when it is made of ASCII letters,
// digits and "_" only; empty otherwise.
QString plainFirstWord(const QString &family)
{
    // "Open Sans" gives "open". A first word such as "Exo-2" gives an empty string because of its
    // hyphen, which tells offlineText to go straight to the family's pattern.
    const QString first = family.section(u' ', 0, 0, QString::SectionSkipEmpty);
    for (QChar c : first)
        if (!isAsciiWordChar(c.unicode()))
            return QString();
    return first.toLower();
}

// Which of `wanted` (plain first words) stand in the page as whole words:
// runs of ASCII letters, digits and "_", compared ignoring case. A
// family's pattern can match only where its first word stands so. The two
// letters that equal ASCII ones ignoring case (KELVIN SIGN, LONG S) are
// rare: a page holding one leaves every family to its pattern.
QSet<QString> wordsAmong(const QString &page, const QSet<QString> &wanted)
{
    if (page.contains(QChar(0x212A)) || page.contains(QChar(0x017F)))
        return wanted;
    // The wanted words are sorted by first letter, so each run in the page is compared with few of
    // them. They hold ASCII only, so the first character fits the 128 places; the empty string
    // that stands for families without a plain first word is passed over.
    std::array<QList<QString>, 128> byFirst;
    for (const QString &w : wanted)
        if (!w.isEmpty())
            byFirst[w.at(0).unicode() & 0x7f].append(w);
    QSet<QString> found;
    const QStringView text(page);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (!isAsciiWordChar(text[i].unicode())) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isAsciiWordChar(text[end].unicode()))
            ++end;
        // The buckets are keyed by lower case, so "O" (79) must become "o" (111) before the
        // lookup. The run starts with an ASCII word character, which keeps the index below 128.
        char16_t first = text[i].unicode();
        if (first >= u'A' && first <= u'Z')
            first = char16_t(first + 32);
        for (const QString &w : byFirst[first])
            if (w.size() == end - i && text.sliced(i, end - i).compare(w, Qt::CaseInsensitive) == 0)
                found.insert(w);
        i = end;
    }
    return found;
}

QString cssString(const QString &text)
{
    QString out = text;
    // Backslashes are doubled first; in the other order the ones added before quotes would be
    // doubled too and the quotes would end the string early.
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

// The page file's text: UTF-16 with its mark, else every byte as one
// character, so a page in any single-byte or UTF-8 encoding is written back
// byte for byte where nothing changed.
QString decodedPage(const QByteArray &bytes, bool *utf16)
{
    *utf16 = bytes.startsWith("\xFF\xFE");
    // The two bytes of the mark are skipped here, and encodedPage puts them back.
    if (*utf16)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return QString::fromLatin1(bytes);
}

QByteArray encodedPage(const QString &text, bool utf16)
{
    // Reverses fromLatin1 byte for byte. Text inserted into such a page must therefore stay within
    // Latin-1, as other characters would not survive.
    if (!utf16)
        return text.toLatin1();
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The library style sheet finds its icon font one folder up, where the
// public host keeps it: the copy beside the pages finds it in the font
// folder instead.
bool linkIconFont(const QString &folder, const QString &resourceFolder, QString *error)
{
    const QString sheet = folder + QStringLiteral("/bootstrap.min.css");
    QFile in(sheet);
    // Without a readable sheet there is nothing to relink, which counts as success.
    if (!in.open(QIODevice::ReadOnly))
        return true;
    QByteArray css = in.readAll();
    in.close();
    const QByteArray up = "url(../fonts/glyphicons-halflings-regular.";
    // copyLibraries keeps a sheet that is already there, so on a later run this may be the
    // rewritten one, which needs no further work.
    if (!css.contains(up))
        return true;
    const QString fontFolder = folder + u'/' + kFontFolder;
    if (!QDir().mkpath(fontFolder)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(fontFolder));
        return false;
    }
    // The fonts are copied before the sheet is changed: if a copy fails, the sheet still holds the
    // old address and the next run tries again.
    for (const char *name : {"glyphicons-halflings-regular.woff2", "glyphicons-halflings-regular.woff"}) {
        const QString target = fontFolder + u'/' + QLatin1String(name);
        if (!QFileInfo::exists(target) && !QFile::copy(resourceFolder + u'/' + QLatin1String(name), target)) {
            setError(error, QStringLiteral("%1 could not be copied to %2.").arg(QLatin1String(name), fontFolder));
            return false;
        }
    }
    // The new address is relative to the sheet, which lies in `folder` itself. The search text
    // ends at the dot, so whatever extension follows is kept.
    css.replace(up, "url(" + kFontFolder.toUtf8() + "/glyphicons-halflings-regular.");
    if (!AtomicFile::replace(sheet, css, AtomicFile::Flush::ToDisk)) {
        setError(error, QStringLiteral("%1 could not be written.").arg(sheet));
        return false;
    }
    return true;
}

} // namespace

bool copyLibraries(const QString &folder, const QString &resourceFolder, QString *error)
{
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(folder));
        return false;
    }
    for (const auto &[address, copy] : kLibraryCopies) {
        Q_UNUSED(address)
        const QString target = folder + u'/' + QLatin1String(copy);
        // QFile::copy refuses to overwrite, so a copy that is already there is kept and only a
        // missing one is fetched from the resources.
        if (!QFileInfo::exists(target) && !QFile::copy(resourceFolder + u'/' + QLatin1String(copy), target)) {
            setError(error, QStringLiteral("%1 could not be copied to %2.").arg(QLatin1String(copy), folder));
            return false;
        }
    }
    // Comes last because it edits the sheet that the loop has just put in place.
    return linkIconFont(folder, resourceFolder, error);
}

QList<BundledFont> bundledFonts()
{
    QList<BundledFont> fonts;
    const QDir folder(Bundle::resourcePath() + QStringLiteral("/fonts"));
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.woff2"), QStringLiteral("*.ttf"),
                                                       QStringLiteral("*.otf")},
                                                      QDir::Files, QDir::Name)) {
        // A file that yields no family name is left out, since no page could be matched to it and
        // no font rule written for it.
        const QStringList families = FontActivation::familiesOfFile(file.absoluteFilePath());
        if (!families.isEmpty())
            fonts.append({file.absoluteFilePath(), families});
    }
    return fonts;
}

bool linksLocalLibraries(const QString &page)
{
    // The file name must follow the opening quote directly, as it does once offlineText has
    // replaced a whole address; the public addresses themselves do not match.
    static const QRegularExpression linked(
        QStringLiteral("(src|href)=\"(jquery-2\\.2\\.2\\.min\\.js|bootstrap\\.min\\.js|bootstrap\\.min\\.css)\""));
    return page.contains(linked);
}

// Works on text alone and touches no file. `used` may be null; otherwise it receives the indexes
// in `fonts` of those the page names, in ascending order.
QString offlineText(const QString &page, const QList<BundledFont> &fonts, const QString &stylesheet, QList<int> *used)
{
    QString out = page;
    for (const auto &[address, copy] : kLibraryCopies)
        out.replace(QLatin1String(address), QLatin1String(copy));
    // Shims for browsers no one runs any more: no copy is needed.
    static const QRegularExpression shims(
        QStringLiteral("<script src=\"https://oss\\.maxcdn\\.com/(html5shiv|respond)/[^\"]*\"></script>\\n?"));
    out.remove(shims);

    // A family whose first word the page does not hold at all needs no
    // search by its pattern (most pages name few of the bundled fonts).
    QSet<QString> firstWords;
    for (const BundledFont &font : fonts)
        for (const QString &family : font.families)
            firstWords.insert(plainFirstWord(family));
    // Names are looked for while the web font links are still in the text, so a family that stands
    // only in such a link is found too. Removing the links first would lose it.
    const QSet<QString> standing = wordsAmong(out, firstWords);
    QList<int> named;
    for (int i = 0; i < int(fonts.size()); ++i) {
        for (const QString &family : fonts.at(i).families) {
            const QString first = plainFirstWord(family);
            // The cheap word test only rules families out; the pattern decides. A page with
            // "open-sans" holds the word "open", yet the pattern for "Open Sans" does not match
            // it. One matching family is enough to list the font, hence the break.
            if ((first.isEmpty() || standing.contains(first)) && out.contains(FamilyPatterns::of(family))) {
                named << i;
                break;
            }
        }
    }
    if (used)
        *used = named;

    const QString link = QStringLiteral("<link href='%1' rel='stylesheet' type='text/css'>").arg(stylesheet);
    static const QRegularExpression webFontLinks(QStringLiteral("<link[^>]*//fonts\\.googleapis\\.com/[^>]*>\\n?"));
    bool linked = false;
    QRegularExpressionMatch m;
    // Each pass takes out one link and searches again from the start, because the replacement
    // shifts the positions. With three web font links and at least one font named, the first
    // becomes the local link and the other two vanish; with no font named all three vanish.
    while ((m = webFontLinks.match(out)).hasMatch()) {
        out.replace(m.capturedStart(), m.capturedLength(), linked || named.isEmpty() ? QString() : link + u'\n');
        linked = linked || !named.isEmpty();
    }
    // Covers pages that name a bundled font without a web font link. The check for the link itself
    // keeps a second run from adding it again, and a page without a closing head tag gets none.
    if (!linked && !named.isEmpty() && !out.contains(link)) {
        const qsizetype head = out.indexOf(QLatin1String("</head>"), 0, Qt::CaseInsensitive);
        if (head >= 0)
            out.insert(head, link + u'\n');
    }
    return out;
}

QStringList pagesIn(const QString &folder)
{
    QStringList pages;
    // Lists the folder's own level only, in name order. Symbolic links are left out, as their
    // targets may lie elsewhere.
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.htm"),
                                                          QStringLiteral("*.php")},
                                                         QDir::Files, QDir::Name))
        if (!f.isSymLink())
            pages << f.absoluteFilePath();
    return pages;
}

bool makeSelfContained(const QString &folder, const QStringList &pageFiles, const QString &resourceFolder,
                       QString *error)
{
    // Read once for all pages, so that an index means the same font on each of them and the
    // indexes can be merged in `named`.
    const QList<BundledFont> fonts = bundledFonts();
    QList<int> named;
    for (const QString &file : pageFiles) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("%1 could not be read.").arg(file));
            return false;
        }
        bool utf16 = false;
        const QString text = decodedPage(in.readAll(), &utf16);
        in.close();
        // The link is relative to the page: a page directly in `folder` gets
        // webfonts/webfonts.css, one in a subfolder ../webfonts/webfonts.css.
        const QString stylesheet = QDir(QFileInfo(file).absolutePath()).relativeFilePath(folder + u'/' + kFontStylesheet);
        QList<int> used;
        const QString changed = offlineText(text, fonts, stylesheet, &used);
        for (int i : std::as_const(used))
            if (!named.contains(i))
                named << i;
        // A page whose text did not change is not written at all. The others go back in the
        // encoding they were read in.
        if (changed != text && !AtomicFile::replace(file, encodedPage(changed, utf16), AtomicFile::Flush::ToDisk)) {
            setError(error, QStringLiteral("%1 could not be written.").arg(file));
            return false;
        }
    }
    return copyLibraries(folder, resourceFolder, error) && writeFonts(folder, fonts, named, error);
}

bool writeFonts(const QString &folder, const QList<BundledFont> &fonts, QList<int> named, QString *error,
                bool declareEvery)
{
    // With no font named nothing is written, even when `declareEvery` is set.
    if (named.isEmpty())
        return true;
    const QString fontFolder = folder + u'/' + kFontFolder;
    if (!QDir().mkpath(fontFolder)) {
        setError(error, QStringLiteral("The folder %1 could not be created.").arg(fontFolder));
        return false;
    }
    std::sort(named.begin(), named.end());
    QString css;
    for (int i = 0; i < int(fonts.size()); ++i) {
        // `declareEvery` widens the rules, not the copies. With three fonts and `named` holding
        // only 2, the sheet normally declares font 2; with the flag it declares 0, 1 and 2, but
        // still only the file of font 2 is copied.
        if (!named.contains(i) && !declareEvery)
            continue;
        const BundledFont &font = fonts.at(i);
        const QString name = QFileInfo(font.file).fileName();
        const QString target = fontFolder + u'/' + name;
        if (named.contains(i) && !QFileInfo::exists(target) && !QFile::copy(font.file, target)) {
            setError(error, QStringLiteral("%1 could not be copied to %2.").arg(name, fontFolder));
            return false;
        }
        // A file holding several families gets one rule for each, all pointing to the same copy.
        for (const QString &family : font.families)
            css += QStringLiteral("@font-face {font-family:%1; src:url(%2) format('%3');}\n")
                       .arg(cssString(family), cssString(name), fontFormat(name));
    }
    // Written after the copies, so a failed copy leaves the earlier sheet in place. The sheet is
    // replaced as a whole and holds only what this call declares, so the fonts of all pages must
    // come in one call.
    if (!AtomicFile::replace(folder + u'/' + kFontStylesheet, css.toUtf8(), AtomicFile::Flush::ToDisk)) {
        setError(error, QStringLiteral("%1 could not be written.").arg(folder + u'/' + kFontStylesheet));
        return false;
    }
    return true;
}

} // namespace OfflinePages
