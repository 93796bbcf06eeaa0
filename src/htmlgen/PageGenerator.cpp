#include "htmlgen/PageGenerator.h"
#include "model/BaseTemplate.h"
#include "model/FontFallback.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "htmlgen/FormHandlerWriter.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/ResponsivePage.h"
#include "model/SKTDocument.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/PageMarkerText.h"
#include "model/PageTextFile.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <iconv.h>

namespace {
const QString kTabRule = QStringLiteral(".tab {text-indent:40px;}\n");
const QString kTableRule =
    QStringLiteral("table, td, th{border:0px solid black; padding:0px;text-align:left;vertical-align:top;}\n");
const QString kWhite = QStringLiteral("FFFFFF");
const QString kClearPageColour = QStringLiteral("CLEAR0");

bool isPageHexColour(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    return re.match(s).hasMatch();
}

// A preview or a folder export has the library copies beside the page, and
// a route to the internet does not mean the public hosts answer: the page
// links the copies unless the caller knows the hosts are there.
bool localLibraries(const GeneratorInputs &inputs)
{
    return inputs.preparingPresentationFlag && !inputs.internetConnection.value_or(false);
}

// A published responsive page is assembled from the writers' fragments, not
// from the fixed page's text.
bool responsivePageReplaces(const GeneratorRun &run)
{
    return run.publishFlag && run.edition.responsiveMode && run.writerContext;
}

// Picture records of a slideshow's or gallery's image list.
TransformViewList recordsOf(const SKTGraphicPtr &g)
{
    if (auto s = std::dynamic_pointer_cast<SKTSlideshow>(g))
        return s->imageArray();
    if (auto s = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
        return s->imageArray();
    return {};
}
} // namespace

// ------------------------------------------------------------ small helpers

int PageGenerator::lineCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    int n = int(text.count(QLatin1Char('\n')));
    if (!text.endsWith(QLatin1Char('\n')))
        ++n;
    return n;
}

QString PageGenerator::libraryLinks(bool localCopies)
{
    if (localCopies) {
        return QStringLiteral("<script src=\"jquery-2.2.2.min.js\" charset=\"UTF-8\"></script>\n"
                              "<link rel=\"stylesheet\" href=\"bootstrap.min.css\" charset=\"UTF-8\">\n"
                              "<script src=\"bootstrap.min.js\" charset=\"UTF-8\"></script>\n");
    }
    return QStringLiteral(
        "<script src=\"https://code.jquery.com/jquery-2.2.2.min.js\"></script>\n"
        "<link rel=\"stylesheet\" href=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/css/bootstrap.min.css\" charset=\"UTF-8\">\n"
        "<script src=\"https://maxcdn.bootstrapcdn.com/bootstrap/3.3.4/js/bootstrap.min.js\" charset=\"UTF-8\"></script>\n"
        "<script src=\"https://oss.maxcdn.com/html5shiv/3.7.2/html5shiv.min.js\"></script>\n"
        "<script src=\"https://oss.maxcdn.com/respond/1.4.2/respond.min.js\"></script>");
}

QString PageGenerator::webFontLink(const QList<CustomFont> &fonts)
{
    QString families;
    bool any = false;
    for (const CustomFont &f : fonts) {
        if (!f.isUsed)
            continue;
        any = true;
        families += (f.sourceCodeName.isNull() ? QStringLiteral("(null)") : f.sourceCodeName) + QLatin1Char('|');
    }
    if (!any)
        return QStringLiteral("");
    return QStringLiteral("<link href='https://fonts.googleapis.com/css?family=") + families
        + QStringLiteral("&subset=latin,latin-ext' rel='stylesheet' type='text/css'>");
}

QString PageGenerator::popupScript()
{
    return QStringLiteral("<script>\n$( document ).ready(function() {\nvar maxHeight = $(window).height() - 60 + \"px\";\n"
                          "$(\".modal img\").css(\"max-height\", maxHeight);\n});\n$(window).on(\"resize\", function() {\n"
                          "var maxHeight = $(window).height() - 60 + \"px\";\n$(\".modal img\").css(\"max-height\", maxHeight);\n"
                          "});\n$(window).trigger('resize');\n</script>\n");
}

QString PageGenerator::galleryCaptionRule()
{
    return QStringLiteral(".galleryImageCaption{font-size:12px; text-decoration: none; color: #4f4c4c;font-weight:normal;} "
                          ".galleryImageCaption a:link{font-size:12px; text-decoration: none; color: "
                          "#4f4c4c;font-weight:normal;}\n.galleryImageCaption span {display:block;word-wrap:break-word;}\n");
}

QString PageGenerator::documentType(const EditionSettings &edition)
{
    if (edition.responsiveMode && !edition.responsiveEmailCode)
        return QStringLiteral("<!DOCTYPE html>");
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                          "\"http://www.w3.org/TR/html4/loose.dtd\">\n");
}

QString PageGenerator::publishedCharsetName(const QString &encodingType)
{
    if (encodingType == QLatin1String("Win-1251"))
        return QStringLiteral("windows-1251");
    if (encodingType.compare(QLatin1String("UTF-16"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF-16");
    return QStringLiteral("UTF-8");
}

QByteArray PageGenerator::encodePublishedPage(const QString &text, const QString &charsetName, bool *ok)
{
    if (ok)
        *ok = true;
    if (charsetName == QLatin1String("UTF-16")) {
        QByteArray out("\xFF\xFE", 2);
        out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return out;
    }
    if (charsetName != QLatin1String("windows-1251"))
        return text.toUtf8();
    // Characters Windows-1251 cannot carry become numeric character
    // references, so no text is lost.
    iconv_t cd = iconv_open("CP1251", "UTF-8");
    if (cd == iconv_t(-1)) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray out;
    out.reserve(text.size());
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        const QByteArray in = QString::fromUcs4(&cp, 1).toUtf8();
        char buf[8];
        char *inPtr = const_cast<char *>(in.constData());
        size_t inLeft = size_t(in.size());
        char *outPtr = buf;
        size_t outLeft = sizeof buf;
        if (cp < 0x80) {
            out.append(char(cp));
            continue;
        }
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == size_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.append("&#" + QByteArray::number(uint(cp)) + ";");
        } else {
            out.append(buf, int(sizeof buf - outLeft));
        }
    }
    iconv_close(cd);
    return out;
}

bool PageGenerator::exportPublishedPage(const QString &path, const QString &text, const QString &encodingType)
{
    bool ok = false;
    const QByteArray bytes = encodePublishedPage(text, publishedCharsetName(encodingType), &ok);
    return ok && GeneratorRun::writeFileAtomically(path, bytes);
}

// ------------------------------------------------------------------ queries

bool PageGenerator::needJqueryScripts(const SKTDocument &document)
{
    return !document.slideshows().isEmpty();
}

bool PageGenerator::needImagePopupScript(const SKTDocument &document)
{
    for (const auto &g : document.images()) {
        if (g->imageEnlargeFlag() == 1)
            return true;
    }
    for (const auto &s : document.slideshows()) {
        for (const auto &r : recordsOf(s))
            if (r->imageEnlargeFlag() == 1)
                return true;
    }
    for (const auto &s : document.galleries()) {
        for (const auto &r : recordsOf(s))
            if (r->imageEnlargeFlag() == 1)
                return true;
    }
    return false;
}

// ------------------------------------------------------------------- steps

QString PageGenerator::pageColorFor(const GeneratorRun &run)
{
    if (run.document.backgroundImageFlag() != 0)
        return kWhite;
    QString colour = run.inputs.pageColorHexString ? *run.inputs.pageColorHexString : run.document.pageColorHexString();
    if (colour.isEmpty())
        return kWhite;
    if (colour == kClearPageColour)
        return run.edition.allowTransparentPageColor ? kClearPageColour : kWhite;
    // Written as stored; anything but six hex digits would break the body
    // tag and rules.
    return isPageHexColour(colour) ? colour : kWhite;
}

void PageGenerator::setUpAndCollect(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    populateGalleryImageDimensions(run);
    populateTableNumbers(run);
    // Before any pass writes a rule or a file name.
    run.nameEveryPicture();

    run.webFontList = DataCentre::prepCustomFont();

    // An unset description or keyword list is an empty one: search engines
    // and shared links show what a meta tag holds.
    auto metaValue = [](const QString &v) { return v.isNull() ? QString() : HtmlEscape::escapeMetaValue(v); };
    run.texts.keywordsMeta = HtmlFormat::format(
        u"<meta name=\"keywords\" content=\"%@\">\n<meta name=\"description\" content=\"%@\">",
        {metaValue(d.metaKeywords()), metaValue(d.metaDescription())}, NullText::Empty);
    if (d.webPageWidthManualFlag())
        run.texts.keywordsMeta += QStringLiteral("\n<!---manual view port calculation--->");
    else
        d.setWebPageWidth(d.findMaxScreenWidth());
    if (d.centreFlag() != 0)
        run.texts.contentRule = HtmlFormat::format(
            u"#content{position:relative;width:%dpx;margin-left:auto;margin-right:auto;}\n", {d.webPageWidth()});

    for (const auto &g : d.textAreas()) {
        const QString type = g->textType();
        if (type == QLatin1String("Text"))
            run.textViewArray.append(TextRecord{g, nullptr, nullptr});
        else if (type == QLatin1String("HTMLSnippet"))
            run.htmlSnippetArray.append(TextRecord{g, nullptr, nullptr});
    }
    for (const auto &g : d.images())
        run.imageViewArray.append(ImageRecord{g, nullptr, nullptr, {}});
    run.slideshowArray = d.slideshows();
    run.galleryArray = d.galleries();
    run.tableArray = d.tables();
    run.lineArray = d.lines();
    run.pageColor = pageColorFor(run);
}

void PageGenerator::runPasses(GeneratorRun &run)
{
    writeSlideshowPass(run);
    writeGalleryPass(run);
    writeTablePass(run);
    writeSnippetPass(run);
    writeLinePass(run);
    writeImagePass(run);
    writeTextBoxPass(run);
}

void PageGenerator::styleStep(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    run.texts.galleryCaptionRule = needImagePopupScript(d) ? galleryCaptionRule() : QStringLiteral("");
    const QString code = d.customHeaderCode();
    if (code.isEmpty() || code == QLatin1String("(null)"))
        d.setCustomHeaderCode(QStringLiteral(""));
    if (d.isFormPage()) {
        // The form handler: its script (and markers) follow the custom header
        // code; its PHP block precedes the published page; the form element frames the body.
        const FormHandlerWriter::Texts form = FormHandlerWriter::write(run);
        run.texts.customHeaderCodeText = form.headCode;
        run.texts.formHandlerPrelude = form.prelude;
        run.texts.formOpenTag = FormHandlerWriter::formOpenTag(run.pageName, run.publishFlag);
        run.texts.formCloseText = QStringLiteral("<input type=\"hidden\" name=email value=\"email\"></form>");
    }
}

namespace {
void transferJquery(GeneratorRun &run)
{
    if (!run.inputs.writeFiles)
        return;
    const QString target = run.document.tempSavePathLocal();
    if (target.isEmpty())
        return;
    for (const char *name : {"jquery-2.2.2.min.js", "bootstrap.min.js", "bootstrap.min.css"}) {
        const QString dest = QDir(target).filePath(QString::fromLatin1(name));
        if (QFileInfo::exists(dest))
            continue;
        const QString source = Bundle::pathForResource(QString::fromLatin1(name));
        if (source.isEmpty() || !QFileInfo(source).isFile())
            continue;
        QFile in(source);
        if (in.open(QIODevice::ReadOnly))
            GeneratorRun::writeFileAtomically(dest, in.readAll());
    }
}

// The page background pattern as "background.JPG"/"background.PNG" and its
// original "backgroundo.*" when that is missing.
void saveBackgroundImage(GeneratorRun &run)
{
    const QImage image = run.document.backgroundImage();
    if (image.isNull() || !run.inputs.writeFiles)
        return;
    const bool jpg = run.document.backgroundImageType() == QLatin1String("JPG");
    double quality = run.inputs.backgroundQualityPercentage
        ? *run.inputs.backgroundQualityPercentage
        : UserDefaults::standard().doubleForKey(QStringLiteral("backgroundQualityPercentage"));
    if (quality <= 0 || quality > 1)
        quality = 1.0;
    auto encoded = [&](double q) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, jpg ? "jpeg" : "png");
        if (jpg)
            writer.setQuality(DataCentre::jpegQualityForFactor(float(q)));
        writer.write(image);
        return bytes;
    };
    const QString ext = jpg ? QStringLiteral("JPG") : QStringLiteral("PNG");
    run.writePageFile(QStringLiteral("background.") + ext, encoded(quality));
    const QString folder = run.pageFolder();
    if (!folder.isEmpty() && !QFileInfo::exists(QDir(folder).filePath(QStringLiteral("backgroundo.") + ext)))
        run.writePageFile(QStringLiteral("backgroundo.") + ext, encoded(1.0));
}
} // namespace

QString PageGenerator::pageMarkers(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    const EditionSettings &ed = run.edition;
    QString m;
    m.reserve(600);
    // Presence markers, empty lines when absent.
    const int rotation = run.inputs.canvasRotationDegrees.value_or(d.canvasRotationDegrees());
    m += (rotation != 0 ? PageMarkerText::kRotateCanvas90 : QString()) + QLatin1Char('\n');
    m += (d.useBaseTemplateFlag() == 1 ? PageMarkerText::kUseBaseTemplate : QString()) + QLatin1Char('\n');
    m += (d.inheritCustomHeaderCodeFlag() == 1 ? PageMarkerText::kInheritCustomHeader : QString()) + QLatin1Char('\n');
    m += (d.inheritMetadataFlag() == 1 ? PageMarkerText::kInheritMetadata : QString()) + QLatin1Char('\n');
    // Publishing extension, defaulted to the page file's extension.
    if (d.publishExt().isEmpty())
        d.setPublishExt(d.pageFileExtension());
    m += PageMarkerText::kPublishExtStart + HtmlEscape::escapeMarkerValue(HtmlFormat::textOrNull(d.publishExt(), NullText::Marker))
        + PageMarkerText::kPublishExtEnd + QLatin1Char('\n');
    // Background quality.
    double quality = run.inputs.backgroundQualityPercentage
        ? *run.inputs.backgroundQualityPercentage
        : UserDefaults::standard().doubleForKey(QStringLiteral("backgroundQualityPercentage"));
    if (quality == 0)
        quality = 1.0;
    HtmlFormat::append(m, u"<!--BACKGROUNDIMAGESTART==%.02f==BACKGROUNDIMAGEEND-->\n", {quality});
    // 6a: label template of the print stock; an empty line closes the block
    // before the title marker. The lines sit inside a comment, as every
    // other marker does, so that a browser shows none of them (the reader
    // finds them by their own start and end texts either way).
    // The page's own stock decides; the edition's start stock, or in an
    // edition of label pages the page's template, stand in for a page that
    // has none yet.
    const LabelTemplateHelper &l = d.labelTemplateHelper();
    if (!d.printStock().isEmpty() || !ed.selectedPrintStock.isEmpty()
        || (ed.labelTemplatePages && !l.templateDescription.isEmpty())) {
        m += QStringLiteral("<!--\n//====LABEL_BRAND_START==") + HtmlEscape::escapeMarkerValue(l.brand)
            + QStringLiteral("==LABEL_BRAND_END\n");
        m += QStringLiteral("//====LABEL_TEMPLATENUMBER_START==") + HtmlEscape::escapeMarkerValue(l.templateNumber)
            + QStringLiteral("==LABEL_TEMPLATENUMBER_END\n");
        m += QStringLiteral("//====LABEL_TEMPLATEDESCRIPTION_START==")
            + HtmlEscape::escapeMarkerValue(l.templateDescription)
            + QStringLiteral("==LABEL_TEMPLATEDESCRIPTION_END\n-->\n\n");
    }
    // Title.
    // An untitled page keeps an empty title, as it reads back.
    m += PageMarkerText::generatePageTitleMarker(d.pageOfficialName().isNull() ? QStringLiteral("") : d.pageOfficialName())
        + QLatin1Char('\n');
    // 8 and 8a: page-specific canvas.
    const bool fixedCanvas = d.docSpecificFixedCanvasFlag() != 0;
    HtmlFormat::append(m, u"<!--FIXEDCANVASSTART==%d==FIXEDCANVASEND-->", {fixedCanvas ? 1 : 0});
    if (fixedCanvas) {
        HtmlFormat::append(m, u"\n<!--DOCSPECIFIC_WIDTH==%d==DOCSPECIFIC_WIDTH_END-->\n"
                              u"<!--DOCSPECIFIC_HEIGHT==%d==DOCSPECIFIC_HEIGHT_END-->",
                           {d.docSpecificPageWidth(), d.docSpecificPageHeight()});
    }
    m += QLatin1Char('\n');
    m += (d.duplicateBasetemplateFlag() ? PageMarkerText::kBaseTemplateDuplicated : QString()) + QLatin1Char('\n');
    m += QStringLiteral("<!--CANVAS_SIZE_TYPE==") + HtmlEscape::escapeMarkerValue(
             run.inputs.mailCanvasSizeType.value_or(d.mailCanvasSizeType()))
        + QStringLiteral("==CANVAS_SIZE_TYPE_END-->\n");
    HtmlFormat::append(m, u"<!--BACKGROUNDREPEATSTART==%d==BACKGROUNDREPEATEND-->\n"
                          u"<!--BACKGROUNDATTACHMENTSTART==%d==BACKGROUNDATTACHMENTEND-->",
                       {d.backgroundTileOption(), d.backgroundAttachmentOption()});
    return m;
}

QString PageGenerator::namedBlocks(const GeneratorRun &run)
{
    const QVariantMap &profile = run.document.profileDictionary();
    if (profile.isEmpty())
        return {};
    const QStringList names = run.edition.recordFieldNames;
    QString out;
    for (int i = 0; i < profile.size() && i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QVariant v = profile.value(name);
        const QString value = v.isValid() ? v.toString() : HtmlFormat::nullText(run.nullText());
        out += QStringLiteral("\n\n") + PageMarkerText::generateFullString(value, name);
    }
    return out;
}

namespace {

// The Generator line as the fixed and the responsive heads write it, in either quotes.
QRegularExpressionMatch generatorLine(const QString &text)
{
    static const QRegularExpression line(
        QStringLiteral("<meta name=(['\"])Generator\\1 content=(['\"])([^'\"\\r\\n<>]*)\\2>"));
    return line.match(text);
}

} // namespace

QString PageGenerator::generatorNamed(const QString &text)
{
    return generatorLine(text).captured(3);
}

bool PageGenerator::madeByThisEdition(const QString &text, const EditionSettings &edition)
{
    const QString named = generatorNamed(text);
    return !named.isEmpty()
           && (named == edition.editionName() + QStringLiteral(" for Mac ") + edition.bundleVersion
               || named == edition.editionName() + u' ' + edition.bundleVersion);
}

bool PageGenerator::sameButForGeneratorLine(const QString &a, const QString &b)
{
    const QRegularExpressionMatch inA = generatorLine(a);
    const QRegularExpressionMatch inB = generatorLine(b);
    if (!inA.hasMatch() || !inB.hasMatch())
        return false;
    return QStringView(a).left(inA.capturedStart()) == QStringView(b).left(inB.capturedStart())
           && QStringView(a).mid(inA.capturedEnd()) == QStringView(b).mid(inB.capturedEnd());
}

namespace {

// The header codes a fixed page is written with: the page's own, trimmed;
// the base template's only when the page inherits it.
struct FixedHeaderCodes
{
    QString custom;
    int customLines = 0;
    QString baseCode;
    int baseLines = 0;
};

FixedHeaderCodes takeFixedHeaderCodes(SKTDocument &d)
{
    FixedHeaderCodes codes;
    codes.custom = HtmlFormat::trimSpacesAndTabs(d.customHeaderCode());
    d.setCustomHeaderCode(codes.custom);
    codes.customLines = PageGenerator::lineCount(codes.custom);
    if (d.baseTemplateCustomHeaderCode().isNull() || d.inheritCustomHeaderCodeFlag() == 0)
        d.setBaseTemplateCustomHeaderCode(QStringLiteral(""));
    codes.baseCode = d.baseTemplateCustomHeaderCode();
    codes.baseLines = PageGenerator::lineCount(codes.baseCode);
    return codes;
}

// The pieces of a fixed page's head; the separate style sheet takes some
// of them too.
struct FixedHeadPieces
{
    QString viewport, generatorLine, metaBlock, fontLink, popup;
    QString backgroundRule, colourRule, retinaBlock;
};

QString backgroundRepeatRule(int tileOption)
{
    switch (tileOption) {
    case 1: return QStringLiteral("background-repeat: repeat-x;");
    case 2: return QStringLiteral("background-repeat: repeat-y;");
    case 3: return QStringLiteral("background-repeat: no-repeat;");
    default: return QStringLiteral("background-repeat: repeat;");
    }
}

FixedHeadPieces fixedHeadPieces(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    const EditionSettings &ed = run.edition;
    const PageTexts &t = run.texts;
    const NullText nt = run.nullText();
    FixedHeadPieces h;
    h.viewport = d.webPageWidth() > 0
        ? HtmlFormat::format(u"<meta name='viewport' content='width=%d'>", {d.webPageWidth()})
        : QStringLiteral("");
    // The stored design form keeps the line older pages carry; a published
    // page names the program as it runs here.
    h.generatorLine =
        HtmlFormat::format(run.publishFlag ? u"<meta name='Generator' content='%@ %@'>"
                                           : u"<meta name='Generator' content='%@ for Mac %@'>",
                           {ed.editionName(), ed.bundleVersion}, nt);
    // The design form keeps the page's own encoding name (read back from
    // here); a published page declares the charset it is really written in.
    // A page never given an encoding is written, and read back, as UTF-8.
    const QString charset = run.publishFlag ? PageGenerator::publishedCharsetName(d.encodingType())
        : d.encodingType().isEmpty() || d.encodingType() == QLatin1String("(null)") ? QStringLiteral("UTF-8")
                                                : d.encodingType();
    const QString charsetLines = HtmlFormat::format(
        u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=%@\"/> \n"
        u"<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"/>\n",
        {charset});
    const QString links = PageGenerator::libraryLinks(localLibraries(run.inputs));
    h.metaBlock = HtmlFormat::format(u"%@\n%@\n%@", {t.keywordsMeta, charsetLines, links});
    h.fontLink = PageGenerator::webFontLink(run.webFontList);
    h.popup = PageGenerator::needImagePopupScript(d) ? PageGenerator::popupScript() : QStringLiteral("");
    const bool jpg = d.backgroundImageType() == QLatin1String("JPG");
    const QString backgroundFile = ed.responsiveMode ? (jpg ? QStringLiteral("backgroundo.JPG") : QStringLiteral("backgroundo.PNG"))
                                                     : (jpg ? QStringLiteral("background.JPG") : QStringLiteral("background.PNG"));
    const QString backgroundFolder = (d.useBaseTemplateFlag() != 0 && !ed.responsiveMode)
        ? QString(kBaseTemplateName)
        : HtmlEscape::escapeUrlPathComponent(run.pageName);
    const QString attachment = d.backgroundAttachmentOption() == 1 ? QStringLiteral("background-attachment: fixed;")
                                                                   : QStringLiteral("background-attachment: scroll;");
    h.backgroundRule = HtmlFormat::format(
        d.centreFlag() != 0 ? u"%@\n%@\n%@\n%@\ntext-align:center;\n}\n" : u"%@\n%@\n%@\n%@\n}\n",
        {QStringLiteral(""), HtmlFormat::format(u"body{background-image:url('%@/%@');", {backgroundFolder, backgroundFile}),
         backgroundRepeatRule(d.backgroundTileOption()), attachment});
    // A clear page stays clear: the body tag keeps "CLEAR0" for the reader,
    // which browsers would take for a colour, so the rule overrides it.
    h.colourRule = run.pageColor == kClearPageColour ? QStringLiteral("body{background-color:transparent;}")
                                                     : HtmlFormat::format(u"body{background-color:#%@;}", {run.pageColor});
    h.retinaBlock = t.retinaRules + QLatin1Char('}');
    return h;
}

// Editions with a separate style sheet write it beside the page.
void writeSeparateStyleSheet(GeneratorRun &run, const FixedHeadPieces &h)
{
    SKTDocument &d = run.document;
    const PageTexts &t = run.texts;
    QString css = HtmlFormat::format(
        u"<style type=text/css>\n%@\n%@%@%@%@%@%@%@%@\n\n%@\n%@\n%@\n%@\n%@\n%@\n%@\n</style>\n",
        {t.contentRule, h.backgroundRule, kTabRule, t.textBoxRules, t.slideshowRules, t.slideshowButtonRules,
         t.imageRules, kTableRule, t.galleryCaptionRule, t.snippetRules, h.retinaBlock, t.galleryRules,
         t.tableRules, t.lineRules, QStringLiteral(""), QStringLiteral("")},
        run.nullText());
    // The published page's style sheet names the substitutes as its own
    // styles do.
    if (run.publishFlag)
        css = FontFallback::completeFontStacks(css);
    d.setFullCSSString(css);
    PageTextFile::Format format;
    const QByteArray bytes = PageTextFile::encode(css, &format);
    run.writePageFile(d.mobileVersionFlag() ? QStringLiteral("mobile.css") : QStringLiteral("full.css"), bytes);
}

// The document type and the head, variant A (no background image) or B,
// written straight into `page`: a large page is not held twice.
void appendFixedPageHead(QString &page, const GeneratorRun &run, const FixedHeaderCodes &codes,
                         const FixedHeadPieces &h, const QString &customText, bool variantB)
{
    const SKTDocument &d = run.document;
    const PageTexts &t = run.texts;
    // An untitled page has an empty title, not "(null)".
    const QString title = HtmlEscape::escapeText(d.pageOfficialName().isNull() ? QStringLiteral("") : d.pageOfficialName());
    page.reserve(8192 + codes.baseCode.size() + customText.size() + t.textBoxRules.size() + t.imageRules.size()
                 + t.tableRules.size() + t.galleryRules.size() + t.lineRules.size() + t.snippetRules.size()
                 + t.slideshowRules.size() + t.textBoxBody.size() + t.imageBody.size() + t.snippetBody.size()
                 + t.slideshowBody.size());
    page += PageGenerator::documentType(run.edition);
    page += QLatin1String("<html>");
    HtmlFormat::append(page,
                       variantB ? u"<head>\n<title>%@</title>\n%@\n%@\n%@\n%@\n%@\n%@\n%@\n<!--Base Template Header "
                                  u"Code:%d-->\n%@\n<!--Custom Header Code:%d-->\n%@\n\n%@\n%@\n<style "
                                  u"type=text/css>\n%@\n%@%@%@%@%@%@%@%@\n\n%@\n%@\n%@\n%@\n%@\n%@\n%@\n</style></head>\n"
                                : u"<head>\n<title>%@</title>\n%@\n%@\n%@\n%@\n%@\n%@\n%@\n<!--Base Template Header "
                                  u"Code:%d-->\n%@\n<!--Custom Header Code:%d-->\n%@\n\n%@\n%@\n<style "
                                  u"type=text/css>\n%@\n\n%@%@%@%@%@%@%@%@\n\n%@\n%@\n%@\n%@\n%@\n%@\n%@\n</style></head>\n",
                       {title, h.viewport, h.generatorLine, h.metaBlock, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                        t.slideshowScript, codes.baseLines, codes.baseCode, codes.customLines, customText, h.fontLink, h.popup,
                        t.contentRule, variantB ? h.backgroundRule : h.colourRule, kTabRule, t.textBoxRules,
                        t.slideshowRules, t.slideshowButtonRules, t.imageRules, kTableRule, t.galleryCaptionRule,
                        t.snippetRules, QStringLiteral(""), variantB ? t.galleryRules : QStringLiteral(""),
                        variantB ? t.tableRules : t.galleryRules, variantB ? t.lineRules : t.tableRules,
                        variantB ? QStringLiteral("") : t.lineRules, QStringLiteral("")},
                       run.nullText());
}

// The background picture is written by the page that owns it: a page
// showing the base template's leaves it to the base template.
void writeFixedBackgroundPicture(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    const EditionSettings &ed = run.edition;
    if (EditionFamily::is(EditionFamily::Family::LabelMaker, ed.edition())) {
        d.setUseBaseTemplateFlag(0);
        saveBackgroundImage(run);
    } else if (d.useBaseTemplateFlag() == 0 || run.pageName == kBaseTemplateName || ed.responsiveMode) {
        saveBackgroundImage(run);
    }
}

// Record pages are titled by their record.
void titleRecordPage(SKTDocument &d, const EditionSettings &ed)
{
    const QVariantMap &p = d.profileDictionary();
    auto pv = [&p](const char *k) {
        const QVariant v = p.value(QString::fromLatin1(k));
        return v.isValid() ? v.toString() : QStringLiteral("(null)");
    };
    if (EditionFamily::is(EditionFamily::Family::VetRecords, ed.edition())) {
        d.setPageOfficialName(HtmlFormat::format(u"%@ %@ %@ %@", {pv("Owner First Name"), pv("Owner Last Name"),
                                                                 pv("Pet Name"), pv("Pet Breed")}));
    } else if (EditionFamily::is(EditionFamily::Family::OwnerRecords, ed.edition())) {
        d.setPageOfficialName(HtmlFormat::format(u"%@ %@ %@", {pv("Owner First Name"), pv("Owner Last Name"),
                                                              pv("Pet Chart Number")}));
    }
}

} // namespace

QString PageGenerator::assembleFixedPage(GeneratorRun &run)
{
    SKTDocument &d = run.document;
    const EditionSettings &ed = run.edition;
    const PageTexts &t = run.texts;
    const NullText nt = run.nullText();

    const FixedHeaderCodes codes = takeFixedHeaderCodes(d);
    const FixedHeadPieces head = fixedHeadPieces(run);
    transferJquery(run);
    // A form page's header code is its form handler's text.
    const QString customText = t.customHeaderCodeText.isEmpty() ? codes.custom : t.customHeaderCodeText;
    if (ed.separateCSSFile)
        writeSeparateStyleSheet(run, head);

    // A published responsive page is made anew from its fragments: this
    // text would only be thrown away, and copying megabytes of it costs more
    // than all the writers.
    const bool variantB = d.backgroundImageFlag() >= 1;
    const bool textDiscarded = responsivePageReplaces(run);
    QString page;
    if (!textDiscarded)
        appendFixedPageHead(page, run, codes, head, customText, variantB);
    if (variantB)
        writeFixedBackgroundPicture(run);
    titleRecordPage(d, ed);

    // The body, then the page markers after the end of the page.
    const QString bodyTag = HtmlFormat::format(u"<body bgcolor=#%@ leftmargin=0 topmargin=0>", {run.pageColor});
    if (textDiscarded) {
        // The markers step keeps its effect on the document (the publishing extension).
        pageMarkers(run);
        return {};
    }
    if (d.isFormPage()) {
        HtmlFormat::append(page, u"\n%@\n<div id=content>%@\n\n%@\n%@\n%@\n%@\n%@\n</div></body></html>\n",
                           {bodyTag, t.formOpenTag, t.textBoxBody, t.imageBody, t.slideshowBody, t.formCloseText,
                            t.snippetBody},
                           nt);
    } else {
        HtmlFormat::append(page, u"\n%@\n<div id=content>\n%@\n%@\n%@\n%@</div></body></html>\n",
                           {bodyTag, t.textBoxBody, t.imageBody, t.snippetBody, t.slideshowBody}, nt);
    }
    page += pageMarkers(run);
    return page;
}

// --------------------------------------------------------------- clean-up

QSet<QString> PageGenerator::imageBaseNamesInUse(const GeneratorRun &run)
{
    QSet<QString> names;
    auto add = [&names](const QString &n) {
        if (n.isEmpty())
            return;
        names.insert(n);
        names.insert(n + QLatin1Char('o'));
        names.insert(n + QStringLiteral("@2x"));
        names.insert(n + QStringLiteral("_mask"));
    };
    const SKTDocument &d = run.document;
    for (const auto &g : d.images())
        add(g->imageName());
    for (const auto &g : d.slideshows())
        for (const auto &r : recordsOf(g))
            add(r->imageName());
    for (const auto &g : d.galleries())
        for (const auto &r : recordsOf(g))
            add(r->imageName());
    for (const auto &g : d.tables()) {
        if (auto t = std::dynamic_pointer_cast<SKTTable>(g)) {
            for (const auto &r : t->imageArray())
                add(r->imageName());
            for (const auto &r : t->tableBackgroundArray())
                add(r->imageName());
            if (t->tableBackgroundImage())
                add(t->tableBackgroundImage()->imageName());
        }
    }
    for (const ImageRecord &r : run.imageViewArray) {
        if (r.graphic)
            add(r.graphic->imageName());
        if (r.record)
            add(r.record->imageName());
    }
    if (d.backgroundImageFlag() >= 1)
        add(QStringLiteral("background"));
    return names;
}

QSet<QString> PageGenerator::videosInUse(const GeneratorRun &run)
{
    QSet<QString> names;
    for (const auto &g : run.document.tables()) {
        const QString v = g->videoBackground();
        if (!v.isEmpty())
            names.insert(v);
    }
    return names;
}

QStringList PageGenerator::cleanUpPageFolder(GeneratorRun &run)
{
    QStringList removed;
    const QString folder = run.cleanUpFolder();
    if (folder.isEmpty()) {
        if (!run.pageNameIsSafe())
            qCWarning(lcHtmlGen) << "page folder clean-up refused for page name" << run.pageName;
        return removed;
    }
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir())
        return removed;
    static const QSet<QString> mediaExtensions = {
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("webp"),
        QStringLiteral("mov"), QStringLiteral("mp4")};
    const QSet<QString> images = imageBaseNamesInUse(run);
    const QSet<QString> videos = videosInUse(run);
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (info.isSymLink() || !info.isFile())
            continue; // never follow or remove links, never touch folders
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString base = dot < 0 ? name : name.left(dot);
        const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
        // Only media files of ours are candidates: part files, CSS, the page
        // file and anything else stay.
        if (!mediaExtensions.contains(ext.toLower()))
            continue;
        if (images.contains(base))
            continue;
        const QString lowerExt = ext.toLower();
        const bool video = lowerExt == QLatin1String("mov") || lowerExt == QLatin1String("mp4");
        if (video && videos.contains(name))
            continue;
        // Pictures are ours only under the names we give them; anything else
        // in the folder was put there by someone else and stays.
        static const QRegularExpression ourPicture(
            QStringLiteral("^(image[0-9]+(o|@2x|_mask)?|background(o|@2x)?)$"));
        if (!video && !ourPicture.match(base).hasMatch())
            continue;
        if (QFile::remove(info.filePath()))
            removed.append(name);
    }
    return removed;
}

// -------------------------------------------------------------------- driver

QString PageGenerator::generateSourceCode(SKTDocument &document, const QString &pageName, bool publishFlag,
                                          bool changedFlag, const GeneratorInputs &inputs)
{
    GeneratorRun run(document, EditionSettings::shared(), pageName, publishFlag, changedFlag, inputs);
    return generate(run);
}

QString PageGenerator::generate(GeneratorRun &run)
{
    // The text kept from the last run goes first: a large page is not held
    // twice while it is made again.
    run.document.setGeneratedPageSource(QString());
    setUpAndCollect(run);
    runPasses(run);
    styleStep(run);
    QString page = assembleFixedPage(run);
    if (responsivePageReplaces(run))
        page = ResponsivePage::assemble(run);
    page.prepend(run.texts.formHandlerPrelude);
    page += namedBlocks(run);
    // Published pages carry the entity forms; the design form keeps the
    // user's own characters so that reading and writing it changes nothing.
    if (run.publishFlag) {
        // A browser without a named family draws the kind of face the
        // canvas draws, not its default serif.
        page = FontFallback::completeFontStacks(page);
        HtmlEscape::applyEntityTable(page);
    }
    if (run.inputs.cleanUpPageFolder && run.inputs.writeFiles)
        cleanUpPageFolder(run);
    run.document.setGeneratedPageSource(page);
    return page;
}
