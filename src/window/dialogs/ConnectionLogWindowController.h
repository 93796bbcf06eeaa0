#pragma once
// The connection log window: the log of the last transfer report in a
// wrapping text view, and a button that copies it to the clipboard.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class ConnectionLogWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectionLogWindowController(QWidget *parent = nullptr);

    // Shows `log` and brings the window to the front.
    void showConnectionLog(const QString &log);
    // Copies the whole shown text and confirms with "Copied to Clipboard".
    void grabConnectionLog();

    QPlainTextEdit *textView() const { return m_textView; }
    QPushButton *button() const { return m_button; }

private:
    QPlainTextEdit *m_textView;
    QPushButton *m_button;
};
