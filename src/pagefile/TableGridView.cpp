/*
 * Creates a shared table-grid record and stores the given frame unchecked.
 */
#include "pagefile/TableGridView.h"

std::shared_ptr<TableGridView> TableGridView::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<TableGridView>();
    v->m_frame = frame;
    return v;
}
