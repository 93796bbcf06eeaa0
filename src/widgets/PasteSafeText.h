#pragma once
// Text editors whose paste survives whatever the clipboard holds. Qt 6.4's
// editors read the clipboard's first format unchecked, so a paste from a
// clipboard whose owner has quit (no formats at all) crashes the program;
// and a line edit pastes an empty clipboard over its selection, losing it.
// Here a paste first copies what the clipboard offers into data of its own;
// when that holds nothing to insert, nothing happens.
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMimeData>
#include <memory>

namespace textpaste {
// The text (and, for a rich-text editor, the HTML) `source` offers, read
// once into data of its own; null when there is no text to insert or the
// data went away while it was read.
std::unique_ptr<QMimeData> snapshot(const QMimeData *source, bool richText);
} // namespace textpaste

// An editor of kind `Editor` (QTextEdit, QPlainTextEdit) that pastes only
// what textpaste::snapshot() copied out.
template <class Editor> class PasteSafe : public Editor
{
public:
    explicit PasteSafe(QWidget *parent = nullptr) : Editor(parent) {}

protected:
    void insertFromMimeData(const QMimeData *source) override
    {
        bool richText = false;
        if constexpr (requires(const Editor &e) { e.acceptRichText(); })
            richText = this->acceptRichText();
        if (auto copy = textpaste::snapshot(source, richText))
            Editor::insertFromMimeData(copy.get());
    }
};

using PasteSafeTextEdit = PasteSafe<QTextEdit>;
using PasteSafePlainTextEdit = PasteSafe<QPlainTextEdit>;

// Application-wide: a Paste key that would paste nothing over a selection
// (a line edit's, or any text editor made outside the classes above) is
// dropped, so the selection stays.
class EmptyPasteGuard : public QObject
{
public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
