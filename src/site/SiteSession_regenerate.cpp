// Site-wide regeneration: classic pages are opened and saved again when the
// base template is newer; responsive pages are assembled from their parts
// and the shared header and footer parts.
#include "site/SiteSession.h"
#include "site/SiteFiles.h"

#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/HtmlEscape.h"
#include "pagefile/PageMarkers.h"
#include "model/PageTextFile.h"
#include "pagefile/PageWorkFolder.h"
#include "platform/Logging.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Modification time in nanoseconds, or -1 when the file is missing.
qint64 modificationTime(const QString &path)
{
    struct stat sb;
    if (::stat(QFile::encodeName(path).constData(), &sb) != 0)
        return -1;
    return qint64(sb.st_mtim.tv_sec) * 1000000000LL + sb.st_mtim.tv_nsec;
}

// A part file's text followed by "\n"; empty when missing.
QString partText(const QString &path)
{
    const QString text = PageTextFile::readText(path);
    return text.isNull() ? QString() : text + u'\n';
}

const char *const kLibraryLinks =
    "<script src=\"https://code.jquery.com/jquery-2.2.2.min.js\"></script>\n"
    "<link rel=\"stylesheet\" href=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/css/bootstrap.min.css\" "
    "charset=\"UTF-8\">\n"
    "<script src=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/js/bootstrap.min.js\" charset=\"UTF-8\"></script>\n"
    "<script src=\"https://oss.maxcdn.com/html5shiv/3.7.2/html5shiv.min.js\"></script>\n"
    "<script src=\"https://oss.maxcdn.com/respond/1.4.2/respond.min.js\"></script>";

const char *const kColumnClearing =
    "@media (min-width:767px){\n.col-lg-1:nth-child(12n+1),\n.col-lg-2:nth-child(6n+1),\n.col-lg-3:nth-child(4n+1),\n"
    ".col-lg-4:nth-child(3n+1),\n.col-lg-6:nth-child(2n+1),\n.col-md-1:nth-child(12n+1),\n.col-md-2:nth-child(6n+1),\n"
    ".col-md-3:nth-child(4n+1),\n.col-md-4:nth-child(3n+1),\n.col-md-6:nth-child(2n+1){\nclear: none;\n}\n"
    ".col-sm-1:nth-child(12n+1),\n.col-sm-2:nth-child(6n+1),\n.col-sm-3:nth-child(4n+1),\n.col-sm-4:nth-child(3n+1),\n"
    ".col-sm-6:nth-child(2n+1){\nclear: left;\n}\n}\n"
    "@media (min-width:992px){\n.col-lg-1:nth-child(12n+1),\n.col-lg-2:nth-child(6n+1),\n.col-lg-3:nth-child(4n+1),\n"
    ".col-lg-4:nth-child(3n+1),\n.col-lg-6:nth-child(2n+1),\n.col-sm-1:nth-child(12n+1),\n.col-sm-2:nth-child(6n+1),\n"
    ".col-sm-3:nth-child(4n+1),\n.col-sm-4:nth-child(3n+1),\n.col-sm-6:nth-child(2n+1){\nclear: none;\n}\n"
    ".col-md-1:nth-child(12n+1),\n.col-md-2:nth-child(6n+1),\n.col-md-3:nth-child(4n+1),\n.col-md-4:nth-child(3n+1),\n"
    ".col-md-6:nth-child(2n+1){\nclear: left;\n}\n}\n"
    "@media (min-width:1200px){\n.col-md-1:nth-child(12n+1),\n.col-md-2:nth-child(6n+1),\n.col-md-3:nth-child(4n+1),\n"
    ".col-md-4:nth-child(3n+1),\n.col-md-6:nth-child(2n+1),\n.col-sm-1:nth-child(12n+1),\n.col-sm-2:nth-child(6n+1),\n"
    ".col-sm-3:nth-child(4n+1),\n.col-sm-4:nth-child(3n+1),\n.col-sm-6:nth-child(2n+1){\nclear: none;\n}\n"
    ".col-lg-1:nth-child(12n+1),\n.col-lg-2:nth-child(6n+1),\n.col-lg-3:nth-child(4n+1),\n.col-lg-4:nth-child(3n+1),\n"
    ".col-lg-6:nth-child(2n+1){\nclear: left;\n}}\n";

// Joins the existing pieces with "\n".
QString joined(const QList<std::pair<bool, QString>> &pieces)
{
    QString out;
    bool first = true;
    for (const auto &[present, text] : pieces) {
        if (!present)
            continue;
        if (!first)
            out += u'\n';
        out += text;
        first = false;
    }
    return out;
}

} // namespace

bool SiteSession::isFirstFileNewer(const QString &a, const QString &b)
{
    const qint64 ta = modificationTime(a);
    if (ta < 0)
        return false;
    const qint64 tb = modificationTime(b);
    // A missing second file (a page never published) counts as older.
    return tb < 0 || ta >= tb;
}

bool SiteSession::needToForceRefresh() const
{
    if (siteIconArray.isEmpty())
        return false;
    for (const PageTileInfo &tile : siteIconArray)
        if (!PageMarkers::isBootStrapBeingUsed(openWebsiteFolderTempPath + u'/' + tile.pageLocalFileName))
            return true;
    return false;
}

void SiteSession::loopThroughPages(int force, SitePageOpener &opener, QStringList *opened)
{
    const EditionSettings &e = EditionSettings::shared();
    if (e.responsiveMode) {
        loopThroughPagesResponsive();
        return;
    }
    loopThroughFlag = force == 0;
    const QString baseTemplate = openWebsiteFolderPath + u'/' + SiteFiles::baseTemplateFileName();
    for (int i = 0; i < siteIconArray.size(); ++i) {
        PageTileInfo &tile = siteIconArray[i];
        tile.tag = i;
        const bool needs = force == 1 || e.regenerateAllPages
            || (tile.useBaseTemplateFlag == 1 && tile.pageName != SiteFiles::baseTemplateFileName()
                && isFirstFileNewer(baseTemplate, pagePackagePath(tile.pageName)));
        if (!needs)
            continue;
        if (opened)
            opened->append(tile.pageName);
        if (!opener.launchSelected(tile, loopThroughFlag))
            qCWarning(lcSite) << "The page" << tile.pageName << "could not be opened for regeneration";
    }
    opener.askPageToSaveItself(loopThroughFlag);
    loopThroughFlag = false;
}

QString SiteSession::assembleResponsivePage(const PageTileInfo &tile) const
{
    const QString W = openWebsiteFolderTempPath;
    const QString B = tile.baseName();
    const QString type = QFileInfo(tile.pageLocalFileName).suffix();
    const PageWorkFolder page(W, B, type.isEmpty() ? QStringLiteral("html") : type);
    const PageWorkFolder header(W, kSharedHeaderName);
    const PageWorkFolder footer(W, kSharedFooterName);
    using Part = PageWorkFolder::Part;

    auto piece = [](const QString &path) -> std::pair<bool, QString> {
        const bool present = QFileInfo(path).isFile();
        return {present, present ? partText(path) : QString()};
    };
    auto pagePart = [&](Part part) -> std::pair<bool, QString> {
        // The page's own part always takes part, empty when missing.
        return {true, partText(page.partFile(part))};
    };
    auto ofHeader = [&](Part part) { return piece(header.partFile(part)); };
    auto ofFooter = [&](Part part) { return piece(footer.partFile(part)); };

    const QString styles = joined({ofHeader(Part::Header), pagePart(Part::Header), ofFooter(Part::Header)});
    const QString body = joined({ofHeader(Part::Body), pagePart(Part::Body), ofFooter(Part::Body)});
    const QString fonts = joined({ofFooter(Part::Font), ofHeader(Part::Font), pagePart(Part::Font)});
    const QString custom =
        joined({ofFooter(Part::CustomHeaderCode), ofHeader(Part::CustomHeaderCode), pagePart(Part::CustomHeaderCode)});
    const QString scripts =
        joined({ofFooter(Part::JavaScript), ofHeader(Part::JavaScript), pagePart(Part::JavaScript)});

    // Description and keywords as the design page states them, escaped once.
    const QString design = W + u'/' + B + u'/' + tile.pageLocalFileName;
    const QString description = HtmlEscape::escapeAttribute(HtmlEscape::unescapeAttribute(PageMarkers::grabMetaDescription(design)));
    const QString keywords = HtmlEscape::escapeAttribute(HtmlEscape::unescapeAttribute(PageMarkers::grabMetaKeywords(design)));
    const QString meta = QStringLiteral("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                                        "<meta name=\"description\" content=\"")
        + description + QStringLiteral("\">\n<meta name=\"keywords\" content=\"") + keywords + QStringLiteral("\">\n");

    const QString head = QStringLiteral("<!DOCTYPE HTML>\n") + QStringLiteral("\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n")
        + meta + QStringLiteral("\n<title>") + HtmlEscape::escapeText(tile.pageTitle) + QStringLiteral("</title>\n")
        + QLatin1String(kLibraryLinks) + u'\n' + fonts + QStringLiteral("\n<style type=text/css>\n") + styles + u'\n'
        + QLatin1String(kColumnClearing) + QStringLiteral("\n</style>\n") + scripts + u'\n' + custom
        + QStringLiteral("\n\n</head>");

    if (QFileInfo(tile.pagePublishFileName).suffix() == QLatin1String("php"))
        return head + QStringLiteral("\n\n<body>\n<form name=") + B + QStringLiteral(" action=") + B
            + QStringLiteral(".php onsubmit=\"return validateForm();\" method=post>\n") + body
            + QStringLiteral("\n<input type=\"hidden\" name=email value=\"email\"></form>\n</body>\n</html>");
    return head + QStringLiteral("\n\n<body>\n") + body + QStringLiteral("\n</body>\n</html>");
}

QStringList SiteSession::loopThroughPagesResponsive(SiteError *error)
{
    QStringList rebuilt;
    const QString W = openWebsiteFolderTempPath;
    const PageWorkFolder header(W, kSharedHeaderName);
    const PageWorkFolder footer(W, kSharedFooterName);
    using Part = PageWorkFolder::Part;
    const QStringList shared = {header.partFile(Part::Header), header.partFile(Part::Body),
                                footer.partFile(Part::Header), footer.partFile(Part::Body)};
    for (int i = 0; i < siteIconArray.size(); ++i) {
        PageTileInfo &tile = siteIconArray[i];
        tile.tag = i;
        const QString P = W + u'/' + tile.pageLocalFileName;
        bool stale = false;
        for (const QString &part : shared)
            stale = stale || isFirstFileNewer(part, P);
        if (!stale)
            continue;
        // UTF-8, as the page's charset line says.
        if (!GeneratorRun::writeFileAtomically(P, assembleResponsivePage(tile).toUtf8())) {
            if (error)
                *error = {QStringLiteral("Pages Not Rebuilt"), QStringLiteral("The page %1 could not be written.").arg(P)};
            qCWarning(lcSite) << "Cannot write" << P;
            continue;
        }
        rebuilt.append(tile.pageName);
    }
    return rebuilt;
}
