#include "widgets/PasteGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>

namespace {

// The text (and, for a rich-text editor, the HTML) `source` offers, read
// once into data of its own; null when there is no text to insert or the
// data went away while it was read.
std::unique_ptr<QMimeData> snapshot(const QMimeData *source, bool richText)
{
    if (!source || source->formats().isEmpty())
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    if (richText && source->hasHtml()) {
        const QString html = source->html();
        if (!html.isEmpty())
            copy->setHtml(html);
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

std::unique_ptr<QMimeData> clipboardSnapshot(bool richText)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return snapshot(clipboard ? clipboard->mimeData() : nullptr, richText);
}

// The line edit a key for `watched` goes to: its own, or a spin box's.
QLineEdit *lineEditOf(QObject *watched)
{
    if (auto *line = qobject_cast<QLineEdit *>(watched))
        return line;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
        return spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

} // namespace

void PasteGuard::install()
{
    static PasteGuard *guard = [] {
        auto *g = new PasteGuard;
        g->setParent(qApp);
        qApp->installEventFilter(g);
        return g;
    }();
    (void)guard;
}

bool PasteGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!key->matches(QKeySequence::Paste))
        return false;
    if (QLineEdit *line = lineEditOf(watched)) {
        // A line edit reads the clipboard's text safely; only an empty one
        // over a selection is held back.
        if (line->isReadOnly() || !line->hasSelectedText())
            return false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        return !clipboard || clipboard->text().isEmpty();
    }
    if (auto *text = qobject_cast<QTextEdit *>(watched)) {
        if (text->isReadOnly())
            return false;
        if (auto copy = clipboardSnapshot(text->acceptRichText())) {
            if (copy->hasHtml())
                text->insertHtml(copy->html());
            else
                text->insertPlainText(copy->text());
            text->ensureCursorVisible();
        }
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(watched)) {
        if (plain->isReadOnly())
            return false;
        if (auto copy = clipboardSnapshot(false)) {
            plain->insertPlainText(copy->text());
            plain->ensureCursorVisible();
        }
        return true;
    }
    return false;
}
