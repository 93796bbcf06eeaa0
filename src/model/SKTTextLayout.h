#pragma once
// Text layout of text boxes over Qt's text system: the text style of a box,
// and how much of the text fits its content rectangle.
#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextOption>
#include <optional>

class QPainter;
class QRectF;
class QTextBlock;
class QTextDocument;
class SKTText;

namespace SKTTextLayout {

// The box's font: `fontFamily` (a missing family falls back to the
// system's substitute) at `fontSize` points (12 when none is set), with
// its letters kept as keepingLetters keeps them.
QFont fontForText(const SKTText &text);
// `font` set to draw every letter with the glyph the font's character map
// gives it: no ligatures (kerning stays), and no shaping at all for a face
// whose shaping swaps glyphs all the same. A PDF maps a glyph back to one
// character, so a ligature or a swapped glyph would lose letters from the
// text a job holds. Any thread.
QFont keepingLetters(QFont font);
// Left, centre, right for 0, 1, 2; justified for any other value.
Qt::Alignment alignmentForText(const SKTText &text);
// The CSS word of a `fontAlignment` value, by the same rule: "left",
// "center", "right", or "justify" for any other value.
QString alignmentWord(int fontAlignment);
// fontSize x lineSpacing in single precision; 0 when no fixed height applies.
double lineHeightForText(const SKTText &text);

// True when the text holds nothing but spaces and line breaks.
bool isBlankText(const QString &text);
// The padding a fixed-layout page gives a text box of `boxHeight` around its
// text: a tenth of the height or so, at most 10 pixels; none for blank text.
int publishedPadding(const QString &text, double boxHeight);
// The colour a six-digit hex string names, or nothing for any other string
// ("CLEAR0", empty, malformed): a page shows no background for those.
std::optional<QColor> colorOfHex(const QString &hex);

// Fills `doc` with the box's text in its style (font, fixed line height,
// colour with the box's opacity, alignment), replacing what was there.
void fillDocument(QTextDocument &doc, const SKTText &text);
// The same with the text's colour at `alpha`.
void fillDocument(QTextDocument &doc, const SKTText &text, double alpha);

struct Result {
    int lineCount = 0;        // lines that fit
    double usedHeight = 0;    // height of those lines
    bool overflows = false;   // text that is not blank follows the last line that fits, or a
                              // word of a line that fits is wider than the box
};
// The foot of line `line` of `block` in a laid-out `doc`: the foot of its
// slot where the block's lines have a fixed height, else the top of the
// line after it (the block's foot for its last line). A line fits a height
// its foot does not pass.
double lineFoot(const QTextDocument &doc, const QTextBlock &block, int line);
// Lays the text out `container`.width wide; only whole lines that fit in
// `container`.height count.
Result layOut(QTextDocument &doc, const QSizeF &container);

// The box's text filled and laid out as fillDocument and layOut do, kept
// for the next paint of the same text in the same style and container (a
// canvas repaint lays out only what changed). Main thread only; the
// document stays valid until the next call.
struct Laid {
    const QTextDocument *document = nullptr;
    Result fit;
};
Laid laidOutText(const SKTText &text, double alpha, const QSizeF &container);
// Layouts kept now (for tests).
int laidOutTextCount();

// Draws the laid-out `doc` at the painter's origin, inside `clip` only:
// the lines that fit its height (their foot less than a point below its
// foot, as a foot set at the whole points the lines use leaves them), and
// of those the glyphs wholly between its sides. Nothing else is drawn, not
// even under a clip, so that a PDF's text holds just the letters its paper
// shows.
void drawInside(QPainter *painter, const QTextDocument &doc, const QRectF &clip);

} // namespace SKTTextLayout
