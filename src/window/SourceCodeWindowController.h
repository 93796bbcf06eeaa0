#pragma once
// A window that shows generated code read-only, with a button that copies
// it. One per page document, made on first use and reused.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

class SourceCodeWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit SourceCodeWindowController(QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return m_textView; }
    QPushButton *grabCodeButton() const { return m_grabCodeButton; }
    // The whole text, or "Oops, no source code generated, please request
    // again" when `code` is empty.
    void setCode(const QString &code);
    QString code() const;

    static QString emptyCodeText();

Q_SIGNALS:
    void grabCodeRequested();

private:
    QPlainTextEdit *m_textView = nullptr;
    QPushButton *m_grabCodeButton = nullptr;
};
