/*
 * Runs one stored page through the reader into a document, then flattens the outcome and the
 * document's state into text that two runs can compare. readStoredPage writes the page file, fills
 * in the document's name and paths, and returns a ReadOutcome; dumpRead needs that outcome and the
 * same document, because page settings land in the document and not in the outcome. The edition
 * settings and the recorded alerts are shared state, so an EditionGuard should be alive around a
 * read, and each read clears the alerts first. plainValue and plainMap call each other to render
 * nested values, and the other dump helpers build on them.
 */
#pragma once
// Reading driver of the stored-page reader tests: a stored page text and its
// page folder go through presentObjects and the holder conversion into
// graphics, and everything the read produced becomes one stable JSON text
// (keys sorted, pictures as size plus hash) that a test can compare with a
// reviewed copy.
#include "TestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/StoredPageReader.h"
#include "model/SKTGraphic.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "pagefile/PageMarkers.h"
#include "platform/Alert.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace readertest {

// The edition a read runs in; restored when the guard ends. Tests change
// single fields after making it.
struct EditionGuard
{
    // Copied by the member initializer, which runs before the constructor body, so it holds the
    // settings as they were before selectEdition changes them.
    EditionSettings saved = EditionSettings::shared();
    explicit EditionGuard(const QString &name = QStringLiteral("HTML Zib Pro"))
    {
        EditionSettings &e = EditionSettings::shared();
        // The edition is selected first and the single fields are set afterwards, so the values
        // below win over whatever the selection put there. Changing the order could let the
        // edition overwrite them.
        e.selectEdition(name);
        e.bundleVersion = QStringLiteral("1.0.0");
        e.responsiveMode = false;
        e.responsiveEmailCode = false;
        e.separateCSSFile = false;
        e.allowTransparentPageColor = false;
        e.labelTemplatePages = false;
        e.tablesHoldImages = true;
        e.pageDocumentExtension = QStringLiteral("varudid");
        e.selectedPrintStock.clear();
    }
    // Puts the whole settings object back, which also undoes fields a test changed after making
    // the guard. Nested guards unwind in reverse order, each returning to the state it found.
    ~EditionGuard() { EditionSettings::shared() = saved; }
    // A copied guard would write its saved settings back a second time, at the end of its own
    // lifetime, so copying is ruled out.
    EditionGuard(const EditionGuard &) = delete;
    EditionGuard &operator=(const EditionGuard &) = delete;
};

// Where a page lies: the site work folder holds the page file
// "<pageName>.<extension>" and its page folder "<pageName>/".
struct PagePlace
{
    QString siteFolder;
    QString pageName;
    QString extension = QStringLiteral("html");

    // With siteFolder "/tmp/s" and pageName "page" the three helpers give "page.html",
    // "/tmp/s/page.html" and "/tmp/s/page". The page folder carries no extension, so it can lie
    // beside the page file.
    QString fileName() const { return pageName + QLatin1Char('.') + extension; }
    QString pagePath() const { return QDir(siteFolder).filePath(fileName()); }
    QString pageFolder() const { return QDir(siteFolder).filePath(pageName); }
};

// After a failed read `ok` is false, `error` holds the reader's message, and holders and graphics
// stay empty. The alerts are filled in both cases.
struct ReadOutcome
{
    bool ok = false;
    QString error;
    HolderViewList holders;
    SKTGraphicList graphics;
    QList<Alert::Record> alerts;
};

// Copies every file of `from` (recursively) into `to`.
inline bool copyTree(const QString &from, const QString &to)
{
    // A source that is not a folder counts as success, so a page without a page folder needs no
    // special case in the caller.
    if (!QFileInfo(from).isDir())
        return true;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The path below `from` is kept: "a/b.png" under `from` becomes "a/b.png" under `to`.
        // Folders are made just for the files found, so an empty source folder leaves no trace in
        // the target.
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // QFile::copy refuses to overwrite, so an older file at the target has to go first. A
        // failed copy ends the run at once and leaves the files copied so far in place.
        QFile::remove(dst);
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

// Writes the page file, prepares the document as the open sequence does and
// reads the page: presentObjects, then the holders into graphics under the
// page's file name (or "basetemplate" while the base template is read).
inline ReadOutcome readStoredPage(SKTDocument &doc, const PagePlace &place, const QString &pageText,
                                  const QString &templateName = QString())
{
    ReadOutcome out;
    // Opening a file for writing does not create its folder, so the site folder must exist before
    // the page file is written.
    QDir().mkpath(place.siteFolder);
    {
        // The inner block closes the file at its end, which flushes the text to disk before the
        // reader is given the path.
        QFile f(place.pagePath());
        if (f.open(QIODevice::WriteOnly))
            f.write(pageText.toUtf8());
    }
    const QString tmpl = templateName.isEmpty() ? place.pageName : templateName;
    doc.setPageName(place.pageName);
    doc.setPageFileExtension(place.extension);
    // A "php" page gets the forms type; for other extensions the type is set to an empty string,
    // so a document used for an earlier read does not keep the old one.
    doc.setPageFileType(place.extension == QLatin1String("php") ? QStringLiteral("drovikforms") : QString());
    doc.setPagePath(place.pagePath());
    doc.setOpenWebsiteFolderTempPath(place.siteFolder);
    doc.setTempSavePathLocal(place.siteFolder);

    // Drops what earlier reads recorded, so the outcome lists just the alerts of this one.
    Alert::clearRecorded();
    QString error;
    std::optional<HolderViewList> holders =
        StoredPageReader(doc).presentObjects(pageText, place.pageName, place.siteFolder, tmpl, place.pagePath(), &error);
    // Taken before the success check, so a failed read also reports its alerts. The list covers
    // presentObjects; the conversion into graphics runs later and adds nothing to it.
    out.alerts = Alert::recorded();
    if (!holders) {
        out.error = error;
        return out;
    }
    out.ok = true;
    out.holders = *holders;
    // Only "basetemplate" is passed on as it is. Any other template name, given or defaulted, is
    // replaced here by the file name, such as "page.html".
    const QString graphicsTemplate = tmpl == QLatin1String("basetemplate") ? tmpl : place.fileName();
    out.graphics = SKTGraphic::graphicsWithProperties(out.holders, graphicsTemplate);
    return out;
}

// Keeps the first 16 of the 40 hex digits, which is enough to show that content changed while the
// dump lines stay short.
inline QString sha1Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

// A picture as its size and a hash of its pixels (format-independent).
inline QJsonValue imageValue(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("<no image>");
    // Pictures that store the same pixels in different formats must hash alike, so they are
    // brought to one 32-bit format first.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bits;
    // Adds width * 4 bytes for each row, so only pixel bytes enter the hash. The bytes are taken
    // in the machine's own order, so hashes compare between machines of the same byte order.
    for (int y = 0; y < argb.height(); ++y)
        bits.append(reinterpret_cast<const char *>(argb.constScanLine(y)), argb.width() * 4);
    return QStringLiteral("image %1x%2 %3").arg(argb.width()).arg(argb.height()).arg(sha1Of(bits));
}

inline QJsonValue colourValue(const QColor &c)
{
    // An invalid QColor still yields a name that looks like a real colour, so it is caught before
    // formatting.
    if (!c.isValid())
        return QStringLiteral("<no colour>");
    // The alpha value comes first: opaque red reads "colour #ffff0000".
    return QStringLiteral("colour %1").arg(c.name(QColor::HexArgb));
}

// One dictionary value in a stable, readable form. Data values are colour or
// image archives: shown decoded.
inline QJsonValue plainValue(const QVariant &v, int depth = 0);

// Values go one level deeper than the map they sit in; that count is what plainValue checks to end
// the recursion.
inline QJsonObject plainMap(const QVariantMap &m, int depth)
{
    QJsonObject o;
    for (auto it = m.begin(); it != m.end(); ++it)
        o.insert(it.key(), plainValue(it.value(), depth + 1));
    return o;
}

// Known Qt types are picked by the switch, the grid record lists by their meta type after it, and
// whatever is left by its conversion to a map or list. The order matters, since a broad conversion
// tried earlier could take values that have a form of their own.
inline QJsonValue plainValue(const QVariant &v, int depth)
{
    // Bounds the recursion. Graphic properties start at depth 1, so values down to depth 8 are
    // written and those at depth 9 become the marker.
    if (depth > 8)
        return QStringLiteral("<too deep>");
    if (!v.isValid())
        return QStringLiteral("<invalid>");
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // JSON numbers are doubles, so whole numbers stay exact up to 2^53.
        return double(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Six fixed decimals hide rounding noise: 0.1 + 0.2 gives "number 0.300000". The text form
        // also keeps a floating 1 apart from an integer 1.
        return QStringLiteral("number %1").arg(v.toDouble(), 0, 'f', 6);
    case QMetaType::QByteArray: {
        const QByteArray data = v.toByteArray();
        if (data.isEmpty())
            return QStringLiteral("<empty data>");
        // The image is tried first, then the colour; bytes that decode as neither are shown by
        // size and hash, so a change in them still shows up.
        const QImage image = SKTForms::unarchiveImage(data);
        if (!image.isNull())
            return imageValue(image);
        const QColor colour = SKTForms::unarchiveColor(data);
        if (colour.isValid())
            return colourValue(colour);
        return QStringLiteral("data %1 bytes %2").arg(data.size()).arg(sha1Of(data));
    }
    case QMetaType::QImage:
        return imageValue(v.value<QImage>());
    case QMetaType::QColor:
        return colourValue(v.value<QColor>());
    case QMetaType::QDateTime:
        // The moment itself is replaced by a fixed marker, because a time that differs from run to
        // run would break the comparison.
        return QStringLiteral("<date>");
    case QMetaType::QVariantMap:
        return plainMap(v.toMap(), depth);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(plainValue(e, depth + 1));
        return a;
    }
    // Types registered by the program get their ids at run time and cannot be case labels, so they
    // are compared below by meta type.
    default:
        break;
    }
    // Record lists of grids: each record in its plain form.
    if (v.metaType() == QMetaType::fromType<myTextViewList>()) {
        QJsonArray a;
        // A null record is written as a marker instead of being skipped, so the count and the
        // positions of the others stay visible.
        for (const myTextViewPtr &r : v.value<myTextViewList>())
            a.append(r ? QJsonValue(plainMap(r->toVariantMap(), depth + 1)) : QJsonValue(QStringLiteral("<null>")));
        return a;
    }
    if (v.metaType() == QMetaType::fromType<TransformViewList>()) {
        QJsonArray a;
        for (const TransformViewPtr &r : v.value<TransformViewList>())
            a.append(r ? QJsonValue(plainMap(r->toVariantMap(), depth + 1)) : QJsonValue(QStringLiteral("<null>")));
        return a;
    }
    if (v.canConvert<QVariantMap>())
        return plainMap(v.toMap(), depth);
    if (v.canConvert<QVariantList>() && v.typeId() != QMetaType::QString) {
        QJsonArray a;
        for (const QVariant &e : v.toList())
            a.append(plainValue(e, depth + 1));
        return a;
    }
    // A type without any usable conversion is shown by its name alone; its content takes no part
    // in the comparison.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(v.typeName()));
}

inline QJsonObject graphicDump(const SKTGraphic &g)
{
    QJsonObject o = plainMap(g.properties(), 0);
    // Inserted after the properties, so the graphic's real class name replaces a property stored
    // under the same key.
    o.insert(QStringLiteral("className"), g.className());
    // Slides and gallery pictures are not in the dictionary form: dump the records.
    const TransformViewArray *pictures = nullptr;
    if (const auto *show = dynamic_cast<const SKTSlideshow *>(&g))
        pictures = &show->imageArray();
    else if (const auto *grid = dynamic_cast<const SKTGalleryGrid *>(&g))
        pictures = &grid->imageArray();
    // The pointer stays null for other classes, which then get no such key. A slideshow or gallery
    // without pictures gets the key with an empty array, so the two cases differ in the dump.
    if (pictures) {
        QJsonArray a;
        for (const TransformViewPtr &r : *pictures)
            a.append(r ? QJsonValue(plainMap(r->toVariantMap(), 1)) : QJsonValue(QStringLiteral("<null>")));
        o.insert(QStringLiteral("imageArray (records)"), a);
    }
    return o;
}

// The page settings a read sets (password left out on purpose: it must not
// stay in the document as read from a page).
inline QJsonObject settingsDump(const SKTDocument &d)
{
    QJsonObject s;
    auto str = [&s](const char *k, const QString &v) { s.insert(QLatin1String(k), v); };
    // Takes an int, so flags of type bool are turned into 1 or 0 by the calls below and look the
    // same as the integer flags.
    auto num = [&s](const char *k, int v) { s.insert(QLatin1String(k), v); };
    str("customHeaderCode", d.customHeaderCode());
    str("baseTemplateCustomHeaderCode", d.baseTemplateCustomHeaderCode());
    num("backgroundTileOption", d.backgroundTileOption());
    num("backgroundAttachmentOption", d.backgroundAttachmentOption());
    num("docSpecificFixedCanvasFlag", d.docSpecificFixedCanvasFlag());
    num("docSpecificPageWidth", d.docSpecificPageWidth());
    num("docSpecificPageHeight", d.docSpecificPageHeight());
    num("centreFlag", d.centreFlag());
    num("webPageWidthManualFlag", d.webPageWidthManualFlag() ? 1 : 0);
    num("webPageWidth", d.webPageWidth());
    str("metaKeywords", d.metaKeywords());
    str("metaDescription", d.metaDescription());
    str("encodingType", d.encodingType());
    s.insert(QStringLiteral("backgroundImage"), imageValue(d.backgroundImage()));
    str("backgroundImageType", d.backgroundImageType());
    num("backgroundImageFlag", d.backgroundImageFlag());
    s.insert(QStringLiteral("pageColor"), colourValue(d.pageColor()));
    str("pageColorHexString", d.pageColorHexString());
    str("formRedirectURL", d.formRedirectURL());
    str("formEmailServer", d.formEmailServer());
    str("formEmailUsername", d.formEmailUsername());
    // Shows only whether a password is present, 1 or 0, so its text does not reach the dump.
    num("formEmailPasswordInDocument", d.formEmailPassword().isEmpty() ? 0 : 1);
    str("siteFeedbackEmail", d.siteFeedbackEmail());
    str("siteCCFeedbackEmail", d.siteCCFeedbackEmail());
    str("formSubmitButtonValue", d.formSubmitButtonValue());
    str("formSentResponse", d.formSentResponse());
    str("formRequiredResponse", d.formRequiredResponse());
    str("formEmailVerificationMsg", d.formEmailVerificationMsg());
    str("formBotCheckerResponse", d.formBotCheckerResponse());
    num("grabIPFlag", d.grabIPFlag());
    num("formOrderLayoutOption", d.formOrderLayoutOption());
    num("usingBootStrapFlag", d.usingBootStrapFlag() ? 1 : 0);
    num("documentChangedCounter", d.documentChangedCounter());
    num("ignoreImageSaveErrorFlag", d.ignoreImageSaveErrorFlag() ? 1 : 0);
    QStringList fonts(d.notSupportedFontSet().begin(), d.notSupportedFontSet().end());
    // Sorted so the dump does not depend on the order in which the set hands out its entries.
    std::sort(fonts.begin(), fonts.end());
    s.insert(QStringLiteral("notSupportedFontSet"), QJsonArray::fromStringList(fonts));
    QJsonObject label;
    label.insert(QStringLiteral("brand"), d.labelTemplateHelper().brand);
    label.insert(QStringLiteral("templateNumber"), d.labelTemplateHelper().templateNumber);
    label.insert(QStringLiteral("templateDescription"), d.labelTemplateHelper().templateDescription);
    s.insert(QStringLiteral("labelTemplateHelper"), label);
    QJsonObject arrays;
    // For the holder arrays just the sizes are written, enough to show whether a read left entries
    // in the document.
    arrays.insert(QStringLiteral("textViewArray"), int(d.textViewArray().size()));
    arrays.insert(QStringLiteral("imageViewArray"), int(d.imageViewArray().size()));
    arrays.insert(QStringLiteral("htmlSnippetArray"), int(d.htmlSnippetArray().size()));
    arrays.insert(QStringLiteral("slideshowArray"), int(d.slideshowArray().size()));
    arrays.insert(QStringLiteral("galleryArray"), int(d.galleryArray().size()));
    arrays.insert(QStringLiteral("tableArray"), int(d.tableArray().size()));
    arrays.insert(QStringLiteral("lineArray"), int(d.lineArray().size()));
    s.insert(QStringLiteral("holderArrays"), arrays);
    return s;
}

// The record fields of a page: its NamedBlocks; a page in the old record
// layout is converted first (as the open sequence does), dated `today`.
inline QJsonObject namedBlocksDump(const QString &pageText, const QDate &today = QDate(2026, 1, 15))
{
    QString text = pageText;
    // The converted blocks are put in front of the page text and then scanned like any others. The
    // fixed default date keeps the result the same on whatever day the test runs.
    if (PageMarkers::oldRvaprofileFlag(text))
        text = PageMarkers::convertRvaprofileDataToNew(PageMarkers::grabOldRvaprofileData(text), today) + text;
    QJsonObject o;
    // The capture is lazy, so it ends at the nearest STARTSTRING: "<!====TitleSTARTSTRING--" gives
    // "Title", and two markers on one line give two names.
    static const QRegularExpression start(QStringLiteral("<!====(.+?)STARTSTRING--"));
    auto it = start.globalMatch(text);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        bool found = false;
        const QString value = PageMarkers::grabNamedBlockValue(text, name, &found);
        // A name whose value cannot be grabbed is left out, and a name that occurs again does not
        // replace the entry already stored.
        if (found && !o.contains(name))
            o.insert(name, value);
    }
    return o;
}

// The page folder after the read: each file's size and hash.
inline QJsonObject folderDump(const QString &folder)
{
    QJsonObject o;
    // Hidden files and subfolders are included, so unexpected leftovers of a read show up too. A
    // folder that does not exist gives an empty object.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        // Keyed by the path relative to the folder, which keeps the location of a temporary folder
        // out of the dump.
        o.insert(QDir(folder).relativeFilePath(path), QStringLiteral("%1 bytes %2").arg(bytes.size()).arg(sha1Of(bytes)));
    }
    return o;
}

// `into` is passed by value, so the caller's object stays unchanged and the extended copy is
// returned. An entry titled "Save" with the text "Disk full" becomes "Save | Disk full".
inline QJsonObject alertsDump(const QList<Alert::Record> &alerts, QJsonObject into = {})
{
    QJsonArray a;
    for (const Alert::Record &r : alerts)
        a.append(r.title + QStringLiteral(" | ") + r.text);
    into.insert(QStringLiteral("alerts"), a);
    return into;
}

// Everything one read produced, as a stable text.
inline QByteArray dumpRead(const SKTDocument &doc, const ReadOutcome &read, const QString &pageText,
                           const QString &pageFolder)
{
    QJsonObject root;
    root.insert(QStringLiteral("ok"), read.ok);
    root.insert(QStringLiteral("error"), read.error);
    QJsonArray graphics;
    // The array keeps the order of the read, so a change in stacking order counts as a difference.
    // Each pointer is dereferenced, so the list must hold no null graphic.
    for (const SKTGraphicPtr &g : read.graphics)
        graphics.append(graphicDump(*g));
    root.insert(QStringLiteral("graphics"), graphics);
    root.insert(QStringLiteral("settings"), settingsDump(doc));
    root.insert(QStringLiteral("namedBlocks"), namedBlocksDump(pageText));
    root.insert(QStringLiteral("pageFolder"), folderDump(pageFolder));
    QJsonArray alerts;
    for (const Alert::Record &r : read.alerts)
        alerts.append(r.title + QStringLiteral(" | ") + r.text);
    root.insert(QStringLiteral("alerts"), alerts);
    // The indented form puts each value on its own line, which lets firstDifference point at a
    // single setting.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The first differing lines of two texts (up to five), each around its
// first differing character, for a short failure message.
inline QString firstDifference(const QString &got, const QString &expected)
{
    const QStringList a = got.split(QLatin1Char('\n'));
    const QStringList b = expected.split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 0; i < qMax(a.size(), b.size()) && out.size() < 5; ++i) {
        // value() returns an empty string past the end of the list, so the extra lines of the
        // longer text are compared with empty ones. An extra line that is itself empty therefore
        // counts as equal.
        const QString x = a.value(i), y = b.value(i);
        if (x == y)
            continue;
        qsizetype c = 0;
        while (c < x.size() && c < y.size() && x.at(c) == y.at(c))
            ++c;
        // Starts the excerpt up to 60 characters before the difference and shows 160: a difference
        // at index 100 shows 40 to 199, one at index 20 starts at 0. The printed line and column
        // count from 1.
        const qsizetype from = qMax<qsizetype>(0, c - 60);
        out << QStringLiteral("line %1, column %2\n got:      ...%3\n expected: ...%4")
                   .arg(i + 1)
                   .arg(c + 1)
                   .arg(x.mid(from, 160), y.mid(from, 160));
    }
    return out.join(QLatin1Char('\n'));
}

// Graphics of one class, in page order.
inline SKTGraphicList graphicsOfClass(const SKTGraphicList &all, const QString &className)
{
    // The result holds the same shared pointers as `all`, so changing a graphic through one list
    // changes it in the other.
    SKTGraphicList out;
    for (const SKTGraphicPtr &g : all)
        if (g->className() == className)
            out.append(g);
    return out;
}

// Inserts read graphics so the first read stands front-most (index 0).
inline void insertRead(SKTDocument &doc, const SKTGraphicList &graphics)
{
    // Each graphic goes to its own index, so the read order is kept. Inserting them all at index 0
    // would turn the stack around.
    for (qsizetype i = 0; i < graphics.size(); ++i)
        doc.insertGraphic(graphics.at(i), int(i));
}

} // namespace readertest
