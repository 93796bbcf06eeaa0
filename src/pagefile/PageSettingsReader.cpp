// Reading the page settings of a stored page: custom header code, page
// markers, form settings, centre and width flags, meta lines, background
// picture and page colour.
//
// A page file can come from anyone, so everything is computed first into a
// local record and only applied to the document when the whole page has been
// read; a page that cannot be read leaves the document as it was.
#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "model/BaseTemplate.h"
#include "edition/EditionSettings.h"
#include "htmlgen/HtmlEscape.h"
#include "htmlgen/HtmlFormat.h"
#include "model/SKTDocument.h"
#include "pagefile/PageMarkers.h"
#include "pagefile/PageSettingsReader.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "platform/Logging.h"
#include "platform/SecretStore.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStringTokenizer>

#include <optional>

namespace {

const QString kHtmlEnd = QStringLiteral("</html>");
const QString kSettingsHeadEnd = QStringLiteral("</head>");
const QString kNullText = QStringLiteral("(null)");

// Generated canvases and page widths stay within this; larger values in a
// page file are taken as damage.
constexpr int kMaxCanvasSide = 100000;

int settingsInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int toSide(const QString &text)
{
    const int v = settingsInt(text);
    return (v < 0 || v > kMaxCanvasSide) ? 0 : v;
}

// The N of the last line that begins with "<prefix>N-->", 0 without one.
qint64 headerCodeCount(QStringView text, const QString &prefix)
{
    qint64 n = 0;
    for (qsizetype at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + 1)) {
        if (at > 0 && text.at(at - 1) != u'\n')
            continue;
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        const QStringView rest = text.sliced(at + prefix.size(), end - at - prefix.size());
        n = settingsInt(rest.chopped(qMin<qsizetype>(3, rest.size())).toString());
    }
    return n;
}

// A header code block "<prefix>N-->" followed by N lines of `text` (lines
// end with "\n"). Answers whether a block with N above 0 was found; takes
// its lines out of `text` when its marker line is not the first line. The
// text is split into lines only when it holds such a block.
bool takeHeaderCodeBlock(QString &text, const QString &prefix, QString *code)
{
    const qint64 n = headerCodeCount(text, prefix);
    if (n <= 0)
        return false;
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString marker = prefix + QString::number(n) + QStringLiteral("-->");
    const qsizetype m = qMax<qsizetype>(0, lines.lastIndexOf(marker));
    const qsizetype last = qMin<qint64>(m + n, lines.size() - 1);
    QStringList codeLines;
    for (qsizetype i = m + 1; i <= last; ++i)
        codeLines << lines.at(i);
    *code = codeLines.join(QLatin1Char('\n'));
    if (m > 0) {
        lines.remove(m, last - m + 1);
        text = lines.join(QLatin1Char('\n'));
    }
    return true;
}

QString markerValue(const QString &trailer, const QString &start, const QString &end)
{
    return PageMarkers::decodeMarkerValue(PageMarkers::grabMiddleString(start, end, trailer));
}

// A meta value as the generator writes it: attribute-escaped, "(null)" for none.
QString settingsMetaValue(const QString &raw)
{
    return raw == kNullText ? QString() : HtmlEscape::unescapeMetaValue(raw);
}

// The rest of `line` after `marker` without its last `drop` characters;
// nullopt when the line does not carry the marker.
std::optional<QString> lineValue(QStringView line, const QString &marker, qsizetype drop)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QStringView rest = line.mid(at + marker.size());
    return rest.left(qMax<qsizetype>(0, rest.size() - drop)).toString();
}

bool isSettingsHexColour(const QString &s)
{
    if (s.size() != 6)
        return false;
    for (QChar c : s) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    return true;
}

QImage loadBackgroundPicture(const QString &folder, const QString &first, const QString &second)
{
    const QDir dir(folder);
    QString path = dir.filePath(first);
    if (!QFileInfo(path).isFile())
        path = dir.filePath(second);
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    // A hostile picture must not make us allocate without bound.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxCanvasSide || size.height() > kMaxCanvasSide)
        return {};
    return reader.read();
}

// Everything the read sets, applied at once when the read succeeds.
struct Settings
{
    QString customHeaderCode;
    std::optional<QString> baseTemplateCustomHeaderCode;
    std::optional<int> backgroundTileOption, backgroundAttachmentOption;
    int docSpecificFixedCanvasFlag = 0, docSpecificPageWidth = 0, docSpecificPageHeight = 0;
    QString canvasSizeType;
    std::optional<int> defaultCanvasWidth;
    std::optional<LabelTemplateHelper> labelTemplateHelper;
    std::optional<QString> selectedPrintStock;
    // Form settings.
    bool form = false;
    QString formRedirectURL, formEmailServer, formEmailUsername, formEmailPassword, siteFeedbackEmail,
        siteCCFeedbackEmail, formSubmitButtonValue, formSentResponse, formRequiredResponse, formEmailVerificationMsg,
        formBotCheckerResponse;
    int grabIPFlag = 0, formOrderLayoutOption = 0;
    // Own page settings.
    bool own = false;
    int centreFlag = 0;
    bool webPageWidthManualFlag = false;
    int webPageWidth = 0;
    std::optional<QString> metaKeywords, metaDescription;
    QString encodingType;
    QImage backgroundImage;
    QString backgroundImageType;
    int backgroundImageFlag = 0;
    QColor pageColor = QColor(Qt::white);
    QString pageColorHexString;
};


// The page text with every line ending in "\n"; copied only when it has
// other line ends.
QString withUnixLineEnds(const QString &pageText)
{
    QString text = pageText;
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

// Custom header code, on the whole page text (split into lines only when
// the page has a block). A page repeating its base template's code keeps
// none of its own.
void takeCustomHeaderCode(QString &text, bool baseTemplate, const QString &baseTemplateCode, Settings &s)
{
    QString code;
    takeHeaderCodeBlock(text, PageMarkers::kCustomHeaderCode, &code);
    if (baseTemplate)
        s.baseTemplateCustomHeaderCode = code;
    else if (code == baseTemplateCode)
        code.clear();
    s.customHeaderCode = code;
}

// The parts of a stored page the settings are read from.
struct StoredPageParts
{
    // After the last end of the page: page markers live only here, so no
    // title, snippet or header code can set them.
    QString trailer;
    // The page text the head is viewed in: the form pages' header code
    // replaces the page text, not this one.
    QString viewed;
    qsizetype headEnd = -1;
    // Between the head and the content: the body tag.
    QString bodyTagPart;

    QStringView head() const { return QStringView(viewed).left(headEnd); }
};

// Splits `text` into `parts`; the reason when the page has no end or head.
QString splitStoredPage(const QString &text, StoredPageParts &parts)
{
    const qsizetype htmlEnd = text.lastIndexOf(kHtmlEnd);
    if (htmlEnd < 0)
        return QStringLiteral("The page is incomplete: it has no end.");
    parts.trailer = text.mid(htmlEnd + kHtmlEnd.size());
    // The page before its end, without copying it: neither the head's end
    // nor the content's start can overlap the end of the page.
    parts.viewed = text;
    const QStringView page = QStringView(parts.viewed).left(htmlEnd);
    const qsizetype headEnd = page.indexOf(kSettingsHeadEnd);
    if (headEnd < 0)
        return QStringLiteral("The page has no head.");
    parts.headEnd = headEnd;
    const qsizetype contentStart = page.indexOf(QStringLiteral("<div id=content>"), headEnd);
    parts.bodyTagPart = page.mid(headEnd + kSettingsHeadEnd.size(),
                                 contentStart < 0 ? page.size() - headEnd - kSettingsHeadEnd.size()
                                                  : contentStart - headEnd - kSettingsHeadEnd.size())
                            .toString();
    return QString();
}

void readBackgroundOptions(const QString &trailer, Settings &s)
{
    s.backgroundTileOption = settingsInt(markerValue(trailer, QStringLiteral("<!--BACKGROUNDREPEATSTART=="),
                                                     QStringLiteral("==BACKGROUNDREPEATEND-->")));
    s.backgroundAttachmentOption = settingsInt(markerValue(trailer, QStringLiteral("<!--BACKGROUNDATTACHMENTSTART=="),
                                                           QStringLiteral("==BACKGROUNDATTACHMENTEND-->")));
}

// The fixed canvas and its size, and the mail canvas size type.
void readCanvasMarkers(const QString &trailer, const EditionSettings &ed, Settings &s)
{
    s.docSpecificFixedCanvasFlag =
        markerValue(trailer, QStringLiteral("<!--FIXEDCANVASSTART=="), QStringLiteral("==FIXEDCANVASEND-->"))
                == QLatin1String("1")
            ? 1
            : 0;
    s.docSpecificPageWidth = toSide(markerValue(trailer, QStringLiteral("<!--DOCSPECIFIC_WIDTH=="),
                                                QStringLiteral("==DOCSPECIFIC_WIDTH_END-->")));
    s.docSpecificPageHeight = toSide(markerValue(trailer, QStringLiteral("<!--DOCSPECIFIC_HEIGHT=="),
                                                 QStringLiteral("==DOCSPECIFIC_HEIGHT_END-->")));
    s.canvasSizeType =
        markerValue(trailer, QStringLiteral("CANVAS_SIZE_TYPE=="), QStringLiteral("==CANVAS_SIZE_TYPE_END"));
    if (EditionFamily::is(EditionFamily::Family::ImageMapMail, ed.edition()))
        s.defaultCanvasWidth = s.canvasSizeType == QLatin1String("Standard") ? 700 : 900;
}

// The label template the page's markers name; no paper size.
LabelTemplateHelper labelMarkersOf(const QString &trailer)
{
    LabelTemplateHelper l;
    l.brand = markerValue(trailer, QStringLiteral("//====LABEL_BRAND_START=="), QStringLiteral("==LABEL_BRAND_END"));
    l.templateNumber = markerValue(trailer, QStringLiteral("//====LABEL_TEMPLATENUMBER_START=="),
                                   QStringLiteral("==LABEL_TEMPLATENUMBER_END"));
    l.templateDescription = markerValue(trailer, QStringLiteral("//====LABEL_TEMPLATEDESCRIPTION_START=="),
                                        QStringLiteral("==LABEL_TEMPLATEDESCRIPTION_END"));
    return l;
}

// The print stock the page was saved on.
void readLabelStock(const QString &trailer, const EditionSettings &ed, const QString &pageStock, Settings &s)
{
    if (ed.labelTemplatePages) {
        LabelTemplateHelper l = labelMarkersOf(trailer);
        if (l.templateDescription.isEmpty())
            l = ed.defaultLabelTemplate.value_or(LabelTemplateHelper());
        // An edition without a default template keeps the stock the page has.
        if (l.templateDescription.isEmpty())
            l.templateDescription = pageStock;
        for (const LabelTemplateHelper &row : DataCentre::readLabelTemplates()) {
            if (!l.templateDescription.isEmpty() && row.templateDescription == l.templateDescription) {
                l.paperSize = row.paperSize;
                break;
            }
        }
        s.selectedPrintStock = l.templateDescription;
        s.labelTemplateHelper = l;
    } else if (ed.paperSizeFromControl) {
        // The card sheet chosen on this page (one the paper and count
        // controls can show); a page naming none is on the edition's own,
        // never on the sheet of the page read before it.
        LabelTemplateHelper l = labelMarkersOf(trailer);
        std::shared_ptr<LabelHelper> row;
        for (const int count : {10, 8})
            for (const char *paper : {"na-letter", "A4"})
                if (auto r = DataCentre::grabLabelHelperBasedOnSelection(count, QString::fromLatin1(paper));
                    r && !l.templateDescription.isEmpty() && r->printDescription == l.templateDescription)
                    row = r;
        if (row) {
            l.paperSize = row->paperSize;
            s.selectedPrintStock = row->printDescription;
            s.labelTemplateHelper = l;
        } else {
            s.selectedPrintStock = DataCentre::editionPrintStock();
            s.labelTemplateHelper = LabelTemplateHelper();
        }
    } else if (!pageStock.isEmpty()) {
        // An edition whose stock changes in the label template window only
        // keeps the stock a page was saved on; a page that names none, or
        // one the catalogue does not know, leaves the stock as it is.
        LabelTemplateHelper l = labelMarkersOf(trailer);
        const std::shared_ptr<LabelHelper> row = l.templateDescription.isEmpty()
            ? nullptr
            : DataCentre::grabLabelHelper(l.templateDescription);
        if (row) {
            l.paperSize = row->paperSize;
            s.selectedPrintStock = l.templateDescription;
            s.labelTemplateHelper = l;
        }
    }
}

// Form settings, from the head; the form's own header code block, from the
// page text, stands for the page's.
void readFormSettings(QString &text, QStringView head, Settings &s)
{
    s.form = true;
    QString formCode;
    if (takeHeaderCodeBlock(text, QStringLiteral("<!--Drovik Forms Custom Header Code:"), &formCode))
        s.customHeaderCode = formCode;
    auto grab = [&head](const char *start, const char *end) {
        return PageMarkerText::decodeMarkerValue(
            PageMarkers::grabMiddleString(QLatin1String(start), QLatin1String(end), head));
    };
    auto has = [&head](const char *start, const char *end) {
        const qsizetype a = head.indexOf(QLatin1String(start));
        return a >= 0 && head.indexOf(QLatin1String(end), a + qstrlen(start)) >= 0;
    };
    s.formRedirectURL = grab("FORMREDIRECTURL", "FORMREDIRECTURLEND");
    s.formEmailServer = grab("//====SMTP_EMAIL_SERVER_START==", "==SMTP_EMAIL_SERVER_END");
    s.formEmailUsername = grab("//====SMTP_EMAIL_USERNAME_START==", "==SMTP_EMAIL_USERNAME_END");
    s.formEmailPassword = grab("//====SMTP_EMAIL_PASSWORD_START==", "==SMTP_EMAIL_PASSWORD_END");
    s.grabIPFlag = settingsInt(grab("FORMRESPONSEIPSTART==", "==FORMRESPONSEIPEND"));
    s.formOrderLayoutOption = settingsInt(grab("FORMDISPLAYOPTIONSTART==", "==FORMDISPLAYOPTIONEND"));
    s.siteFeedbackEmail = grab("FORMRESPONSEEMAILSTART==", "==FORMRESPONSEEMAILEND");
    s.siteCCFeedbackEmail = grab("//FORMRESPONSEEMAILCCSTART==", "==FORMRESPONSEEMAILCCEND");
    s.formSubmitButtonValue =
        has("FORMSUBMIT", "FORMSUBMITEND") ? grab("FORMSUBMIT", "FORMSUBMITEND") : QStringLiteral("Submit");
    // A page without a message marker gets the default message, not the
    // previous page's.
    s.formSentResponse = grab("FORMRESPONSEMSG", "FORMRESPONSEMSGEND");
    s.formRequiredResponse = grab("FORMMISSINGMSG", "FORMMISSINGMSGEND");
    s.formEmailVerificationMsg = grab("FORMEMAILVERIFICATION", "FORMEMAILVERIFICATIONEND");
    s.formBotCheckerResponse = grab("FORMBOTCHECKERMSG", "FORMBOTCHECKERMSGEND");
    if (s.formSentResponse.isEmpty())
        s.formSentResponse = QStringLiteral("Thank you for submitting this form.");
    if (s.formRequiredResponse.isEmpty())
        s.formRequiredResponse = QStringLiteral("Missing required form fields, please complete and submit again.");
    if (s.formEmailVerificationMsg.isEmpty())
        s.formEmailVerificationMsg = QStringLiteral("Email address entered is invalid, please check and submit again.");
    if (s.formBotCheckerResponse.isEmpty())
        s.formBotCheckerResponse = QStringLiteral("Bot checker answer incorrect, please try again.");
}

// The meta lines of the head, and (for a page with its own settings) its
// width. Answers whether the head sets a background picture.
bool readHeadMetaLines(QStringView head, bool takeKeywords, bool takeDescription, Settings &s)
{
    const QString keywordsMarker = QStringLiteral("<meta name=\"keywords\" content=\"");
    const QString descriptionMarker = QStringLiteral("<meta name=\"description\" content=\"");
    const QString charsetMarker = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=");
    const QString viewportMarker = QStringLiteral("<meta name='viewport' content='width=");
    if (takeKeywords)
        s.metaKeywords = QString();
    if (takeDescription)
        s.metaDescription = QString();
    bool backgroundRule = false;
    for (const QStringView line : QStringTokenizer(head, u'\n')) {
        if (takeKeywords) {
            if (auto v = lineValue(line, keywordsMarker, 2))
                s.metaKeywords = settingsMetaValue(*v);
        }
        if (takeDescription) {
            if (auto v = lineValue(line, descriptionMarker, 2))
                s.metaDescription = settingsMetaValue(*v);
        }
        if (auto v = lineValue(line, charsetMarker, 4))
            s.encodingType = settingsMetaValue(*v);
        if (s.own) {
            if (auto v = lineValue(line, viewportMarker, 2))
                s.webPageWidth = toSide(*v);
            if (line.contains(QStringLiteral("body{background-image:url(")))
                backgroundRule = true;
        }
    }
    if (s.encodingType.isEmpty())
        s.encodingType = QStringLiteral("UTF-8");
    return backgroundRule;
}

// The background picture beside the page (a JPG before a PNG), with the
// background options the page's markers give it.
void readBackgroundPicture(const QString &pageFolder, const QString &trailer, Settings &s)
{
    QImage picture = loadBackgroundPicture(pageFolder, QStringLiteral("backgroundo.PNG"), QStringLiteral("background.PNG"));
    if (!picture.isNull())
        s.backgroundImageType = QStringLiteral("PNG");
    const QImage jpg = loadBackgroundPicture(pageFolder, QStringLiteral("backgroundo.JPG"), QStringLiteral("background.JPG"));
    if (!jpg.isNull()) {
        picture = jpg;
        s.backgroundImageType = QStringLiteral("JPG");
    }
    if (picture.isNull())
        return;
    qCInfo(lcPageFile) << "there's a background image carried through the basetemplate, apply it here";
    readBackgroundOptions(trailer, s);
    qCInfo(lcPageFile).noquote() << QStringLiteral("present basetemplate tileOption: %1, attachmentOption: %2")
                                        .arg(*s.backgroundTileOption)
                                        .arg(*s.backgroundAttachmentOption);
    s.backgroundImage = picture;
    s.backgroundImageFlag = 2;
}

// Page colour, from the body tag (before the content, so no snippet can
// stand in for it). A clear page, or one showing a background picture,
// keeps the colour it has.
void readPageColour(const QString &bodyTagPart, const QColor &currentColour, Settings &s)
{
    for (const QString &line : bodyTagPart.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral("bgcolor="));
        if (!line.trimmed().startsWith(QStringLiteral("<body")) || at < 0)
            continue;
        const QString value = line.mid(at + 9, 6);
        s.pageColorHexString = value;
        if (value != QLatin1String("CLEAR0") && s.backgroundImageFlag != 2 && isSettingsHexColour(value))
            s.pageColor = DataCentre::colorWithHexString(value);
        else if (value == QLatin1String("CLEAR0") || s.backgroundImageFlag == 2)
            s.pageColor = currentColour;
        break;
    }
}

void applyPrintStock(SKTDocument &document, const QString &stock)
{
    document.setPrintStock(stock);
    // The page's stock decides its print canvas: snapshots and thumbnails
    // are drawn at its size. Only this page's geometry changes.
    if (stock.isEmpty())
        return;
    if (const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(stock)) {
        // Turned as the page was saved; a stock that turns turns the page.
        PrintGeometry geometry = document.printGeometry();
        geometry.printCanvasRotation = document.canvasRotationDegrees();
        const PrintCanvas canvas = DataCentre::printCanvasFor(*row, geometry);
        document.setPrintGeometry(geometry);
        document.setPrintCanvas(canvas);
        document.setCanvasRotationDegrees(geometry.printCanvasRotation);
    }
}

void applyFormSettings(SKTDocument &document, const Settings &s)
{
    document.setFormRedirectURL(s.formRedirectURL);
    document.setFormEmailServer(s.formEmailServer);
    document.setFormEmailUsername(s.formEmailUsername);
    // The mail password lives in the secret store under the server and
    // user name, never in the page. One an older page still carries moves
    // there only when none is kept: a page from someone else never
    // replaces the user's own secret.
    const SecretStore::Account smtpAccount{QStringLiteral("smtp"), s.formEmailServer, s.formEmailUsername};
    const QString stored = SecretStore::standard().secret(smtpAccount).value_or(QString());
    if (!stored.isEmpty()) {
        document.setFormEmailPassword(stored);
    } else if (!s.formEmailPassword.isEmpty()) {
        if (!SecretStore::standard().setSecret(smtpAccount, s.formEmailPassword))
            qCWarning(lcPageFile) << "form mail password not kept:" << SecretStore::standard().lastError();
        document.setFormEmailPassword(s.formEmailPassword);
    } else {
        document.setFormEmailPassword(QStringLiteral(""));
    }
    document.setGrabIPFlag(s.grabIPFlag);
    document.setFormOrderLayoutOption(s.formOrderLayoutOption);
    document.setSiteFeedbackEmail(s.siteFeedbackEmail);
    document.setSiteCCFeedbackEmail(s.siteCCFeedbackEmail);
    document.setFormSubmitButtonValue(s.formSubmitButtonValue);
    document.setFormSentResponse(s.formSentResponse);
    document.setFormRequiredResponse(s.formRequiredResponse);
    document.setFormEmailVerificationMsg(s.formEmailVerificationMsg);
    document.setFormBotCheckerResponse(s.formBotCheckerResponse);
}

// The whole page was read: everything at once.
void applyPageSettings(SKTDocument &document, const Settings &s)
{
    document.setCustomHeaderCode(s.customHeaderCode);
    if (s.baseTemplateCustomHeaderCode)
        document.setBaseTemplateCustomHeaderCode(*s.baseTemplateCustomHeaderCode);
    if (s.backgroundTileOption)
        document.setBackgroundTileOption(*s.backgroundTileOption);
    if (s.backgroundAttachmentOption)
        document.setBackgroundAttachmentOption(*s.backgroundAttachmentOption);
    document.setDocSpecificFixedCanvasFlag(s.docSpecificFixedCanvasFlag);
    document.setDocSpecificPageWidth(s.docSpecificPageWidth);
    document.setDocSpecificPageHeight(s.docSpecificPageHeight);
    // The mail width belongs to this page, not to every open page.
    document.setMailCanvasWidth(s.defaultCanvasWidth.value_or(0));
    if (s.labelTemplateHelper)
        document.setLabelTemplateHelper(*s.labelTemplateHelper);
    if (s.selectedPrintStock)
        applyPrintStock(document, *s.selectedPrintStock);
    document.setMailCanvasSizeType(s.canvasSizeType);
    if (s.form)
        applyFormSettings(document, s);
    if (s.metaKeywords)
        document.setMetaKeywords(*s.metaKeywords);
    if (s.metaDescription)
        document.setMetaDescription(*s.metaDescription);
    document.setEncodingType(s.encodingType);
    if (s.own) {
        document.setCentreFlag(s.centreFlag);
        document.setWebPageWidthManualFlag(s.webPageWidthManualFlag);
        document.setWebPageWidth(s.webPageWidth);
        document.setBackgroundImage(s.backgroundImage);
        document.setBackgroundImageType(s.backgroundImageType);
        document.setBackgroundImageFlag(s.backgroundImageFlag);
        document.setPageColor(s.pageColor);
        document.setPageColorHexString(s.pageColorHexString);
    }
}

} // namespace

bool PageSettingsReader::readPageSettings(const PageSettingsReadInput &input, PageSettingsReadResult *result,
                                          QString *error)
{
    auto fail = [error](const QString &message) {
        qCWarning(lcPageFile) << "page settings not read:" << message;
        if (error)
            *error = message;
        return false;
    };
    if (input.pageText.trimmed().isEmpty())
        return fail(QStringLiteral("The page is empty."));
    QString text = withUnixLineEnds(input.pageText);
    if (!text.contains(kHtmlEnd))
        return fail(QStringLiteral("The page is incomplete: it has no end."));

    const EditionSettings &ed = EditionSettings::shared();
    const bool baseTemplate = input.templateName == kBaseTemplateName;
    Settings s;
    takeCustomHeaderCode(text, baseTemplate, m_document.baseTemplateCustomHeaderCode(), s);
    StoredPageParts parts;
    if (const QString why = splitStoredPage(text, parts); !why.isEmpty())
        return fail(why);
    const QStringView head = parts.head();

    if (m_document.useBaseTemplateFlag() == 0)
        readBackgroundOptions(parts.trailer, s);
    readCanvasMarkers(parts.trailer, ed, s);
    // A page that names no stock keeps its own, or the edition's.
    readLabelStock(parts.trailer, ed,
                   m_document.printStock().isEmpty() ? DataCentre::editionPrintStock() : m_document.printStock(), s);
    if (input.formPage)
        readFormSettings(text, head, s);
    s.customHeaderCode = HtmlFormat::trimSpacesAndTabs(s.customHeaderCode);

    s.own = input.ownPageSettings;
    if (s.own) {
        s.centreFlag = PageMarkers::grabCenterFlag(head) ? 1 : 0;
        s.webPageWidthManualFlag = PageMarkers::grabManualPageWidthFlag(head);
    }
    const bool takeKeywords = m_document.inheritMetaKeywordsFlag() != 1 || baseTemplate;
    const bool takeDescription = m_document.inheritMetaDescriptionFlag() != 1 || baseTemplate;
    const bool backgroundRule = readHeadMetaLines(head, takeKeywords, takeDescription, s);
    if (s.own && backgroundRule && !input.pageFolder.isEmpty())
        readBackgroundPicture(input.pageFolder, parts.trailer, s);
    if (s.own)
        readPageColour(parts.bodyTagPart, m_document.pageColor(), s);

    applyPageSettings(m_document, s);
    if (result) {
        result->remainingText = text;
        result->canvasSizeType = s.canvasSizeType;
        result->backgroundApplied = s.backgroundImageFlag == 2;
        result->printStock = m_document.printStock();
        result->printGeometry = m_document.printGeometry();
        result->printCanvasSize = m_document.printCanvasSize();
    }
    return true;
}
