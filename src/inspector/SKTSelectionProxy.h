#pragma once
// The selection as the inspector sees it: the selected graphics' values
// merged per key (one common value, several, or no selection), written to
// every selected graphic by key as one undoable edit, and watched so the
// inspector hears of changes made anywhere (canvas moves, undo, scripting).
#include "model/SKTGraphic.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

class SKTDocument;

class SKTSelectionProxy : public QObject, public SKTGraphicObserver
{
    Q_OBJECT
public:
    enum class State { NoSelection, Multiple, Common };
    struct Merged
    {
        State state = State::NoSelection;
        QVariant value; // valid only for Common
    };

    explicit SKTSelectionProxy(QObject *parent = nullptr);
    ~SKTSelectionProxy() override;

    // The document whose undo manager records the edits.
    void setDocument(SKTDocument *document);
    SKTDocument *document() const { return m_document; }

    // The selected graphics, in the order of the document's graphics.
    void setSelectedGraphics(const SKTGraphicList &graphics);
    const SKTGraphicList &selectedGraphics() const { return m_graphics; }

    Merged valueForKey(const QString &key) const;
    // Writes `value` to `key` of every selected graphic, as one undo step.
    void setValueForKey(const QString &key, const QVariant &value);

    // One user edit: everything written until the matching endEdit is one
    // undo step named "Change of <key's display name>". Edits nest.
    void beginEdit(const QString &key);
    void endEdit();
    bool isEditing() const { return m_editDepth > 0; }
    // Tells now of the changes made so far (inside an edit too).
    void flush();

    // Sets `key` of `graphic` so Undo restores the old value (and Redo the
    // new one). Keys the document records itself (position and size) are
    // left to it. Nothing happens when the value is already there.
    static void writeUndoable(SKTDocument *document, const SKTGraphicPtr &graphic, const QString &key,
                              const QVariant &value);
    // The same for this proxy's document.
    void write(const SKTGraphicPtr &graphic, const QString &key, const QVariant &value)
    {
        writeUndoable(m_document, graphic, key, value);
    }

    void graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &oldValue) override;

Q_SIGNALS:
    // A value of the selection changed (coalesced: once per key per edit or
    // event-loop turn).
    void valueChanged(const QString &key);
    // Another set of graphics is selected.
    void selectionReplaced();

private:
    void scheduleFlush();
    void stopObserving();

    SKTDocument *m_document = nullptr;
    SKTGraphicList m_graphics;
    // Merged values already worked out for this selection, by key.
    mutable QHash<QString, Merged> m_merged;
    QSet<QString> m_dirty;
    QString m_editKey;
    int m_editDepth = 0;
    bool m_flushScheduled = false;
};
