#include "model/myTextView.h"
#include "model/HolderViewForms.h"
#include "model/TransformView.h"

QVariantMap myTextView::toVariantMap() const
{
    QVariantMap m;
#define MY_TEXT_VIEW_PUT(Type, name, Name, init) m.insert(QStringLiteral(#name), HolderViewForms::toPlain<Type>(m_##name));
    MY_TEXT_VIEW_FIELDS(MY_TEXT_VIEW_PUT)
#undef MY_TEXT_VIEW_PUT
    return m;
}

std::shared_ptr<myTextView> myTextView::fromVariantMap(const QVariantMap &map)
{
    auto v = std::make_shared<myTextView>();
#define MY_TEXT_VIEW_GET(Type, name, Name, init) HolderViewForms::fromPlain<Type>(v->m_##name, map.value(QStringLiteral(#name)));
    MY_TEXT_VIEW_FIELDS(MY_TEXT_VIEW_GET)
#undef MY_TEXT_VIEW_GET
    return v;
}

std::shared_ptr<myTextView> myTextView::clone() const
{
    return std::make_shared<myTextView>(*this);
}

QVariantMap TransformView::toVariantMap() const
{
    QVariantMap m;
#define TRANSFORM_VIEW_PUT(Type, name, Name, init) m.insert(QStringLiteral(#name), HolderViewForms::toPlain<Type>(m_##name));
    TRANSFORM_VIEW_FIELDS(TRANSFORM_VIEW_PUT)
#undef TRANSFORM_VIEW_PUT
    return m;
}

std::shared_ptr<TransformView> TransformView::fromVariantMap(const QVariantMap &map)
{
    auto v = std::make_shared<TransformView>();
#define TRANSFORM_VIEW_GET(Type, name, Name, init) HolderViewForms::fromPlain<Type>(v->m_##name, map.value(QStringLiteral(#name)));
    TRANSFORM_VIEW_FIELDS(TRANSFORM_VIEW_GET)
#undef TRANSFORM_VIEW_GET
    return v;
}

std::shared_ptr<TransformView> TransformView::clone() const
{
    return std::make_shared<TransformView>(*this);
}
