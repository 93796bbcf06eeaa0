#include "window/DocumentWindows.h"

#include "model/SKTDocument.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QThread>

namespace {

constexpr const char *kDocumentWindowHoldName = "zibDocumentWindowHold";

// What the window side keeps of one page document: the windows showing it
// and the windows it keeps open. Held by the document as its child, so it
// goes with the document and another document has its own.
class DocumentWindowHold : public QObject
{
public:
    explicit DocumentWindowHold(SKTDocument *document) : QObject(document)
    {
        setObjectName(QLatin1String(kDocumentWindowHoldName));
        // The kept windows go as the document starts to go, before the
        // document's other parts.
        connect(document, &QObject::destroyed, this, [this] { keptWindows.reset(); });
    }

    // Added and removed by the windows.
    QList<QPointer<QWidget>> windows;
    std::unique_ptr<DocumentWindowSlots> keptWindows;
};

DocumentWindowHold *findDocumentWindowHold(const SKTDocument &document)
{
    return static_cast<DocumentWindowHold *>(
        document.findChild<QObject *>(QLatin1String(kDocumentWindowHoldName), Qt::FindDirectChildrenOnly));
}

DocumentWindowHold &documentWindowHold(const SKTDocument &document)
{
    if (DocumentWindowHold *hold = findDocumentWindowHold(document))
        return *hold;
    // The windows of a document live on its thread, the main one.
    Q_ASSERT(document.thread() == QThread::currentThread());
    // Holding window-side state changes nothing the page is.
    return *new DocumentWindowHold(const_cast<SKTDocument *>(&document));
}

} // namespace

void DocumentWindows::add(const SKTDocument &document, QWidget *window)
{
    QList<QPointer<QWidget>> &windows = documentWindowHold(document).windows;
    if (!windows.contains(window))
        windows.append(window);
}

void DocumentWindows::remove(const SKTDocument &document, QWidget *window)
{
    DocumentWindowHold *hold = findDocumentWindowHold(document);
    if (!hold)
        return;
    hold->windows.removeAll(window);
    hold->windows.removeAll(nullptr);
}

QWidget *DocumentWindows::documentWindow(const SKTDocument &document)
{
    const DocumentWindowHold *hold = findDocumentWindowHold(document);
    if (!hold)
        return nullptr;
    QList<QPointer<QWidget>> windows = hold->windows;
    windows.removeAll(nullptr);
    return windows.size() == 1 ? windows.first().data() : nullptr;
}

void DocumentWindows::disableImageReminder()
{
    UserDefaults::standard().setBool(true, QStringLiteral("disableImageReminder"));
}

DocumentWindowSlots &DocumentWindowSlots::of(const SKTDocument &document)
{
    std::unique_ptr<DocumentWindowSlots> &kept = documentWindowHold(document).keptWindows;
    if (!kept)
        kept = std::make_unique<DocumentWindowSlots>();
    return *kept;
}
