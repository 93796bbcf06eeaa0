#pragma once
// The merge-tag boxes of personalised designs placed from the menus.
#include "model/SKTGraphic.h"

#include <QPointF>
#include <QString>

class ObjectInserter;

namespace PersonalizationBoxes {

// One tag box near `point` (55 right, 10 below), in a new group.
SKTGraphicPtr addPersonalizationTag(ObjectInserter &inserter, const QString &tag, const QPointF &point);
// The menu's tag box, near the top left corner of the visible page.
SKTGraphicPtr addPersonTag(ObjectInserter &inserter, const QString &tag);
// The menu's full-address block at the top left corner of the visible page.
SKTGraphicPtr addPerson_FullAddress(ObjectInserter &inserter);

} // namespace PersonalizationBoxes
