/*
 * Turns paper names and print jobs into QPrinter settings, and has the user or a set responder
 * confirm them. Names are normalised and looked up to give a page size. A job is written onto the
 * printer by configure(), whose document name and output file runPanel() then reads to decide how
 * to present the job.
 */
#include "platform/Printer.h"

#include <QHash>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace Printer {

namespace {

// Brings spelling variants to one form: " NA_Letter " and "na letter" both become "na-letter".
// Inner runs are not collapsed, so two spaces give two hyphens.
QString key(const QString &name)
{
    QString k = name.trimmed().toLower();
    k.replace(u' ', u'-');
    k.replace(u'_', u'-');
    return k;
}

} // namespace

QPageSize pageSizeForPaperName(const QString &paperName)
{
    // Keys must be written as key() returns them, in lower case with hyphens, or they are never
    // matched.
    static const QHash<QString, QPageSize::PageSizeId> ids{
        {QStringLiteral("na-letter"), QPageSize::Letter},
        {QStringLiteral("letter"), QPageSize::Letter},
        {QStringLiteral("na-legal"), QPageSize::Legal},
        {QStringLiteral("legal"), QPageSize::Legal},
        {QStringLiteral("a3"), QPageSize::A3},
        {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("b5"), QPageSize::B5},
        {QStringLiteral("iso-b5"), QPageSize::B5},
        {QStringLiteral("tabloid"), QPageSize::Tabloid},
        {QStringLiteral("na-ledger"), QPageSize::Tabloid},
        {QStringLiteral("na-number-10-envelope"), QPageSize::Envelope10},
        {QStringLiteral("na-number-9-envelope"), QPageSize::Envelope9},
        {QStringLiteral("monarch-envelope"), QPageSize::EnvelopeMonarch},
        {QStringLiteral("iso-designated-long-envelope"), QPageSize::EnvelopeDL},
        {QStringLiteral("iso-c5-envelope"), QPageSize::EnvelopeC5},
    };
    const QString k = key(paperName);
    if (const auto it = ids.constFind(k); it != ids.constEnd())
        return QPageSize(*it);
    // 12 x 18 in, a size of its own.
    if (k == QLatin1String("tabloid-oversize"))
        return QPageSize(QSizeF(12.0, 18.0), QPageSize::Inch, QStringLiteral("Tabloid Oversize"),
                         QPageSize::ExactMatch);
    return QPageSize();
}

QSizeF paperPoints(const QString &paperName)
{
    const QPageSize size = pageSizeForPaperName(paperName);
    // Letter gives 612 x 792, and the 12 x 18 in size 864 x 1296.
    return size.isValid() ? size.size(QPageSize::Point) : QSizeF();
}

void configure(QPrinter &printer, const Job &job)
{
    if (!job.outputPdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(job.outputPdfPath);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        // Clears the file name an earlier PDF job may have left; runPanel() also takes an empty
        // name to mean no file is chosen yet.
        printer.setOutputFileName(QString());
        if (!job.printerName.isEmpty())
            printer.setPrinterName(job.printerName);
    }
    printer.setDocName(job.title);
    printer.setCreator(QStringLiteral("zib"));
    printer.setResolution(300);
    printer.setColorMode(QPrinter::Color);
    // Zero or negative counts print one copy.
    printer.setCopyCount(qMax(1, job.copies));
    printer.setCollateCopies(true);
    printer.setPageOrder(QPrinter::FirstPageFirst);
    printer.setPrintRange(QPrinter::AllPages);
    // Sheets turn about their left edge as read, which is the long side in portrait and the short
    // side in landscape.
    printer.setDuplex(job.duplex ? (job.landscape ? QPrinter::DuplexShortSide : QPrinter::DuplexLongSide)
                                 : QPrinter::DuplexNone);
    printer.setFullPage(true);
    // The paper as fed; the layout is drawn in its orientation.
    QSizeF portrait = job.paperPoints;
    // The page size is given upright and the layout turns it: 792 x 612 becomes 612 x 792, then
    // lies wide again only if job.landscape is set.
    if (portrait.width() > portrait.height())
        portrait.transpose();
    // A fuzzy match takes a size within a few points of a standard one as that standard size, so
    // rounded dimensions still select a known paper.
    const QPageSize size(portrait, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const QPageLayout layout(size, job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setPageLayout(layout);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

PanelResponder Panel::s_responder;

bool runPanel(QPrinter &printer, QWidget *parent)
{
    // The responder sees the document name as configured, before a suffix is added.
    if (Panel::s_responder)
        return Panel::s_responder(printer);
    // The panel offers the job's name as the PDF's with everything from its
    // last dot on taken as a suffix, so "Prices v1.2" would be offered as
    // "Prices v1.pdf": a name with a dot is handed over with the suffix on.
    const QString title = printer.docName();
    if (printer.outputFileName().isEmpty() && title.contains(u'.'))
        printer.setDocName(title + QStringLiteral(".pdf"));
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Restored on cancel as well as on accept, so the added suffix serves the dialog only.
    printer.setDocName(title);
    return accepted;
}

void setPanelResponder(PanelResponder responder)
{
    // An empty function brings the dialog back.
    Panel::s_responder = std::move(responder);
}

} // namespace Printer
