/*
 * Turns the page or site a window shows into printed sheets, PDFs, folded cards, books and
 * personalised copies. A sheet command draws pages into designs, lets planFor() place them on the
 * stock, and hands both to runSheet(), which asks about unfilled tags and cut text before
 * printSheet() or exportSheet() does the work from the event loop. withSheetStock() holds a label
 * command back until a stock is known. m_running admits one run per window, m_cancel carries the
 * Cancel of a sheet run, and runFinished reports how a run ended.
 */
#include "window/print/PrintCommands.h"
#include "pagefile/PageFileSave.h"
#include "model/BaseTemplate.h"

#include "edition/DataCentre.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "mail/MergeRecords.h"
#include "mail/Recipients.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/SKTDocument.h"
#include "model/TypedText.h"
#include "model/SKTGraphic.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Logging.h"
#include "platform/Printer.h"
#include "platform/UserDefaults.h"
#include "print/PersonalizedCopyRecord.h"
#include "print/BookPdf.h"
#include "edition/LabelHelper.h"
#include "print/PageImageSize.h"
#include "edition/PrintGeometry.h"
#include "publish/PageExport.h"
#include "site/SiteSession.h"
#include "window/ApplicationCommands.h"
#include "window/JobWindow.h"
#include "window/WindowPrintStock.h"
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "window/print/PrintSettingsWindowController.h"
#include "window/choosers/FontOrnamentWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/listing/ZibNSButton.h"
#include "window/PageFileAnswers.h"

#include <QMainWindow>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QTableView>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The label stock chosen for sheets in an edition without a print stock.
constexpr const char *kSheetLabelTemplateKey = "sheetLabelTemplate";

// The pages of a folding card, front first.
const QStringList &cardPageNames()
{
    static const QStringList names{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    return names;
}

QString withPdfExtension(const QString &path)
{
    // "Cards" becomes "Cards.PDF"; a name that already has a suffix is returned as it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".PDF") : path;
}

// While a run keeps the main thread and lets events through between its
// steps, only the progress window takes the user's input: its Cancel is
// pressed, nothing else starts under the run.
class OnlyProgressTakesInput : public QObject
{
public:
    // A filter on the application object sees events before their receivers do, so one filter
    // covers all windows. It lasts as long as this object: the runs keep it alive around the
    // drawing, and its end gives the windows their input back.
    OnlyProgressTakesInput() { qApp->installEventFilter(this); }
    ~OnlyProgressTakesInput() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Input and close events go on to the test below. Paint, timer and other events return
        // false at once and are delivered, so the progress window can still redraw during a run.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        // An alert the run raises is answered too.
        for (QWidget *open : {static_cast<QWidget *>(ProgressIndicatorWindowController::current()),
                              QApplication::activeModalWidget()}) {
            // Either pointer may be null: a progress window need not exist, and there is a modal
            // widget just while something modal is open.
            if (!open)
                continue;
            // Qt hands a key or mouse event to the native QWindow first and then to a widget
            // inside it, so both kinds of receiver have to be let through. If the widget alone
            // passed, the click would be lost at the window before a button saw it.
            if (auto *window = qobject_cast<QWindow *>(watched); window && window == open->windowHandle())
                return false;
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && (widget == open || open->isAncestorOf(widget)))
                return false;
        }
        // Returning true ends the event here. This covers Close as well, so the user cannot close
        // the document window while its page is being drawn.
        return true;
    }
};

} // namespace

PrintCommands::PrintCommands(JobWindow &window)
    : QObject(window.mainWindow()), m_window(window)
{
    // of() finds the object again by this name, so the two strings must stay the same. The main
    // window is the QObject parent and deletes the object with itself.
    setObjectName(QStringLiteral("printCommands"));
}

PrintCommands::~PrintCommands()
{
    // A sheet run holds its own reference to this flag, so setting it here reaches cancel checks
    // that are made after the member is gone.
    if (m_cancel)
        m_cancel->store(true);
}

PrintCommands *PrintCommands::of(JobWindow &window)
{
    // The first call for a window makes the object and later calls find it among the window's
    // direct children, so all callers share m_running, the last sheet and the choosers.
    if (auto *p = window.mainWindow()->findChild<PrintCommands *>(QStringLiteral("printCommands"), Qt::FindDirectChildrenOnly))
        return p;
    return new PrintCommands(window);
}

// ------------------------------------------------------------ helpers

bool PrintCommands::refuse(const QString &message)
{
    // Tells the user and the listeners of runFinished alike, with an empty output path. The
    // constant false lets a caller write "return refuse(...)". m_running is left untouched: a
    // refusal because another run is under way must not clear that run's mark.
    Alert::run(QStringLiteral("Nothing to print"), message);
    Q_EMIT runFinished(QString(), message);
    return false;
}

bool PrintCommands::pageWithoutPrintStock() const
{
    // True when the edition neither works on label templates nor takes its paper from a control,
    // and the page names no stock. Label sheets then use a stock chosen by the user, which is kept
    // in the defaults and not in the page.
    const EditionSettings &e = EditionSettings::shared();
    return !e.labelTemplatePages && !e.paperSizeFromControl && m_window.printStock().pageStock().isEmpty();
}

bool PrintCommands::sheetsPossible() const
{
    // A page without a stock counts as possible, because withSheetStock() can still ask for one.
    return pageWithoutPrintStock() || m_window.printStock().printStockRow() != nullptr;
}

std::optional<LabelTemplateHelper> PrintCommands::keptSheetTemplate()
{
    // The defaults hold brand, number and description; the paper size is looked up again from the
    // stock with that description. If the description names no stock, the result is empty, and the
    // chooser opens without a kept stock to show.
    const QVariantMap kept = UserDefaults::standard().dictionaryForKey(QString::fromLatin1(kSheetLabelTemplateKey));
    LabelTemplateHelper t;
    t.brand = kept.value(QStringLiteral("brand")).toString();
    t.templateNumber = kept.value(QStringLiteral("number")).toString();
    t.templateDescription = kept.value(QStringLiteral("description")).toString();
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(t.templateDescription);
    if (!row)
        return std::nullopt;
    t.paperSize = row->paperSize;
    return t;
}

std::shared_ptr<LabelHelper> PrintCommands::sheetStock() const
{
    // The result is null when the page has no stock row or no kept choice can be resolved.
    // planFor() and openSpotChooser() turn that into a refusal, and fitStock() leaves the plan
    // alone.
    if (!pageWithoutPrintStock())
        return m_window.printStock().printStockRow();
    const std::optional<LabelTemplateHelper> kept = keptSheetTemplate();
    return kept ? DataCentre::grabLabelHelper(kept->templateDescription) : nullptr;
}

LabelTemplateSelectionWindowController *PrintCommands::sheetStockChooser() const
{
    return qobject_cast<LabelTemplateSelectionWindowController *>(m_stockChooser.data());
}

void PrintCommands::withSheetStock(std::function<void()> work)
{
    // A page with its own stock runs the work at once, within this call. Otherwise the call
    // returns after opening the chooser, and the work runs later from its Select button, or not at
    // all if the user closes it. Whatever depends on the stock must therefore be inside the work
    // and not after the call.
    if (!pageWithoutPrintStock()) {
        work();
        return;
    }
    // One stock chooser at a time: a second command closes the first chooser and so drops the work
    // that was waiting on it.
    if (m_stockChooser)
        m_stockChooser->close();
    // The label maker's templates: the stocks label sheets are sold as.
    const QList<LabelTemplateHelper> offered = DataCentre::readLabelTemplates();
    const std::optional<LabelTemplateHelper> kept = keptSheetTemplate();
    const QString keptDescription = kept ? kept->templateDescription : QString();
    auto *chooser = new LabelTemplateSelectionWindowController(offered, keptDescription, QLocale().name(), m_window.mainWindow());
    chooser->setPageGeometry(m_window.document()->printGeometry());
    // Closing deletes the chooser, and with it the connection below that holds the work and the
    // list of offered templates.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_stockChooser = chooser;
    // The kept stock is shown even when the locale opens the other paper.
    if (kept) {
        const QString paper = kept->paperSize == QLatin1String("A4") ? QStringLiteral("A4") : QStringLiteral("Letter");
        // Setting the box from code does not emit activated, so the list is filtered again by
        // hand. When the chooser already opened on the right paper, its constructor has selected
        // the kept stock and there is nothing to do. A kept paper other than A4 is looked for
        // under Letter.
        if (chooser->paperSizePopupButton->currentText() != paper) {
            chooser->paperSizePopupButton->setCurrentText(paper);
            chooser->paperSizeUpdated();
            const LabelTemplateChoice::Rows &rows = chooser->filteredLabelTemplates();
            for (int i = 0; i < rows.size(); ++i)
                if (rows.at(i)->printDescription == keptDescription)
                    chooser->tableView->selectRow(i);
        }
    }
    connect(chooser->selectLabelTemplateButton, &QPushButton::clicked, this, [this, chooser, offered, work] {
        // The selected row is an index into the filtered list as it stands at the click. The list
        // is read again here because the user may have changed the paper since the chooser opened.
        const QModelIndexList selected = chooser->tableView->selectionModel()->selectedRows();
        const LabelTemplateChoice::Rows &rows = chooser->filteredLabelTemplates();
        if (selected.isEmpty() || selected.first().row() >= rows.size())
            return;
        const std::optional<LabelTemplateHelper> chosen =
            LabelTemplateChoice::firstMatchingTemplate(*rows.at(selected.first().row()), offered);
        if (!chosen)
            return;
        // Stored before the work starts, because the work asks sheetStock(), which reads this
        // entry back from the defaults. The keys must match those in keptSheetTemplate().
        UserDefaults::standard().setDictionary({{QStringLiteral("brand"), chosen->brand},
                                                {QStringLiteral("number"), chosen->templateNumber},
                                                {QStringLiteral("description"), chosen->templateDescription}},
                                               QString::fromLatin1(kSheetLabelTemplateKey));
        chooser->close();
        work();
    });
    chooser->open();
}

QString PrintCommands::paperName() const
{
    // The first source that names a paper wins: the chosen stock for a page without its own,
    // otherwise the document's template and then the print stock row. "na-letter" is the answer
    // where none of them does, so the result is not empty.
    if (pageWithoutPrintStock()) {
        const std::shared_ptr<LabelHelper> row = sheetStock();
        return row && !row->paperSize.isEmpty() ? row->paperSize : QStringLiteral("na-letter");
    }
    const QString templatePaper = m_window.document()->labelTemplateHelper().paperSize;
    if (!templatePaper.isEmpty())
        return templatePaper;
    if (const auto row = m_window.printStock().printStockRow(); row && !row->paperSize.isEmpty())
        return row->paperSize;
    return QStringLiteral("na-letter");
}

SheetLayout::Plan PrintCommands::planFor(SheetLayout::Request request, bool fromFirstSpot) const
{
    const auto row = sheetStock();
    // A missing stock comes back as a plan with a refusal and without an alert; runSheet() shows
    // it to the user.
    if (!row) {
        SheetLayout::Plan none;
        none.refusal = QStringLiteral("No print stock is selected: choose a label template first.");
        return none;
    }
    PrintGeometry page = m_window.document()->printGeometry();
    // A print that has to fill whole sheets ignores the starting spot set on the page. The change
    // is made on a local copy of the geometry, so the document keeps its setting.
    if (fromFirstSpot) {
        page.printStartingRow = 0;
        page.printStartingColumn = 0;
    }
    // Callers set the mode, the image count and any spots. The geometry and the paper in points
    // are filled in here, from the same stock that was just checked.
    request.geometry = PrintGeometry::forRow(*row, page);
    request.paperPoints = Printer::paperPoints(paperName());
    return SheetLayout::plan(request);
}

SheetLayout::Design PrintCommands::currentDesign(bool forSpot)
{
    // On a print stock the design is the whole canvas, the stock's size.
    QSize canvas;
    // The two branches give the drawing an explicit size. In the remaining case the canvas stays
    // an invalid QSize, and pageDrawing() is called without a size chosen here.
    if (m_window.printStock().printStockRow())
        canvas = m_window.printStock().pageCanvasSize();
    else if (forSpot && pageWithoutPrintStock())
        // A whole e-mail canvas, thousands of points high, would shrink
        // its design to a speck in a label's spot.
        canvas = PageImageSize::usedPartSize(*m_window.document());
    const PageExport::Drawing page = PageExport::pageDrawing(*m_window.document(), canvas);
    // A page without a drawing gives a null design. The sheet commands turn that into an image
    // count of 0, pageSheet() into a refusal, and tileDesigns() tries the thumbnail instead.
    if (!page.paint)
        return {};
    // The canvas rotation is applied for a label's spot. A page printed as a page, with forSpot
    // false, keeps a turn of 0.
    return SheetLayout::Design(page.size, page.paint, forSpot ? m_window.document()->printGeometry().printCanvasRotation : 0);
}

QString PrintCommands::printName() const
{
    // The print panel offers this as the PDF's file name and the queue
    // lists the job by it: the page's file, else its title or name.
    const SKTDocument &doc = *m_window.document();
    // The first name that is not empty wins. An unsaved page titled "Spring%20Sale 1/2" becomes
    // "Spring Sale 1/2" here and "Spring Sale 1-2" at the end; the slash is replaced last so that
    // this covers a name from any of the sources.
    QString name = QFileInfo(doc.fileURL()).completeBaseName();
    if (name.isEmpty())
        name = QString(doc.pageOfficialName()).replace(QStringLiteral("%20"), QStringLiteral(" ")).trimmed();
    if (name.isEmpty())
        name = doc.pageName().trimmed();
    // Never saved: the name its Save would offer.
    if (name.isEmpty())
        name = PageFileSave(*m_window.document()).createFileName();
    // A title may hold a slash, which a file name cannot.
    name.replace(u'/', u'-');
    return name;
}

void PrintCommands::savePageBeforePrint()
{
    // A page with a file goes to it first; a page never saved prints as the
    // canvas shows it, without asking where to save it.
    SKTDocument &doc = *m_window.document();
    if (!doc.fileURL().isEmpty())
        PageFileAnswers::savePage(doc, m_window.savePanel());
}

QStringList PrintCommands::unfilledTags(const SKTDocument &document)
{
    // Text boxes, shapes and table cells alike: a copy fills them all.
    return Recipients::mergeTagsIn(TypedText::texts(document.graphics()).join(u'\n'), MergeRecords::copyTags());
}

bool PrintCommands::unfilledTagsAccepted(const QStringList &tags, bool tagged, bool print)
{
    // tagged covers pages known to hold tags whose names could not be read, as when a page was
    // drawn from its thumbnail. The question is then asked without a list of tags. With neither
    // names nor that mark there is nothing to ask.
    if (tags.isEmpty() && !tagged)
        return true;
    const QString named = tags.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(tags.join(QStringLiteral(", ")));
    const int answer = Alert::run(
        QStringLiteral("The design holds merge tags"),
        QStringLiteral("What you %1 holds merge tags%2 that nothing fills: they are %3 as written, brackets and "
                       "all.\n\nTo put each person's details in their place, choose the people in the Address "
                       "Book, generate the personalised copies, and %4 a copy.")
            .arg(print ? QStringLiteral("print") : QStringLiteral("export"), named,
                 print ? QStringLiteral("printed") : QStringLiteral("written into the PDF"),
                 print ? QStringLiteral("print") : QStringLiteral("export")),
        {print ? QStringLiteral("Print Anyway") : QStringLiteral("Export Anyway"), QStringLiteral("Cancel")});
    if (answer == Alert::FirstButton)
        return true;
    // The refusal is reported from here, so a caller that gets false just returns and must not
    // emit runFinished again.
    Q_EMIT runFinished(QString(), QStringLiteral("Cancelled: the design holds merge tags."));
    return false;
}

QList<SheetLayout::Design> PrintCommands::tileDesigns(const QList<ZibNSButton *> &tiles, bool turnWithCanvas,
                                                      QStringList *unreadable, QMap<int, QStringList> *tagged,
                                                      QList<QStringList> *overflowing)
{
    // Each page is opened in the window and kept as it draws itself, so
    // the sheet gets the pages' own drawing, not their thumbnails; the
    // window then goes back to the page it showed.
    const QString openName = QFileInfo(m_window.document()->fileURL()).fileName();
    // Looked up before another page is opened, while the document still names the page to return
    // to. The canvas rotation is read now for the same reason: later the window shows other
    // documents.
    ZibNSButton *openTile = m_window.findCurrentlySelectedZibButton(openName);
    const int turn = turnWithCanvas ? m_window.document()->printGeometry().printCanvasRotation : 0;
    QString shown = openName;
    QList<SheetLayout::Design> out;
    for (ZibNSButton *tile : tiles) {
        SheetLayout::Design design;
        QStringList cut;
        // A page already shown is not opened again, which also spares a page that comes up twice
        // in a row. shown changes after a successful opening, so a failed one leaves it at the
        // last page that did open.
        if (tile && (tile->pageName() == shown || m_window.launchSelected(tile))) {
            shown = tile->pageName();
            design = currentDesign(turnWithCanvas);
            // The key is the design's position in out. It equals the tile's position in tiles,
            // because a design is appended for every tile, null ones included; callers rely on
            // this to match designs, tags and cut texts by index.
            if (const QStringList tags = unfilledTags(*m_window.document()); tagged && !tags.isEmpty())
                tagged->insert(int(out.size()), tags);
            cut = overflowingTexts(*m_window.document());
        }
        // A page that did not open adds an empty list, so that this list stays as long as the
        // designs.
        if (overflowing)
            overflowing->append(cut);
        if (design.isNull() && tile) {
            // A page that cannot be opened prints from its thumbnail.
            const QImage image = QImageReader(tile->imagePath()).read();
            // The picture is turned in its pixels here, whereas a design drawn from the page
            // carries its turn as a number. cardSheet() makes the same distinction when it adds a
            // panel's turn.
            if (!image.isNull())
                design = SheetLayout::Design(SheetLayout::turned(image, turn));
            // The listing read its text when the page was opened.
            if (tagged && tile->tileInfo().holdsMergeTags)
                tagged->insert(int(out.size()), QStringList());
        }
        // Neither the page nor its thumbnail gave anything to draw. The name is reported, while
        // the null design still takes its place in the list.
        if (design.isNull() && unreadable)
            *unreadable << (tile ? tile->pageName() : QString());
        out.append(design);
    }
    // The window goes back to the page the user had open, unless the last page opened was that
    // one.
    if (shown != openName && openTile)
        m_window.launchSelected(openTile);
    return out;
}

QStringList PrintCommands::overflowingTexts(const SKTDocument &document)
{
    QStringList cut;
    auto name = [&cut](const QString &text) {
        // Line breaks and runs of spaces become single spaces, so an entry takes one line in the
        // alert. A text of 45 characters is cut to 39 plus the ellipsis, 40 in all; one of 40
        // characters stays whole.
        QString first = text.simplified();
        if (first.size() > 40)
            first = first.left(39) + QChar(0x2026);
        cut << QStringLiteral("\"%1\"").arg(first);
    };
    for (const QString &text : TypedText::cutTexts(document.graphics()))
        name(text);
    return cut;
}

bool PrintCommands::overflowAccepted(const QStringList &cut, bool print)
{
    if (cut.isEmpty())
        return true;
    // The four values of the message go in through a single arg call, which does not search text
    // it has just inserted. A text box that holds "%3" is therefore quoted as the user wrote it.
    const int answer = Alert::run(
        QStringLiteral("Text does not fit"),
        QStringLiteral("%1 (marked with a red plus on the canvas); the text that does not fit is %2:\n\n%3\n\n"
                       "Enlarge the box or shorten the text to %4 all of it.")
            .arg(cut.size() == 1 ? QStringLiteral("A text box or table cell holds more text than it shows")
                                 : QStringLiteral("%1 text boxes and table cells hold more text than they show")
                                       .arg(cut.size()),
                 print ? QStringLiteral("not printed") : QStringLiteral("left out of the PDF"), cut.join(u'\n'),
                 print ? QStringLiteral("print") : QStringLiteral("export")),
        {print ? QStringLiteral("Print Anyway") : QStringLiteral("Export Anyway"), QStringLiteral("Cancel")});
    if (answer == Alert::FirstButton)
        return true;
    Q_EMIT runFinished(QString(), QStringLiteral("Cancelled: text does not fit."));
    return false;
}

QString PrintCommands::runFolder()
{
    // The edition's work folder is used if it exists, otherwise the system's temporary folder.
    // Process id, window address and a counter keep runs apart, within a window as well as between
    // windows and processes. What an earlier process left under the same name is removed before
    // the folder is made.
    QString base = EditionSettings::shared().tempWorkFolderPath;
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    const QString folder = QStringLiteral("%1/sheets-%2-%3-%4")
                               .arg(base)
                               .arg(QCoreApplication::applicationPid())
                               .arg(quintptr(m_window.mainWindow()), 0, 16)
                               .arg(++m_runNumber);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QString PrintCommands::askForPdfPath(const QString &suggestedName)
{
    // An empty result means that the panel was cancelled. Callers must test for it before they
    // touch the target, since no suffix is added to an empty path.
    const QString chosen = FilePanel::saveFile(QStringLiteral("Save as PDF"), QString(), suggestedName,
                                               {QStringLiteral("PDF")});
    return chosen.isEmpty() ? QString() : withPdfExtension(chosen);
}

void PrintCommands::finishRun(const QString &output, const QString &message)
{
    // The mark is cleared before the signal goes out, so that a listener may start the next run
    // from its handler. The message is empty after a success.
    m_running = false;
    ProgressIndicatorWindowController::dismiss();
    if (!message.isEmpty())
        qCInfo(lcPlatform) << "print run:" << message;
    Q_EMIT runFinished(output, message);
}

// ------------------------------------------------------------ running

void PrintCommands::runSheet(Sheet sheet, bool print, const QString &suggestedName)
{
    // The checks go from what makes the sheet impossible to what the user may accept: the plan,
    // another run under way, then the two questions. Each of them has already reported its refusal
    // through runFinished, so returning is enough.
    if (!sheet.plan.ok()) {
        refuse(sheet.plan.refusal);
        return;
    }
    if (m_running) {
        refuse(QStringLiteral("A sheet of this window is still being made."));
        return;
    }
    if (!unfilledTagsAccepted(sheet.unfilled, sheet.tagged, print) || !overflowAccepted(sheet.overflowing, print))
        return;
    // A page that is not on the sheet's stock keeps its proportions in a spot.
    if (pageWithoutPrintStock() && !sheet.plan.placements.isEmpty()) {
        // The size of the first placement is used for all designs. This comes after the questions,
        // so nothing is fitted for a sheet the user declines.
        const QSizeF spot = sheet.plan.placements.first().rect.size();
        for (SheetLayout::Design &design : sheet.designs)
            design = SheetLayout::fittedInto(design, spot);
    }
    // Kept with its designs fitted but before fitStock() changes the plan, so startPrinting() can
    // fit the same sheet again to whatever paper its panel ends on. An exported sheet is kept here
    // too.
    m_lastSheet = sheet;
    if (print) {
        printSheet(std::move(sheet), false, QStringLiteral("The sheet was not printed."));
        return;
    }
    // An export has no printer panel that could change the paper, so the stock is fitted to the
    // paper of the plan.
    fitStock(sheet, sheet.plan.paper);
    exportSheet(std::move(sheet), suggestedName);
}

void PrintCommands::fitStock(Sheet &sheet, const QSizeF &paper)
{
    const auto row = sheetStock();
    // pageSheet() switches fitStock off, because it scales the page to the paper itself and does
    // not place it on a stock.
    if (!row || !sheet.fitStock)
        return;
    const PrintGeometry g = PrintGeometry::forRow(*row, m_window.document()->printGeometry());
    const QSizeF extent = SheetLayout::sheetExtent(g);
    // The call changes the plan's placements to suit the paper and returns the scale it used. A
    // scale of 1 means that the stock keeps its size, and the user gets no message.
    const double scale = SheetLayout::fitToPaper(sheet.plan, g, paper);
    if (scale >= 1.0)
        return;
    // Points become inches with two decimals: 612 points read as 8.50. The percentage in the
    // message is cut to a whole number, so a scale of 0.917 reads as 91%.
    const auto inches = [](double points) { return QString::number(points / 72.0, 'f', 2); };
    Alert::inform(QStringLiteral("The stock is larger than the paper"),
                  QStringLiteral("\"%1\" measures %2 x %3 in, the paper %4 x %5 in. It is printed at %6% of its size, "
                                 "centred on the paper.")
                      .arg(row->printDescription, inches(extent.width()), inches(extent.height()),
                           inches(paper.width()), inches(paper.height()))
                      .arg(int(scale * 100.0)),
                  {QStringLiteral("OK")});
}

void PrintCommands::showCancellableProgress()
{
    // A new flag for each run. Reusing the old one would let a Cancel pressed in an earlier run
    // stop this one before it began.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    ProgressIndicatorWindowController::show(false);
    if (auto *progress = ProgressIndicatorWindowController::current()) {
        progress->setCancellable(true);
        // The connection holds the flag weakly. If a progress window outlives its run, a late
        // press finds nothing to set once the next run has put its own flag in m_cancel and the
        // closures of the old run are gone.
        std::weak_ptr<std::atomic_bool> cancel = m_cancel;
        connect(progress, &ProgressIndicatorWindowController::cancelRequested, this, [cancel] {
            if (auto c = cancel.lock())
                c->store(true);
        });
    }
}

std::function<bool()> PrintCommands::cancelAsked() const
{
    // The pages are drawn here (their objects live on this thread); between
    // sheets the progress window's Cancel is heard.
    return [cancel = m_cancel] {
        // Handling events here is what lets the click on Cancel arrive while this thread is busy
        // drawing. The flag is read afterwards, so a press just handled counts at once. It is
        // captured when the function is made, so showCancellableProgress() must have run before.
        QCoreApplication::processEvents();
        return cancel && cancel->load();
    };
}

void PrintCommands::exportSheet(Sheet sheet, const QString &suggestedName)
{
    m_running = true;
    showCancellableProgress();
    // The PDF is made in the run's own folder and copied once the user has named a target, so a
    // cancelled run writes nothing at a place of the user's.
    const QString file = runFolder() + QStringLiteral("/sheet.pdf");
    auto cancel = m_cancel;
    // The zero timer goes back to the event loop first, which gives the progress window a chance
    // to appear. The sheet, the path and the flag travel in the closure because this call has
    // ended by then. With this as context, the closure is dropped if the object is deleted before
    // it starts.
    QTimer::singleShot(0, this, [this, sheet = std::move(sheet), file, cancel, suggestedName] {
        QString result;
        {
            // The inner block ends the input filter as soon as the drawing is done, before the
            // alerts and the save panel further down.
            OnlyProgressTakesInput onlyProgress;
            QString error;
            if (!SheetLayout::writePdf(file, sheet.plan, sheet.designs, sheet.title, cancelAsked(), &error))
                result = error.isEmpty() ? QStringLiteral("The sheet could not be written.") : error;
        }
        ProgressIndicatorWindowController::dismiss();
        // Cancel is tested before the error, because a write that the user stopped may also come
        // back as failed, and that needs no alert.
        if (cancel->load()) {
            QFile::remove(file);
            finishRun(QString(), QStringLiteral("Cancelled."));
            return;
        }
        if (!result.isEmpty()) {
            Alert::run(QStringLiteral("The sheet could not be made"), result);
            finishRun(QString(), result);
            return;
        }
        const QString target = askForPdfPath(suggestedName);
        if (target.isEmpty()) {
            QFile::remove(file);
            finishRun(QString(), QStringLiteral("Cancelled."));
            return;
        }
        // QFile::copy does not overwrite an existing file, so one that the user agreed to replace
        // has to go first.
        QFile::remove(target);
        if (!QFile::copy(file, target)) {
            const QString message = QStringLiteral("%1 could not be written.").arg(target);
            Alert::run(QStringLiteral("The sheet could not be saved"), message);
            finishRun(QString(), message);
            return;
        }
        QFile::remove(file);
        // rmdir removes a folder only when it is empty, so the PDF is deleted before it.
        QDir().rmdir(QFileInfo(file).absolutePath());
        finishRun(target, QString());
    });
}

void PrintCommands::printSheet(Sheet sheet, bool fitToPaper, const QString &notPrinted)
{
    // Set before the panel opens. The panel runs an event loop of its own, in which another print
    // command could otherwise start.
    m_running = true;
    // Shared because the closure below still needs the printer after this function has returned,
    // and a QPrinter cannot be copied into it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    Printer::Job job;
    job.title = sheet.title;
    job.paperPoints = sheet.plan.paper;
    job.landscape = sheet.plan.landscape;
    job.fitToPaper = fitToPaper;
    Printer::configure(*printer, job);
    // Closing the panel without printing ends the run with the caller's own wording, before a
    // progress window or a cancel flag has been made.
    if (!Printer::runPanel(*printer, m_window.mainWindow())) {
        finishRun(QString(), notPrinted);
        return;
    }
    // The paper the panel ended on: the stock is fitted or centred on it.
    fitStock(sheet, printer->pageLayout().fullRectPoints().size());
    showCancellableProgress();
    auto cancel = m_cancel;
    // Started from the event loop, so a Cancel pressed at once is seen
    // before anything is drawn.
    QTimer::singleShot(0, this, [this, sheet = std::move(sheet), printer, cancel, notPrinted] {
        QString result;
        if (!cancel->load()) {
            OnlyProgressTakesInput onlyProgress;
            QString error;
            if (!SheetLayout::draw(*printer, sheet.plan, sheet.designs, cancelAsked(), &error))
                result = error.isEmpty() ? QStringLiteral("The printer could not be started.") : error;
        }
        ProgressIndicatorWindowController::dismiss();
        // As in exportSheet(), a cancel goes before the error. An error text is shown in an alert
        // and also added to the caller's wording for the listeners of runFinished.
        if (cancel->load()) {
            finishRun(QString(), QStringLiteral("Cancelled."));
            return;
        }
        if (!result.isEmpty()) {
            Alert::run(QStringLiteral("The sheet could not be printed"), result);
            finishRun(QString(), notPrinted + u' ' + result);
            return;
        }
        finishRun(QString(), QString());
    });
}

// ------------------------------------------------------------ sheets

void PrintCommands::sameLabelSheet(bool print)
{
    if (print)
        savePageBeforePrint();
    const SheetLayout::Design design = currentDesign(true);
    SheetLayout::Request request;
    const auto row = sheetStock();
    // The design is asked for once per spot of the stock. A null design or a missing stock asks
    // for 0 images, so there is nothing to place.
    request.imageCount = design.isNull() || !row ? 0 : row->labelsPerSheet();
    Sheet sheet{planFor(request), {}, printName()};
    sheet.overflowing = overflowingTexts(*m_window.document());
    sheet.unfilled = unfilledTags(*m_window.document());
    // A same-design print is one sheet: from a starting spot it fills the
    // spots that remain, never a second sheet.
    if (sheet.plan.ok() && sheet.plan.sheets > 1) {
        // The request asks for a full sheet of images wherever it starts. With 30 spots and a
        // start at the eleventh, 20 labels fall on sheet 0 and 10 spill onto sheet 1; the spilled
        // placements are dropped here.
        sheet.plan.placements.removeIf([](const SheetLayout::Placement &p) { return p.sheet > 0; });
        sheet.plan.sheets = 1;
    }
    for (int i = 0; i < request.imageCount; ++i)
        sheet.designs.append(design);
    runSheet(std::move(sheet), print, QStringLiteral("LabelSheet"));
}

bool PrintCommands::siteOpenOrRefused()
{
    // A folder known to either the window or its session is enough to count as an open site.
    if (!m_window.openWebsiteFolder().isEmpty() || !m_window.siteSession().openWebsiteFolderPath.isEmpty())
        return true;
    return refuse(QStringLiteral("Every page of a site goes onto the sheet: open a site first."));
}

void PrintCommands::differentLabelSheet(bool print)
{
    if (print) {
        // Checked again although the command checked before it asked for a stock: with a chooser
        // in between, this may run much later, when the site is no longer open.
        if (!siteOpenOrRefused())
            return;
        savePageBeforePrint();
    }
    Sheet sheet;
    sheet.title = printName();
    QStringList unreadable;
    QMap<int, QStringList> tagged;
    QList<QStringList> overflowing;
    // Taken once and kept, so that an index into designs, tagged or overflowing also names the
    // page in this list.
    const QList<ZibNSButton *> pages = m_window.pageTiles();
    const QList<SheetLayout::Design> designs = tileDesigns(pages, true, &unreadable, &tagged, &overflowing);
    QStringList designsLeftOff;
    // With 5 pages of which page 0 holds tags, 1 is less than 5, so page 0 is left off and 4
    // designs remain. If all pages hold tags, the two sizes are equal, none is left off, and
    // runSheet() asks the user about the tags.
    for (int i = 0; i < designs.size(); ++i) {
        // A merge design with its tags is not a label; its copies are.
        if (tagged.contains(i) && tagged.size() < designs.size()) {
            designsLeftOff << pages.at(i)->pageName();
            continue;
        }
        if (!designs.at(i).isNull()) {
            sheet.designs.append(designs.at(i));
            sheet.overflowing += overflowing.at(i);
            // Only designs left: they are printed, once the user agrees.
            if (tagged.contains(i)) {
                sheet.tagged = true;
                for (const QString &tag : tagged.value(i))
                    if (!sheet.unfilled.contains(tag))
                        sheet.unfilled << tag;
            }
        }
    }
    if (!unreadable.isEmpty())
        qCInfo(lcPlatform) << "pages without a picture left off the sheet:" << unreadable;
    if (!designsLeftOff.isEmpty())
        Alert::inform(QStringLiteral("Merge designs left off the sheet"),
                      QStringLiteral("These pages still hold merge tags such as \"[FIRST_NAME]\" and are not printed: "
                                     "%1\n\nTheir personalised copies are on the sheet.")
                          .arg(designsLeftOff.join(QStringLiteral(", "))),
                      {QStringLiteral("OK")});
    // The plan is made after the sorting above, so its image count is the number of designs that
    // really go onto the sheet, without null ones and designs left off.
    SheetLayout::Request request;
    request.imageCount = int(sheet.designs.size());
    sheet.plan = planFor(request);
    runSheet(std::move(sheet), print, QStringLiteral("LabelSheet"));
}

void PrintCommands::printSheetWithSameLabels()
{
    withSheetStock([this] { sameLabelSheet(true); });
}

void PrintCommands::printSheetWithDifferentLabels()
{
    // Without a site there is no sheet to choose a stock for.
    if (siteOpenOrRefused())
        withSheetStock([this] { differentLabelSheet(true); });
}

void PrintCommands::exportSheetSameLabel()
{
    withSheetStock([this] { sameLabelSheet(false); });
}

void PrintCommands::exportSheetDifferentLabels()
{
    withSheetStock([this] { differentLabelSheet(false); });
}

void PrintCommands::exportPDFSheetCopy()
{
    // Card editions export the sheets their print makes, pages turned and
    // paired the same way; the others repeat the design.
    if (EditionFamily::is(EditionFamily::Family::CardSideExport)) {
        chooseCardSide(false);
        return;
    }
    withSheetStock([this] { sameLabelSheet(false); });
}

void PrintCommands::showPrintSinglePopOver()
{
    // Saved before a stock or a spot is asked for; the steps from here to the sheet do not save
    // again.
    savePageBeforePrint();
    withSheetStock([this] { openSpotChooser(true); });
}

void PrintCommands::exportSingleLabelSheet()
{
    withSheetStock([this] { openSpotChooser(false); });
}

void PrintCommands::openSpotChooser(bool print)
{
    const auto row = sheetStock();
    // A stock without spots is refused like a missing one, since there would be nothing to mark.
    // The check comes before the chooser is made, because its grid is built from the stock's
    // geometry.
    if (!row || row->labelsPerSheet() <= 0) {
        refuse(QStringLiteral("No print stock is selected: choose a label template first."));
        return;
    }
    // One spot chooser per window: an earlier one is deleted from the event loop, after any
    // handler of its own has returned.
    if (m_chooser)
        m_chooser->deleteLater();
    const PrintGeometry g = PrintGeometry::forRow(*row, m_window.document()->printGeometry());
    auto *chooser = new FontOrnamentWindowController(g, m_window.mainWindow());
    m_chooser = chooser;
    connect(chooser, &FontOrnamentWindowController::printRequested, this, [this, chooser, print] {
        // The marks are copied out before the chooser is closed, so that printing does not depend
        // on the chooser still existing.
        const QSet<int> marked = chooser->markedSpots();
        chooser->done(1);
        printMultipleSelectedLabels(marked, print);
    });
    connect(chooser->cancelButton, &QPushButton::clicked, chooser, [chooser] { chooser->done(1); });
    chooser->setWindowModality(Qt::WindowModal);
    chooser->open();
}

void PrintCommands::printMultipleSelectedLabels(const QSet<int> &marked, bool print)
{
    const SheetLayout::Design design = currentDesign(true);
    SheetLayout::Request request;
    // One design is enough in this mode, as the plan repeats it on the marked spots. The marks
    // come from the user, so the page's starting spot need not be reset here.
    request.mode = SheetLayout::Mode::MarkedSpots;
    request.marked = marked;
    request.imageCount = design.isNull() ? 0 : 1;
    Sheet sheet{planFor(request), {design}, printName()};
    sheet.overflowing = overflowingTexts(*m_window.document());
    sheet.unfilled = unfilledTags(*m_window.document());
    runSheet(std::move(sheet), print, QStringLiteral("LabelSheet"));
}

void PrintCommands::prepSingleLabelForPrinting(int row, int column, bool print)
{
    const SheetLayout::Design design = currentDesign(true);
    SheetLayout::Request request;
    // The design goes onto the one spot given by row and column. No stock is asked for on this
    // path, so a page without one is refused through the plan.
    request.mode = SheetLayout::Mode::SingleSpot;
    request.row = row;
    request.column = column;
    request.imageCount = design.isNull() ? 0 : 1;
    Sheet sheet{planFor(request), {design}, printName()};
    sheet.overflowing = overflowingTexts(*m_window.document());
    sheet.unfilled = unfilledTags(*m_window.document());
    runSheet(std::move(sheet), print, QStringLiteral("LabelSheet"));
}

// ------------------------------------------------------------ cards and pages

void PrintCommands::printDocument()
{
    printPage();
}

void PrintCommands::printCard()
{
    chooseCardSide(true);
}

void PrintCommands::chooseCardSide(bool print)
{
    savePageBeforePrint();
    // An edition without a card stock has no card to lay out: its page
    // prints (and exports) as it is, rather than not at all.
    if (!m_window.printStock().pageStockRow()) {
        pageSheet(print);
        return;
    }
    const QString description = m_window.document()->labelTemplateHelper().templateDescription;
    // A quarter fold is laid out as one piece, so the question about sides is skipped.
    if (SheetLayout::isQuarterFold(description)) {
        cardSheet(SheetLayout::CardSide::Quarter, print);
        return;
    }
    const QString text =
        print ? QStringLiteral("Please select the side of the card you wish to print.  If you wish to print both sides "
                               "at once, please make sure your printer supports double sided printing, and remember to "
                               "select the \"Two Sided\" option under print settings.")
              : QStringLiteral("Please select the side of the card you wish to export. \"Both Sides At Once\" writes "
                               "the outside and the inside as two pages, turned as they print.");
    const int answer = Alert::run(print ? QStringLiteral("Preview and print") : QStringLiteral("Export card"), text,
                                  {QStringLiteral("Front and Back"), QStringLiteral("Inside"),
                                   QStringLiteral("Both Sides At Once"), QStringLiteral("Cancel")});
    // Cancel matches none of the three branches and ends the command without starting a run.
    if (answer == Alert::FirstButton)
        cardSheet(SheetLayout::CardSide::FrontAndBack, print);
    else if (answer == Alert::SecondButton)
        cardSheet(SheetLayout::CardSide::Inside, print);
    else if (answer == Alert::ThirdButton)
        cardSheet(SheetLayout::CardSide::BothSidesAtOnce, print);
}

void PrintCommands::printFrontPage() { cardSheet(SheetLayout::CardSide::FrontAndBack, true); }
void PrintCommands::printInsidePage() { cardSheet(SheetLayout::CardSide::Inside, true); }
void PrintCommands::printEntireCardDoubleSided() { cardSheet(SheetLayout::CardSide::BothSidesAtOnce, true); }
void PrintCommands::printQuarterFoldCard() { cardSheet(SheetLayout::CardSide::Quarter, true); }

void PrintCommands::cardSheet(SheetLayout::CardSide side, bool print)
{
    // Saved here too, because the four commands above reach this function without passing through
    // chooseCardSide().
    savePageBeforePrint();
    const QString description = m_window.document()->labelTemplateHelper().templateDescription;
    QStringList listing;
    QHash<QString, ZibNSButton *> tiles;
    for (ZibNSButton *tile : m_window.pageTiles()) {
        // Pages are known by their name without the suffix, so a file "1.html" is card page "1".
        // The listing keeps the order of the tiles, while the hash finds a tile by its name.
        const QString name = QFileInfo(tile->pageName()).completeBaseName();
        listing << name;
        tiles.insert(name, tile);
    }
    // A card of the pages "1" to "4" is those pages: the site's others, such
    // as the personalised copies made for other people, are no panel of it,
    // even on a quarter fold, which otherwise places every page listed.
    const QStringList &cardPages = cardPageNames();
    // This applies when all four card pages exist. If one is missing, the listing stays as it is,
    // and the check further down decides whether the side to be printed needs that page.
    if (std::all_of(cardPages.begin(), cardPages.end(), [&listing](const QString &p) { return listing.contains(p); }))
        listing.removeIf([&cardPages](const QString &name) { return !cardPages.contains(name); });
    // A personalised copy open in the window is printed in place of the
    // card page it was made from: the print shows what the window shows.
    if (const QString replaced = cardPageOfOpenCopy(tiles); !replaced.isEmpty())
        tiles.insert(replaced, tiles.value(QFileInfo(m_window.document()->fileURL()).completeBaseName()));
    // The listing was not changed by the exchange above, just the tile behind one name. The order
    // still speaks of page "1" while the open copy is what gets drawn in its place.
    const QList<SheetLayout::CardImage> order = SheetLayout::cardOrder(listing, side, description);
    // A quarter fold adds nothing to this list and is refused for an empty order alone. For the
    // inside of a card with pages 1, 2 and 3, page 4 is needed and missing, and the message names
    // it.
    QStringList needed;
    if (side == SheetLayout::CardSide::FrontAndBack || side == SheetLayout::CardSide::BothSidesAtOnce)
        needed << QStringLiteral("1") << QStringLiteral("2");
    if (side == SheetLayout::CardSide::Inside || side == SheetLayout::CardSide::BothSidesAtOnce)
        needed << QStringLiteral("3") << QStringLiteral("4");
    QStringList missing;
    for (const QString &page : needed)
        if (!listing.contains(page))
            missing << page;
    if (order.isEmpty() || !missing.isEmpty()) {
        refuse(QStringLiteral("The card has no page %1: a folding card prints its pages \"1\" to \"4\".")
                   .arg(missing.isEmpty() ? QStringLiteral("to print") : missing.join(QStringLiteral(", "))));
        return;
    }
    Sheet sheet;
    sheet.title = printName();
    // One tile for each place in the order, so a page may come up twice. The designs come back in
    // the same order and number, which the loop over order below depends on.
    QList<ZibNSButton *> cardTiles;
    for (const SheetLayout::CardImage &c : order)
        cardTiles << tiles.value(c.page);
    QStringList unreadable;
    QList<QStringList> overflowing;
    QMap<int, QStringList> tagged;
    const QList<SheetLayout::Design> designs = tileDesigns(cardTiles, true, &unreadable, &tagged, &overflowing);
    // A sheet of different labels can leave a tagged page out, but a card needs its panels. Tags
    // on any of them therefore lead to the question in runSheet(). Tag names are collected once
    // even when several panels share them.
    sheet.tagged = !tagged.isEmpty();
    for (const QStringList &tags : std::as_const(tagged))
        for (const QString &tag : tags)
            if (!sheet.unfilled.contains(tag))
                sheet.unfilled << tag;
    // A page printed twice (both sides at once) is named once.
    for (const QStringList &cut : std::as_const(overflowing))
        for (const QString &text : cut)
            if (!sheet.overflowing.contains(text))
                sheet.overflowing << text;
    // One unreadable panel stops the whole card, since the remaining panels do not make a complete
    // one. The first name is enough for the message.
    if (!unreadable.isEmpty()) {
        refuse(QStringLiteral("The page \"%1\" cannot be read.").arg(unreadable.first()));
        return;
    }
    for (int i = 0; i < order.size(); ++i) {
        SheetLayout::Design design = designs.at(i);
        // The panel's turn is added to the canvas rotation the design already carries: 90 plus 180
        // gives 270. A thumbnail has no paint function, so its pixels are turned instead.
        if (design.paint)
            design.turn += order.at(i).turn;
        else
            design.image = SheetLayout::turned(design.image, order.at(i).turn);
        sheet.designs.append(design);
    }
    SheetLayout::Request request;
    request.imageCount = int(sheet.designs.size());
    // Cards fill whole sheets from the first spot.
    sheet.plan = planFor(request, true);
    if (sheet.plan.ok() && EditionFamily::is(EditionFamily::Family::GreetingCard)) {
        // The paper is turned when its shape disagrees with the card's. Letter is 612 by 792
        // points, upright, so a landscape card makes it 792 by 612. Paper that already lies the
        // right way is left alone, as a second transpose would undo it.
        const bool landscape = SheetLayout::cardPrintsLandscape(description);
        if (landscape != (sheet.plan.paper.width() > sheet.plan.paper.height()))
            sheet.plan.paper.transpose();
        sheet.plan.landscape = landscape;
    }
    runSheet(std::move(sheet), print, QStringLiteral("Card"));
}

QString PrintCommands::cardPageOfOpenCopy(const QHash<QString, ZibNSButton *> &cardTiles) const
{
    const QString openName = QFileInfo(m_window.document()->fileURL()).completeBaseName();
    const QStringList &cardPages = cardPageNames();
    // Nothing is exchanged for a page without a file, for a card page itself, for a page that has
    // no tile, or for one whose tags are still unfilled, because that is a design and not a
    // finished copy.
    if (openName.isEmpty() || cardPages.contains(openName) || !cardTiles.contains(openName)
        || !unfilledTags(*m_window.document()).isEmpty())
        return {};
    // The copy was made from the card page that holds the merge tags; with
    // several such pages, the first in card order (the others still hold
    // their tags, and the print asks about them).
    for (const QString &page : cardPages)
        if (ZibNSButton *tile = cardTiles.value(page); tile && tile->tileInfo().holdsMergeTags)
            return page;
    return {};
}

void PrintCommands::printBusinessCard()
{
    const int answer = Alert::inform(QStringLiteral("Preview and print"),
                                     QStringLiteral("Please select how you would like to print"),
                                     {QStringLiteral("Print A Single Card"), QStringLiteral("Print Full Sheet"),
                                      QStringLiteral("Cancel")});
    if (answer == Alert::FirstButton)
        showPrintSinglePopOver();
    else if (answer == Alert::SecondButton)
        printSheetWithSameLabels();
}

void PrintCommands::printPage()
{
    pageSheet(true);
}

void PrintCommands::pageSheet(bool print)
{
    SKTDocument &doc = *m_window.document();
    // Drawn without the canvas rotation, because the page is printed as a page and not into the
    // spot of a label.
    const SheetLayout::Design design = currentDesign(false);
    if (design.isNull()) {
        refuse(QStringLiteral("The page has nothing to print."));
        return;
    }
    // This path does not go through runSheet(), so it asks the two questions itself. For the same
    // reason m_lastSheet stays what it was, and startPrinting() does not repeat a page printed
    // here.
    if (!unfilledTagsAccepted(unfilledTags(doc), false, print) || !overflowAccepted(overflowingTexts(doc), print))
        return;
    const QSizeF pageSize = design.size;
    const QSize canvas = m_window.printStock().pageCanvasSize();
    const QString templatePaper = doc.labelTemplateHelper().paperSize;
    Sheet sheet;
    sheet.title = printName();
    sheet.designs = {design};
    sheet.fitStock = false;
    SheetLayout::Plan &plan = sheet.plan;
    plan.paper = Printer::paperPoints(templatePaper.isEmpty() ? QStringLiteral("na-letter") : templatePaper);
    // A paper name that yields no size falls back to letter; the divisions by the paper's width
    // and height below need a real size.
    if (plan.paper.isEmpty())
        plan.paper = Printer::paperPoints(QStringLiteral("na-letter"));
    // Landscape follows the shape of the canvas, but just for a page whose template names a paper.
    // Other pages are printed upright however wide they are, scaled to the paper's width.
    plan.landscape = !templatePaper.isEmpty() && canvas.width() > canvas.height();
    if (plan.landscape)
        plan.paper.transpose();
    plan.sheets = 1;
    // Fitted to the paper's width (and height for flyers, centred).
    const bool flyer = !templatePaper.isEmpty() && EditionSettings::shared().pageNamePrefix == QLatin1String("flyer");
    // A flyer is scaled until it fits whole. Other pages take the paper's width and whatever
    // height follows: 600 by 1500 points on letter are scaled by 1.02 to 612 by 1530. A page
    // without width keeps the size from this line, which avoids a division by zero.
    QSizeF size = pageSize.scaled(plan.paper, Qt::KeepAspectRatio);
    if (!flyer && pageSize.width() > 0) {
        const double scale = plan.paper.width() / pageSize.width();
        size = QSizeF(plan.paper.width(), pageSize.height() * scale);
    }
    QPointF origin(0, 0);
    if (flyer)
        origin = QPointF((plan.paper.width() - size.width()) / 2, (plan.paper.height() - size.height()) / 2);
    // A page taller than the paper continues on more sheets.
    const double pageHeight = plan.paper.height();
    // 1530 points on paper 792 high make 1.93, so 2 sheets. The tiny amount taken off stops a
    // rounding error just above a whole number from adding an empty sheet, and the lower limit of
    // 1 covers a page without height.
    const int sheets = flyer ? 1 : qMax(1, int(std::ceil(size.height() / pageHeight - 1e-6)));
    plan.sheets = sheets;
    // Each sheet gets the same whole drawing, moved up by the height of the sheets before it. With
    // the numbers above, the drawing starts at 0 on the first sheet and at -792 on the second,
    // where its lower part then shows.
    for (int s = 0; s < sheets; ++s)
        plan.placements.append({s, 0, 0, 0, QRectF(origin - QPointF(0, s * pageHeight), size)});
    // Checked here because runSheet(), which does this for the other sheets, is not used. It comes
    // after the questions, whose alerts let events through.
    if (m_running) {
        refuse(QStringLiteral("A sheet of this window is still being made."));
        return;
    }
    // Copied out first, because the sheet is moved in the same call and its title might be empty
    // by the time it was read.
    const QString name = sheet.title;
    if (print)
        printSheet(std::move(sheet), true, QStringLiteral("The page was not printed."));
    else
        exportSheet(std::move(sheet), name);
}

// ------------------------------------------------------------ books

void PrintCommands::generateTruePDFFile() { buildBook(false, false); }
void PrintCommands::generateTruePDFFileFast() { buildBook(true, false); }
void PrintCommands::printManual() { buildBook(false, true); }
void PrintCommands::putTogetherPDFFiles() { buildBook(true, false, true); }

void PrintCommands::startPrinting()
{
    // Repeats the sheet last run with its designs and plan as they were kept. Later changes to the
    // page do not show in it, and the questions about tags and cut text are not asked again.
    // Without such a sheet, one is made from the design now open.
    if (!m_lastSheet) {
        withSheetStock([this] { sameLabelSheet(true); });
        return;
    }
    if (m_running) {
        refuse(QStringLiteral("A sheet of this window is still being made."));
        return;
    }
    printSheet(*m_lastSheet, false, QStringLiteral("The sheet was not printed."));
}

// Collects the site's pages into one PDF and asks where to keep it, or prints them. With fast the
// pages come from their thumbnails and none is opened for the PDF; otherwise they are opened in
// the window one after another. With print the pages are drawn straight to the printer and no PDF
// is handed over. With plain there is no progress window, and the suggested file name is the
// edition's instead of the site's.
void PrintCommands::buildBook(bool fast, bool print, bool plain)
{
    if (m_running) {
        refuse(QStringLiteral("A sheet of this window is still being made."));
        return;
    }
    // The base template is told by its publish file name and is not a page of the book. If nothing
    // else is in the site, the run is refused before m_running is set.
    QList<ZibNSButton *> tiles;
    for (ZibNSButton *tile : m_window.pageTiles())
        if (tile->tileInfo().pagePublishFileName != kBaseTemplatePageFile)
            tiles << tile;
    if (tiles.isEmpty()) {
        refuse(QStringLiteral("The site has no pages for a book."));
        return;
    }
    m_running = true;
    if (!plain)
        ProgressIndicatorWindowController::show(true);
    const QString folder = runFolder();
    // The writer works on a raw file, and finish() later produces book.pdf, which is the one
    // copied to the user's target.
    const QString raw = folder + QStringLiteral("/book-raw.pdf");
    QStringList skipped;
    auto writer = std::make_unique<BookPdf>(raw, QFileInfo(m_window.siteSession().openWebsiteFolderPath).fileName());
    const QList<ZibNSButton *> all = m_window.pageTiles();
    for (int i = 0; i < all.size(); ++i) {
        ZibNSButton *tile = all.at(i);
        if (!plain) {
            tile->tileInfo().tag = i;
            ProgressIndicatorWindowController::update(i, int(all.size()), tile->pageName());
            // Lets the progress window repaint while clicks and keys stay queued, so that no other
            // command starts in the middle of the loop.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        const bool inBook = tiles.contains(tile);
        if (fast) {
            if (!inBook)
                continue;
            // A thumbnail that cannot be read, or that the writer does not take, puts the page on
            // the skipped list, and the book goes on without it. The picture's size in pixels is
            // used as its page size.
            const QImage picture = QImageReader(tile->imagePath()).read();
            if (picture.isNull() || !writer->addPicture(picture, QSizeF(picture.size())))
                skipped << tile->pageName();
            continue;
        }
        // The page is opened in the window and drawn as it is now.
        if (!m_window.launchSelected(tile)) {
            skipped << tile->pageName();
            continue;
        }
        if (inBook && !writer->addDocument(*m_window.document()))
            skipped << tile->pageName();
    }
    // Read while the writer still exists; both the empty case and the print branch release it. The
    // count comes from the writer and not from tiles, so pages that failed are not in it.
    const int pages = writer->pages();
    if (!plain) {
        ProgressIndicatorWindowController::update(int(tiles.size()), int(tiles.size()), QString());
        ProgressIndicatorWindowController::dismiss();
    }
    if (pages == 0) {
        writer.reset();
        // Cleared by hand, because refuse() leaves the mark alone. Without this the window would
        // turn down all later runs.
        m_running = false;
        refuse(QStringLiteral("No page of the site could be opened: %1.").arg(skipped.join(QStringLiteral(", "))));
        return;
    }
    if (!skipped.isEmpty())
        Alert::run(QStringLiteral("Pages left out of the book"),
                   QStringLiteral("These pages could not be opened and are not in the book: %1")
                       .arg(skipped.join(QStringLiteral(", "))));
    if (print) {
        writer.reset();
        // Printed through the pages' own drawing, fitted to the paper.
        QPrinter printer(QPrinter::HighResolution);
        Printer::Job job;
        job.title = QStringLiteral("Manual");
        job.paperPoints = Printer::paperPoints(paperName());
        job.fitToPaper = true;
        Printer::configure(printer, job);
        QString message;
        if (Printer::runPanel(printer, m_window.mainWindow())) {
            QPainter painter;
            if (!painter.begin(&printer)) {
                message = QStringLiteral("The printer could not be started.");
            } else {
                // Page and paper are measured in points, the printer in dots. At 600 dots per inch
                // the factor is 600 / 72, about 8.33.
                const double dpi = printer.logicalDpiX() / 72.0;
                const QSizeF paper = job.paperPoints;
                bool first = true;
                for (ZibNSButton *tile : tiles) {
                    // Pages that failed in the first pass are passed over, and one that fails to
                    // open now is left out as well. A flag and not the loop index decides about a
                    // new sheet, so skipping the first page does not put a blank sheet in front.
                    if (skipped.contains(tile->pageName()) || !m_window.launchSelected(tile))
                        continue;
                    if (!first)
                        printer.newPage();
                    first = false;
                    SKTDocument &doc = *m_window.document();
                    const QSizeF page = QSizeF(PageImageSize::pageImageSize(doc));
                    // A page of 600 by 800 points on letter is scaled by 0.99 to 594 by 792 and
                    // moved 9 points to the right, which centres it. The transform is reset for
                    // each page, as the scales and shifts would otherwise pile up.
                    const QSizeF fitted = page.scaled(paper, Qt::KeepAspectRatio);
                    const double scale = page.width() > 0 ? fitted.width() / page.width() : 1.0;
                    painter.resetTransform();
                    painter.scale(dpi, dpi);
                    painter.translate((paper.width() - fitted.width()) / 2, (paper.height() - fitted.height()) / 2);
                    painter.scale(scale, scale);
                    painter.save();
                    // Objects may reach beyond the page on the canvas. The clip, set in the page's
                    // own coordinates after the scaling, keeps them off the rest of the paper;
                    // restore() lifts it before the next page.
                    painter.setClipRect(QRectF(QPointF(0, 0), page));
                    SKTGraphic::drawGraphics(&painter, doc.graphics());
                    painter.restore();
                }
                painter.end();
            }
        } else {
            message = QStringLiteral("Cancelled.");
        }
        finishRun(QString(), message);
        return;
    }
    const QString book = folder + QStringLiteral("/book.pdf");
    QString error;
    if (!writer->finish(book, &error, !plain)) {
        Alert::run(QStringLiteral("The book could not be made"), error);
        finishRun(QString(), error);
        return;
    }
    const QString siteName = plain ? EditionSettings::shared().editionName()
                                   : QFileInfo(m_window.siteSession().openWebsiteFolderPath).fileName();
    // The user is asked after the book has been made, so a failure is known before a name has to
    // be chosen. A site folder without a name is suggested as "Book".
    const QString target = askForPdfPath(siteName.isEmpty() ? QStringLiteral("Book") : siteName);
    if (target.isEmpty()) {
        QFile::remove(book);
        finishRun(QString(), QStringLiteral("Cancelled."));
        return;
    }
    // The old file makes room first, because QFile::copy refuses an existing target.
    QFile::remove(target);
    if (!QFile::copy(book, target)) {
        error = QStringLiteral("%1 could not be written.").arg(target);
        Alert::run(QStringLiteral("The book could not be saved"), error);
        finishRun(QString(), error);
        return;
    }
    QFile::remove(book);
    finishRun(target, QString());
}

// ------------------------------------------------------------ settings

void PrintCommands::launchPrintSettings()
{
    // The window is made once and its signal connected once; connecting on each call would start
    // several prints from one press. showValues() runs on every call, so a window used again is
    // brought up to date with the document.
    if (!m_settings) {
        auto *window = new PrintSettingsWindowController(*m_window.document(), m_window.mainWindow());
        m_settings = window;
        connect(window, &PrintSettingsWindowController::printRequested, this,
                &PrintCommands::printSheetWithSameLabels);
    }
    qobject_cast<PrintSettingsWindowController *>(m_settings.data())->showValues();
}

// ------------------------------------------------------------ personalised copies

QString PrintCommands::personalizedBaseName(const QMap<QString, QString> &record, int index)
{
    // The name stands for the person as well as for the file: it is stored with a copy and
    // compared with keptPeople in a later run. A change to how it is built would keep people from
    // being recognised as owners of copies made before.
    const QString joined = record.value(QStringLiteral("[FIRST_NAME]")) + record.value(QStringLiteral("[LAST_NAME]"))
                           + record.value(MergeRecords::kUniqueContactId);
    QString name;
    if (!joined.isEmpty()) {
        // A person without a picked address has no number after the name.
        QString plain;
        // This tests whether there is a letter or digit at all; the file name itself is built from
        // joined. "Ann", "Lee", id "42" and address number "2" pass "AnnLee42_2" on, while a
        // record of nothing but punctuation falls back to "contact" and its index.
        for (const QChar c : joined)
            if (c.isLetterOrNumber())
                plain += c;
        if (!plain.isEmpty()) {
            const QString number = record.value(MergeRecords::kAddressNumber);
            name = DataCentre::generateNewFileName(number.isEmpty() ? joined : joined + u'_' + number);
        }
    }
    return name.isEmpty() ? QStringLiteral("contact%1").arg(index) : name;
}

// One run of personalised copies of the design shown.
struct PrintCommands::PersonalizedRun
{
    QString siteFolder;
    QString design;
    // The design's absolute path, under which its copies are found in madeByDesign.
    QString designKey;
    QString extension;
    QStringList tags;
    // Every design's copies, as the settings keep them.
    QVariantMap madeByDesign;
    // The copies this run leaves as they are, and the people they are for.
    QList<PersonalizedCopyRecord::Copy> kept;
    // Compared with the names from personalizedBaseName(); a person found here gets no new copy.
    QSet<QString> keptPeople;
    // Starts with the kept copies, so the stored record covers the old ones left in place and the
    // new ones alike.
    QList<PersonalizedCopyRecord::Copy> made;
    QStringList failed;
    // Path of the copy finished last, handed to runFinished as the output; empty if none was made.
    QString last;
};

bool PrintCommands::personalizedCopiesMayStart(QList<MergeRecord> *records)
{
    // Copies of a design without a tag to fill would all be the design
    // itself under people's names: none are made, and the user is told why
    // before anything else is asked.
    if (unfilledTags(*m_window.document()).isEmpty()) {
        // The tag menu as this edition's bar holds it, where it has one.
        const QString tagMenu = m_window.menuPathOf(QStringLiteral("addNewPersonalizationMenuItem"));
        Alert::run(QStringLiteral("The design holds no merge tags"),
                   QStringLiteral("Personalised copies fill merge tags such as [FIRST_NAME], [LAST_NAME], [STREET], "
                                  "[CITY], [STATE] and [ZIPCODE] in the design's text boxes and table cells with "
                                  "each person's details. This design holds none, so no copies were made.\n\nType "
                                  "the tags into a text box or a table cell%1, then generate the copies again.")
                       .arg(tagMenu.isEmpty() ? QString() : QStringLiteral(" (or add them from %1)").arg(tagMenu)),
                   {QStringLiteral("OK")});
        Q_EMIT runFinished(QString(), QStringLiteral("The design holds no merge tags."));
        return false;
    }
    if (m_window.siteSession().openWebsiteFolderPath.isEmpty()) {
        const int answer = Alert::run(
            QStringLiteral("Please launch editor in multi-document mode"),
            QStringLiteral("You're currently running in single document editor.  This feature requires the editor to "
                           "be launched in multi-document mode:\nPlease choose \"Open in multi-document mode\" and "
                           "select the \"directory\" (folder) containing saved files"),
            {QStringLiteral("Open in multi-document mode"), QStringLiteral("Dismiss")});
        // The single document makes way for the folder chooser; a changed
        // design is offered for saving first, so that it can be in the
        // folder chosen. A close the user cancels opens nothing.
        if (answer == Alert::FirstButton && m_window.mainWindow()->close())
            ApplicationCommands::perform(QStringLiteral("openWebsite:"));
        // False even when the user opened the folder: the copies are not started from here, and
        // the command has to be given again in the window that shows the site.
        return false;
    }
    *records = m_mergeRecords;
    if (records->isEmpty()) {
        // The contact list as this edition's bar holds it, else by name.
        const QString contacts = m_window.menuPathOf(QStringLiteral("showContacts:"));
        Alert::run(QStringLiteral("Please define contact list"),
                   QStringLiteral("You can add personalized tags to the design, then have this app automatically "
                                  "generate customized designs selected from Contacts.\n\nChoose the people under %1.")
                       .arg(contacts.isEmpty() ? QStringLiteral("Address Book") : contacts),
                   {QStringLiteral("OK")});
        return false;
    }
    SKTDocument &doc = *m_window.document();
    // The base template lies under every page: a copy of it opens as a page
    // without its objects, and its tags would stay unfilled under each copy.
    if (doc.pageName() == kBaseTemplateName) {
        Alert::run(QStringLiteral("Make the copies from a page"),
                   QStringLiteral("The base template lies under every page of the site, so its tags cannot be "
                                  "filled for one person. Place the tags on a page of the site and make the "
                                  "copies from that page."),
                   {QStringLiteral("OK")});
        return false;
    }
    // The copies are made from the file on disk, so what the window shows has to be written first.
    // The second test catches a page that still has no file after the save.
    if (!PageFileAnswers::savePage(doc, m_window.savePanel()) || doc.fileURL().isEmpty()) {
        Alert::run(QStringLiteral("The design could not be saved"),
                   QStringLiteral("Save the design in the site before making personalised copies."));
        return false;
    }
    return true;
}

bool PrintCommands::replaceEarlierCopies(PersonalizedRun &run)
{
    const QString &design = run.design;
    QList<PersonalizedCopyRecord::Copy> earlierCopies;
    // A recorded copy counts if its page is still in the site's listing, so one that the user has
    // deleted is not asked about. The design's own name is left out, because the pages collected
    // here may be deleted below.
    for (const PersonalizedCopyRecord::Copy &copy : PersonalizedCopyRecord::fromStored(run.madeByDesign.value(run.designKey)))
        for (const PageTileInfo &page : m_window.siteIconArray())
            if (page.pageName == copy.page && copy.page != QFileInfo(design).fileName())
                earlierCopies << copy;
    QStringList earlier, changed;
    for (const PersonalizedCopyRecord::Copy &copy : std::as_const(earlierCopies)) {
        earlier << copy.page;
        if (PersonalizedCopyRecord::changedSinceMade(copy, run.siteFolder + u'/' + copy.page))
            changed << copy.page;
    }
    if (earlier.isEmpty())
        return true;
    constexpr int kNamesShown = 12;
    auto listed = [](const QStringList &pages) {
        // A long list is shortened for the alert: 15 pages give 12 names and then "… and 3 more".
        QString names = QStringList(pages.mid(0, kNamesShown)).join(u'\n');
        if (pages.size() > kNamesShown)
            names += QStringLiteral("\n… and %1 more").arg(pages.size() - kNamesShown);
        return names;
    };
    const QString title = QStringLiteral("Replace the copies made before?");
    QStringList replaced = earlier;
    if (changed.isEmpty()) {
        const int answer =
            Alert::run(title,
                       QStringLiteral("These personalised copies were made from this design before:\n%1\n\nThey are "
                                      "replaced by new copies of the design as it is now.")
                           .arg(listed(earlier)),
                       {QStringLiteral("Replace"), QStringLiteral("Cancel")});
        if (answer != Alert::FirstButton) {
            Q_EMIT runFinished(QString(), QStringLiteral("Cancelled."));
            return false;
        }
    } else {
        const int answer = Alert::run(
            title,
            QStringLiteral("These personalised copies were made from this design before:\n%1\n\nThese of them "
                           "were changed since they were made:\n%2\n\n\"Keep Changed Copies\" replaces the others "
                           "by new copies of the design as it is now and leaves the changed ones as they are, with "
                           "no new copy for their people. \"Replace All\" replaces every one of them, changes "
                           "and all.")
                .arg(listed(earlier), listed(changed)),
            {QStringLiteral("Keep Changed Copies"), QStringLiteral("Replace All"), QStringLiteral("Cancel")});
        if (answer != Alert::FirstButton && answer != Alert::SecondButton) {
            Q_EMIT runFinished(QString(), QStringLiteral("Cancelled."));
            return false;
        }
        if (answer == Alert::FirstButton) {
            // A kept copy goes into run.kept so that its record survives, marks its person so that
            // no second copy is made beside it, and is taken off the list to delete. With "Replace
            // All" this loop is skipped, and the list still holds all the earlier copies.
            for (const PersonalizedCopyRecord::Copy &copy : std::as_const(earlierCopies))
                if (changed.contains(copy.page)) {
                    run.kept << copy;
                    run.keptPeople.insert(PersonalizedCopyRecord::personOf(copy));
                    replaced.removeOne(copy.page);
                }
        }
    }
    SiteError error;
    // The old files are deleted before new ones are made, which frees their names; otherwise the
    // new copies would be called "-2". An empty list, when all copies were kept, counts as success
    // without asking the session to delete anything.
    const bool removed = replaced.isEmpty() || m_window.siteSession().deletePageArray(replaced, nullptr, &error);
    // The listing is read again before the result is looked at, because a deletion that failed may
    // still have removed some of the pages.
    m_window.refreshWebsite();
    if (!removed) {
        Alert::run(error.title, error.text, {QStringLiteral("OK")});
        Q_EMIT runFinished(QString(), error.text);
        return false;
    }
    return true;
}

bool PrintCommands::makePersonalizedCopies(PersonalizedRun &run, const QList<MergeRecord> &records)
{
    // A design with a title of its own would list every copy under it: each
    // copy is titled with its own name, as copies without one are listed.
    const bool titled = !m_window.document()->pageOfficialName().isEmpty();
    ProgressIndicatorWindowController::show(true);
    // The copies are made on this thread; between copies the progress
    // window's Cancel is heard and stops the run, keeping the copies made.
    auto cancelled = std::make_shared<bool>(false);
    if (ProgressIndicatorWindowController *progress = ProgressIndicatorWindowController::current()) {
        progress->setCancellable(true);
        connect(progress, &ProgressIndicatorWindowController::cancelRequested, this, [cancelled] { *cancelled = true; });
    }
    std::optional<OnlyProgressTakesInput> onlyProgress(std::in_place);
    for (int i = 0; i < records.size(); ++i) {
        ProgressIndicatorWindowController::update(i, int(records.size()), QString());
        // The one point in the loop where a press of Cancel is heard, so a copy that has been
        // begun is finished first.
        QCoreApplication::processEvents();
        if (*cancelled)
            break;
        const QString base = personalizedBaseName(records.at(i), i);
        // The person's changed copy stays theirs.
        if (run.keptPeople.contains(base))
            continue;
        // Never over an existing page, the design included.
        QString target = run.siteFolder + u'/' + base + u'.' + run.extension;
        // Tries "-2", "-3" and so on until a name is free. Two records with the same base name
        // thus get two files, and both are recorded under that one base name.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = run.siteFolder + u'/' + base + QStringLiteral("-%1.").arg(n) + run.extension;
        if (!QFile::copy(run.design, target)) {
            run.failed << QFileInfo(target).fileName();
            continue;
        }
        // The copy joins the listing before it is opened.
        m_window.refreshWebsite();
        QString error;
        // Opening makes the copy the window's document, on which the steps below work. A copy that
        // cannot be opened is deleted again, because its file would stay in the site with the tags
        // unfilled.
        if (!m_window.openPage(target, &error)) {
            run.failed << QFileInfo(target).fileName();
            QFile::remove(target);
            continue;
        }
        SKTDocument &copy = *m_window.document();
        const MergeRecord &record = records.at(i);
        const QStringList &tags = run.tags;
        // The window's document is the copy by now, so the design's file keeps its tags. Only tags
        // in the run's list are offered for replacement; other text in brackets is not on it.
        TypedText::rewrite(copy.graphics(), [&record, &tags](const QString &text) {
            return MergeRecords::replacePersonalizedTags(text, record, tags);
        });
        if (titled)
            copy.setPageOfficialName(QFileInfo(target).completeBaseName());
        copy.updateChangeCount(SKTDocument::ChangeType::Done);
        if (!PageFileAnswers::savePage(copy, m_window.savePanel()))
            run.failed << QFileInfo(target).fileName();
        // The fingerprint is taken after the save. Taken earlier, the filling in of the tags would
        // look like a change by the user in the next run. A copy whose save failed is recorded as
        // well, since its file is in the site and the next run should be able to replace it.
        run.made << PersonalizedCopyRecord::Copy{QFileInfo(target).fileName(), base,
                                                 PersonalizedCopyRecord::fingerprintOf(target)};
        run.last = target;
    }
    onlyProgress.reset();
    return *cancelled;
}

QString PrintCommands::designOfShownCopy() const
{
    const SKTDocument &shown = *m_window.document();
    const QString siteFolder = m_window.siteSession().openWebsiteFolderPath;
    // A page that still holds tags is treated as a design itself, and without a file or an open
    // site there is no record to search, so the answer is empty at once.
    if (shown.fileURL().isEmpty() || siteFolder.isEmpty() || !unfilledTags(shown).isEmpty())
        return {};
    const QFileInfo page(shown.fileURL());
    // The paths are cleaned before they are compared, so a trailing or doubled slash makes no
    // difference. A page outside the site's folder is not taken for one of its copies.
    if (QDir::cleanPath(page.absolutePath()) != QDir::cleanPath(siteFolder))
        return {};
    const QVariantMap madeByDesign = UserDefaults::standard().dictionaryForKey(QString::fromLatin1(kPersonalizedCopiesKey));
    for (auto it = madeByDesign.cbegin(); it != madeByDesign.cend(); ++it) {
        const QFileInfo design(it.key());
        // The settings hold the records of all sites together, and copies are stored by file name
        // alone. A design therefore counts if its file still exists in this same folder; otherwise
        // a page of equal name in another site would match.
        if (design == page || !design.isFile() || QDir::cleanPath(design.absolutePath()) != QDir::cleanPath(siteFolder))
            continue;
        for (const PersonalizedCopyRecord::Copy &copy : PersonalizedCopyRecord::fromStored(it.value()))
            if (copy.page == page.fileName())
                return design.absoluteFilePath();
    }
    return {};
}

void PrintCommands::populatePersonalizedDocuments()
{
    // A run leaves the window on its last copy, whose tags are filled:
    // Generate there means the design it was made from. A change to the copy
    // is saved as the design's tile is opened; it stays that person's.
    if (const QString design = designOfShownCopy(); !design.isEmpty()) {
        ZibNSButton *designTile = nullptr;
        for (ZibNSButton *tile : m_window.pageTiles())
            if (tile->pageName() == QFileInfo(design).fileName())
                designTile = tile;
        // The tile's opening tells why a design could not be opened.
        if (designTile && !m_window.launchSelected(designTile)) {
            Q_EMIT runFinished(QString(), QStringLiteral("The design %1 could not be opened.").arg(QFileInfo(design).fileName()));
            return;
        }
    }
    QList<MergeRecord> records;
    if (!personalizedCopiesMayStart(&records))
        return;
    PersonalizedRun run;
    run.siteFolder = m_window.siteSession().openWebsiteFolderPath;
    run.design = m_window.document()->fileURL();
    // New copies get the edition's page extension, or the design's own where the edition names
    // none.
    run.extension = EditionSettings::shared().pageDocumentExtension.isEmpty()
                        ? QFileInfo(run.design).suffix()
                        : EditionSettings::shared().pageDocumentExtension;
    run.tags = MergeRecords::copyTags();
    // Copies an earlier run made of this design show it as it was: this run
    // replaces them (once the user agrees) rather than adding fresh ones
    // beside them. Pages the runs did not make are never touched, and a copy
    // the user changed since it was made is kept unless they say otherwise.
    run.designKey = QFileInfo(run.design).absoluteFilePath();
    run.madeByDesign = UserDefaults::standard().dictionaryForKey(QString::fromLatin1(kPersonalizedCopiesKey));
    if (!replaceEarlierCopies(run))
        return;
    // Put in before the new copies are added. Without this line the kept ones would drop out of
    // the record, and later runs would no longer know them as copies of this design.
    run.made = run.kept;
    const bool cancelled = makePersonalizedCopies(run, records);
    // Stored after a cancel or a failure as well, since the copies made so far are in the site and
    // the next run has to find them. This replaces the entry of this design; those of other
    // designs are written back unchanged.
    run.madeByDesign.insert(run.designKey, PersonalizedCopyRecord::toStored(run.made));
    UserDefaults::standard().setDictionary(run.madeByDesign, QString::fromLatin1(kPersonalizedCopiesKey));
    ProgressIndicatorWindowController::dismiss();
    m_window.refreshWebsite();
    if (!run.failed.isEmpty())
        Alert::run(QStringLiteral("Some copies were not made"), run.failed.join(QStringLiteral(", ")));
    // Failures go before a cancel in the message, because the names of the failed pages tell the
    // user more. In both cases the output is the last copy made.
    if (cancelled && run.failed.isEmpty())
        Q_EMIT runFinished(run.last, QStringLiteral("Cancelled."));
    else
        Q_EMIT runFinished(run.last, run.failed.isEmpty() ? QString() : run.failed.join(QStringLiteral(", ")));
}
