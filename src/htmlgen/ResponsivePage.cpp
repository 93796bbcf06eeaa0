/*
 * Builds the finished HTML page from the fragments the object writers left in the run's context.
 * Top-level fragments, arranged sections and leftover fragments go into one list, are sorted by
 * vertical position and joined into separate texts for body, CSS and scripts, to which font links
 * and custom head code are added. These parts are saved in the page's folder first and merged with
 * the shared header and footer afterwards, so the saved files hold the page's own content alone.
 * Those same files are how the shared pages reach the others: their parts are read back from disk.
 * Mail and web editions share this path but differ in document type, libraries and body wrapper.
 */
#include "htmlgen/ResponsivePage.h"

#include "htmlgen/HtmlEscape.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "htmlgen/ResponsiveWriters.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/PageTextFile.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// These names serve as page name, folder and file prefix alike. The two pages are also exempt from
// merging, otherwise each would take in its own saved parts.
const QString kResponsiveSharedHeader = QStringLiteral("website_shared_header");
const QString kResponsiveSharedFooter = QStringLiteral("website_shared_footer");

// Selects the first column of each row for the widths that divide twelve evenly. Width 3 puts 12 /
// 3 = 4 columns in a row, so 4n+1 hits children 1, 5 and 9. The result has no trailing comma; the
// caller adds one before a further group.
QString selectors(const char *size)
{
    static const char *const tails[5] = {"-1:nth-child(12n+1)", "-2:nth-child(6n+1)", "-3:nth-child(4n+1)",
                                         "-4:nth-child(3n+1)", "-6:nth-child(2n+1)"};
    QStringList parts;
    for (const char *t : tails)
        parts << QStringLiteral(".col-") + QLatin1String(size) + QLatin1String(t);
    return parts.join(QStringLiteral(",\n"));
}

// A shared part's text, or a null text when the file is missing or unreadable.
QString sharedPart(const QString &siteFolder, const QString &page, const char *part)
{
    // Folder and file prefix are the same name, matching partFileNames:
    // website_shared_header/website_shared_header_body.txt below the site folder.
    const QString path = QDir(siteFolder).filePath(page + QLatin1Char('/') + page + QLatin1String(part));
    // A missing file is normal, as a site need not have shared parts, and passes without a
    // message. A file that exists but cannot be read is logged further down.
    if (!QFileInfo(path).isFile())
        return {};
    const QString text = PageTextFile::readText(path);
    if (text.isNull())
        qCWarning(lcHtmlGen) << "shared part could not be read, left out:" << path;
    return text;
}

} // namespace

// Clearing the first column of a row keeps it from catching on a taller column above. The media
// queries overlap: at 1000 pixels the first two apply, at 1300 all three. Each therefore switches
// off the other sizes before switching on its own, and the blocks must stay in ascending order so
// that the widest matching one has the last word.
QString ResponsivePage::columnClearingBlock()
{
    const QString lg = selectors("lg"), md = selectors("md"), sm = selectors("sm");
    return QStringLiteral("@media (min-width:767px){\n") + lg + QStringLiteral(",\n") + md
        + QStringLiteral("{\nclear: none;\n}\n") + sm + QStringLiteral("{\nclear: left;\n}\n}\n")
        + QStringLiteral("@media (min-width:992px){\n") + lg + QStringLiteral(",\n") + sm
        + QStringLiteral("{\nclear: none;\n}\n") + md + QStringLiteral("{\nclear: left;\n}\n}\n")
        + QStringLiteral("@media (min-width:1200px){\n") + md + QStringLiteral(",\n") + sm
        + QStringLiteral("{\nclear: none;\n}\n") + lg + QStringLiteral("{\nclear: left;\n}}\n");
}

// Paths are relative to the site folder, such as Home/Home_body.txt. writePageParts pairs them
// with its texts by position, so the order of suffixes here and of texts there must change
// together.
QStringList ResponsivePage::partFileNames(const QString &pageName)
{
    QStringList names;
    for (const char *suffix : {"_javascript.txt", "_header.txt", "_body.txt", "_font.txt", "_customHeaderCode.txt"})
        names << pageName + QLatin1Char('/') + pageName + QLatin1String(suffix);
    return names;
}

// Returns just the files that were really written. Unchanged parts and failed ones are both
// absent, so an empty list does not tell success from failure; failures show up in the log.
QStringList ResponsivePage::writePageParts(const QString &siteFolder, const QString &pageName, const Parts &parts)
{
    QStringList written;
    // The page name becomes a folder and a file name, so one that is not safe for that writes
    // nothing, and neither does an empty site folder.
    if (siteFolder.isEmpty() || !HtmlEscape::isSafeFileName(pageName))
        return written;
    const QStringList names = partFileNames(pageName);
    const QString texts[5] = {parts.javaScript, parts.header, parts.body, parts.font, parts.customHeaderCode};
    for (int i = 0; i < 5; ++i) {
        const QString path = QDir(siteFolder).filePath(names.at(i));
        PageTextFile::Format format;
        const QByteArray bytes = PageTextFile::encode(texts[i], &format);
        // Compares the encoded bytes with the file on disk and leaves an identical file alone, so
        // its modification time stays as it was. A file that does not exist fails to open and goes
        // on to be written.
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            continue;
        // Closed before the new content replaces the file, because some systems refuse to replace
        // a file that is still open.
        existing.close();
        if (GeneratorRun::writeFileAtomically(path, bytes))
            written << path;
        else
            qCWarning(lcHtmlGen) << "page part could not be written:" << path;
    }
    return written;
}

// Works on a copy and returns it unchanged for the shared pages themselves or when no site folder
// is set. A shared part that is null is skipped without adding a line break.
ResponsivePage::Parts ResponsivePage::mergeSharedParts(const QString &siteFolder, const QString &pageName, const Parts &own)
{
    Parts p = own;
    if (siteFolder.isEmpty() || pageName == kResponsiveSharedHeader || pageName == kResponsiveSharedFooter)
        return p;
    auto before = [](QString &text, const QString &shared) {
        if (!shared.isNull())
            text = shared + QLatin1Char('\n') + text;
    };
    auto after = [](QString &text, const QString &shared) {
        if (!shared.isNull())
            text = text + QLatin1Char('\n') + shared;
    };
    // The shared header goes in front of the page for all five parts, so its CSS comes first and
    // an equally specific rule of the page overrides it.
    before(p.header, sharedPart(siteFolder, kResponsiveSharedHeader, "_header.txt"));
    before(p.body, sharedPart(siteFolder, kResponsiveSharedHeader, "_body.txt"));
    before(p.font, sharedPart(siteFolder, kResponsiveSharedHeader, "_font.txt"));
    before(p.customHeaderCode, sharedPart(siteFolder, kResponsiveSharedHeader, "_customHeaderCode.txt"));
    before(p.javaScript, sharedPart(siteFolder, kResponsiveSharedHeader, "_javascript.txt"));
    // Footer CSS and body follow the page's own. Fonts, custom code and scripts of the footer are
    // put in front instead, and since this runs after the header's turn, they end up as footer,
    // header, page.
    after(p.header, sharedPart(siteFolder, kResponsiveSharedFooter, "_header.txt"));
    after(p.body, sharedPart(siteFolder, kResponsiveSharedFooter, "_body.txt"));
    before(p.font, sharedPart(siteFolder, kResponsiveSharedFooter, "_font.txt"));
    before(p.customHeaderCode, sharedPart(siteFolder, kResponsiveSharedFooter, "_customHeaderCode.txt"));
    before(p.javaScript, sharedPart(siteFolder, kResponsiveSharedFooter, "_javascript.txt"));
    return p;
}

// Expects the object writers to have run already: the writer context must exist and hold the
// fragments. It returns the whole document as text; the part files are a side effect, written when
// the run asks for files and the page name is safe.
QString ResponsivePage::assemble(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    const EditionSettings &ed = run.edition;
    const bool email = ed.responsiveEmailCode;
    WriterContext &ctx = *run.writerContext;

    // Sections, each once with all it holds.
    CodeWidgetHelperList blocks = ctx.topLevelFragments;
    // Arranging the sections has to come before the search for leftovers below, which goes by each
    // fragment's addedToGrid mark. Tables that are not section grids are passed over here.
    for (const SKTGraphicPtr &g : run.tableArray) {
        auto table = std::dynamic_pointer_cast<SKTTable>(g);
        if (table && isSectionGridType(table->gridType()))
            blocks.append(arrangeResponsiveElements(*table, ctx));
    }
    // A fragment that met no column is not dropped: it stands as a block of its own.
    for (const CodeWidgetHelperPtr &f : ctx.sourceCodeArray) {
        if (!f->addedToGrid)
            blocks.append(looseFragmentBlock(f, ctx));
    }
    // The sort is stable, so blocks at the same height keep their insertion order: top-level
    // fragments, then sections, then loose ones. Entries are dereferenced and must not be null.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const CodeWidgetHelperPtr &a, const CodeWidgetHelperPtr &b) { return a->originY < b->originY; });
    Parts own;
    own.body = QStringLiteral("");
    own.header = QStringLiteral("");
    own.javaScript = QStringLiteral("");
    // Appended in place: joining by copying would grow with the square of the page.
    for (const CodeWidgetHelperPtr &f : blocks) {
        own.body += QLatin1Char('\n') + f->bodyString;
        own.header += QLatin1Char('\n') + f->headerString;
        own.javaScript += QLatin1Char('\n') + f->javaScriptString;
    }
    // Without the container's padding a row's negative margins reach past
    // the window's edges: they are clipped (sideways only, so menus still
    // drop down). A fixed-width container of an object in a column, such as
    // a menu's, shrinks to that column.
    own.header = HtmlFormat::format(u"%@\n.container-fluid{\npadding-right:0px;\npadding-left:0px;\noverflow-x:clip;\n}\n"
                                    u".container-fluid .container{\nmax-width:100%;\n}\n",
                                    {own.header});
    // Moves the page down by the menu's height so that a menu fixed at the top does not cover the
    // first block; a height of 50 gives padding-top: 50px. Being part of the header text, the rule
    // is saved with it and reaches other pages when this is the shared header page.
    if (ctx.fixedMenuFlag)
        own.header = HtmlFormat::format(u"%@\n%@\n", {own.header, HtmlFormat::format(u"body {padding-top: %dpx;}",
                                                                                        {ctx.fixedMenuHeight})});
    own.font = PageGenerator::webFontLink(run.webFontList);
    // Code supplied by the run takes precedence; the document's own is used when the run's text is
    // empty.
    const QString custom = run.texts.customHeaderCodeText.isEmpty() ? d.customHeaderCode() : run.texts.customHeaderCodeText;
    own.customHeaderCode = custom.isNull() ? QStringLiteral("") : custom;

    // Mail gets no libraries, just a rule that stacks its columns on screens up to 480 pixels
    // wide. Other pages ask for the local library copies when a presentation is prepared and no
    // connection is reported; an unknown connection state counts as none.
    const QString links = email ? QStringLiteral("<style type=\"text/css\">\n@media only screen and (max-width: 480px){\n"
                                                 ".columnContainer{\ndisplay:block !important;\nwidth:100% !important;}}\n</style>\n")
                                : PageGenerator::libraryLinks(
                                      // The copies lie beside a previewed or exported page.
                                      run.inputs.preparingPresentationFlag && !run.inputs.internetConnection.value_or(false));
    // One html element in either form.
    const QString docType = email ? QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                                   "\"http://www.w3.org/TR/html4/loose.dtd\">\n")
                                  : QStringLiteral("<!DOCTYPE HTML>\n");
    // The extra namespaces declare the v and o prefixes; the office settings block that follows
    // uses o.
    const QString htmlTag = email ? QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                                                   "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                                                   "xmlns:o=\"urn:schemas-microsoft-com:office:office\">")
                                  : QStringLiteral("<html>");
    const QString meta = email ? QStringLiteral("<!--[if gte mso 9]><xml>\n<o:OfficeDocumentSettings>\n<o:AllowPNG/>\n"
                                                "<o:PixelsPerInch>96</o:PixelsPerInch>\n</o:OfficeDocumentSettings>\n"
                                                "</xml><![endif]-->\n")
                               : HtmlFormat::format(u"<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">\n"
                                                    u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
                                                    u"<meta name=\"description\" content=\"%@\">\n"
                                                    u"<meta name=\"keywords\" content=\"%@\">\n",
                                                    {HtmlEscape::escapeAttribute(d.metaDescription()),
                                                     HtmlEscape::escapeAttribute(d.metaKeywords())},
                                                    NullText::Empty);

    // The page's own parts, only while a site is open.
    if (run.inputs.writeFiles && run.pageNameIsSafe())
        writePageParts(d.openWebsiteFolderTempPath(), run.pageName, own);
    // Comes after the saving step. If the merged text were saved instead, the page's files would
    // hold the shared header and footer as well.
    const Parts merged = mergeSharedParts(d.openWebsiteFolderTempPath(), run.pageName, own);

    const QString folder = HtmlEscape::escapeUrlPathComponent(run.pageName);
    // Any type other than exactly "JPG" is taken to be a PNG file.
    const bool jpg = d.backgroundImageType() == QLatin1String("JPG");
    const QString backgroundFile = jpg ? QStringLiteral("backgroundo.JPG") : QStringLiteral("backgroundo.PNG");
    QString bodyRule = HtmlFormat::format(u"body {background-color:#%@;}", {run.pageColor == QLatin1String("CLEAR0")
                                                                                  ? QStringLiteral("FFFFFF")
                                                                                  : run.pageColor});
    // CLEAR0 stands for no page colour and is written as the word transparent, not as a hex value.
    if (run.pageColor == QLatin1String("CLEAR0"))
        bodyRule = QStringLiteral("body {background-color:transparent;}");
    // A background image replaces the whole rule, so the page colour is not written to the style
    // sheet in that case.
    if (d.backgroundImageFlag() > 0)
        bodyRule = HtmlFormat::format(u"body{background-image:url('%@/%@');}", {folder, backgroundFile});

    const QString charset = PageGenerator::publishedCharsetName(d.encodingType());
    // The template's head code is used when the inherit flag is not 0 and there is some. It is
    // placed before the page's own code, which can then override it.
    const QString baseCode = d.inheritCustomHeaderCodeFlag() == 0 || d.baseTemplateCustomHeaderCode().isNull()
        ? QString(QLatin1String(""))
        : d.baseTemplateCustomHeaderCode();
    // The order inside the head matters. The charset comes before the title and other texts it
    // applies to, and the library links come before the fragments' scripts, which call jQuery as
    // soon as they load. Column clearing belongs to the Bootstrap grid and is left out of mail.
    const QString head = HtmlFormat::format(
        u"%@%@\n<head>\n<meta charset=\"%@\">\n<meta name=\"Generator\" content=\"%@ %@\">\n%@\n<title>%@</title>\n%@\n%@\n"
        u"<style type=text/css>\n%@\n%@\n%@\n</style>\n%@\n%@\n%@\n%@\n\n</head>",
        {docType, htmlTag, charset, HtmlEscape::escapeAttribute(ed.editionName()), HtmlEscape::escapeAttribute(ed.bundleVersion),
         meta, HtmlEscape::escapeText(d.pageOfficialName()), links, merged.font, merged.header,
         email ? QString() : columnClearingBlock(), bodyRule, merged.javaScript, baseCode, merged.customHeaderCode,
         QStringLiteral("")},
        NullText::Empty);

    QString bodyStart = QStringLiteral("<body>");
    QString bodyEnd = QStringLiteral("</body>\n</html>");
    // Mail content sits in a full-width table that repeats the background of the body element,
    // since some mail programs ignore the latter. A transparent page colour becomes white here, as
    // bgcolor needs a real colour.
    if (email) {
        const QString colour = run.pageColor == QLatin1String("CLEAR0") ? QStringLiteral("FFFFFF") : run.pageColor;
        if (d.backgroundImageFlag() > 0)
            bodyStart = HtmlFormat::format(u"<body background=\"%@/%@\" style='margin-top:0; margin-bottom:0; margin-right:0; "
                                           u"margin-left:0; padding:0;'>\n<table width=\"100%%\" background=\"%@/%@\" "
                                           u"margin=0 padding=0 cellpadding=0 cellspacing=0>\n<tr><td>\n",
                                           {folder, backgroundFile, folder, backgroundFile});
        else
            bodyStart = HtmlFormat::format(u"<body bgcolor=\"#%@\" style='margin-top:0; margin-bottom:0; margin-right:0; "
                                           u"margin-left:0; padding:0;'>\n<table width=\"100%%\" bgcolor=\"#%@\" margin=0 "
                                           u"padding=0 cellpadding=0 cellspacing=0>\n<tr><td>\n",
                                           {colour, colour});
        // Closes the cell and table that both forms of the mail body start open; change them
        // together.
        bodyEnd = QStringLiteral("</td></tr>\n</table>\n</body>\n</html>");
    }
    // The form tags enclose the merged body, so fields in the shared header or footer are sent
    // with the form as well.
    if (d.isFormPage())
        return HtmlFormat::format(u"%@\n\n%@\n%@\n%@\n%@\n%@",
                                  {head, bodyStart, run.texts.formOpenTag, merged.body, run.texts.formCloseText, bodyEnd},
                                  NullText::Empty);
    return HtmlFormat::format(u"%@\n\n%@\n%@\n%@", {head, bodyStart, merged.body, bodyEnd}, NullText::Empty);
}
