#pragma once
// What the responsive writers read alike of a text graphic and a grid cell
// record: the two answer most properties under the same names and differ in
// a few (text, font, alignment, opacity, corner radius, bounds).
#include "model/SKTTextLayout.h"
#include "htmlgen/WriterSupport.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"

#include <QColor>
#include <algorithm>

namespace responsive {

// The published page's formatter: an unset text is written as nothing.
inline QString rfmt(QStringView fmt, std::initializer_list<FormatArg> args, NullText = NullText::Empty)
{
    return HtmlFormat::format(fmt, args, NullText::Empty);
}

inline bool isCellRecord(const SKTText &) { return false; }
inline bool isCellRecord(const myTextView &) { return true; }

inline QString textOf(const SKTText &g) { return g.textString().isNull() ? QString(QLatin1String("")) : g.textString(); }
inline QString textOf(const myTextView &c) { return c.text(); }
inline int fontSizeOf(const SKTText &g) { return int(g.fontSize()); }
inline int fontSizeOf(const myTextView &c) { return c.fontSize(); }
inline QString familyOf(const SKTText &g) { return g.fontFamily(); }
inline QString familyOf(const myTextView &c) { return c.familyName(); }
inline double alphaOf(const SKTText &g) { return g.opacity(); }
inline double alphaOf(const myTextView &c) { return c.alphaValue(); }
inline double radiusOf(const SKTText &g) { return g.cornerRadius(); }
inline double radiusOf(const myTextView &c) { return c.tableCellCornerRadius(); }
inline QRectF boundsOf(const SKTText &g) { return g.bounds(); }
inline QRectF boundsOf(const myTextView &c) { return QRectF(c.originX(), c.originY(), c.width(), c.height()); }

// The same word the canvas draws and the fixed writers write.
inline QString alignmentOf(const SKTText &g) { return SKTTextLayout::alignmentWord(g.fontAlignment()); }
inline QString alignmentOf(const myTextView &c)
{
    return c.textAlignment().isEmpty() ? QStringLiteral("left") : c.textAlignment();
}

inline int cellField(const myTextView &c, int (myTextView::*get)() const) { return (c.*get)(); }
inline int cellField(const SKTText &, int (myTextView::*)() const) { return SKTNone; }

inline void setContainsLinkFlag(myTextView &c, int v) { c.setContainsLinkFlag(v); }
inline void setContainsLinkFlag(SKTText &, int) {}

inline void populateMarginTypes(SKTText &g) { populateTextViewMarginType(g); }
inline void populateMarginTypes(myTextView &c) { populateTextViewMarginType(c); }

template <class R>
void setAllUnits(R &o, const QString &unit)
{
    o.setTopPaddingType(unit);
    o.setBottomPaddingType(unit);
    o.setLeftPaddingType(unit);
    o.setRightPaddingType(unit);
    o.setTopMarginType(unit);
    o.setBottomMarginType(unit);
    o.setLeftMarginType(unit);
    o.setRightMarginType(unit);
}

// The stacking number of a graphic; a cell record (not among the graphics)
// gets the count of graphics plus one.
inline int zStackOf(const SKTText &g, const WriterContext &ctx) { return ctx.stackingNumber(&g); }
inline int zStackOf(const myTextView &, const WriterContext &ctx) { return int(ctx.graphics.size()) + 1; }
template <class R>
int zOf(const R &o, const WriterContext &ctx)
{
    return o.manualLayerIndex() != 0 ? o.manualLayerIndex() : zStackOf(o, ctx);
}

template <class R>
QString templateNameOf(const R &o, const WriterContext &ctx)
{
    const QString name = WriterText::withoutPathExtension(o.templateName());
    return name.isEmpty() ? ctx.mainTemplateName : name;
}

inline int indexOfCell(const SKTTable &table, const myTextView &cell)
{
    const myTextViewList &cells = table.cellHelperArray();
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells.at(i).get() == &cell)
            return int(i);
    return 0;
}
inline int indexOfCell(const SKTTable &, const SKTText &) { return 0; }

// The page name as it prefixes classes and ids: letters, digits, "_" and
// "-" kept, anything else "_", so "my page" gives "my_page".
QString classPageName(const WriterContext &ctx);

// A colour string that is written as a colour (set, not "CLEAR0", "(null)").
inline bool isColour(const QString &hex)
{
    return !hex.isEmpty() && hex != QLatin1String("CLEAR0") && hex != QLatin1String("(null)");
}
// "background-color:rgba(r,g,b,a);" of six hex digits.
QString rgbaOf(const QString &hex, double alpha);
// A unit type as written: unset or empty as "%".
inline QString unitOrPercent(const QString &unit) { return WriterText::isBlank(unit) ? QStringLiteral("%") : unit; }

} // namespace responsive
