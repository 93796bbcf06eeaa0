/*
 * Generates a page's HTML for display and shows it in a window that belongs to the document.
 * showSourceCode() runs the generator, reads the result back from the document and puts it into
 * the window held in the document's window slots, making that window on first use. The copy button
 * goes the other way, through grabCodeRequested to grabSourceCode(), which finds the window
 * through the document again. The e-mail's code takes a separate path, through a preparation
 * function that must be installed first with setMailPreparation().
 */
#include "window/dialogs/SourceCodeWindowController.h"
#include "window/ApplicationOwned.h"

#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"
#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"
#include "window/DocumentWindows.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holds FTPUploadFlag at 999 while the page is generated for display.
class DisplayGeneration
{
public:
    // The flag is set for as long as this object lives, so the scope it is declared in decides how
    // long the document counts as generating for display.
    explicit DisplayGeneration(SKTDocument &document) : m_document(document) { document.setFTPUploadFlag(999); }
    // Runs on every way out of the scope, an exception included, so the flag can't stay at 999. It
    // becomes 0 whatever it held before.
    ~DisplayGeneration() { m_document.setFTPUploadFlag(0); }
    DisplayGeneration(const DisplayGeneration &) = delete;
    DisplayGeneration &operator=(const DisplayGeneration &) = delete;

private:
    SKTDocument &m_document;
};

} // namespace

// Qt::Window makes this a top-level window even when a parent is given. Without it the view would
// be embedded in the parent.
SourceCodeWindowController::SourceCodeWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SourceCodeView"));
    // Code: no substitutions, no spelling, lines wrap at the view's width.
    m_textView = makeNamed<QPlainTextEdit>(QStringLiteral("textView"), this);
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_grabCodeButton = makeNamed<QPushButton>(QStringLiteral("grabCodeButton"),
                                              StringTables::localized(QStringLiteral("Copy to Clipboard")), this);
    connect(m_grabCodeButton, &QPushButton::clicked, this, &SourceCodeWindowController::grabCodeRequested);

    m_sendButton = makeNamed<QPushButton>(QStringLiteral("sendButton"),
                                          StringTables::localized(QStringLiteral("Send")), this);
    // Matches the read-only text set above: the Send button is visible just while the text is
    // editable, a pairing that setEditableForSending() keeps.
    m_sendButton->hide();
    connect(m_sendButton, &QPushButton::clicked, this, [this] {
        // Checked again at the click, so read-only code is not sent even if the button is
        // triggered while hidden. The text is read at this moment and so includes the user's
        // edits.
        if (isEditableForSending())
            Q_EMIT sendRequested(m_textView->toPlainText());
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_grabCodeButton);
    buttons->addWidget(m_sendButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textView, 1);
    layout->addLayout(buttons);
    resize(720, 560);
}

QString SourceCodeWindowController::emptyCodeText()
{
    return StringTables::localized(QStringLiteral("Oops, no source code generated, please request again"));
}

void SourceCodeWindowController::setEditableForSending(bool editable)
{
    // The text view's read-only state is the one record of editability. isEditableForSending()
    // reads it back, so there is no separate flag to keep in step.
    m_textView->setReadOnly(!editable);
    m_sendButton->setVisible(editable);
}

bool SourceCodeWindowController::isEditableForSending() const
{
    return !m_textView->isReadOnly();
}

void SourceCodeWindowController::setCode(const QString &code)
{
    // Each new text starts read-only. A caller that wants it edited and sent must call
    // setEditableForSending(true) after setCode(), not before.
    setEditableForSending(false);
    m_textView->setPlainText(code);
    // Tests what the view holds rather than the argument, and puts in the fallback message, which
    // code() then returns like any other text.
    if (m_textView->toPlainText().isEmpty())
        m_textView->setPlainText(emptyCodeText());
}

QString SourceCodeWindowController::code() const
{
    return m_textView->toPlainText();
}

void SourceCodeWindowController::showOrHideSourceCode(SKTDocument &document)
{
    showSourceCode(document, true);
}

void SourceCodeWindowController::showOrHideSourceCodeStatic(SKTDocument &document)
{
    showSourceCode(document, false);
}

void SourceCodeWindowController::showSourceCode(SKTDocument &document, bool publishFlag)
{
    // Lives to the end of the function, so the flag covers the naming of the page and the
    // generation below.
    DisplayGeneration display(document);
    // Generation needs a page name. A document without one gets a newly created file name, which
    // it keeps afterwards.
    if (document.pageName().isEmpty())
        document.setPageName(PageFileSave(document).createFileName());
    // A generation that writes nothing must not show an older page.
    document.setGeneratedPageSource(QString());
    // The HTML is not returned here but read from document.generatedPageSource() below.
    // publishFlag picks the published form (true) or the design form (false).
    PageGenerator::generateSourceCode(document, document.pageName(), publishFlag, false);

    std::shared_ptr<SourceCodeWindowController> window = DocumentWindowSlots::of(document).sourceCodeController();
    if (!window) {
        window = std::make_shared<SourceCodeWindowController>();
        SKTDocument *d = &document;
        // The document is the connection's context object, so the connection ends when the
        // document is destroyed and the captured pointer is not used after that. Connecting just
        // once, when the window is made, keeps a reused window from copying several times per
        // click.
        connect(window.get(), &SourceCodeWindowController::grabCodeRequested, &document, [d] { grabSourceCode(*d); });
        DocumentWindowSlots::of(document).setSourceCodeController(window);
    }
    window->setWindowTitle(StringTables::localized(QStringLiteral("Source Code")));
    window->setCode(document.generatedPageSource());
    window->show();
    window->raise();
}

namespace {

// The e-mail subsystem's preparation, set by the application for its life:
// written by setMailPreparation.
struct ApplicationMailPreparation
{
    std::function<void(SKTDocument &)> prepare;
};

// Returns a reference to the stored function, so setMailPreparation() can assign through it. While
// none is set it is empty and converts to false.
std::function<void(SKTDocument &)> &mailPreparation()
{
    return applicationOwned<ApplicationMailPreparation>().prepare;
}

} // namespace

void SourceCodeWindowController::showMailSourceCode(SKTDocument &document)
{
    const std::function<void(SKTDocument &)> &prepare = mailPreparation();
    if (!prepare)
        return;
    // Set before the preparation runs so that it can see that the code is to be shown. With no
    // preparation installed the document's flag is left untouched.
    document.setShowCodeOnlyFlag(true);
    prepare(document);
}

void SourceCodeWindowController::setMailPreparation(std::function<void(SKTDocument &)> uploadPNG)
{
    // Replaces whatever was installed before. Passing an empty function uninstalls it, after which
    // hasMailPreparation() answers false.
    mailPreparation() = std::move(uploadPNG);
}

bool SourceCodeWindowController::hasMailPreparation()
{
    return bool(mailPreparation());
}

void SourceCodeWindowController::grabSourceCode(SKTDocument &document)
{
    const std::shared_ptr<SourceCodeWindowController> window = DocumentWindowSlots::of(document).sourceCodeController();
    if (!window)
        return;
    Pasteboard &board = Pasteboard::general();
    board.declareTypes({Pasteboard::StringType});
    // Copies what the window shows, not the document's generated source, so edits made in the
    // window are included.
    board.setString(window->code());
    Alert::inform(StringTables::localized(QStringLiteral("Copied to Clipboard")), QString(),
               {StringTables::localized(QStringLiteral("OK"))});
}
