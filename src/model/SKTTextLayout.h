#pragma once
// Text layout of text boxes over Qt's text system: the text style of a box,
// and how much of the text fits its content rectangle.
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextOption>

class QTextDocument;
class SKTText;

namespace SKTTextLayout {

// The box's font: `fontFamily` (a missing family falls back to the
// system's substitute) at `fontSize` points (12 when none is set).
QFont fontForText(const SKTText &text);
// Left, centre, right for 0, 1, 2; justified for any other value.
Qt::Alignment alignmentForText(const SKTText &text);
// The CSS word of a `fontAlignment` value, by the same rule: "left",
// "center", "right", or "justify" for any other value.
QString alignmentWord(int fontAlignment);
// fontSize x lineSpacing in single precision; 0 when no fixed height applies.
double lineHeightForText(const SKTText &text);

// Fills `doc` with the box's text in its style (font, fixed line height,
// colour with the box's opacity, alignment), replacing what was there.
void fillDocument(QTextDocument &doc, const SKTText &text);

struct Result {
    int lineCount = 0;        // lines that fit
    double usedHeight = 0;    // height of those lines
};
// Lays the text out `container`.width wide; only whole lines that fit in
// `container`.height count.
Result layOut(QTextDocument &doc, const QSizeF &container);

// The one document every text box draws through; filled for one draw only.
QTextDocument &sharedDocument();

} // namespace SKTTextLayout
