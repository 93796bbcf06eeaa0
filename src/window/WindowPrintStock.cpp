// Print stock and templates of one window: the template pop-ups, the label
// template window's choice, refreshing every page of a project with a
// template, canvas rotation, bleed, paper and cards per sheet.
#include "window/WindowPrintStock.h"

#include "window/SKTWindowController.h"
#include "window/WindowSheets.h"
#include "window/EditionChrome.h"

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
#include "pagefile/PageThumbnails.h"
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
#include <QApplication>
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

void WindowPrintStock::connectTemplatePopups()
{
    // fillTemplatePopups may call this again, so each pop-up carries a property that marks it as
    // done. A second connection would run templatePopupUpdated twice for one choice and could ask
    // the user twice.
    for (QComboBox *popup : m_templatePopups) {
        if (popup->property("templateActionConnected").toBool())
            continue;
        // The mark is set before the member lookup, so a pop-up without a member is also skipped
        // on later calls.
        popup->setProperty("templateActionConnected", true);
        const std::optional<TemplateSelection::Member> member = TemplateSelection::memberForPopup(popup->objectName());
        if (!member)
            continue;
        // QComboBox emits activated only when the user picks an entry. The setCurrentIndex calls
        // elsewhere in this class therefore do not come back here as new choices.
        connect(popup, &QComboBox::activated, this, [this, popup] { templatePopupUpdated(popup); });
    }
}

// ------------------------------------------------------------ the page's template

void WindowPrintStock::setCurrentTemplateSelectionValue()
{
    // Works on a copy of the page's template: the paper size is filled in from the stock of the
    // same description, and the copy is stored again. A description with no stock clears the paper
    // size, and resetPrintCanvas then leaves the page's stock and canvas alone.
    LabelTemplateHelper t = m_window.document()->labelTemplateHelper();
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(t.templateDescription);
    t.paperSize = row ? row->paperSize : QString();
    m_window.document()->setLabelTemplateHelper(t);
    resetPrintCanvas(row);
    const QString title = TemplateSelection::title(t);
    for (QComboBox *popup : m_templatePopups) {
        // findText gives -1 for a title the pop-up does not hold. That pop-up keeps its selection
        // instead of going blank, unlike in showStockInUse.
        const int index = popup->findText(title);
        if (index >= 0)
            popup->setCurrentIndex(index);
    }
    m_templateLabelTitle = t.templateDescription;
}

// Sets the pop-up to the page's stock without asking or changing anything on the page.
// templatePopupUpdated uses it to turn the pop-up back after a cancelled change, and undo uses it
// to follow the restored stock.
void WindowPrintStock::showStockInUse(QComboBox *popup)
{
    const EditionSettings &e = EditionSettings::shared();
    // The page's own template first: several label templates share a stock.
    const LabelTemplateHelper &t = m_window.document()->labelTemplateHelper();
    // The title match counts only while the page's template still names the stock in use.
    // Otherwise the loop takes the first offered template of that stock. It may use the list index
    // as the pop-up index because fillTemplatePopups adds the titles from that same list; with the
    // stock at place 3, entry 3 is shown.
    int index = t.templateDescription == pageStock() ? popup->findText(TemplateSelection::title(t)) : -1;
    for (int i = 0; index < 0 && i < e.offeredLabelTemplates.size() && i < popup->count(); ++i)
        if (e.offeredLabelTemplates.at(i).templateDescription == pageStock())
            index = i;
    // A stock the pop-up does not offer leaves it blank rather than naming
    // the template that was refused.
    popup->setCurrentIndex(index);
}

// Reads the page's geometry, so it belongs after the new stock has been applied. The geometry here
// is a local copy that is not stored back, so asking for the zoom leaves the page's own geometry
// as it is.
void WindowPrintStock::applyTemplateZoom(const std::shared_ptr<LabelHelper> &row)
{
    if (!row)
        return;
    // The stock's own zoom, by its canvas as this page turns and bleeds it.
    PrintGeometry geometry = m_window.document()->printGeometry();
    // A stock whose factor is zero or less has no zoom to apply, and the view keeps the one it
    // has.
    const float factor = DataCentre::printCanvasFor(*row, geometry).zoomFactor;
    if (factor > 0)
        m_window.scrollView()->updateScale(TemplateSelection::zoomTitle(factor), factor);
}

// Lays the page out on a stock by writing geometry, canvas and stock name to the document. The
// view's canvas is not resized here: callers do that afterwards through the window's sheets. With
// a null row only the rotation is brought in line, and the page stays on its present stock.
void WindowPrintStock::resetPrintCanvas(const std::shared_ptr<LabelHelper> &row)
{
    SKTDocument *document = m_window.document();
    if (row) {
        PrintGeometry geometry = document->printGeometry();
        // printCanvasFor works with the local geometry, which is written back only after the call,
        // so the document ends up with the geometry that belongs to this canvas.
        const PrintCanvas canvas = DataCentre::printCanvasFor(*row, geometry);
        document->setPrintGeometry(geometry);
        document->setPrintCanvas(canvas);
        document->setPrintStock(row->printDescription);
    }
    // Here the geometry decides the page's rotation, the opposite direction to applyPageStock.
    // Whoever turns the page must therefore change both values, as setPageRotation does, or this
    // line would put the old angle back.
    document->setCanvasRotationDegrees(document->printGeometry().printCanvasRotation);
}

// The size the document asks for, which can differ from what the view shows between
// resetPrintCanvas and setConfirmedCanvasSize. The refitting of objects depends on that gap.
QSize WindowPrintStock::pageCanvasSize() const
{
    const SKTDocument *document = m_window.document();
    return QSize(document->pageDefaultCanvasWidth(), document->pageDefaultCanvasHeight());
}

// The stock to compare and look up by. It can name a stock while the document's own printStock is
// still empty, so code that must save or restore the page's exact state reads printStock itself.
QString WindowPrintStock::pageStock() const
{
    // A page on no stock of its own yet is on the edition's start stock.
    const SKTDocument *document = m_window.document();
    const QString own = document ? document->printStock() : QString();
    return own.isEmpty() ? EditionSettings::shared().selectedPrintStock : own;
}

// Null when no stock goes by that description; callers check for it.
std::shared_ptr<LabelHelper> WindowPrintStock::pageStockRow() const
{
    return DataCentre::grabLabelHelper(pageStock());
}

// Works out the page's geometry and canvas again from the stock it is already on. It writes
// neither the stock name nor the template, and it changes nothing for a detached window.
void WindowPrintStock::applyPageStock()
{
    // Each window's page keeps its own stock, geometry and canvas: what
    // draws, prints or inserts into the page asks the page.
    SKTDocument *document = m_window.document();
    if (!document || m_window.isDetached())
        return;
    // Comes before the stock checks, so the segments follow the shown page even when its stock is
    // empty or unknown.
    showCardSheetChoice();
    const QString stock = pageStock();
    if (stock.isEmpty())
        return;
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(stock);
    if (!row)
        return;
    PrintGeometry geometry = document->printGeometry();
    // The rotation has to be in the geometry before printCanvasFor runs, since the canvas is
    // worked out from it. A page turned by 90 degrees would otherwise get the canvas of whatever
    // angle the geometry held before.
    geometry.printCanvasRotation = document->canvasRotationDegrees();
    const PrintCanvas canvas = DataCentre::printCanvasFor(*row, geometry);
    document->setPrintGeometry(geometry);
    document->setPrintCanvas(canvas);
}

// Used by rotation and bleed, which lay the page out again without refitting its objects. The
// document must have its new canvas before resetCanvasSize, and the other windows come last
// because they read the finished result from the shared document.
void WindowPrintStock::applyStockToCanvas(const std::shared_ptr<LabelHelper> &row)
{
    resetPrintCanvas(row);
    m_window.sheets().resetCanvasSize();
    showPageStockInOtherWindows();
}

// Brings this window's canvas and controls in line with a document that has already been changed.
// It does not call showPageStockInOtherWindows in turn, so two windows on one page cannot keep
// updating each other.
void WindowPrintStock::showPageStock()
{
    m_templateLabelTitle = pageStock();
    const QSize now = pageCanvasSize();
    m_window.sheets().setConfirmedCanvasSize(now.width(), now.height());
    showCardSheetChoice();
    for (QComboBox *popup : m_templatePopups)
        showStockInUse(popup);
    m_window.graphicView()->update();
}

void WindowPrintStock::showPageStockInOtherWindows()
{
    // A page shown in two windows keeps one stock: the other window's
    // canvas and controls follow a change made in this one.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The cast gives null for top-level widgets that are not document windows. Of the rest,
        // only attached windows holding the very same document object follow; this window is left
        // out because its caller has updated it.
        auto *other = qobject_cast<SKTWindowController *>(top);
        if (other && other != &m_window && other->document() == m_window.document() && !other->isDetached())
            other->printStock().showPageStock();
    }
}

// The pixel factor of the stock the page is on now, or 0.0 when that stock is unknown. Read it
// before a new stock is stored, because afterwards it answers for the new one.
double WindowPrintStock::appliedPixelsPerInch() const
{
    const std::shared_ptr<LabelHelper> row = pageStockRow();
    return row ? row->canvasPixelFactor : 0.0;
}

// Refits the page's objects from the old canvas to the new one. The caller passes the old size and
// pixel factor, since the document has already moved on; the new size is read from the view, which
// must have been resized by then. An empty or unchanged size leaves both the objects and the kept
// designs as they are.
void WindowPrintStock::keepGraphicsInsideCanvas(const QSizeF &before, double beforePixelsPerInch,
                                                   const std::shared_ptr<LabelHelper> &stock)
{
    const QSizeF after = m_window.graphicView()->canvasSize();
    if (before.isEmpty() || after.isEmpty() || before == after)
        return;
    // The designs travel with the page, so that a change back after the
    // page was saved and opened again refits from them too.
    QByteArray kept = m_window.document()->keptStockDesigns();
    // The kept designs go in with the objects and are stored again afterwards, so the next stock
    // change starts from what this one left.
    StockRefit::refitPage(kept, m_window.document()->graphics(), before, beforePixelsPerInch, after,
                          stock ? stock->canvasPixelFactor : 0.0);
    m_window.document()->setKeptStockDesigns(kept);
}

// Puts the page on the named stock, resizes the canvas and refits the objects, in that order. It
// returns the stock so that the caller can take its zoom and paper size, or null when the
// description is unknown, in which case the page keeps the stock it had.
std::shared_ptr<LabelHelper> WindowPrintStock::applyStockOfDescription(const QString &description)
{
    // Must be read first: resetPrintCanvas stores the new stock on the document, and the factor
    // would then be that of the new stock.
    const double beforePixelsPerInch = appliedPixelsPerInch();
    const std::shared_ptr<LabelHelper> row = DataCentre::grabLabelHelper(description);
    resetPrintCanvas(row);
    // Must be read before setConfirmedCanvasSize. If it were read after, the old and new sizes
    // would be equal and keepGraphicsInsideCanvas would return without refitting.
    const QSizeF before = m_window.graphicView()->canvasSize();
    const QSize now = pageCanvasSize();
    m_window.sheets().setConfirmedCanvasSize(now.width(), now.height());
    keepGraphicsInsideCanvas(before, beforePixelsPerInch, row);
    return row;
}

// ------------------------------------------------------------ undo of a stock change

// Everything a stock change alters: the stock, the page's geometry and
// canvas, the page's template, the canvas and its zoom, and the objects.
struct WindowPrintStock::StockChangeState
{
    // The document's own value, which is empty for a page still on the edition's start stock. Undo
    // puts back this value and not shownStock, so such a page goes on following the edition.
    QString printStock;
    // The stock it is laid out on (printStock, else the edition's).
    QString shownStock;
    // Kept apart from the stock because several templates can share one, so a change of template
    // alone is still a step.
    LabelTemplateHelper labelTemplate;
    QString templateLabelTitle;
    PrintGeometry geometry;
    // Size and thumbnail width are kept as plain values, so undo can set them directly without
    // looking the stock up or working its canvas out again.
    QSize printCanvasSize;
    int thumbnailWidth = 0;
    // The view's canvas, as opposed to the printed canvas above. changeStockAsOneStep compares it
    // to tell whether anything changed.
    QSizeF canvas;
    // Zero means no zoom is known, and putting the state back then leaves the view's zoom alone.
    double zoom = 0;
    int canvasRotation = 0;
    // Holds the objects together with the kept designs, so that both go back to the same moment.
    StockRefit::PageState page;
};

// Takes a snapshot without changing the page. It is handed out as a shared pointer to const, so
// the undo and redo actions can hold the same two snapshots between them and neither can alter
// one.
std::shared_ptr<const WindowPrintStock::StockChangeState> WindowPrintStock::stockChangeState() const
{
    auto state = std::make_shared<StockChangeState>();
    state->printStock = m_window.document()->printStock();
    state->shownStock = pageStock();
    state->labelTemplate = m_window.document()->labelTemplateHelper();
    state->templateLabelTitle = m_templateLabelTitle;
    state->geometry = m_window.document()->printGeometry();
    state->printCanvasSize = m_window.document()->printCanvasSize();
    state->thumbnailWidth = m_window.document()->printThumbnailWidth();
    state->canvas = m_window.graphicView()->canvasSize();
    state->zoom = m_window.graphicView()->zoomFactor();
    state->canvasRotation = m_window.document()->canvasRotationDegrees();
    state->page = StockRefit::PageState::of(m_window.document()->keptStockDesigns(), m_window.document()->graphics());
    return state;
}

// Serves both undo and redo. Undo calls it with the old state as the target, and it registers the
// same call with the two states swapped. Redo runs that call, which registers the swap once more,
// so the pair can go back and forth for as long as the manager keeps the steps.
void WindowPrintStock::putStockChangeStateBack(const std::shared_ptr<const StockChangeState> &to,
                                                  const std::shared_ptr<const StockChangeState> &from)
{
    UndoManager *undo = m_window.document()->undoManager();
    // The action sits in the document's undo manager, and a document can be shown by more than one
    // window, so it may still be there when this window is gone. The guarded pointer then turns it
    // into a no-op.
    QPointer<SKTWindowController> self(&m_window);
    // Has to come before registration is switched off below, otherwise the opposite step would not
    // be recorded and an undone stock change could not be redone.
    undo->registerUndo(
        [self, to, from] {
            if (self)
                self->printStock().putStockChangeStateBack(from, to);
        },
        &m_window);
    // Undo takes one change off the document's count and redo adds one. isUndoing is false during
    // a redo, so that case falls to Done.
    m_window.document()->updateChangeCount(undo->isUndoing() ? SKTDocument::ChangeType::Undone : SKTDocument::ChangeType::Done);
    // The setters below run with recording off; the single action registered above stands for all
    // of them.
    undo->disableUndoRegistration();
    m_window.document()->setPrintStock(to->printStock);
    m_window.document()->setPrintGeometry(to->geometry);
    m_window.document()->setPrintCanvasSize(to->printCanvasSize);
    m_window.document()->setPrintThumbnailWidth(to->thumbnailWidth);
    m_window.document()->setCanvasRotationDegrees(to->canvasRotation);
    m_window.document()->setLabelTemplateHelper(to->labelTemplate);
    m_templateLabelTitle = to->templateLabelTitle;
    // The sheets take whole pixels, so a fraction is cut off: 612.5 becomes 612.
    m_window.sheets().setConfirmedCanvasSize(int(to->canvas.width()), int(to->canvas.height()));
    // putBack restores the objects and hands over the kept designs of the same snapshot, which are
    // stored with them. A later refit would otherwise start from designs belonging to the stock
    // just left.
    m_window.document()->setKeptStockDesigns(to->page.putBack());
    showCardSheetChoice();
    undo->enableUndoRegistration();
    // The document's recorder forgets what it saw while nothing was recorded.
    Q_EMIT undo->checkpoint();
    // The small tolerance absorbs rounding between float and double, so a zoom that is really the
    // same does not rescale the view.
    if (to->zoom > 0 && std::abs(m_window.graphicView()->zoomFactor() - to->zoom) > 1e-6)
        m_window.scrollView()->updateScale(TemplateSelection::zoomTitle(float(to->zoom)), float(to->zoom));
    // Runs after the document has its stock and template back, since showStockInUse reads both
    // from there.
    for (QComboBox *popup : m_templatePopups)
        showStockInUse(popup);
    m_window.graphicView()->update();
    showPageStockInOtherWindows();
    // The change itself saved the page and its thumbnails: the side bar
    // shows the page as it is again, not the stock just left.
    QString why;
    // A thumbnail that cannot be written is only logged. The page itself has already been put back
    // by then, and the step stands.
    if (!PageThumbnails(*m_window.document()).saveScreenshot(&why))
        qCWarning(lcSite) << "page thumbnails after a stock change:" << why;
    m_window.refreshPageListingDisplay();
}

// Runs any stock change and records it as a single undo step made of two snapshots. The change
// runs straight away, inside this call, so callers may pass a lambda that captures their locals by
// reference and read the results afterwards. Whatever undo should restore must be done inside that
// lambda.
void WindowPrintStock::changeStockAsOneStep(const std::function<void()> &change)
{
    UndoManager *undo = m_window.document()->undoManager();
    // A change still waiting in the automatic group is a step of its own.
    undo->closeEventGroup();
    const std::shared_ptr<const StockChangeState> before = stockChangeState();
    // What the change does to the document and its objects is not recorded piece by piece. The one
    // action registered at the end covers it.
    undo->disableUndoRegistration();
    change();
    undo->enableUndoRegistration();
    Q_EMIT undo->checkpoint();
    showPageStockInOtherWindows();
    const std::shared_ptr<const StockChangeState> after = stockChangeState();
    // A choice that left the page as it was is no step.
    if (after->shownStock == before->shownStock && after->labelTemplate == before->labelTemplate
        && after->canvas == before->canvas)
        return;
    QPointer<SKTWindowController> self(&m_window);
    // The group gives the action and its name a step of their own, apart from anything the user
    // does next.
    undo->beginUndoGrouping();
    undo->registerUndo(
        [self, before, after] {
            // The first undo goes to the state before the change. The state after it is passed
            // along as the way back for redo.
            if (self)
                self->printStock().putStockChangeStateBack(before, after);
        },
        &m_window);
    undo->setActionName(UndoManager::localizedString(QStringLiteral("Change Template")));
    undo->endUndoGrouping();
}

// Each of these finds its pop-up by object name and passes it on. An edition that did not make
// that pop-up yields null, which templatePopupUpdated ignores.
void WindowPrintStock::templateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("templateSelectionPopupButton"))); }
void WindowPrintStock::flyerTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("flyerTemplateSelectionPopupButton"))); }
void WindowPrintStock::manualTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("manualTemplateSelectionPopupButton"))); }
void WindowPrintStock::foldingCardTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("foldingCardTemplateSelectionPopupButton"))); }
void WindowPrintStock::nordelCardTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("nordelBusinessCardDesignerPopupButton"))); }
void WindowPrintStock::nordelEcardTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("nordelEcardDesignerPopupButton"))); }
void WindowPrintStock::tolvaneEnvelopeTemplateSelectionUpdated() { templatePopupUpdated(templatePopup(QStringLiteral("tolvaneEnvelopePopupButton"))); }

// Handles a choice in a template pop-up: ask, change the stock as one undo step, save the page,
// then offer the template to the other pages. The pop-up already shows the new entry on arrival,
// so a cancelled change has to turn it back.
void WindowPrintStock::templatePopupUpdated(QComboBox *popup)
{
    if (!popup)
        return;
    const std::optional<TemplateSelection::Member> member = TemplateSelection::memberForPopup(popup->objectName());
    if (!member)
        return;
    EditionSettings &e = EditionSettings::shared();
    const int index = popup->currentIndex();
    // A pop-up without a selection gives -1, and the list of offered templates is shared, so the
    // index is checked against its present length.
    if (index < 0 || index >= e.offeredLabelTemplates.size())
        return;
    // The template at the chosen place: its title may hold "Label" in the
    // brand or number, so the description is never cut out of the title.
    const LabelTemplateHelper chosen = e.offeredLabelTemplates.at(index);
    const QString description = chosen.templateDescription.trimmed();
    // Choosing the stock the page is already on asks nothing and changes nothing.
    if (description == pageStock())
        return;
    const int answer = Alert::run(localized(QString::fromLatin1(TemplateSelection::kChangedTitle)),
                                  localized(TemplateSelection::changedText(description, pageStock())),
                                  {localized(QString::fromLatin1(TemplateSelection::kChange)),
                                   localized(QString::fromLatin1(TemplateSelection::kCancel))});
    // Any answer but the first button counts as a refusal, including a dismissed alert.
    if (answer != Alert::FirstButton) {
        // The page stays on its stock, so the pop-up goes back to it too.
        showStockInUse(popup);
        if (member->rebuildListingOnCancel)
            m_window.refreshPageListingDisplay();
        return;
    }
    // Filled in inside the change below but declared out here, because the question about the
    // other pages needs both the stock and the finished template.
    std::shared_ptr<LabelHelper> row;
    LabelTemplateHelper stored = chosen;
    changeStockAsOneStep([&] {
        row = applyStockOfDescription(description);
        // Follows applyStockOfDescription because the zoom is worked out from the geometry which
        // that call stores on the page.
        if (member->applyZoom)
            applyTemplateZoom(row);
        if (row)
            stored.paperSize = row->paperSize;
        // Set inside the change so that the snapshot taken afterwards holds the new template, and
        // redo brings it back with the stock.
        m_window.document()->setLabelTemplateHelper(stored);
        m_templateLabelTitle = description;
    });
    m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
    // The page is saved before the question below, because a yes opens other pages in this same
    // window.
    PageFileAnswers::savePage(*m_window.document(), m_window.savePanel());
    askRefreshAfterChange(int(member->after), stored, row);
    m_window.refreshPageListingDisplay();
}

// Offers to carry the new template to the rest of the project. What is asked, and whether anything
// is asked, depends on the kind, which arrives as an int and is cast back here. The current page
// must already be changed and saved.
void WindowPrintStock::askRefreshAfterChange(int after, const LabelTemplateHelper &t,
                                                const std::shared_ptr<LabelHelper> &row)
{
    const auto kind = AfterChange(after);
    const std::optional<TemplateSelection::Question> question = TemplateSelection::refreshQuestion(kind);
    if (!question)
        return;
    const int pages = int(m_window.siteIconArray().size());
    // A project of one page has no others to refresh, so this kind is not asked there. With two
    // pages or more it is.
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
    if (kind == AfterChange::RefreshAllDesigns) {
        QString error;
        // The loop has opened and rewritten pages in this window, so the page now shown is read
        // from its file again. A failed read is logged, and pageWasRead is then not called.
        if (!PageFileRead(*m_window.document(), m_window.pageReadOptions()).refreshDocument(&error))
            qCWarning(lcSite) << "could not read the page again" << error;
        else
            m_window.pageWasRead();
        // Brings the pop-ups, paper size and canvas in line with the template of the page now
        // shown.
        setCurrentTemplateSelectionValue();
    }
}

// Takes over a template picked in the label template window. The choice is static, shared by all
// document windows, so each window first decides whether it was meant for its page. After that it
// follows the same course as templatePopupUpdated.
void WindowPrintStock::labelTemplateSelectionUpdated(const LabelTemplateSelectionWindowController *from)
{
    const std::optional<LabelTemplateHelper> &chosen = LabelTemplateSelectionWindowController::chosenLabelTemplate();
    if (!chosen || !m_window.document())
        return;
    const std::shared_ptr<LabelTemplateSelectionWindowController> &chooser =
        DocumentWindowSlots::of(*m_window.document()).labelTemplateSelectionWindowController();
    // A template chosen for another page leaves this one alone; another
    // window on the same page file takes it too.
    if (from && from != chooser.get()
        && (m_window.document()->fileURL().isEmpty() || m_window.document()->fileURL() != from->pageFile()))
        return;
    // There the window only chose the stock of a sheet (its command took
    // it); the page is no label and keeps its canvas.
    if (PrintCommands::of(m_window)->pageWithoutPrintStock())
        return;
    const QString description = chosen->templateDescription;
    // The page is already on this stock, so no question is asked and no undo step is made. The
    // template is still stored, since another template may have been picked for the same stock.
    if (description == pageStock()) {
        m_window.document()->setLabelTemplateHelper(*chosen);
        // Another window may have applied the stock just now: this canvas follows.
        m_window.sheets().resetCanvasSize();
        if (chooser)
            chooser->hideThisWindow();
        return;
    }
    const int answer = Alert::run(localized(QString::fromLatin1(TemplateSelection::kChangedTitle)),
                                  localized(TemplateSelection::changedText(description, pageStock())),
                                  {localized(QString::fromLatin1(TemplateSelection::kChange)),
                                   localized(QString::fromLatin1(TemplateSelection::kCancel))});
    // On a refusal the page keeps its stock and the chooser stays open for another pick.
    if (answer == Alert::FirstButton) {
        std::shared_ptr<LabelHelper> row;
        LabelTemplateHelper stored = *chosen;
        changeStockAsOneStep([&] {
            row = applyStockOfDescription(description);
            m_templateLabelTitle = description;
            applyTemplateZoom(row);
            if (row)
                stored.paperSize = row->paperSize;
            m_window.document()->setLabelTemplateHelper(stored);
        });
        // The document may have no chooser of its own when the choice came from another window on
        // the same file.
        if (chooser)
            chooser->hideThisWindow();
        m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
        PageFileAnswers::savePage(*m_window.document(), m_window.savePanel());
        // The pop-ups show the new template.
        const QString title = TemplateSelection::title(stored);
        // A pop-up that does not offer this template keeps its old selection, as findText then
        // gives -1.
        for (QComboBox *popup : m_templatePopups)
            if (const int i = popup->findText(title); i >= 0)
                popup->setCurrentIndex(i);
        askRefreshAfterChange(int(AfterChange::RefreshAllDesigns), stored, row);
    }
    m_window.refreshPageListingDisplay();
}

// ------------------------------------------------------------ every page

QStringList WindowPrintStock::giveEveryPageTemplate(const LabelTemplateHelper &t,
                                                      const std::shared_ptr<LabelHelper> &row, bool progress,
                                                      const QList<PageTileInfo> &only)
{
    // Opens the pages one after another in this window, puts each on the template and saves it. A
    // page that cannot be opened or saved is noted by name and the loop goes on, so one bad page
    // does not stop the rest. The window is left on the last page that opened.
    QStringList failed;
    // An empty list means every page, so a caller with nothing to change must return before
    // calling, as refreshTabs does. The tiles are held in a local list, so the loop does not
    // depend on the window's own list while pages are opened.
    const QList<PageTileInfo> tiles = only.isEmpty() ? m_window.siteIconArray() : only;
    for (int i = 0; i < tiles.size(); ++i) {
        const PageTileInfo &tile = tiles.at(i);
        ZibNSButton *button = m_window.grabZibButtonWithPageName(tile.documentName);
        // Once launchSelected succeeds, document() stands for the page just opened, and all the
        // calls below act on that page.
        if (!button || !m_window.launchSelected(button)) {
            failed << tile.pageName;
        } else {
            m_window.document()->setLabelTemplateHelper(t);
            m_window.document()->setLoopThroughFlag(true);
            m_window.document()->setDocumentChangedCounter(m_window.document()->documentChangedCounter() + 1);
            m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
            // The page was read on its own stock.
            const double beforePixelsPerInch = appliedPixelsPerInch();
            // Same order as applyStockOfDescription: pixel factor, then the stock, then the old
            // canvas size, then the new size, then the refit. Here the stock has already been
            // looked up once for all the pages.
            resetPrintCanvas(row);
            const QSizeF before = m_window.graphicView()->canvasSize();
            const QSize now = pageCanvasSize();
            m_window.sheets().setConfirmedCanvasSize(now.width(), now.height());
            keepGraphicsInsideCanvas(before, beforePixelsPerInch, row);
            const bool saved = PageFileAnswers::savePage(*m_window.document(), m_window.savePanel());
            // Cleared after the save whether or not it worked, so the flag covers this page's
            // change and save and nothing later.
            m_window.document()->setLoopThroughFlag(false);
            if (!saved)
                failed << tile.pageName;
        }
        // The count starts at 0 and stops one short of the end: with four pages it reports 0 to 3.
        // refreshAllDesigns sends the closing 4 of 4.
        if (progress)
            DataCentre::updateProgressBar(i, int(tiles.size()), tile.pageName);
    }
    return failed;
}

// One alert for the whole run, with one page name to a line; nothing is shown when every page went
// through.
void WindowPrintStock::reportPagesNotRefreshed(const QStringList &failed)
{
    if (failed.isEmpty())
        return;
    Alert::run(localized(QStringLiteral("Some pages were not refreshed")),
               localized(QStringLiteral("These pages could not be opened or saved with the new template:\n%1"))
                   .arg(failed.join(QLatin1Char('\n'))));
}

void WindowPrintStock::refreshAllDesigns(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row)
{
    // The window is out of sight while its pages change under it; the last
    // progress update brings it back.
    DataCentre::showProgressIndicator();
    // The window is made transparent and not hidden, because the loop still works through it:
    // pages are opened in it and their canvas size is read from its view.
    m_window.setWindowOpacity(0.0);
    const QStringList failed = giveEveryPageTemplate(t, row, true);
    const int total = int(m_window.siteIconArray().size());
    DataCentre::updateProgressBar(total, total, QString());
    m_window.setWindowOpacity(1.0);
    reportPagesNotRefreshed(failed);
}

// Puts the tabs of a folding card on one template, then returns the window to the first tab. No
// progress is shown here, unlike refreshAllDesigns.
void WindowPrintStock::refreshTabs(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row)
{
    // Only the tabs on another template change: a tab already on this one
    // is neither opened nor written, so it stays byte for byte as saved.
    const EditionSettings &e = EditionSettings::shared();
    const QString defaultDescription = e.defaultLabelTemplate ? e.defaultLabelTemplate->templateDescription : QString();
    QList<PageTileInfo> differing;
    for (const PageTileInfo &tile : std::as_const(m_window.siteIconArray())) {
        // A tile that names no template counts as being on the edition's default. If the default
        // is also the wanted template, such a tab is left alone; if not, it is changed.
        const QString named = tile.templateDescription.isEmpty() ? defaultDescription : tile.templateDescription;
        if (named != t.templateDescription)
            differing << tile;
    }
    // This return is needed: giveEveryPageTemplate would read an empty list as every page and
    // rewrite them all.
    if (differing.isEmpty())
        return;
    const QStringList failed = giveEveryPageTemplate(t, row, false, differing);
    if (QComboBox *popup = templatePopup(QStringLiteral("foldingCardTemplateSelectionPopupButton")))
        if (const int i = popup->findText(TemplateSelection::title(t)); i >= 0)
            popup->setCurrentIndex(i);
    // The loop leaves the window on the last tab it opened, so the first is opened again before
    // any failures are reported.
    if (!m_window.siteIconArray().isEmpty())
        if (ZibNSButton *first = m_window.grabZibButtonWithPageName(m_window.siteIconArray().first().documentName))
            m_window.launchSelected(first);
    reportPagesNotRefreshed(failed);
}

void WindowPrintStock::callRefreshTabs()
{
    // Taken as a copy, because the loop opens other pages and the document's template then becomes
    // theirs.
    const LabelTemplateHelper t = m_window.document()->labelTemplateHelper();
    refreshTabs(t, DataCentre::grabLabelHelper(t.templateDescription));
}

// ------------------------------------------------------------ rotation and bleed

void WindowPrintStock::rotateCanvas90Right()
{
    // The angle goes in first, because the canvas of the stock is worked out from the page's
    // geometry.
    setPageRotation(90);
    applyStockToCanvas(stockToApplyAgain());
}

void WindowPrintStock::rotateCanvas0()
{
    setPageRotation(0);
    applyStockToCanvas(stockToApplyAgain());
}

// Writes the angle to the document and to its geometry. applyPageStock reads the first and
// resetPrintCanvas the second, so they have to agree or the page would turn back on the next
// layout.
void WindowPrintStock::setPageRotation(int degrees)
{
    SKTDocument *document = m_window.document();
    document->setCanvasRotationDegrees(degrees);
    PrintGeometry geometry = document->printGeometry();
    geometry.printCanvasRotation = degrees;
    document->setPrintGeometry(geometry);
}

void WindowPrintStock::rotateCanvas()
{
    // A two-way switch: 90 goes to 0, and any other angle goes to 90.
    if (m_window.document()->canvasRotationDegrees() == 90)
        rotateCanvas0();
    else
        rotateCanvas90Right();
    // The turn travels with the page.
    m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
}

QCheckBox *WindowPrintStock::bleedCheckbox() const
{
    return m_bleedCheckbox.data();
}

void WindowPrintStock::customizeBleedSettings()
{
    PrintGeometry geometry = m_window.document()->printGeometry();
    // Without the check box the flag is false. The new flag is stored before the stock is applied
    // again, as the canvas is worked out with it.
    geometry.printBleedFlag = m_bleedCheckbox && m_bleedCheckbox->isChecked();
    m_window.document()->setPrintGeometry(geometry);
    applyStockToCanvas(stockToApplyAgain());
}

// ------------------------------------------------------------ paper and cards per sheet

std::shared_ptr<LabelHelper> WindowPrintStock::printStockRow() const
{
    // In editions that take the paper from the controls, the two segments pick the stock: segment
    // 1 means A4 or eight cards, any other means Letter or ten. A4 with the second count segment
    // thus looks up 8 cards on "A4". Other editions, or a window without the controls, use the
    // page's own stock.
    if (EditionSettings::shared().paperSizeFromControl && m_paperSizeSegmentedControl
        && m_numOfCardsPerSheetSegmentedControl) {
        const bool a4 = m_paperSizeSegmentedControl->selectedSegment() == 1;
        const bool eight = m_numOfCardsPerSheetSegmentedControl->selectedSegment() == 1;
        return DataCentre::grabLabelHelperBasedOnSelection(eight ? 8 : 10,
                                                           a4 ? QStringLiteral("A4") : QStringLiteral("na-letter"));
    }
    return pageStockRow();
}

std::shared_ptr<LabelHelper> WindowPrintStock::stockToApplyAgain() const
{
    // The controls' stock is never the selected one: looked up without
    // making it so.
    if (EditionSettings::shared().paperSizeFromControl && m_paperSizeSegmentedControl)
        return printStockRow();
    return DataCentre::grabLabelHelper(pageStock());
}

// Lays the page out on the chosen sheet and resizes the canvas, but does not refit the objects.
// The caller does that with the size and pixel factor it read beforehand.
std::shared_ptr<LabelHelper> WindowPrintStock::adjustPageSize()
{
    const std::shared_ptr<LabelHelper> row = stockToApplyAgain();
    resetPrintCanvas(row);
    const QSize now = pageCanvasSize();
    m_window.sheets().setConfirmedCanvasSize(now.width(), now.height());
    return row;
}

void WindowPrintStock::showCardSheetChoice()
{
    if (!m_paperSizeSegmentedControl || !m_numOfCardsPerSheetSegmentedControl || !m_window.document())
        return;
    // The sheet the shown page is laid out on decides which segments show;
    // a page on none of the four shows Letter and ten.
    const QString stock = m_window.document()->printStock();
    // Letter and ten are the starting values, so they stand when none of the combinations matches.
    int paper = 0, count = 0;
    // Goes the other way from printStockRow: each paper and count is looked up, and the pair whose
    // stock is the page's own gives the segments. The index values must mean the same in both
    // places.
    for (int p : {0, 1})
        for (int c : {0, 1}) {
            const auto row = DataCentre::grabLabelHelperBasedOnSelection(
                c == 1 ? 8 : 10, p == 1 ? QStringLiteral("A4") : QStringLiteral("na-letter"));
            if (row && row->printDescription == stock) {
                paper = p;
                count = c;
            }
        }
    m_paperSizeSegmentedControl->setSelectedSegment(paper);
    m_numOfCardsPerSheetSegmentedControl->setSelectedSegment(count);
}

// Handles a click on either segment. The whole layout and refit form one undo step, and choosing
// the sheet already in use leaves no step behind.
void WindowPrintStock::cardSheetChoiceChanged()
{
    // Read before anything changes. It serves both the refit inside the step and the test
    // afterwards of whether the canvas really changed.
    const QSizeF before = m_window.graphicView()->canvasSize();
    changeStockAsOneStep([&] {
        const double beforePixelsPerInch = appliedPixelsPerInch();
        const std::shared_ptr<LabelHelper> row = adjustPageSize();
        keepGraphicsInsideCanvas(before, beforePixelsPerInch, row);
        // The page names its sheet when saved, so that it opens on it again.
        if (row)
            m_window.document()->setLabelTemplateHelper(
                LabelTemplateHelper{QString(), QString(), row->printDescription, row->paperSize});
    });
    if (m_window.graphicView()->canvasSize() != before)
        m_window.document()->updateChangeCount(SKTDocument::ChangeType::Done);
}

// ------------------------------------------------------------ label template window

void WindowPrintStock::showLabelTemplateSelectionWindow()
{
    DocumentWindowSlots &slots = DocumentWindowSlots::of(*m_window.document());
    // The earlier chooser is hidden before its slot is given to the new one, so one document does
    // not show two of them.
    if (const auto &old = slots.labelTemplateSelectionWindowController(); old && old->isVisible())
        old->hide();
    const EditionSettings &e = EditionSettings::shared();
    // An edition without templates of its own offers the label maker's.
    const QList<LabelTemplateHelper> offered =
        e.offeredLabelTemplates.isEmpty() ? DataCentre::readLabelTemplates() : QList<LabelTemplateHelper>(e.offeredLabelTemplates);
    auto chooser = std::make_shared<LabelTemplateSelectionWindowController>(offered, pageStock(),
                                                                            QLocale().name());
    // The chooser gets the page's geometry and file before it is shown. The file is what
    // labelTemplateSelectionUpdated compares when the choice reaches a window with another
    // chooser.
    chooser->setPageGeometry(m_window.document()->printGeometry());
    chooser->setPageFile(m_window.document()->fileURL());
    // The slot shares ownership and keeps the chooser alive after this method returns; the local
    // pointer alone would destroy it.
    slots.setLabelTemplateSelectionWindowController(chooser);
    chooser->show();
    chooser->raise();
}

// ------------------------------------------------------------ print layout sheet

QWidget *WindowPrintStock::makePrintLayoutView()
{
    // Made without a parent, so whoever asks for the view takes it over. The controls created
    // below are children of the container and go with it.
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
                           == EditionSettings::shared().edition());
        connect(standIn, &QComboBox::activated, this, [this, real, standIn](int index) {
            real->setCurrentIndex(index);
            templatePopupUpdated(real);
            standIn->setCurrentIndex(real->currentIndex());
        });
    }
    auto *bleed = new QCheckBox(localized(QStringLiteral("Set canvas size to include 0.25\" bleed")), container);
    bleed->setObjectName(QStringLiteral("bleedCheckbox"));
    bleed->setGeometry(10, 70, 480, 30);
    // Set before the signal is connected, so showing the page's present bleed does not count as a
    // change and lay the page out again.
    bleed->setChecked(m_window.document()->printGeometry().printBleedFlag);
    connect(bleed, &QCheckBox::toggled, this, &WindowPrintStock::customizeBleedSettings);
    // customizeBleedSettings reads the box through this member, not through the signal's argument.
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
        // The picture keeps its proportions inside 300 by 200: one of 600 by 300 is shown at 300
        // by 150.
        image->setPixmap(QPixmap::fromImage(picture).scaled(300, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->setGeometry(10, 200, 300, 200);
    }
    return container;
}

// ------------------------------------------------------------ the window's own controls

WindowPrintStock::WindowPrintStock(SKTWindowController &window) : m_window(window)
{
}

// A pop-up placed in a toolbar has a parent, and Qt deletes it with that parent. Only those that
// were never placed are still this object's to delete.
WindowPrintStock::~WindowPrintStock()
{
    for (QComboBox *popup : m_templatePopups)
        if (!popup->parent())
            delete popup;
}

// Creates the pop-ups empty; fillTemplatePopups gives them their titles and connects them. It
// appends without looking for earlier ones, so a second call would add pop-ups that templatePopup
// never finds, as it returns the first of a name.
void WindowPrintStock::makeTemplatePopups()
{
    for (const QString &name : EditionChrome::templatePopupNames()) {
        // Placed by the toolbar that carries it; the others stay off screen.
        auto *popup = new QComboBox;
        popup->setObjectName(name);
        // As the zoom pop-up: a click leaves the keys with the canvas, so
        // the zoom keys go on working after a stock is chosen.
        popup->setFocusPolicy(Qt::NoFocus);
        m_templatePopups.append(popup);
    }
}

// Null when the edition did not make a pop-up of that name, so callers check the result.
QComboBox *WindowPrintStock::templatePopup(const QString &name) const
{
    for (QComboBox *popup : m_templatePopups)
        if (popup->objectName() == name)
            return popup;
    return nullptr;
}

// Gives every pop-up the titles of the offered templates, in the order of that list.
// templatePopupUpdated relies on this when it uses the chosen index to find the template, so the
// titles must not be sorted or filtered here.
void WindowPrintStock::fillTemplatePopups()
{
    const QStringList titles = TemplateSelection::titles(EditionSettings::shared().offeredLabelTemplates);
    for (QComboBox *popup : m_templatePopups) {
        // Clearing and filling a combo box changes its current index; the blocker keeps those
        // signals from reaching any listener.
        const QSignalBlocker block(popup);
        popup->clear();
        popup->addItems(titles);
    }
    connectTemplatePopups();
    // A page that names no template skips this, so filling the pop-ups does not touch its stock or
    // canvas.
    if (!m_window.document()->labelTemplateHelper().templateDescription.isEmpty())
        setCurrentTemplateSelectionValue();
}

void WindowPrintStock::makeCardSheetControls()
{
    // The controls are made once; a later call keeps the existing pair and its connections.
    if (m_paperSizeSegmentedControl)
        return;
    m_paperSizeSegmentedControl = new SegmentedControl(
        {localized(QStringLiteral("Letter")), localized(QStringLiteral("A4"))});
    m_paperSizeSegmentedControl->setObjectName(QStringLiteral("paperSizeSegmentedControl"));
    m_numOfCardsPerSheetSegmentedControl = new SegmentedControl(
        {localized(QStringLiteral("10 Per Sheet")), localized(QStringLiteral("8 Per Sheet"))});
    m_numOfCardsPerSheetSegmentedControl->setObjectName(
        QStringLiteral("numOfCardsPerSheetSegmentedControl"));
    // Shows the page's sheet before the controls are connected, so this first setting cannot be
    // taken for a choice by the user.
    showCardSheetChoice();
    for (SegmentedControl *control : {m_paperSizeSegmentedControl, m_numOfCardsPerSheetSegmentedControl})
        connect(control, &SegmentedControl::activated, this, [this] {
            // A detached window ignores the click, just as applyPageStock leaves such a window
            // alone.
            if (!m_window.isDetached())
                cardSheetChoiceChanged();
        });
}
