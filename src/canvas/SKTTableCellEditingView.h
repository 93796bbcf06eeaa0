#pragma once
// The in-place editor of one table cell: a plain-text editor laid over the
// cell that edits the cell's own text storage, so every keystroke is in the
// cell at once. The table draws that cell without its text meanwhile.

#include <QFont>
#include <QTextEdit>
#include <memory>

class QTextDocument;
class SKTTable;
class myTextView;

class SKTTableCellEditingView : public QTextEdit
{
    Q_OBJECT
public:
    // A new editor over the cell of `table` under the last touch point, as a
    // child of `canvas`, or null when that cell may not be edited.
    static SKTTableCellEditingView *newEditingViewWithSuperviewBounds(const std::shared_ptr<SKTTable> &table,
                                                                      const QRectF &superviewBounds, QWidget *canvas);
    ~SKTTableCellEditingView() override;

    std::shared_ptr<SKTTable> table() const { return m_table.lock(); }
    std::shared_ptr<myTextView> cell() const { return m_cell; }
    // The cell's text when editing began.
    QString originalText() const { return m_originalText; }
    // The cell's rectangle in canvas coordinates.
    QRectF canvasFrame() const { return m_canvasFrame; }
    // Hands the cell back to its table; further typing changes nothing.
    void finalizeEditingView();
    // Lays the editor over the cell as the canvas shows it at `factor`: its
    // rectangle and type size follow the zoom.
    void setZoomFactor(double factor);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SKTTableCellEditingView(const std::shared_ptr<SKTTable> &table, const std::shared_ptr<myTextView> &cell,
                            const std::shared_ptr<QTextDocument> &storage, QWidget *canvas);
    void textDidChange();
    void fitHeight();
    // `lineHeight` 0 leaves the lines' heights.
    void setStorageStyle(const QFont &font, double lineHeight);
    // A table aligned to the middle or bottom of its cells draws the words
    // lower than the cell's top; the editor's words start there too.
    void followAlignedTop();

    std::weak_ptr<SKTTable> m_table;
    std::shared_ptr<myTextView> m_cell;
    std::shared_ptr<QTextDocument> m_storage;
    QString m_originalText;
    QRectF m_canvasFrame;
    double m_maxHeight = 0;
    double m_zoom = 1.0;
    QFont m_font;
    double m_lineHeight = 0; // the cell's fixed line height at the canvas size, or 0
    bool m_attached = false;
    int m_alignedTop = 0; // pixels above the words for the table's vertical alignment
};
