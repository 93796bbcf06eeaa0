/*
 * Makes a shared line record and stores the given frame in it.
 */
#include "pagefile/LineView.h"

std::shared_ptr<LineView> LineView::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<LineView>();
    v->m_frame = frame;
    return v;
}
