#pragma once
// What the label template window shows, headless: the catalogue stocks the
// edition's templates use, their size texts, the templates that fit each,
// and the sheet preview of a browsed stock. The preview is computed into its
// own geometry: browsing never changes the print geometry or canvas size.
#include "edition/PrintGeometry.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

class LabelHelper;
struct LabelTemplateHelper;

namespace LabelTemplateChoice {

using Rows = QList<std::shared_ptr<LabelHelper>>;

// Copies of the catalogue rows some template of `offered` uses, ascending by
// labels per sheet (catalogue order among equals), with their display fields
// and compatible-templates text filled. The copies are the caller's: two
// windows offering different templates each keep their own texts, and the
// shared catalogue stays as built.
Rows rowsUsedBy(const QList<LabelTemplateHelper> &offered);
// The rows on the paper of the pop-up title "Letter" or "A4".
Rows rowsOnPaper(const Rows &rows, const QString &paperTitle);
// "Avery 5160, LabelCo 7" for the templates of `offered` on the row's stock,
// with " and other labels sized the same" when an Avery template is among them.
QString compatibleLabels(const LabelHelper &row, const QList<LabelTemplateHelper> &offered);
// The first template of `offered` on the row's stock.
std::optional<LabelTemplateHelper> firstMatchingTemplate(const LabelHelper &row,
                                                         const QList<LabelTemplateHelper> &offered);
// The list text of a row: its description and its size in mm or inches.
QString rowText(const LabelHelper &row, bool millimetres);
// Letter and inches in the United States and Canada, A4 and mm elsewhere.
bool opensOnLetter(const QString &localeName);

struct Preview
{
    QRectF sheet;        // in the window, points
    QSizeF label;        // one tile
    QList<QRectF> tiles; // in the sheet, row by row
    int rows = 0, columns = 0;
    PrintGeometry geometry; // the browsed stock's own
};
// Where the preview puts the sheet and its tiles for `row`, from the bleed
// and rotation options of `current`.
Preview preview(const LabelHelper &row, const PrintGeometry &current);

} // namespace LabelTemplateChoice
