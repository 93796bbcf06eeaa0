#pragma once
// The review before an e-mail leaves: sender, subject and every recipient,
// read-only, with Send and Cancel.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class ReviewMailDataWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit ReviewMailDataWindowController(QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return m_text; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPlainTextEdit *m_text;
    QPushButton *m_send;
    QPushButton *m_cancel;
};
