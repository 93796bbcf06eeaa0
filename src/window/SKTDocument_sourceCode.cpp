// The page document's source-code window and its document windows.
#include "model/SKTDocument.h"

#include "htmlgen/PageGenerator.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "window/SourceCodeWindowController.h"

#include <QHash>
#include <QPointer>

namespace {

// One hook serves every document. It stays empty until setMailPreparation fills it, and
// hasMailPreparation tests for exactly that.
std::function<void(SKTDocument &)> &mailPreparation()
{
    static std::function<void(SKTDocument &)> hook;
    return hook;
}

// Documents serve only as keys here and are never dereferenced. A QPointer turns null when its
// widget is destroyed, so readers drop null entries before counting.
QHash<const SKTDocument *, QList<QPointer<QWidget>>> &windowsOfDocuments()
{
    static QHash<const SKTDocument *, QList<QPointer<QWidget>>> windows;
    return windows;
}

// Holds FTPUploadFlag at 999 while the page is generated for display.
class DisplayGeneration
{
public:
    explicit DisplayGeneration(SKTDocument &document) : m_document(document) { document.setFTPUploadFlag(999); }
    // Leaves the flag at 0 whatever it held before, on every way out of the scope.
    ~DisplayGeneration() { m_document.setFTPUploadFlag(0); }
    DisplayGeneration(const DisplayGeneration &) = delete;
    DisplayGeneration &operator=(const DisplayGeneration &) = delete;

private:
    SKTDocument &m_document;
};

} // namespace

void SKTDocument::showOrHideSourceCode()
{
    showSourceCode(true);
}

void SKTDocument::showOrHideSourceCodeStatic()
{
    showSourceCode(false);
}

void SKTDocument::showSourceCode(bool publishFlag)
{
    DisplayGeneration display(*this);
    // A page without a name is given one that it keeps afterwards, since the generator takes the
    // name as an argument.
    if (pageName().isEmpty())
        setPageName(createFileName());
    // Dropping the earlier text first means the window cannot show a previous run's code as this
    // one's.
    setGeneratedPageSource(QString());
    generateSourceCode(pageName(), publishFlag, false);

    std::shared_ptr<SourceCodeWindowController> window = sourceCodeController();
    if (!window) {
        // The window lives as long as the document and is reused.
        window = std::make_shared<SourceCodeWindowController>();
        // Connected only when the window is created: doing it on each showing would make one
        // request copy and alert several times.
        QObject::connect(window.get(), &SourceCodeWindowController::grabCodeRequested, this,
                         [this] { grabSourceCode(); });
        setSourceCodeController(window);
    }
    window->setWindowTitle(StringTables::localized(QStringLiteral("Source Code")));
    window->setCode(generatedPageSource());
    window->show();
    window->raise();
}

void SKTDocument::showMailSourceCode()
{
    if (!mailPreparation())
        return;
    // Set before the hook runs, so the hook already sees it.
    setShowCodeOnlyFlag(true);
    mailPreparation()(*this);
}

void SKTDocument::setMailPreparation(std::function<void(SKTDocument &)> uploadPNG)
{
    mailPreparation() = std::move(uploadPNG);
}

bool SKTDocument::hasMailPreparation()
{
    return bool(mailPreparation());
}

void SKTDocument::grabSourceCode()
{
    // Null until showSourceCode has run once. The copy takes the window's own text and generates
    // nothing.
    const std::shared_ptr<SourceCodeWindowController> window = sourceCodeController();
    if (!window)
        return;
    Pasteboard &board = Pasteboard::general();
    board.declareTypes({Pasteboard::StringType});
    board.setString(window->code());
    Alert::run(StringTables::localized(QStringLiteral("Copied to Clipboard")), QString(),
               {StringTables::localized(QStringLiteral("OK"))});
}

QWidget *SKTDocument::documentWindow() const
{
    // value() returns a copy and adds no entry for an unknown document, so the pruning leaves the
    // shared table as it was.
    QList<QPointer<QWidget>> windows = windowsOfDocuments().value(this);
    windows.removeAll(nullptr);
    // Two live windows give null, as neither is the document's only one; once one is destroyed,
    // the other is returned.
    return windows.size() == 1 ? windows.first().data() : nullptr;
}

void SKTDocument::addWindowController(QWidget *window)
{
    // operator[] creates the list for a document's first window; adding the same window again
    // changes nothing.
    QList<QPointer<QWidget>> &windows = windowsOfDocuments()[this];
    if (!windows.contains(window))
        windows.append(window);
}

void SKTDocument::removeWindowController(QWidget *window)
{
    auto it = windowsOfDocuments().find(this);
    if (it == windowsOfDocuments().end())
        return;
    it->removeAll(window);
    it->removeAll(nullptr);
    // The entry goes with its last live window, so no empty list stays behind under this
    // document's address.
    if (it->isEmpty())
        windowsOfDocuments().erase(it);
}

void SKTDocument::disableImageReminder()
{
    UserDefaults::standard().setBool(true, QStringLiteral("disableImageReminder"));
}
