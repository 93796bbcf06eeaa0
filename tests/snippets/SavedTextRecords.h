#pragma once
// Saved texts as (title, text) pairs, to and from the list kept under
// "savedTextArray".
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <utility>

namespace savedtexts {

using Records = QList<std::pair<QString, QString>>;

inline QVariantList toList(const Records &records)
{
    QVariantList list;
    for (const auto &[title, text] : records)
        list.append(QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("textContent"), text}});
    return list;
}

inline Records fromList(const QVariantList &list)
{
    Records out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        out.append({m.value(QStringLiteral("title")).toString(), m.value(QStringLiteral("textContent")).toString()});
    }
    return out;
}

} // namespace savedtexts
