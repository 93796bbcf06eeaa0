#pragma once
// A window that shows generated code read-only, with a button that copies
// it; the e-mail's code may also be edited and sent from it. One per page
// document, made on first use and reused.
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class SKTDocument;

class SourceCodeWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit SourceCodeWindowController(QWidget *parent = nullptr);

    QPlainTextEdit *textView() const { return m_textView; }
    QPushButton *grabCodeButton() const { return m_grabCodeButton; }
    QPushButton *sendButton() const { return m_sendButton; }
    // The e-mail's code may be edited and sent as edited (the Send button);
    // generated page code stays read-only. setCode() turns it off.
    void setEditableForSending(bool editable);
    bool isEditableForSending() const;
    // The whole text, or "Oops, no source code generated, please request
    // again" when `code` is empty.
    void setCode(const QString &code);
    QString code() const;

    static QString emptyCodeText();

    // --- The page document's source-code commands ---
    // The published / the design form of the page, generated for display
    // and shown in the document's source window (made once, reused).
    static void showOrHideSourceCode(SKTDocument &document);
    static void showOrHideSourceCodeStatic(SKTDocument &document);
    static void showSourceCode(SKTDocument &document, bool publishFlag);
    // The image-map e-mail's code, through the e-mail subsystem's
    // preparation (`uploadPNG`); nothing happens while none is installed.
    static void showMailSourceCode(SKTDocument &document);
    static void setMailPreparation(std::function<void(SKTDocument &)> uploadPNG);
    static bool hasMailPreparation();
    // The copy button: the text on the general pasteboard, then an alert.
    static void grabSourceCode(SKTDocument &document);

Q_SIGNALS:
    void grabCodeRequested();
    // Send pressed while the code is editable: the text as it stands now.
    void sendRequested(const QString &code);

private:
    QPlainTextEdit *m_textView = nullptr;
    QPushButton *m_grabCodeButton = nullptr;
    QPushButton *m_sendButton = nullptr;
};
