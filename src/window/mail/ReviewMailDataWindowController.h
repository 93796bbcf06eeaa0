#pragma once
// The review before an e-mail leaves: sender, subject and every recipient,
// read-only, with Send and Cancel; above them what the send will do that the
// user may not expect, with a one-click fix where there is one.
#include <QDialog>

class QLabel;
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
    QPushButton *moveToBccButton() const { return m_moveToBcc; }
    QLabel *warningLabel() const { return m_warning; }
    // Shows the warnings (none: the area hides) and the Move to BCC button.
    void setWarnings(const QStringList &warnings, bool offerMoveToBcc);

private:
    QPlainTextEdit *m_text;
    QPushButton *m_send;
    QPushButton *m_cancel;
    QPushButton *m_moveToBcc;
    QLabel *m_warning;
};
