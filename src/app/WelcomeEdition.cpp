#include "app/WelcomeEdition.h"

#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "platform/StringTables.h"
#include "widgets/FontFit.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/CacheFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>


namespace WelcomeEdition {

namespace {

struct Row
{
    const char *editions; // edition numbers, as the edition table counts them
    const char *newCaption; // null: from the layout
    const char *newAction;
    const char *openCaption;
    const char *openAction;
    bool openHidden = false;
};

const QList<Row> &rows()
{
    static const QList<Row> table = {
        {"E00", "New", nullptr, "Open...", nullptr},
        {"E01, E04", "Create New Website", "showTemplateWebsite:", "Open Saved Website", nullptr},
        {"E02", "Create New Page", "showTemplateWebsite:", "Open Saved Page", "openDocument:"},
        {"E03", "Create New Form", "showTemplateWebsite:", "Open Saved Form", "openDocument:"},
        {"E06, E08-E09, E24", "New", "showTemplateWebsite:",
         "Open...", nullptr},
        {"E07", "New", "showTemplateWebsite:", "Open...", "openDocument:"},
        {"E21", "New Card", "showTemplateWebsite:", "Open Saved Card", nullptr},
        {"E40-E41", "New Card", "showTemplateWebsite:",
         "Open Saved Card", "openDocument:"},
        {"E42", "New Envelope", "showTemplateWebsite:", "Open Saved Envelope",
         "openDocument:"},
        {"E16, E18, E20", "New", "showTemplateWebsite:", "Open",
         nullptr},
        {"E31", "New", "showTemplateWebsite:", "Open", "openDocument:"},
        {"E17", "Create New Labels", "showTemplateWebsite:", "Open Saved Labels", nullptr},
        {"E27", "New Design", "showTemplateWebsite:", "Open Saved", "openDocument:"},
        {"E28-E29", "Launch Templates", "showTemplateWebsite:",
         nullptr, nullptr, true},
        {"E23", "New", "directlyLaunchSingleDocBlank:", nullptr, "openDocument:"},
        {"E19, E22, E25-E26, E30, E32-E33, E35-E38",
         "New", nullptr, "Open", nullptr},
        {"E10", "New Recipe Collection", nullptr, "Open Recipe Collection", nullptr},
        {"E11", "New Collection", nullptr, "Open Collection", nullptr},
        // A folder gallery takes no page template: New asks for its folder
        // at once.
        {"E12-E14", "New", "addNewWebsite:", nullptr, nullptr, true},
        {"E34", "Open Patient Profile", "openDocument:", "View Sample", "openSample:"},
        {"E39", "Open", "openDocument:", "View Sample", "openSample:"},
    };
    return table;
}

QString orLayout(const char *value, const char *layout)
{
    return QString::fromUtf8(value ? value : layout);
}

} // namespace

MainButtons mainButtonsFor(int edition)
{
    MainButtons b;
    const Row *found = nullptr;
    for (const Row &row : rows())
        if (EditionTables::editionInSet(edition, row.editions)) {
            found = &row;
            break;
        }
    const Row fallback{"", nullptr, nullptr, nullptr, nullptr};
    const Row &row = found ? *found : fallback;
    b.newButton = {orLayout(row.newCaption, kLayoutNewCaption), orLayout(row.newAction, kLayoutNewAction)};
    b.openButton = {orLayout(row.openCaption, kLayoutOpenCaption), orLayout(row.openAction, kLayoutOpenAction),
                    row.openHidden};
    return b;
}

namespace {

const char *const kUserGuidePicture = "pdf_icon";
const char *const kUpgradePicture = "arrow_up";
const char *const kLastSavedPicture = "portfolio";

} // namespace

QList<GettingStartedRow> gettingStartedRows(const EditionSettings &settings, const QString &lastSavedWebsite)
{
    auto localized = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    QList<GettingStartedRow> list;
    if (!settings.userGuideFileName.isEmpty())
        list.append({localized("User Guide"), QStringLiteral("PDF format instruction manual."),
                     QString::fromLatin1(kUserGuidePicture), QStringLiteral("UserGuide")});
    list.append({localized("Upgrade"), QStringLiteral("A new version is available, learn about the new features."),
                 QString::fromLatin1(kUpgradePicture), QStringLiteral("UpgradeToNewEdition")});
    if (!lastSavedWebsite.isEmpty() && !settings.singleDocumentMode)
        list.append({localized("Open Last Saved"), lastSavedWebsite, QString::fromLatin1(kLastSavedPicture),
                     QStringLiteral("OpenWebsite")});
    return list;
}

QStringList gettingStartedPictureNames()
{
    return {QString::fromLatin1(kUserGuidePicture), QString::fromLatin1(kUpgradePicture),
            QString::fromLatin1(kLastSavedPicture)};
}

namespace {

// The size and how `text` measures at it, as kept to compare with later.
QByteArray sizeAndMeasure(const QString &text, const QString &fontName, int size)
{
    const QSizeF m = FontFit::measure(text, fontName, size);
    return QByteArray::number(size) + ' ' + QByteArray::number(m.width(), 'g', 17) + ' '
        + QByteArray::number(m.height(), 'g', 17);
}

QByteArray titleKey(const QString &text, const QString &fontName, const QSizeF &rect)
{
    return text.toUtf8() + '\t' + fontName.toUtf8() + '\t' + QByteArray::number(rect.width()) + '\t'
        + QByteArray::number(rect.height());
}

// The size and measure the build fitted for `key`; empty when none.
QByteArray buildFittedSize(const QByteArray &key)
{
    QFile file(Bundle::resourcePath() + QLatin1Char('/') + QLatin1String(kFittedTitlesFile));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = key + '\t';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

} // namespace

QByteArray fittedTitleLine(const QString &text, const QString &fontName, const QSizeF &rect)
{
    return titleKey(text, fontName, rect) + '\t'
        + sizeAndMeasure(text, fontName, FontFit::largestFittingPointSize(text, fontName, rect)) + '\n';
}

int calcFontSizeToFitRect(const QString &text, const QString &fontName, const QSizeF &rect)
{
    // The size found at the last start is where the search starts: the title
    // is the same at every start, and each size tried loads a font of its own.
    const QByteArray key = text.toUtf8() + '\n' + fontName.toUtf8() + '\n' + QByteArray::number(rect.width()) + '\n'
        + QByteArray::number(rect.height());
    const QString hintFile = CacheFiles::pathForKey(QStringLiteral("fitted-sizes"), key);
    int hint = 0;
    QFile file(hintFile);
    if (!hintFile.isEmpty() && file.open(QIODevice::ReadOnly))
        hint = file.read(8).trimmed().toInt();
    // With it, the size and how the text measured at it then: measuring the
    // same now means the same font, so the next size up still does not fit
    // and is not loaded to find that out again.
    const QString measureFile = CacheFiles::pathForKey(QStringLiteral("fitted-size-measures"), key);
    auto measured = [&](int size) { return sizeAndMeasure(text, fontName, size); };
    QByteArray keptMeasure;
    int near = hint;
    QFile measures(measureFile);
    if (hint > 0 && !measureFile.isEmpty() && measures.open(QIODevice::ReadOnly)) {
        keptMeasure = measures.read(128);
        if (keptMeasure == measured(hint))
            return hint;
    }
    // A first start: the size the build fitted, while the fonts measure as
    // they did there (the size measured is the one then drawn).
    const QByteArray built = keptMeasure.isEmpty() ? buildFittedSize(titleKey(text, fontName, rect)) : QByteArray();
    const int builtSize = built.left(built.indexOf(' ')).toInt();
    if (builtSize > 0)
        near = builtSize;
    const bool asBuilt = builtSize > 0 && built == measured(builtSize);
    const int size = asBuilt ? builtSize : FontFit::largestFittingPointSize(text, fontName, rect, near);
    if (hintFile.isEmpty())
        return size;
    const QByteArray measure = asBuilt ? built : measured(size);
    if (size == hint && measure == keptMeasure)
        return size;
    KeptTitleSizes::writer().start([hintFile, measureFile, size, hint, measure, keptMeasure] {
        if (!QDir().mkpath(QFileInfo(hintFile).absolutePath()))
            return;
        if (size != hint)
            AtomicFile::replace(hintFile, QByteArray::number(size), AtomicFile::Flush::None);
        if (measure != keptMeasure && QDir().mkpath(QFileInfo(measureFile).absolutePath()))
            AtomicFile::replace(measureFile, measure, AtomicFile::Flush::None);
    });
    return size;
}

void waitForKeptTitleSizes()
{
    KeptTitleSizes::writer().waitForDone();
}

QThreadPool &KeptTitleSizes::writer()
{
    // Made once, on the first size found; the pool is thread-safe. Process-wide:
    // the kept sizes are files of the user's cache, whichever window found them.
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    // Only on a processor nothing else wants: a first start writes while its
    // window is laid out and painted.
    pool.setThreadPriority(QThread::IdlePriority);
    return pool;
}

} // namespace WelcomeEdition
