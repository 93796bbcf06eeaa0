/*
 * Copies clipboard content into data the program owns, and filters Paste keys for the whole
 * application. PasteSafe editors call snapshot from their insert handler and paste the copy. For
 * other editors the filter uses snapshot only as a test, dropping the key when it returns null and
 * otherwise letting the editor paste by itself.
 */
#include "widgets/PasteSafeText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

namespace textpaste {

std::unique_ptr<QMimeData> snapshot(const QMimeData *source, bool richText)
{
    if (!source || source->formats().isEmpty())
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    if (richText) {
        const QString richKind = QStringLiteral("application/x-qrichtext");
        if (source->hasFormat(richKind)) {
            const QByteArray rich = source->data(richKind);
            // A format can be listed yet deliver nothing, so each one is copied only when its data
            // is not empty.
            if (!rich.isEmpty())
                copy->setData(richKind, rich);
        }
        if (source->hasHtml()) {
            const QString html = source->html();
            if (!html.isEmpty())
                copy->setHtml(html);
        }
    }
    if (source->hasText()) {
        const QString text = source->text();
        if (!text.isEmpty())
            copy->setText(text);
    }
    if (copy->formats().isEmpty())
        return nullptr;
    return copy;
}

} // namespace textpaste

void EmptyPasteGuard::install()
{
    // The static makes repeated calls install one filter; the application object must exist before
    // the first call, since it becomes the parent.
    static EmptyPasteGuard *guard = [] {
        auto *g = new EmptyPasteGuard;
        g->setParent(qApp);
        qApp->installEventFilter(g);
        return g;
    }();
    (void)guard;
}

bool EmptyPasteGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!key->matches(QKeySequence::Paste))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(watched)) {
        if (line->isReadOnly() || !line->hasSelectedText())
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Returning true drops the key; with text on the clipboard it goes on to the line edit.
        return !clipboard || clipboard->text().isEmpty();
    }
    // These templates have no Q_OBJECT, so qobject_cast could not tell them from their Qt base
    // classes; dynamic_cast can.
    if (dynamic_cast<PasteSafeTextEdit *>(watched) || dynamic_cast<PasteSafePlainTextEdit *>(watched))
        return false;
    const auto *text = qobject_cast<QTextEdit *>(watched);
    const auto *plain = qobject_cast<QPlainTextEdit *>(watched);
    if ((!text || text->isReadOnly()) && (!plain || plain->isReadOnly()))
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    return !textpaste::snapshot(clipboard ? clipboard->mimeData() : nullptr, text && text->acceptRichText());
}
