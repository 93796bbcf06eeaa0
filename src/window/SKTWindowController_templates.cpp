// Print templates in the document window: the template pop-ups, the label
// template window's choice, refreshing every page of a project with a
// template, canvas rotation and bleed.
#include "window/SKTWindowController.h"

#include "model/SKTCircle.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include <algorithm>
#include <cmath>
#include "pagefile/PageFileSave.h"
#include "window/print/PrintCommands.h"
#include "print/PrintStockShape.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "edition/LabelHelper.h"
#include "edition/PrintGeometry.h"
#include "pagefile/PageFileRead.h"
#include "print/StockRefit.h"
#include "print/TemplateSelection.h"
#include "platform/ImageResources.h"
#include "window/ChooserState.h"
#include "window/DocumentWindows.h"
#include "window/SiteWindowState.h"
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "widgets/SegmentedControl.h"
#include "window/listing/ZibNSButton.h"
#include "window/PageFileAnswers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

using TemplateSelection::AfterChange;

} // namespace

// ------------------------------------------------------------ commands

void SKTWindowController::installTemplateCommands()
{
    // Commands the main menu and toolbar reach; they sit in no window menu.
    auto command = [this](const QString &title, const QString &selector, std::function<void()> perform,
                          std::function<bool()> enabled) {
        // The visible title is localized, while the object name keeps the untranslated one, so
        // finding the action by name does not depend on the language.
        auto *a = new QAction(localized(title), this);
        a->setObjectName(title);
        a->setProperty("selector", selector);
        connect(a, &QAction::triggered, this, std::move(perform));
        // The question is stored beside its action and not asked here, so a new action has Qt's
        // default enabled state until it is validated.
        m_validations.emplace_back(a, std::move(enabled));
        return a;
    };
    // The settings are read at each call and not captured, so the answer follows a stock chosen
    // later.
    auto hasStock = [] { return !EditionSettings::shared().selectedPrintStock.isEmpty(); };
    command(QStringLiteral("Rotate Canvas"), QStringLiteral("rotateCanvas:"), [this] { rotateCanvas(); }, hasStock);
    command(QStringLiteral("Select Template..."), QStringLiteral("showLabelTemplateSelectionWindow:"),
            [this] { showLabelTemplateSelectionWindow(); },
            [] { return !EditionSettings::shared().offeredLabelTemplates.isEmpty(); });
    // The label maker's stock chooser, with the label maker's templates.
    command(QStringLiteral("Open in Pelorin Label Maker"), QStringLiteral("launchLabelMaker:"),
            [this] { showLabelTemplateSelectionWindow(); }, [] { return true; });

    // A detached window does not offer this command; the flag is read again at each validation.
    command(QStringLiteral("E-mail Canvas Width..."), QStringLiteral("showMailCanvasSize:"),
            [this] { showMailCanvasSize(); }, [this] { return !m_detached; });

    // Printing, sheets and books.
    PrintCommands *print = PrintCommands::of(*this);
    auto always = [] { return true; };
    auto idle = [print] { return !print->isRunning(); };
    // An edition without a print stock asks for the label stock at the command.
    auto stockIdle = [print] { return !print->isRunning() && PrintCommands::sheetsPossible(); };
    // Commands over a whole set of pages need at least one page tile as well as an idle printer.
    auto siteIdle = [this, print] { return !print->isRunning() && !pageTiles().isEmpty(); };
    command(QStringLiteral("Print..."), QStringLiteral("printDocument:"), [print] { print->printDocument(); }, idle);
    // Without a card stock the open page prints as it is, whether or not a
    // folder of pages is open.
    auto cardIdle = [this, print] {
        // Two ways lead to yes when nothing is printing: there are page tiles, or the window is
        // not detached and no stock row is selected. With no tiles and a stock row selected, for
        // example, the answer is no.
        return !print->isRunning() && (!pageTiles().isEmpty() || (!m_detached && !PrintStockShape::selectedRow()));
    };
    command(QStringLiteral("Print Card..."), QStringLiteral("printCard:"), [print] { print->printCard(); }, cardIdle);
    command(QStringLiteral("Print Manual..."), QStringLiteral("printManual:"), [print] { print->printManual(); },
            siteIdle);
    command(QStringLiteral("Print Business Card..."), QStringLiteral("printBusinessCard:"),
            [print] { print->printBusinessCard(); }, stockIdle);
    command(QStringLiteral("Print Sheet..."), QStringLiteral("printSheetWithSameLabels:"),
            [print] { print->printSheetWithSameLabels(); }, stockIdle);
    command(QStringLiteral("Print Sheet of Different Labels..."), QStringLiteral("printSheetWithDifferentLabels:"),
            [print] { print->printSheetWithDifferentLabels(); }, stockIdle);
    command(QStringLiteral("Print Last Sheet..."), QStringLiteral("startPrinting:"), [print] { print->startPrinting(); },
            stockIdle);
    command(QStringLiteral("Export Pages as PDF..."), QStringLiteral("putTogetherPDFFiles:"),
            [print] { print->putTogetherPDFFiles(); }, siteIdle);
    command(QStringLiteral("Export Single Label..."), QStringLiteral("exportSingleLabel:"),
            [print] { print->exportSingleLabelSheet(); }, stockIdle);
    command(QStringLiteral("Export Sheet of Same Labels..."), QStringLiteral("exportSingleLabelRepeat:"),
            [print] { print->exportSheetSameLabel(); }, stockIdle);
    command(QStringLiteral("Export Sheet of Different Labels..."), QStringLiteral("exportDifferentLabels:"),
            [print] { print->exportSheetDifferentLabels(); }, stockIdle);
    command(QStringLiteral("Export Sheet as PDF..."), QStringLiteral("exportPDFSheetCopy:"),
            [print] { print->exportPDFSheetCopy(); }, stockIdle);
    command(QStringLiteral("Export All Pages as PDF..."), QStringLiteral("generateTruePDFFile:"),
            [print] { print->generateTruePDFFile(); }, siteIdle);
    command(QStringLiteral("Fast PDF Book..."), QStringLiteral("generateTruePDFFileFast:"),
            [print] { print->generateTruePDFFileFast(); }, siteIdle);
    command(QStringLiteral("Generate Personalized Copies"), QStringLiteral("populatePersonalizedDocuments:"),
            [print] { print->populatePersonalizedDocuments(); }, idle);
    command(QStringLiteral("Print Settings..."), QStringLiteral("launchPrintSettings:"),
            [print] { print->launchPrintSettings(); }, always);

    NotificationCenter &nc = NotificationCenter::defaultCenter();
    // Both observers ignore the notification's contents. Their handlers read the current state
    // instead: the choice kept by the chooser window, and the template stored in this document.
    nc.addObserver(QStringLiteral("selectedLabelTemplate"), this,
                   [this](const NotificationCenter::Notification &) { labelTemplateSelectionUpdated(); });
    nc.addObserver(QStringLiteral("callRefreshTabs"), this,
                   [this](const NotificationCenter::Notification &) { callRefreshTabs(); });
}

// Can be called again after more pop-ups have been added: a property on each pop-up marks it as
// handled, so no pop-up is connected twice and one choice does not ask the user twice.
void SKTWindowController::connectTemplatePopups()
{
    for (QComboBox *popup : m_templatePopups) {
        if (popup->property("templateActionConnected").toBool())
            continue;
        // The mark is set before the name is looked up, so a pop-up with an unknown name is marked
        // as well and passed over by later calls.
        popup->setProperty("templateActionConnected", true);
        const std::optional<TemplateSelection::Member> member = TemplateSelection::memberForPopup(popup->objectName());
        if (!member)
            continue;
        // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so the
        // code below can move the pop-ups without starting another template change.
        connect(popup, &QComboBox::activated, this, [this, popup] { templatePopupUpdated(popup); });
    }
}

// ------------------------------------------------------------ the page's template

void SKTWindowController::setCurrentTemplateSelectionValue()
{
    // Works on a copy, which is stored back once its paper size has been filled in from the stock
    // row. An unknown description leaves the paper size empty.
    LabelTemplateHelper t = m_document->labelTemplateHelper();
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(t.templateDescription);
    t.paperSize = row ? row->paperSize : QString();
    m_document->setLabelTemplateHelper(t);
    resetPrintCanvas(row);
    const QString title = TemplateSelection::title(t);
    for (QComboBox *popup : m_templatePopups) {
        // findText gives -1 when a pop-up does not offer the title; that pop-up then keeps what it
        // shows.
        const int index = popup->findText(title);
        if (index >= 0)
            popup->setCurrentIndex(index);
    }
    m_templateLabelTitle = t.templateDescription;
}

// Sets a pop-up to the stock that is really applied. It serves after a refused change and after
// undo or redo, so the settings and the document's template must be in their final state before
// the call.
void SKTWindowController::showStockInUse(QComboBox *popup)
{
    const EditionSettings &e = EditionSettings::shared();
    // The page's own template first: several label templates share a stock.
    const LabelTemplateHelper &t = m_document->labelTemplateHelper();
    // The title lookup counts only if the page's template uses the selected stock. Otherwise, or
    // if the title is not found, index is -1 and the loop below takes the first offered template
    // with that stock.
    int index = t.templateDescription == e.selectedPrintStock ? popup->findText(TemplateSelection::title(t)) : -1;
    // An index into the offered templates is used as an index into the pop-up, so both must be in
    // the same order. The second bound guards against a pop-up with fewer entries than there are
    // offered templates.
    for (int i = 0; index < 0 && i < e.offeredLabelTemplates.size() && i < popup->count(); ++i)
        if (e.offeredLabelTemplates.at(i).templateDescription == e.selectedPrintStock)
            index = i;
    // A stock the pop-up does not offer leaves it blank rather than naming
    // the template that was refused.
    popup->setCurrentIndex(index);
}

// A factor of zero or less means no zoom to apply, and the view keeps its scale.
void SKTWindowController::applyTemplateZoom()
{
    const float factor = EditionSettings::shared().currentZoomFactor;
    if (factor > 0)
        m_scrollView->updateScale(TemplateSelection::zoomTitle(factor), factor);
}

// Applies a stock to the shared print settings, then copies the result into the page: the rotation
// in each case, the stock's name only if there is a row. The rotation flows from PrintGeometry to
// the document here, so a caller that wants another rotation must set PrintGeometry first.
void SKTWindowController::resetPrintCanvas(const std::shared_ptr<LabelHelper> &row)
{
    DataCentre::resetPrintCanvas(row);
    m_document->setCanvasRotationDegrees(PrintGeometry::shared().printCanvasRotation);
    if (row)
        m_document->setPrintStock(row->printDescription);
}

// Runs the other way from resetPrintCanvas: here the page's own stock and rotation are the source
// and the shared settings are overwritten. For that reason it calls DataCentre directly and writes
// nothing to the document.
void SKTWindowController::applyPageStock()
{
    // The print settings are the process's; each window's page keeps its own
    // stock and hands it back when the window comes to the front.
    if (!m_document || m_detached)
        return;
    const QString stock = m_document->printStock();
    PrintGeometry &geometry = PrintGeometry::shared();
    // Both stock and rotation must match for the settings to be left alone. A page turned to 90 on
    // the selected stock still goes on if the shared rotation is 0.
    if (stock.isEmpty()
        || (stock == EditionSettings::shared().selectedPrintStock
            && geometry.printCanvasRotation == m_document->canvasRotationDegrees()))
        return;
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(stock);
    if (!row)
        return;
    // The page's rotation goes in before the stock is applied, the same order as in the rotate
    // methods.
    geometry.printCanvasRotation = m_document->canvasRotationDegrees();
    DataCentre::resetPrintCanvas(row);
}

void SKTWindowController::applyStockToCanvas(const std::shared_ptr<LabelHelper> &row)
{
    resetPrintCanvas(row);
    resetCanvasSize();
}

// Tells the resolution of the stock applied now, with 0.0 for no stock. Callers must read it
// before they apply another stock, since afterwards it describes the new one.
double SKTWindowController::appliedPixelsPerInch()
{
    const std::shared_ptr<LabelHelper> row = PrintStockShape::selectedRow();
    return row ? row->canvasPixelFactor : 0.0;
}

// Refits the page's objects after the canvas has changed size. The new size is read from the view,
// so the caller resizes first and passes in the size and resolution it noted before. An empty or
// unchanged size leaves the objects untouched.
void SKTWindowController::keepGraphicsInsideCanvas(const QSizeF &before, double beforePixelsPerInch,
                                                   const std::shared_ptr<LabelHelper> &stock)
{
    const QSizeF after = m_graphicView->canvasSize();
    if (before.isEmpty() || after.isEmpty() || before == after)
        return;
    // The designs travel with the page, so that a change back after the
    // page was saved and opened again refits from them too.
    QByteArray kept = m_document->keptStockDesigns();
    // The refit is handed a copy of the kept designs, which goes back into the document
    // afterwards. A missing stock is passed as resolution 0.0, matching appliedPixelsPerInch.
    StockRefit::refitPage(kept, m_document->graphics(), before, beforePixelsPerInch, after,
                          stock ? stock->canvasPixelFactor : 0.0);
    m_document->setKeptStockDesigns(kept);
}

// Applies a stock by its description, resizes the canvas and refits the objects, in an order that
// must stay: old resolution, new stock, old canvas size, new canvas size, refit. It gives back the
// stock's row, or null if the description is unknown, in which case callers keep the template's
// own paper size.
std::shared_ptr<LabelHelper> SKTWindowController::applyStockOfDescription(const QString &description)
{
    const double beforePixelsPerInch = appliedPixelsPerInch();
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(description);
    resetPrintCanvas(row);
    const EditionSettings &now = EditionSettings::shared();
    // Has to be read before the next line resizes the canvas; after it, before and after would be
    // equal and the refit would do nothing.
    const QSizeF before = m_graphicView->canvasSize();
    setConfirmedCanvasSize(now.defaultCanvasWidth, now.defaultCanvasHeight);
    keepGraphicsInsideCanvas(before, beforePixelsPerInch, row);
    return row;
}

// ------------------------------------------------------------ undo of a stock change

// Everything a stock change alters: the stock and its geometry (process
// wide), the page's template, the canvas and its zoom, and the objects.
struct SKTWindowController::StockChangeState
{
    // Doubles as the page's stock when a state is put back, which keeps the document and the
    // shared settings in step.
    QString selectedPrintStock;
    LabelTemplateHelper labelTemplate;
    QString templateLabelTitle;
    // A full copy by value, so rotation, bleed flag and label sizes come back together.
    PrintGeometry geometry;
    int defaultCanvasWidth = 0;
    int defaultCanvasHeight = 0;
    int printCanvasWidth = 0;
    int printCanvasHeight = 0;
    int thumbnailWidth = 0;
    // The zoom held in the settings; the zoom the view really shows is kept apart in the field
    // zoom, as the user may have changed it.
    float currentZoomFactor = 0;
    QSizeF canvas;
    double zoom = 0;
    int canvasRotation = 0;
    // Holds the objects together with the kept designs, so that a later refit starts from designs
    // that belong to the restored objects.
    StockRefit::PageState page;
};

// Takes a snapshot of the shared settings, the document and the view. It is handed out as a
// pointer to const because the undo and redo closures share the same two snapshots and pass them
// back and forth.
std::shared_ptr<const SKTWindowController::StockChangeState> SKTWindowController::stockChangeState() const
{
    const EditionSettings &e = EditionSettings::shared();
    auto state = std::make_shared<StockChangeState>();
    state->selectedPrintStock = e.selectedPrintStock;
    state->labelTemplate = m_document->labelTemplateHelper();
    state->templateLabelTitle = m_templateLabelTitle;
    state->geometry = PrintGeometry::shared();
    state->defaultCanvasWidth = e.defaultCanvasWidth;
    state->defaultCanvasHeight = e.defaultCanvasHeight;
    state->printCanvasWidth = e.printCanvasWidth;
    state->printCanvasHeight = e.printCanvasHeight;
    state->thumbnailWidth = e.thumbnailWidth;
    state->currentZoomFactor = e.currentZoomFactor;
    state->canvas = m_graphicView->canvasSize();
    state->zoom = m_graphicView->zoomFactor();
    state->canvasRotation = m_document->canvasRotationDegrees();
    state->page = StockRefit::PageState::of(m_document->keptStockDesigns(), m_document->graphics());
    return state;
}

// Serves both undo and redo by swapping its arguments. The first undo gets to = before and from =
// after and registers the call with after first; redo then puts the after state back and registers
// the undo once more.
void SKTWindowController::putStockChangeStateBack(const std::shared_ptr<const StockChangeState> &to,
                                                  const std::shared_ptr<const StockChangeState> &from)
{
    UndoManager *undo = m_document->undoManager();
    // The guard covers an undo step that runs after its window is gone: the closure then does
    // nothing.
    QPointer<SKTWindowController> self(this);
    // The reverse step must be registered before registration is turned off below, or there would
    // be nothing to redo.
    undo->registerUndo(
        [self, to, from] {
            if (self)
                self->putStockChangeStateBack(from, to);
        },
        this);
    // A redo counts as a change done, an undo as one taken back, so the document's count of
    // unsaved changes moves in the matching direction.
    m_document->updateChangeCount(undo->isUndoing() ? SKTDocument::ChangeType::Undone : SKTDocument::ChangeType::Done);
    undo->disableUndoRegistration();
    EditionSettings &e = EditionSettings::shared();
    // The ruler units follow the stock as a change applies it.
    DataCentre::grabLabelHelper(to->selectedPrintStock);
    // Set after the lookup above, so the recorded name stands whatever the lookup did to the
    // settings.
    e.selectedPrintStock = to->selectedPrintStock;
    m_document->setPrintStock(to->selectedPrintStock);
    PrintGeometry::shared() = to->geometry;
    // With the page's stock and rotation equal to the shared ones, applyPageStock finds nothing to
    // do when this window comes to the front.
    m_document->setCanvasRotationDegrees(to->canvasRotation);
    e.defaultCanvasWidth = to->defaultCanvasWidth;
    e.defaultCanvasHeight = to->defaultCanvasHeight;
    e.printCanvasWidth = to->printCanvasWidth;
    e.printCanvasHeight = to->printCanvasHeight;
    e.thumbnailWidth = to->thumbnailWidth;
    e.currentZoomFactor = to->currentZoomFactor;
    m_document->setLabelTemplateHelper(to->labelTemplate);
    m_templateLabelTitle = to->templateLabelTitle;
    setConfirmedCanvasSize(int(to->canvas.width()), int(to->canvas.height()));
    // putBack returns the kept designs that go with the restored objects. It runs while
    // registration is off, so that it adds no steps of its own to the undo in progress.
    m_document->setKeptStockDesigns(to->page.putBack());
    undo->enableUndoRegistration();
    // The document's recorder forgets what it saw while nothing was recorded.
    Q_EMIT undo->checkpoint();
    // A recorded zoom of 0 is ignored, and a difference of up to 1e-6 counts as equal, which
    // spares the view a needless rescale.
    if (to->zoom > 0 && std::abs(m_graphicView->zoomFactor() - to->zoom) > 1e-6)
        m_scrollView->updateScale(TemplateSelection::zoomTitle(float(to->zoom)), float(to->zoom));
    // Comes after the settings and the template are back, because showStockInUse compares those
    // two to find its entry.
    for (QComboBox *popup : m_templatePopups)
        showStockInUse(popup);
    m_graphicView->update();
    refreshPageListingDisplay();
}

// Turns a whole stock change into a single undo step. The change runs with registration off,
// between two snapshots, and one closure holding both snapshots is registered in its place. The
// change is called before this method returns, so callers may capture their locals by reference.
void SKTWindowController::changeStockAsOneStep(const std::function<void()> &change)
{
    UndoManager *undo = m_document->undoManager();
    // A change still waiting in the automatic group is a step of its own.
    undo->closeEventGroup();
    // Taken once the earlier group is closed and before the change starts, so it holds exactly the
    // state that undo should bring back.
    const std::shared_ptr<const StockChangeState> before = stockChangeState();
    undo->disableUndoRegistration();
    change();
    undo->enableUndoRegistration();
    Q_EMIT undo->checkpoint();
    const std::shared_ptr<const StockChangeState> after = stockChangeState();
    // A choice that left the page as it was is no step.
    if (after->selectedPrintStock == before->selectedPrintStock && after->labelTemplate == before->labelTemplate
        && after->canvas == before->canvas)
        return;
    QPointer<SKTWindowController> self(this);
    // The step gets a group of its own, so it does not merge with edits before or after it, and
    // the action name belongs to it alone.
    undo->beginUndoGrouping();
    undo->registerUndo(
        [self, before, after] {
            if (self)
                self->putStockChangeStateBack(before, after);
        },
        this);
    undo->setActionName(UndoManager::localizedString(QStringLiteral("Change Template")));
    undo->endUndoGrouping();
}

// This slot and its neighbours differ only in the pop-up they name. If the window has no such
// pop-up, a null goes on to templatePopupUpdated, which returns at once.
void SKTWindowController::templateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("templateSelectionPopupButton"))); }
void SKTWindowController::flyerTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("flyerTemplateSelectionPopupButton"))); }
void SKTWindowController::manualTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("manualTemplateSelectionPopupButton"))); }
void SKTWindowController::foldingCardTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("foldingCardTemplateSelectionPopupButton"))); }
void SKTWindowController::nordelCardTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("nordelBusinessCardDesignerPopupButton"))); }
void SKTWindowController::nordelEcardTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("nordelEcardDesignerPopupButton"))); }
void SKTWindowController::tolvaneEnvelopeTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("tolvaneEnvelopePopupButton"))); }

// Handles a choice in a template pop-up: it finds the template by position, asks for consent,
// applies the stock as one undo step, saves the page and then offers to refresh the other pages.
// On refusal the pop-up goes back and the document stays as it was.
void SKTWindowController::templatePopupUpdated(QComboBox *popup)
{
    if (!popup)
        return;
    const std::optional<TemplateSelection::Member> member = TemplateSelection::memberForPopup(popup->objectName());
    if (!member)
        return;
    EditionSettings &e = EditionSettings::shared();
    const int index = popup->currentIndex();
    // An index of -1 is a pop-up showing nothing, as showStockInUse may leave it. The upper bound
    // covers a pop-up with more entries than there are templates on offer.
    if (index < 0 || index >= e.offeredLabelTemplates.size())
        return;
    // The template at the chosen place: its title may hold "Label" in the
    // brand or number, so the description is never cut out of the title.
    const LabelTemplateHelper chosen = e.offeredLabelTemplates.at(index);
    const QString description = chosen.templateDescription.trimmed();
    // Choosing the stock in use again is no change and asks nothing.
    if (description == e.selectedPrintStock)
        return;
    // The first button is Change, so an answer other than FirstButton counts as a refusal.
    const int answer = Alert::run(localized(QString::fromLatin1(TemplateSelection::kChangedTitle)),
                                  localized(TemplateSelection::changedText(description, e.selectedPrintStock)),
                                  {localized(QString::fromLatin1(TemplateSelection::kChange)),
                                   localized(QString::fromLatin1(TemplateSelection::kCancel))});
    if (answer != Alert::FirstButton) {
        // The page stays on its stock, so the pop-up goes back to it too.
        showStockInUse(popup);
        if (member->rebuildListingOnCancel)
            refreshPageListingDisplay();
        return;
    }
    std::shared_ptr<LabelHelper> row;
    LabelTemplateHelper stored = chosen;
    // row and stored are filled inside the step and used after it, for the refresh of other pages.
    changeStockAsOneStep([&] {
        row = applyStockOfDescription(description);
        if (member->applyZoom)
            applyTemplateZoom();
        // Without a row the template keeps the paper size it was offered with.
        if (row)
            stored.paperSize = row->paperSize;
        // The template must be stored inside the step: the closing snapshot is taken right after
        // it, and a template set later would be lost on redo.
        m_document->setLabelTemplateHelper(stored);
        m_templateLabelTitle = description;
    });
    m_document->updateChangeCount(SKTDocument::ChangeType::Done);
    // The save comes before the refresh question because a refresh opens other pages in this
    // window, replacing the page that was just changed.
    PageFileAnswers::savePage(*m_document, m_savePanel);
    askRefreshAfterChange(int(member->after), stored, row);
    refreshPageListingDisplay();
}

// Offers to carry the new template to other pages. The int holds an AfterChange value, which
// decides whether there is a question, and whether a yes reaches the differing tabs or the whole
// page list.
void SKTWindowController::askRefreshAfterChange(int after, const LabelTemplateHelper &t,
                                                const std::shared_ptr<LabelHelper> &row)
{
    const auto kind = AfterChange(after);
    const std::optional<TemplateSelection::Question> question = TemplateSelection::refreshQuestion(kind);
    if (!question)
        return;
    const int pages = int(siteIconArray().size());
    // With fewer than two pages there is no other page to refresh, so this kind does not ask. The
    // other kinds ask whatever the number of pages.
    if (kind == AfterChange::RefreshAllDesigns && pages < 2)
        return;
    const int answer = Alert::run(localized(question->title), localized(question->text),
                                  {localized(QStringLiteral("Yes")), localized(QStringLiteral("No"))});
    if (answer != Alert::FirstButton)
        return;
    if (kind == AfterChange::RefreshTabs) {
        refreshTabs(t, row);
        return;
    }
    refreshAllDesigns(t, row);
    // The run over the pages leaves a different page state behind, so this kind reads the document
    // again and then sets pop-ups and stock from the template it finds. That last step is taken
    // even if the reading failed.
    if (kind == AfterChange::RefreshAllDesigns) {
        QString error;
        if (!PageFileRead(*m_document, pageReadOptions()).refreshDocument(&error))
            qCWarning(lcSite) << "could not read the page again" << error;
        else
            pageWasRead();
        setCurrentTemplateSelectionValue();
    }
}

// Answers the choice made in the label template window. With two windows open, the first to be
// notified asks and applies the stock; the second then finds it already selected and merely stores
// the template and resizes its canvas.
void SKTWindowController::labelTemplateSelectionUpdated()
{
    const std::optional<LabelTemplateHelper> &chosen = LabelTemplateSelectionWindowController::chosenLabelTemplate();
    if (!chosen)
        return;
    // There the window only chose the stock of a sheet (its command took
    // it); the page is no label and keeps its canvas.
    if (PrintCommands::editionWithoutPrintStock())
        return;
    // The slot may hold no chooser, hence the checks below. On a refusal the chooser is left open,
    // so the user can pick another template.
    const std::shared_ptr<LabelTemplateSelectionWindowController> &chooser =
        DocumentWindowSlots::of(*m_document).labelTemplateSelectionWindowController();
    EditionSettings &e = EditionSettings::shared();
    const QString description = chosen->templateDescription;
    if (description == e.selectedPrintStock) {
        m_document->setLabelTemplateHelper(*chosen);
        // Another window may have applied the stock just now: this canvas follows.
        resetCanvasSize();
        if (chooser)
            chooser->hideThisWindow();
        return;
    }
    const int answer = Alert::run(localized(QString::fromLatin1(TemplateSelection::kChangedTitle)),
                                  localized(TemplateSelection::changedText(description, e.selectedPrintStock)),
                                  {localized(QString::fromLatin1(TemplateSelection::kChange)),
                                   localized(QString::fromLatin1(TemplateSelection::kCancel))});
    if (answer == Alert::FirstButton) {
        std::shared_ptr<LabelHelper> row;
        LabelTemplateHelper stored = *chosen;
        // Unlike a pop-up, whose table entry decides about the zoom, this path applies the
        // template's zoom each time.
        changeStockAsOneStep([&] {
            row = applyStockOfDescription(description);
            m_templateLabelTitle = description;
            applyTemplateZoom();
            if (row)
                stored.paperSize = row->paperSize;
            m_document->setLabelTemplateHelper(stored);
        });
        if (chooser)
            chooser->hideThisWindow();
        m_document->updateChangeCount(SKTDocument::ChangeType::Done);
        PageFileAnswers::savePage(*m_document, m_savePanel);
        // The pop-ups show the new template.
        const QString title = TemplateSelection::title(stored);
        for (QComboBox *popup : m_templatePopups)
            if (const int i = popup->findText(title); i >= 0)
                popup->setCurrentIndex(i);
        askRefreshAfterChange(int(AfterChange::RefreshAllDesigns), stored, row);
    }
    // Runs after either answer, so the page list is rebuilt on a refusal as well.
    refreshPageListingDisplay();
}

// ------------------------------------------------------------ every page

QStringList SKTWindowController::giveEveryPageTemplate(const LabelTemplateHelper &t,
                                                      const std::shared_ptr<LabelHelper> &row, bool progress,
                                                      const QList<PageTileInfo> &only)
{
    QStringList failed;
    // An empty filter means the whole page list, not no page. A caller that filters must therefore
    // return early when nothing is left, as refreshTabs does. The list is a copy, so opening pages
    // cannot disturb the loop.
    const QList<PageTileInfo> tiles = only.isEmpty() ? siteIconArray() : only;
    for (int i = 0; i < tiles.size(); ++i) {
        const PageTileInfo &tile = tiles.at(i);
        ZibNSButton *button = grabZibButtonWithPageName(tile.documentName);
        // A page without a button, or one that will not open, is noted and skipped; the loop goes
        // on with the next. After a successful launch m_document holds that page.
        if (!button || !launchSelected(button)) {
            failed << tile.pageName;
        } else {
            m_document->setLabelTemplateHelper(t);
            m_document->setLoopThroughFlag(true);
            m_document->setDocumentChangedCounter(m_document->documentChangedCounter() + 1);
            m_document->updateChangeCount(SKTDocument::ChangeType::Done);
            // The page was read on its own stock.
            const double beforePixelsPerInch = appliedPixelsPerInch();
            resetPrintCanvas(row);
            const EditionSettings &e = EditionSettings::shared();
            // The size must be noted between opening the page and resizing the canvas; it is what
            // the refit measures the old layout against.
            const QSizeF before = m_graphicView->canvasSize();
            setConfirmedCanvasSize(e.defaultCanvasWidth, e.defaultCanvasHeight);
            keepGraphicsInsideCanvas(before, beforePixelsPerInch, row);
            const bool saved = PageFileAnswers::savePage(*m_document, m_savePanel);
            // Cleared before the result of the save is looked at, so a failed save does not leave
            // the flag set.
            m_document->setLoopThroughFlag(false);
            if (!saved)
                failed << tile.pageName;
        }
        // The position counts from 0, so with five pages the loop reports 0 to 4 of 5. The closing
        // 5 of 5 comes from refreshAllDesigns.
        if (progress)
            DataCentre::updateProgressBar(i, int(tiles.size()), tile.pageName);
    }
    return failed;
}

// Shows one alert for the whole run, with a page name on each line, and nothing if the list is
// empty. The names are filled in after localizing, so the text looked up stays the same for any
// set of pages.
void SKTWindowController::reportPagesNotRefreshed(const QStringList &failed)
{
    if (failed.isEmpty())
        return;
    Alert::run(localized(QStringLiteral("Some pages were not refreshed")),
               localized(QStringLiteral("These pages could not be opened or saved with the new template:\n%1"))
                   .arg(failed.join(QLatin1Char('\n'))));
}

void SKTWindowController::refreshAllDesigns(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row)
{
    // The window is out of sight while its pages change under it; the last
    // progress update brings it back.
    DataCentre::showProgressIndicator();
    setWindowOpacity(0.0);
    const QStringList failed = giveEveryPageTemplate(t, row, true);
    // The same number for position and total marks the run as complete.
    const int total = int(siteIconArray().size());
    DataCentre::updateProgressBar(total, total, QString());
    setWindowOpacity(1.0);
    // Reported once the window is visible again, so the alert does not appear over a window that
    // is out of sight.
    reportPagesNotRefreshed(failed);
}

// Brings the tabs that use another template over to this one, then returns to the first page. It
// shows no progress and leaves the window visible, unlike refreshAllDesigns.
void SKTWindowController::refreshTabs(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row)
{
    // Only the tabs on another template change: a tab already on this one
    // is neither opened nor written, so it stays byte for byte as saved.
    const EditionSettings &e = EditionSettings::shared();
    const QString defaultDescription = e.defaultLabelTemplate ? e.defaultLabelTemplate->templateDescription : QString();
    QList<PageTileInfo> differing;
    for (const PageTileInfo &tile : std::as_const(siteIconArray())) {
        // A tab that names no template counts as using the edition's default. If that default is
        // the template being applied, the tab is already right and is left out.
        const QString named = tile.templateDescription.isEmpty() ? defaultDescription : tile.templateDescription;
        if (named != t.templateDescription)
            differing << tile;
    }
    // Needed for more than speed: giveEveryPageTemplate would take an empty list as the whole page
    // list and rewrite the very tabs that should stay as they are.
    if (differing.isEmpty())
        return;
    const QStringList failed = giveEveryPageTemplate(t, row, false, differing);
    if (QComboBox *popup = templatePopup(QStringLiteral("foldingCardTemplateSelectionPopupButton")))
        if (const int i = popup->findText(TemplateSelection::title(t)); i >= 0)
            popup->setCurrentIndex(i);
    // The run leaves the last opened tab in the window, so the first page is opened again.
    if (!siteIconArray().isEmpty())
        if (ZibNSButton *first = grabZibButtonWithPageName(siteIconArray().first().documentName))
            launchSelected(first);
    reportPagesNotRefreshed(failed);
}

void SKTWindowController::callRefreshTabs()
{
    // A copy and not a reference, because refreshTabs opens other pages in the same document and
    // their templates would otherwise show through.
    const LabelTemplateHelper t = m_document->labelTemplateHelper();
    refreshTabs(t, DataCentre::grabLabelHelper(t.templateDescription));
}

// ------------------------------------------------------------ rotation and bleed

void SKTWindowController::rotateCanvas90Right()
{
    m_document->setCanvasRotationDegrees(90);
    // Both places must be set before the stock is applied: resetPrintCanvas copies the shared
    // rotation into the document, so an old 0 there would undo the 90 just set.
    PrintGeometry::shared().printCanvasRotation = 90;
    applyStockToCanvas(stockToApplyAgain());
}

void SKTWindowController::rotateCanvas0()
{
    m_document->setCanvasRotationDegrees(0);
    // As in the turn to 90, the shared value goes in before the stock is applied, or the old
    // rotation would be copied back to the page.
    PrintGeometry::shared().printCanvasRotation = 0;
    applyStockToCanvas(stockToApplyAgain());
}

// Switches between two positions: 90 goes to 0, and a value other than 90 goes to 90.
void SKTWindowController::rotateCanvas()
{
    if (m_document->canvasRotationDegrees() == 90)
        rotateCanvas0();
    else
        rotateCanvas90Right();
    // The turn travels with the page.
    m_document->updateChangeCount(SKTDocument::ChangeType::Done);
}

// May give null, so callers have to check before using the box.
QCheckBox *SKTWindowController::bleedCheckbox() const
{
    return m_bleedCheckbox.data();
}

void SKTWindowController::customizeBleedSettings()
{
    // A missing box counts as no bleed. The flag takes effect on the canvas only through the stock
    // being applied again below.
    PrintGeometry::shared().printBleedFlag = m_bleedCheckbox && m_bleedCheckbox->isChecked();
    applyStockToCanvas(stockToApplyAgain());
}

// ------------------------------------------------------------ paper and cards per sheet

std::shared_ptr<LabelHelper> SKTWindowController::printStockRow() const
{
    // The segments decide only if the edition takes its paper size from them and both controls
    // exist; otherwise the selected stock is used.
    if (EditionSettings::shared().paperSizeFromControl && m_paperSizeSegmentedControl
        && m_numOfCardsPerSheetSegmentedControl) {
        // Segment 1 stands for A4 and for eight cards, while other values fall back to letter and
        // ten. Paper on 1 and count on 0, for instance, looks up ten cards on A4.
        const bool a4 = m_paperSizeSegmentedControl->selectedSegment() == 1;
        const bool eight = m_numOfCardsPerSheetSegmentedControl->selectedSegment() == 1;
        return DataCentre::grabLabelHelperBasedOnSelection(eight ? 8 : 10,
                                                           a4 ? QStringLiteral("A4") : QStringLiteral("na-letter"));
    }
    return PrintStockShape::selectedRow();
}

// Gives the stock to use when only rotation, bleed or sheet layout has changed. It may be null,
// and the callers hand it on to resetPrintCanvas, which accepts that.
std::shared_ptr<LabelHelper> SKTWindowController::stockToApplyAgain() const
{
    // The controls' stock is never the selected one: looked up without
    // making it so.
    if (EditionSettings::shared().paperSizeFromControl && m_paperSizeSegmentedControl)
        return printStockRow();
    return DataCentre::grabLabelHelper(EditionSettings::shared().selectedPrintStock);
}

// Applies the current stock and sizes the canvas to it, but does not refit the objects. The row is
// returned so that the caller can do so with the size it noted beforehand.
std::shared_ptr<LabelHelper> SKTWindowController::adjustPageSize()
{
    const std::shared_ptr<LabelHelper> row = stockToApplyAgain();
    resetPrintCanvas(row);
    const EditionSettings &e = EditionSettings::shared();
    // The settings are read after the reset above, so the canvas gets the size they hold once the
    // stock is applied.
    setConfirmedCanvasSize(e.defaultCanvasWidth, e.defaultCanvasHeight);
    return row;
}

// Works backwards from the applied geometry to the two segments, the reverse of printStockRow; the
// numbering of the segments must agree in both.
void SKTWindowController::showCardSheetChoice()
{
    if (!m_paperSizeSegmentedControl || !m_numOfCardsPerSheetSegmentedControl)
        return;
    // The stock applied now (another window may have chosen it) decides
    // which segments show.
    const PrintGeometry &g = PrintGeometry::shared();
    // The applied label width is compared as including the bleed, so the bleed is added to a row's
    // bare width before the two are matched.
    const float bleed = g.printBleedFlag ? kPrintBleedInch : 0.0f;
    int paper = 0, count = 0;
    // Tries each pairing of paper and count. There is no early exit, so if several match the last
    // one wins; if none does, both segments stay at 0, which is letter with ten cards.
    for (int p : {0, 1})
        for (int c : {0, 1}) {
            const auto row = DataCentre::grabLabelHelperBasedOnSelection(
                c == 1 ? 8 : 10, p == 1 ? QStringLiteral("A4") : QStringLiteral("na-letter"));
            // Rows times columns gives the cards on the sheet: 4 rows by 2 columns make 8, which
            // rules out the stocks with 10. The widths are floats, so a difference under a
            // thousandth of an inch counts as equal.
            if (row && row->labelsPerSheet() == g.printRowsPerSheet * g.printColumnsPerSheet
                && std::abs(row->printSingleLabelWidthInch + bleed - g.printLabelWidthInch) < 1e-3f) {
                paper = p;
                count = c;
            }
        }
    m_paperSizeSegmentedControl->setSelectedSegment(paper);
    m_numOfCardsPerSheetSegmentedControl->setSelectedSegment(count);
}

void SKTWindowController::cardSheetChoiceChanged()
{
    // Noted outside the step because it is needed twice: for the refit inside it and for the
    // comparison afterwards.
    const QSizeF before = m_graphicView->canvasSize();
    changeStockAsOneStep([&] {
        // The old resolution is read before adjustPageSize applies the new stock.
        const double beforePixelsPerInch = appliedPixelsPerInch();
        const std::shared_ptr<LabelHelper> row = adjustPageSize();
        keepGraphicsInsideCanvas(before, beforePixelsPerInch, row);
    });
    // A choice that leaves the canvas at its size does not mark the document as changed.
    if (m_graphicView->canvasSize() != before)
        m_document->updateChangeCount(SKTDocument::ChangeType::Done);
}

// ------------------------------------------------------------ label template window

void SKTWindowController::showLabelTemplateSelectionWindow()
{
    DocumentWindowSlots &slots = DocumentWindowSlots::of(*m_document);
    // An open chooser is hidden before the slot takes the new one, so two choosers for one
    // document do not stand side by side.
    if (const auto &old = slots.labelTemplateSelectionWindowController(); old && old->isVisible())
        old->hide();
    const EditionSettings &e = EditionSettings::shared();
    // An edition without templates of its own offers the label maker's.
    const QList<LabelTemplateHelper> offered =
        e.offeredLabelTemplates.isEmpty() ? DataCentre::readLabelTemplates() : QList<LabelTemplateHelper>(e.offeredLabelTemplates);
    auto chooser = std::make_shared<LabelTemplateSelectionWindowController>(offered, e.selectedPrintStock,
                                                                            QLocale().name());
    // The slot keeps the chooser alive after this method ends, and labelTemplateSelectionUpdated
    // finds it there to hide it once a template is taken.
    slots.setLabelTemplateSelectionWindowController(chooser);
    chooser->show();
    chooser->raise();
}

// ------------------------------------------------------------ print layout sheet

void SKTWindowController::setupPrintLayoutView()
{
    // Made without a parent; the sheet receives it as its content further down.
    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("printLayoutView"));
    container->setFixedSize(500, 600);
    // The card pop-ups show here as stand-ins: the window keeps its own, so
    // closing the sheet takes none of them away from the toolbar.
    const QStringList names = {QStringLiteral("nordelBusinessCardDesignerPopupButton"),
                               QStringLiteral("nordelEcardDesignerPopupButton"),
                               QStringLiteral("tolvaneEnvelopePopupButton")};
    for (const QString &name : names) {
        QComboBox *real = templatePopup(name);
        if (!real)
            continue;
        auto *standIn = new QComboBox(container);
        standIn->setObjectName(name);
        for (int i = 0; i < real->count(); ++i)
            standIn->addItem(real->itemText(i));
        standIn->setCurrentIndex(real->currentIndex());
        standIn->setGeometry(10, 0, 420, 50);
        // Only the edition's own pop-up has templates to offer.
        standIn->setVisible(TemplateSelection::memberForPopup(name)->edition
                           == EditionTables::editionForName(EditionSettings::shared().editionName));
        connect(standIn, &QComboBox::activated, this, [this, real, standIn](int index) {
            real->setCurrentIndex(index);
            templatePopupUpdated(real);
            standIn->setCurrentIndex(real->currentIndex());
        });
    }
    auto *bleed = new QCheckBox(localized(QStringLiteral("Set canvas size to include 0.25\" bleed")), container);
    bleed->setObjectName(QStringLiteral("bleedCheckbox"));
    bleed->setGeometry(10, 70, 480, 30);
    // Set before the signal is connected, so showing the current state does not apply the stock
    // again.
    bleed->setChecked(PrintGeometry::shared().printBleedFlag);
    connect(bleed, &QCheckBox::toggled, this, &SKTWindowController::customizeBleedSettings);
    // customizeBleedSettings reads the box through this member and not from the signal, so it must
    // point to the box before the user can toggle it.
    m_bleedCheckbox = bleed;
    auto *text = new QLabel(localized(QStringLiteral(
                                "Edge bleeding is used when images or background colors extend to the canvas edge, "
                                "the extra padding allows edge to be trimmed without leaving white margins.\n\n***ONLY "
                                "supported by templates that allow edge padding (such as 8 per sheet cards).")),
                            container);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(10, 100, 400, 100);
    const QImage picture = ImageResources::named(QStringLiteral("businesscard"));
    if (!picture.isNull()) {
        auto *image = new QLabel(container);
        // The picture is fitted inside 300 by 200 without distortion: one of 600 by 300 becomes
        // 300 by 150.
        image->setPixmap(QPixmap::fromImage(picture).scaled(300, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->setGeometry(10, 200, 300, 200);
    }

    // The earlier sheet is closed before the new one is made, while chooserState does not yet
    // point to the new one.
    cancelFloatWindowControllerSheet();
    auto *sheet = new FloatWindowController(this);
    sheet->setObjectName(QStringLiteral("printLayoutSheet"));
    sheet->setWindowTitle(localized(QStringLiteral("Print Layout")));
    sheet->setContentView(container, 600);
    connect(sheet->cancelButton(), &QPushButton::clicked, this, &SKTWindowController::cancelFloatWindowControllerSheet);
    chooserState().floatWindowController = sheet;
    sheet->open();
    setCurrentTemplateSelectionValue();
}
