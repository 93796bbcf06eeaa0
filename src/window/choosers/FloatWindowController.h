#pragma once
// The floating sheet of the choosers: a window-modal dialog whose content
// view (`mainView`) the caller fills, scrolling when the content is taller
// than the sheet, with a Cancel button.
#include <QDialog>

class QPushButton;
class QScrollArea;

class FloatWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit FloatWindowController(QWidget *parent = nullptr);

    // Puts `view` into the sheet; the sheet is as tall as `visibleHeight`
    // (or the view, when smaller) and scrolls the rest.
    void setContentView(QWidget *view, int visibleHeight);
    QWidget *mainView() const;
    QScrollArea *scrollView() const { return m_scroll; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QScrollArea *m_scroll;
    QPushButton *m_cancel;
};
