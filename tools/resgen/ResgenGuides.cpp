// The user guides: one short PDF per guide file the editions name, written
// from our own Markdown text. Dates and document ids the PDF writer stamps in
// are replaced by fixed values so two runs give the same bytes.
#include "ResgenSupport.h"
#include "edition/EditionTables.h"
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QFontDatabase>
#include <QSet>
#include <QTextDocument>

namespace resgen {
namespace {

// Same-length replacements keep the PDF's byte offsets valid.
QByteArray fixStamps(QByteArray pdf)
{
    auto replaceAll = [&pdf](const QRegularExpression &re, const QByteArray &fixed) {
        const QString text = QString::fromLatin1(pdf);
        QList<QRegularExpressionMatch> hits;
        for (auto it = re.globalMatch(text); it.hasNext();)
            hits << it.next();
        for (const QRegularExpressionMatch &m : hits)
            pdf.replace(m.capturedStart(1), m.capturedLength(1), fixed.left(m.capturedLength(1)));
    };
    replaceAll(QRegularExpression(QStringLiteral("D:(\\d{14})")), "20200101000000");
    replaceAll(QRegularExpression(QStringLiteral("(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)")), "2020-01-01T00:00:00");
    replaceAll(QRegularExpression(QStringLiteral("([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})")),
               "00000000-0000-0000-0000-000000000000");
    replaceAll(QRegularExpression(QStringLiteral("/ID \\[<([0-9a-fA-F]+)>")), QByteArray(64, '0'));
    replaceAll(QRegularExpression(QStringLiteral("/ID \\[<[0-9a-fA-F]+> <([0-9a-fA-F]+)>")), QByteArray(64, '0'));
    return pdf;
}

QByteArray renderGuide(const QString &markdown, const QString &title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("resgen"));
        QTextDocument doc;
        doc.setMarkdown(markdown);
        doc.setDefaultFont(QFont(QStringLiteral("Cabin"), 11));
        doc.setPageSize(QSizeF(writer.width(), writer.height()));
        QPainter painter(&writer);
        doc.drawContents(&painter);
    }
    return fixStamps(buffer.data());
}

} // namespace

void writeGuides(const Options &o)
{
    const QString text = QString::fromUtf8(readAll(o.toolDir + QStringLiteral("/guide.md")));
    // Drawn in the bundled face on every machine. Registered from its bytes
    // alone: the PDF writer orders its fonts by a hash of their file paths,
    // which differ from one output folder to the next.
    QFontDatabase::removeAllApplicationFonts();
    const int id = QFontDatabase::addApplicationFontFromData(readAll(o.outDir + QStringLiteral("/fonts/Cabin-Regular.otf")));
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Cabin")))
        fail(QStringLiteral("the guides' font Cabin is not bundled"));
    QSet<QString> done;
    for (int e = 0; e < EditionTables::kEditionCount; ++e) {
        const EditionTables::EditionRow &row = EditionTables::row(e);
        const QString file = QString::fromUtf8(row.userGuideFileName ? row.userGuideFileName : "");
        if (file.isEmpty() || done.contains(file))
            continue;
        if (file.contains(QLatin1Char('/')) || !file.endsWith(QLatin1String(".PDF")))
            fail(QStringLiteral("guide name \"%1\" is not a plain PDF file name").arg(file));
        done.insert(file);
        const QString edition = QString::fromUtf8(row.displayName);
        QString markdown = text;
        markdown.replace(QStringLiteral("%EDITION%"), edition);
        markdown.replace(QStringLiteral("%EXT%"), QString::fromUtf8(row.pageDocumentExtension));
        writeIfChanged(o.outDir + QLatin1Char('/') + file, renderGuide(markdown, edition + QStringLiteral(" User Guide")));
    }
}

} // namespace resgen
