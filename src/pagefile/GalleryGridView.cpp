/*
 * Makes a shared gallery-grid record and stores the given frame in it.
 */
#include "pagefile/GalleryGridView.h"

std::shared_ptr<GalleryGridView> GalleryGridView::initWithFrame(const QRectF &frame)
{
    auto v = std::make_shared<GalleryGridView>();
    v->m_frame = frame;
    return v;
}
