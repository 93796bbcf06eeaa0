#include "model/TransformView.h"
#include "model/HolderViewForms.h"

std::shared_ptr<TransformView> TransformView::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<TransformView>();
    v->m_frame = frame;
    v->m_bounds = QRectF(QPointF(), frame.size());
    return v;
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
