// The ready-made address boxes of personalised designs: the full-address
// block of merge tags dropped from the palette, and the label editions'
// "Enter address here" placeholder.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/EditionSettings.h"

using namespace insertion;

const QString ObjectInserter::kFullAddressTags =
    QStringLiteral("[FIRST_NAME] [LAST_NAME]\n[JOB_TITLE]\n[COMPANY_NAME]\n[STREET]\n[CITY] [STATE] [ZIPCODE]");
const QString ObjectInserter::kLabelPlaceholderText = QStringLiteral("Enter address here");

TextBoxRequest ObjectInserter::addressBoxRequest(const QPointF &point, const QString &text, const QString &alignment)
{
    // Sized from the default canvas, which the print editions take from
    // the current print stock: one box fills most of a label.
    const EditionSettings &e = EditionSettings::shared();
    const int W = e.defaultCanvasWidth;
    const int H = e.defaultCanvasHeight;
    TextBoxRequest s;
    s.text = text;
    s.frame = QRectF(point, QSizeF(whole(0.75 * W), whole(0.6 * H)));
    s.groupNumber = -99;
    // Single precision, as the font size was always computed: 288 gives 10.
    s.font = {QStringLiteral("Helvetica Neue"), double(whole(double(float(W) / 500.0f * 18.0f)))};
    s.textHex = QStringLiteral("000000");
    s.backgroundHex = QStringLiteral("CLEAR0");
    s.alignment = alignment;
    return s;
}

SKTGraphicPtr ObjectInserter::addFullAddress_drag(const QPointF &point)
{
    return addTextBox(addressBoxRequest(point, kFullAddressTags, QStringLiteral("left")));
}

SKTGraphicPtr ObjectInserter::addLabelPlaceholder_drag(const QPointF &point)
{
    return addTextBox(addressBoxRequest(point, kLabelPlaceholderText, QStringLiteral("center")));
}
