#include "site/SiteCommandLine.h"
#include "site/SiteDocumentOpener.h"
#include "site/SiteSession.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString valueAfter(const QStringList &arguments, const QString &option)
{
    const qsizetype i = arguments.indexOf(option);
    return i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
}

QString flags(const PageTileInfo &tile)
{
    QStringList out;
    if (tile.useBaseTemplateFlag)
        out << QStringLiteral("base-template");
    if (tile.inheritMetadataFlag)
        out << QStringLiteral("inherit-metadata");
    if (tile.inheritCustomHeaderCodeFlag)
        out << QStringLiteral("inherit-custom-header");
    if (tile.imagePath.isEmpty())
        out << QStringLiteral("no-thumbnail");
    return out.isEmpty() ? QStringLiteral("-") : out.join(u',');
}

} // namespace

bool SiteCommandLine::isSiteOption(const char *argument)
{
    return qstrcmp(argument, "--list-site") == 0 || qstrcmp(argument, "--regenerate-site") == 0;
}

int SiteCommandLine::run(const QStringList &arguments, QTextStream &out)
{
    QTextStream err(stderr);
    const bool list = arguments.contains(QStringLiteral("--list-site"));
    const QString option = list ? QStringLiteral("--list-site") : QStringLiteral("--regenerate-site");
    const QString path = valueAfter(arguments, option);
    if (path.isEmpty() || path.startsWith(QStringLiteral("--"))) {
        err << "zib: " << option << " needs the path of a site folder" << Qt::endl;
        return 2;
    }
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        err << "zib: " << path << " is not a folder" << Qt::endl;
        return 2;
    }

    SiteSession session;
    session.openWebsiteFolderPath = QDir::cleanPath(folder.absoluteFilePath());
    const QString sort = valueAfter(arguments, QStringLiteral("--sort"));
    if (!sort.isEmpty()) {
        if (sort != QLatin1String("fileName") && sort != QLatin1String("modDate")) {
            err << "zib: --sort takes fileName or modDate" << Qt::endl;
            return 2;
        }
        session.sortListingBy = sort;
    }
    SiteBaseTemplate::install(&session);
    session.refreshWebsite();

    if (list) {
        out << "Site: " << session.openWebsiteFolderPath << Qt::endl;
        out << "Pages: " << session.siteIconArray.size() << Qt::endl;
        for (int i = 0; i < session.siteIconArray.size(); ++i) {
            const PageTileInfo &t = session.siteIconArray.at(i);
            out << i << '\t' << t.pageName << "\ttitle=" << t.pageTitle << "\twidth=" << t.pageWidth
                << "\tpublish=" << t.pagePublishFileName << '\t' << flags(t) << Qt::endl;
        }
        SiteBaseTemplate::install(nullptr);
        return 0;
    }

    const bool force = arguments.contains(QStringLiteral("--force"));
    out << "Site: " << session.openWebsiteFolderPath << Qt::endl;
    out << "Pages: " << session.siteIconArray.size() << Qt::endl;
    int status = 0;
    if (EditionSettings::shared().responsiveMode) {
        SiteError error;
        const QStringList rebuilt = session.loopThroughPagesResponsive(&error);
        for (const QString &name : rebuilt)
            out << "Rebuilt: " << name << Qt::endl;
        out << "Published files in: " << session.openWebsiteFolderTempPath << Qt::endl;
        if (!error.isEmpty()) {
            err << "zib: " << error.text << Qt::endl;
            status = 1;
        }
        out << "Rebuilt " << rebuilt.size() << " of " << session.siteIconArray.size() << " pages" << Qt::endl;
    } else {
        SiteDocumentOpener opener(session);
        QStringList opened;
        session.loopThroughPages(force ? 1 : 0, opener, &opened);
        for (const QString &name : opened)
            out << "Opened: " << name << Qt::endl;
        for (const QString &name : opener.writtenPages())
            out << "Rewritten: " << name << Qt::endl;
        for (const QString &name : opener.failedPages())
            err << "zib: the page " << name << " could not be regenerated" << Qt::endl;
        if (!opener.failedPages().isEmpty())
            status = 1;
        out << "Opened " << opened.size() << ", rewrote " << opener.writtenPages().size() << " of "
            << session.siteIconArray.size() << " pages" << Qt::endl;
    }
    SiteBaseTemplate::install(nullptr);
    return status;
}
