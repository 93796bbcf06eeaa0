#pragma once
// The label maker's stock chooser: the stocks its templates use, filtered by
// paper and sorted by labels per sheet, each with its size in inches or mm,
// the templates that fit the selected stock, and a preview of its sheet with
// one tile per label. Select stores the first template of that stock as the
// chosen template and tells the windows of its page ("selectedLabelTemplate").
// Browsing computes the preview on its own: nothing else changes until a
// window applies the choice.
#include "edition/EditionSettings.h"
#include "edition/PrintGeometry.h"
#include "print/LabelTemplateChoice.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTextEdit;

class LabelTemplateSelectionWindowController : public QDialog
{
    Q_OBJECT
public:
    // `offered`: the edition's templates; `selectedStock`: the description of
    // the stock in use; `localeName` decides the opening paper and unit.
    LabelTemplateSelectionWindowController(const QList<LabelTemplateHelper> &offered, const QString &selectedStock,
                                           const QString &localeName, QWidget *parent = nullptr);

    QComboBox *paperSizePopupButton = nullptr;
    QComboBox *measurementPopupButton = nullptr;
    QTableView *tableView = nullptr;
    QTextEdit *compatibleLabelsTextView = nullptr;
    QPushButton *selectLabelTemplateButton = nullptr;
    QWidget *layoutPreview = nullptr;

    const LabelTemplateChoice::Rows &templatesUsedForThisApp() const { return m_templatesUsedForThisApp; }
    const LabelTemplateChoice::Rows &filteredLabelTemplates() const { return m_filtered; }
    QString localPrintTypeString() const { return m_localPrintTypeString; }
    // The preview of the row last selected (sheet, tiles) and its tiles.
    const LabelTemplateChoice::Preview &preview() const { return m_preview; }
    QList<QWidget *> previewTiles() const { return m_tiles; }

    void paperSizeUpdated();
    void measurementUpdated();
    void rowSelected(int index);
    void selectedTemplate();
    void hideThisWindow();
    // The bleed and turn of the page the window serves, which the sheet
    // preview shows the browsed stocks with.
    void setPageGeometry(const PrintGeometry &geometry) { m_pageGeometry = geometry; }
    // The file of the page the window serves: the windows showing it take
    // the choice.
    void setPageFile(const QString &path) { m_pageFile = path; }
    QString pageFile() const { return m_pageFile; }

    // The template last chosen in any label template window.
    static std::optional<LabelTemplateHelper> &chosenLabelTemplate();

private:
    void reloadTable();
    void displayPreviewLayout(const LabelHelper &row);
    void clearPreviewLayout();

    QList<LabelTemplateHelper> m_offered;
    QString m_selectedStock;
    LabelTemplateChoice::Rows m_templatesUsedForThisApp;
    LabelTemplateChoice::Rows m_filtered;
    QStandardItemModel *m_model = nullptr;
    QString m_localPrintTypeString;
    LabelTemplateChoice::Preview m_preview;
    QList<QWidget *> m_tiles;
    QLabel *m_sheet = nullptr;
    PrintGeometry m_pageGeometry;
    QString m_pageFile;
};
