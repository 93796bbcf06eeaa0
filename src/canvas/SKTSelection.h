#pragma once
// The canvas selection: an ordered set of indexes into a page's graphics,
// observable, kept right while graphics are inserted and removed. The
// document window owns it; the canvas and the inspector share it.
#include <QList>
#include <QObject>

class SKTSelection : public QObject
{
    Q_OBJECT
public:
    explicit SKTSelection(QObject *parent = nullptr) : QObject(parent) {}

    // Ascending, without repeats.
    const QList<int> &indexes() const { return m_indexes; }
    bool contains(int index) const;
    bool isEmpty() const { return m_indexes.isEmpty(); }
    int count() const { return int(m_indexes.size()); }
    void setIndexes(const QList<int> &indexes);
    void clear() { setIndexes({}); }

    // Index bookkeeping after the graphics list changed (indexes ascending,
    // as the document reports them).
    void graphicsInserted(const QList<int> &indexes);
    void graphicsRemoved(const QList<int> &indexes);

    static QList<int> normalized(QList<int> indexes);

Q_SIGNALS:
    void selectionChanged(const QList<int> &oldIndexes, const QList<int> &newIndexes);

private:
    QList<int> m_indexes;
};
