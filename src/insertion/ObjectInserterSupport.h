#pragma once
// Helpers shared by the ObjectInserter_*.cpp files.
#include "model/SKTGraphic.h"
#include "model/myTextView.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cmath>

class SKTDocument;
class SKTText;

namespace insertion {

// Opens one undo group for the outermost operation of a document; nested
// operations join it. The outermost guard also keeps the bounds, cells and
// pictures of the graphics already on the page: what the operation changes
// of them (pushes, growth, realignment, pictures) is undone from that
// snapshot in one action, and the document records only the inserts
// (InsertScope). Table bounds set back through the table would refit its
// cells, so a snapshot is the one exact way back.
class UndoStepGuard
{
public:
    explicit UndoStepGuard(SKTDocument *document);
    ~UndoStepGuard();
    UndoStepGuard(const UndoStepGuard &) = delete;
    UndoStepGuard &operator=(const UndoStepGuard &) = delete;

private:
    SKTDocument *m_document;
};

// Keeps a cell's text before an operation changes it, for its undo.
void noteCellText(const SKTDocument *doc, const myTextViewPtr &cell);

// Lets the document record an insert or removal inside an operation.
class InsertScope
{
public:
    explicit InsertScope(SKTDocument *document);
    ~InsertScope();
    InsertScope(const InsertScope &) = delete;
    InsertScope &operator=(const InsertScope &) = delete;

private:
    SKTDocument *m_document;
    bool m_reenabled = false;
};

// The dictionaries built during the current outermost operation (each with
// its "className"), for those who want to see them.
QList<PropertyDictionary> builtDictionaries(const SKTDocument &doc);
// A graphic of `className` from `dict`, recorded as built.
SKTGraphicPtr makeGraphic(const SKTDocument *doc, const QString &className, const PropertyDictionary &dict);

// The keys every table, section and section template starts from.
PropertyDictionary tableKeys(const QRectF &rect, int columns, int rows, int padding, const QList<myTextViewPtr> &cells,
                             const QString &borderStyle, int borderWidth,
                             const QString &borderHexColor = QStringLiteral("000000"));

// Value forms.
QVariant archivedColor(const QString &hex);
QString fmtInt(qint64 v);
QString fmtFloat(double v);
QString rectString(const QRectF &r);
// The look a new text-bearing graphic starts from: its type size and border
// style in Helvetica Neue, no shadow and no link.
void insertTextLook(PropertyDictionary &d, const QString &fontSize, const QString &borderStyle, double opacity = 1.0);
// "1" for "center", "2" for "right", "0" for anything else.
QString alignmentCode(const QString &word);
bool responsive();
// Grows a new text box downward, by at most `room`, to the least whole
// height that shows all its text; a box whose text shows stays as it is.
void growToShowText(SKTText &box, double room);
// What a box of `page` growing downward by `growth` pushes: every object it
// would come to cover moves down by as much, keeping its distance, and so on
// for what those would cover; an object it does not reach stays. The growth
// is cut so that nothing pushed leaves a canvas `canvasHeight` high and so
// that it stops at the top of a locked object.
struct GrowthPush
{
    double growth = 0;
    SKTGraphicList pushed;
};
GrowthPush pushedByGrowth(const SKTGraphicList &page, const SKTGraphic &box, double growth, double canvasHeight);
// The folder of the page's pictures: its page path without the extension;
// empty for a page that has none.
QString pageFolder(const SKTDocument &doc);
// The integer part, cut toward zero.
inline int whole(double v)
{
    return int(v < 0 ? -std::floor(-v) : std::floor(v));
}

} // namespace insertion
