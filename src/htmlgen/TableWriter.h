#pragma once
// The table pass: numbering of tables and one ".tableGrid" ObjectRule per
// grid (tables, sections, widgets); the cells go to the text-box pass and,
// where tables hold images, the cell pictures to the image pass. The
// responsive writers (plain responsive tables, widgets) slot in here later.
#include "htmlgen/WriterSupport.h"

class SKTTable;

// Gives the back-most table 0 and its cells, background and (when tables
// hold images) cell pictures the same tableNumber. `tables` in document order.
void populateTableNumbers(const SKTGraphicList &tables, bool tablesHoldImages);

// Writes the table rules (back-most table first). Lays every table out first,
// so cell places and picture rectangles are right for pages never drawn.
QString writeTables(const SKTGraphicList &tables, WriterContext &context);
