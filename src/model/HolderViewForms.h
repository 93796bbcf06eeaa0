#pragma once
// Typed conversion of plain values for the holder records' plain forms.
#include "model/SKTPropertyForms.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <type_traits>

namespace HolderViewForms {

template <class T>
QVariant toPlain(const T &v)
{
    if constexpr (std::is_same_v<T, QRectF>)
        return SKTForms::stringFromRect(v);
    else if constexpr (std::is_same_v<T, QImage>)
        return SKTForms::archiveImage(v);
    else if constexpr (std::is_same_v<T, QColor>)
        return SKTForms::archiveColor(v);
    else if constexpr (std::is_same_v<T, QSizeF>)
        return SKTForms::stringFromRect(QRectF(QPointF(), v));
    else if constexpr (std::is_same_v<T, float>)
        return double(v);
    else
        return QVariant::fromValue(v);
}

// Takes `v` only when it has the right form.
template <class T>
void fromPlain(T &member, const QVariant &v)
{
    if (!v.isValid())
        return;
    if constexpr (std::is_same_v<T, QRectF>) {
        if (SKTForms::isString(v))
            member = SKTForms::rectFromString(v.toString());
    } else if constexpr (std::is_same_v<T, QImage>) {
        if (SKTForms::isData(v))
            member = SKTForms::unarchiveImage(v.toByteArray());
    } else if constexpr (std::is_same_v<T, QColor>) {
        if (SKTForms::isData(v))
            member = SKTForms::unarchiveColor(v.toByteArray());
    } else if constexpr (std::is_same_v<T, QSizeF>) {
        if (SKTForms::isString(v))
            member = SKTForms::rectFromString(v.toString()).size();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        if (v.typeId() == QMetaType::QDateTime)
            member = v.toDateTime();
    } else if constexpr (std::is_same_v<T, QString>) {
        if (SKTForms::isString(v))
            member = v.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (SKTForms::isNumber(v))
            member = v.toBool();
    } else if constexpr (std::is_integral_v<T>) {
        if (SKTForms::isNumber(v))
            member = T(SKTForms::toInt(v));
    } else {
        if (SKTForms::isNumber(v))
            member = T(v.toDouble());
    }
}

} // namespace HolderViewForms

// One field of a holder record into its plain form, for its X(Type, name,
// Name, init) list: the record's own map `m`, and out of the plain `map`
// into the new record `v`.
#define ZIB_HOLDER_FIELD_TO_PLAIN(Type, name, Name, init) \
    m.insert(QStringLiteral(#name), HolderViewForms::toPlain<Type>(m_##name));
#define ZIB_HOLDER_FIELD_FROM_PLAIN(Type, name, Name, init) \
    HolderViewForms::fromPlain<Type>(v->m_##name, map.value(QStringLiteral(#name)));
