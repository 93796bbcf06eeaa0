#pragma once
// Helpers shared by the TableEditor*.cpp files.
#include <QHash>
#include <QList>

namespace tableediting {

// The temporary spot of the cells and pictures being exchanged.
inline constexpr int kSwapSpot = -999;

// The first record at each spot, as the linear search finds it, looked up
// in constant time. Valid while the records keep their spots.
template <class Ptr>
class SpotIndex
{
public:
    explicit SpotIndex(const QList<Ptr> &records)
    {
        m_index.reserve(records.size());
        for (const Ptr &r : records) {
            if (r)
                m_index.insert(key(r->rowSpot(), r->columnSpot()), r); // keeps the first
        }
    }
    Ptr at(int row, int column) const { return m_index.value(key(row, column)); }
    void add(const Ptr &r)
    {
        if (r)
            m_index.insert(key(r->rowSpot(), r->columnSpot()), r);
    }

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    // QHash::insert replaces; `emplace` does too, so keep the first by hand.
    struct FirstWins : QHash<quint64, Ptr>
    {
        void insert(quint64 k, const Ptr &v)
        {
            if (!this->contains(k))
                QHash<quint64, Ptr>::insert(k, v);
        }
    };
    FirstWins m_index;
};

} // namespace tableediting
