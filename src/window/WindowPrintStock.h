#pragma once
// One window's print stock and templates: the template pop-ups and the
// label template window's choice, a stock change as one undo step, giving
// every page of a project a template, canvas rotation, bleed and the paper
// and cards-per-sheet controls of the business-card edition.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class LabelHelper;
struct LabelTemplateHelper;
struct PageTileInfo;
class QCheckBox;
class QComboBox;
class QWidget;
class SegmentedControl;
class SKTWindowController;

class WindowPrintStock : public QObject
{
public:
    explicit WindowPrintStock(SKTWindowController &window);
    ~WindowPrintStock() override;

    // The template pop-ups the toolbars place, made once with the window.
    void makeTemplatePopups();
    // The pop-up by object name, or null.
    QComboBox *templatePopup(const QString &name) const;
    // Fills the pop-ups with the edition's templates, the page's selected.
    void fillTemplatePopups();
    // Selects the item of the stock the page uses in `popup`.
    void showStockInUse(QComboBox *popup);

    void setCurrentTemplateSelectionValue();
    void templateSelectionUpdated();
    void flyerTemplateSelectionUpdated();
    void manualTemplateSelectionUpdated();
    void foldingCardTemplateSelectionUpdated();
    void nordelCardTemplateSelectionUpdated();
    void nordelEcardTemplateSelectionUpdated();
    void tolvaneEnvelopeTemplateSelectionUpdated();
    // `from`: the chooser that made the choice; only the windows showing its
    // page take it (null: every window).
    void labelTemplateSelectionUpdated(const class LabelTemplateSelectionWindowController *from = nullptr);
    void refreshAllDesigns(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row);
    void refreshTabs(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row);
    void callRefreshTabs();
    void rotateCanvas90Right();
    void rotateCanvas0();
    // "Rotate Canvas": turns the canvas a quarter, or back upright.
    void rotateCanvas();
    void customizeBleedSettings();
    QCheckBox *bleedCheckbox() const;
    // The print layout sheet's content: the card pop-ups and the bleed option.
    QWidget *makePrintLayoutView();

    // The paper and cards-per-sheet controls of the business-card edition
    // (segment 0 Letter / ten cards, 1 A4 / eight), made for the toolbar
    // that shows them; null elsewhere.
    void makeCardSheetControls();
    SegmentedControl *paperSizeSegmentedControl() const { return m_paperSizeSegmentedControl; }
    SegmentedControl *numOfCardsPerSheetSegmentedControl() const { return m_numOfCardsPerSheetSegmentedControl; }
    // Applies the stock again (the controls' stock where they choose it)
    // and sizes the canvas to it; the stock applied, or null.
    std::shared_ptr<LabelHelper> adjustPageSize();
    // The stock sheets are laid out on: the controls' choice where they
    // choose it, else the page's own (pageStock()).
    std::shared_ptr<LabelHelper> printStockRow() const;
    void showLabelTemplateSelectionWindow();
    // The print canvas of the stock `row`; the page keeps it and the turn it gives.
    void resetPrintCanvas(const std::shared_ptr<LabelHelper> &row);
    // Sizes the page's canvas from its own stock and turn again (a page
    // was read into the window); the paper and cards-per-sheet controls
    // show the page's sheet.
    void applyPageStock();
    // The canvas, paper and count controls and pop-ups show the page's
    // stock again (another window on the page changed it).
    void showPageStock();
    // The canvas the page's stock gives, else the edition's start canvas.
    QSize pageCanvasSize() const;
    // The stock the page is laid out on: its own, else the edition's start stock.
    QString pageStock() const;
    // The catalogue row of pageStock(), or null.
    std::shared_ptr<LabelHelper> pageStockRow() const;
    // The description the template button shows.
    QString templateLabelTitle() const { return m_templateLabelTitle; }

private:
    void connectTemplatePopups();
    void templatePopupUpdated(QComboBox *popup);
    void askRefreshAfterChange(int after, const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row);
    void applyTemplateZoom(const std::shared_ptr<LabelHelper> &row);
    void applyStockToCanvas(const std::shared_ptr<LabelHelper> &row);
    void showPageStockInOtherWindows();
    // The paper and cards-per-sheet controls show the page's stock; a
    // click there applies the chosen stock.
    void showCardSheetChoice();
    std::shared_ptr<LabelHelper> stockToApplyAgain() const;
    void cardSheetChoiceChanged();
    // After a change to `stock` from a canvas of `before` at
    // `beforePixelsPerInch` (0 when unknown): the page's objects refitted so
    // that every one lies inside the new canvas in its place, apart from
    // what it lay apart from, its text fitting as before.
    void keepGraphicsInsideCanvas(const QSizeF &before, double beforePixelsPerInch,
                                  const std::shared_ptr<LabelHelper> &stock);
    // Pixels per inch of the page's print stock; 0 without one.
    double appliedPixelsPerInch() const;
    // The page's canvas turn, in the page and in its geometry.
    void setPageRotation(int degrees);
    // Makes the stock of `description` the page's, the canvas its size and
    // the objects refitted to it; the stock's row (null when none has it).
    std::shared_ptr<LabelHelper> applyStockOfDescription(const QString &description);
    // Runs `change`, a stock change of the open page, as one undo step
    // named for it: Undo gives back the stock, the canvas and every object
    // as they were, Redo the changed ones.
    struct StockChangeState;
    void changeStockAsOneStep(const std::function<void()> &change);
    std::shared_ptr<const StockChangeState> stockChangeState() const;
    void putStockChangeStateBack(const std::shared_ptr<const StockChangeState> &to,
                                 const std::shared_ptr<const StockChangeState> &from);
    // Opens every page (or the pages `only` lists), gives it the template
    // and canvas and saves it; the pages that could not be opened or saved.
    QStringList giveEveryPageTemplate(const LabelTemplateHelper &t, const std::shared_ptr<LabelHelper> &row,
                                      bool progress, const QList<PageTileInfo> &only = {});
    void reportPagesNotRefreshed(const QStringList &failed);

    SKTWindowController &m_window;
    QList<QComboBox *> m_templatePopups;
    QPointer<QCheckBox> m_bleedCheckbox;
    SegmentedControl *m_paperSizeSegmentedControl = nullptr;
    SegmentedControl *m_numOfCardsPerSheetSegmentedControl = nullptr;
    QString m_templateLabelTitle;
};
