/*
 * Keeps a sorted index set in step with a list that changes elsewhere, and emits the old and new
 * sets when they differ.
 */
#include "canvas/SKTSelection.h"

#include <algorithm>

QList<int> SKTSelection::normalized(QList<int> indexes)
{
    // Sorting comes first because unique drops equal neighbours alone: {3, -1, 3, 0} becomes {0,
    // 3}.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(), [](int i) { return i < 0; }), indexes.end());
    return indexes;
}

bool SKTSelection::contains(int index) const
{
    // Relies on every change to m_indexes keeping it ascending.
    return std::binary_search(m_indexes.begin(), m_indexes.end(), index);
}

void SKTSelection::setIndexes(const QList<int> &indexes)
{
    QList<int> next = normalized(indexes);
    if (next == m_indexes)
        return;
    const QList<int> old = m_indexes;
    m_indexes = next;
    Q_EMIT selectionChanged(old, m_indexes);
}

void SKTSelection::graphicsInserted(const QList<int> &indexes)
{
    // Each inserted index pushes the selected indexes at or after it back by one.
    QList<int> next = m_indexes;
    // Inserted indexes count in the finished list, so they run ascending against already shifted
    // values: {1, 2} with 1 and 3 inserted gives {2, 4}.
    for (int inserted : normalized(indexes)) {
        for (int &i : next) {
            if (i >= inserted)
                ++i;
        }
    }
    if (next != m_indexes) {
        const QList<int> old = m_indexes;
        m_indexes = next;
        Q_EMIT selectionChanged(old, m_indexes);
    }
}

void SKTSelection::graphicsRemoved(const QList<int> &indexes)
{
    const QList<int> removed = normalized(indexes);
    QList<int> next;
    for (int i : m_indexes) {
        if (std::binary_search(removed.begin(), removed.end(), i))
            continue;
        // Removed indexes count in the old list: with {0, 3} removed, {1, 3, 5} becomes {0, 3}.
        const auto below = std::lower_bound(removed.begin(), removed.end(), i) - removed.begin();
        next.append(i - int(below));
    }
    if (next != m_indexes) {
        const QList<int> old = m_indexes;
        m_indexes = next;
        Q_EMIT selectionChanged(old, m_indexes);
    }
}
