#pragma once
// Printing over Qt PrintSupport: paper names as print stocks give them
// mapped to page sizes, print jobs with every setting set explicitly (so
// one job never inherits what an earlier one left), and the print panel,
// which tests replace by a scripted answer.
#include <QPageSize>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace Printer {

// "na-letter", "A4", "na-number-10-envelope", "Tabloid Oversize" ... to a
// page size in its portrait form; an invalid size for an unknown name.
QPageSize pageSizeForPaperName(const QString &paperName);
// The size in points of a paper name, portrait; empty when unknown.
QSizeF paperPoints(const QString &paperName);

struct Job
{
    QString title;
    QString printerName;   // empty: the default printer
    QString outputPdfPath; // not empty: print into this PDF file instead
    QSizeF paperPoints;    // the paper, in the orientation it is fed
    bool landscape = false;
    int copies = 1;
    bool duplex = false;
    // Pages fitted and centred on the paper (a page print), or laid out
    // at 1:1 from the paper's corner (sheets of labels).
    bool fitToPaper = false;
};

// Sets paper, orientation, margins (0, full page), copies, duplex, colour,
// resolution and destination of `printer` from `job`.
void configure(QPrinter &printer, const Job &job);

// The print panel on `printer`: true when the user chose Print. Tests set
// a responder that may change the printer and answers without a window.
using PanelResponder = std::function<bool(QPrinter &)>;
bool runPanel(QPrinter &printer, QWidget *parent);
void setPanelResponder(PanelResponder responder);

// The owner of that responder.
class Panel
{
    friend bool runPanel(QPrinter &printer, QWidget *parent);
    friend void setPanelResponder(PanelResponder responder);
    // Answers the print panel in place of a window when set: by setPanelResponder (tests).
    // Process-wide, so that a test answers every panel the windows it drives show.
    static PanelResponder s_responder;
};

} // namespace Printer
