// Lines, arrows and branches of a text box or shape.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTLine.h"
#include "model/SKTPropertyForms.h"
#include "model/SKTText.h"
#include "platform/Alert.h"

#include <cmath>

using namespace insertion;

namespace {

// The result keeps the selection's order and skips whatever is not an SKTLine. The pointers own
// nothing, so they hold good only while something else keeps the graphics alive.
QList<SKTLine *> selectedLines(const SKTGraphicList &selection)
{
    QList<SKTLine *> lines;
    for (const SKTGraphicPtr &g : selection) {
        if (auto *l = dynamic_cast<SKTLine *>(g.get()))
            lines.append(l);
    }
    return lines;
}
} // namespace

SKTGraphicPtr ObjectInserter::addTrueLine(const QPointF &begin, const QPointF &end, const QString &hex,
                                          const QString &style, double width, bool beginArrow, bool endArrow,
                                          int groupNumber)
{
    UndoStepGuard step(m_document);
    PropertyDictionary d;
    d.insert(QStringLiteral("beginPoint"), SKTForms::stringFromPoint(begin));
    d.insert(QStringLiteral("endPoint"), SKTForms::stringFromPoint(end));
    d.insert(QStringLiteral("opacity"), fmtFloat(1.0));
    d.insert(QStringLiteral("borderWidth"), width);
    d.insert(QStringLiteral("slideShowNumber"), QStringLiteral("-99"));
    d.insert(QStringLiteral("groupNumber"), fmtInt(groupNumber));
    d.insert(QStringLiteral("borderColor"), archivedColor(hex));
    d.insert(QStringLiteral("borderHexColorString"), hex);
    d.insert(QStringLiteral("borderStyle"), style);
    d.insert(QStringLiteral("drawBeginArrow"), beginArrow ? QStringLiteral("1") : QStringLiteral("0"));
    d.insert(QStringLiteral("drawEndArrow"), endArrow ? QStringLiteral("1") : QStringLiteral("0"));
    SKTGraphicPtr g = makeGraphic(m_document, QStringLiteral("SKTLine"), d);
    if (g)
        g->setSectionNumber(SKTNone);
    insertFront(g);
    return g;
}

SKTGraphicPtr ObjectInserter::addLine(const QString &style)
{
    // The new line is the diagonal of a 200 by 200 square: an origin of (100, 50) gives an end at
    // (300, 250). Only the begin end carries an arrow.
    const QPointF o = calculateOriginPoint();
    const int x = whole(o.x());
    const int y = whole(o.y());
    return addTrueLine(QPointF(x, y), QPointF(x + 200, y + 200), QStringLiteral("555555"), style, 10, true, false,
                       SKTNone);
}

void ObjectInserter::setArrows(bool start, bool on)
{
    for (SKTLine *l : selectedLines(selectedGraphics())) {
        if (start)
            l->setDrawBeginArrow(on);
        else
            l->setDrawEndArrow(on);
    }
}

bool ObjectInserter::showDrawStartArrow() const
{
    // The show methods ask whether at least one selected line would change. With one line that has
    // a begin arrow and one that lacks it, both the draw and the hide command are offered.
    return anySelectedLineArrow(true, false);
}

bool ObjectInserter::showHideStartArrow() const
{
    return anySelectedLineArrow(true, true);
}

bool ObjectInserter::showDrawEndArrow() const
{
    return anySelectedLineArrow(false, false);
}

bool ObjectInserter::showHideEndArrow() const
{
    return anySelectedLineArrow(false, true);
}

// The drawn argument is the state looked for, so false finds a line without the arrow. A selection
// without lines gives false.
bool ObjectInserter::anySelectedLineArrow(bool start, bool drawn) const
{
    for (SKTLine *l : selectedLines(selectedGraphics()))
        if ((start ? l->drawBeginArrow() : l->drawEndArrow()) == drawn)
            return true;
    return false;
}

bool ObjectInserter::arrowOptionsShown() const
{
    const SKTGraphicList sel = selectedGraphics();
    // Equal sizes mean that each selected graphic passed the line filter. Without the empty test,
    // 0 == 0 would show the options with nothing selected.
    return !sel.isEmpty() && selectedLines(sel).size() == sel.size();
}

bool ObjectInserter::addBranchShown() const
{
    if (!EditionSettings::shared().showAddBranchCommand)
        return false;
    const SKTGraphicList sel = selectedGraphics();
    if (sel.isEmpty())
        return false;
    for (const SKTGraphicPtr &g : sel)
        if (!dynamic_cast<const SKTText *>(g.get()))
            return false;
    return true;
}

bool ObjectInserter::multiplyNewShapes()
{
    if (addBranchShown())
        return true;
    Alert::run(QStringLiteral("Nothing Selected"), QStringLiteral("Please select a text box or shape to generate branch"),
               {QStringLiteral("OK")});
    return false;
}

QRectF ObjectInserter::generateNewRect(const QRectF &r)
{
    // Doubles the size around the same centre: (100, 100) with size 80 by 40 becomes (60, 80) with
    // size 160 by 80, and both are centred on (140, 120).
    const int w2 = whole(2 * r.width());
    const int h2 = whole(2 * r.height());
    return QRectF(whole(r.x() - (w2 - r.width()) / 2), whole(r.y() - (h2 - r.height()) / 2), w2, h2);
}

double ObjectInserter::DegreesToRadians(double degrees)
{
    return degrees * 3.141592653589793 / 180;
}

void ObjectInserter::addMultipleShapesSelected(const BranchSettings &settings)
{
    // The last text box in the selection wins. It is remembered in m_styleTextbox, so a later call
    // with no text box selected can multiply the same one again.
    for (const SKTGraphicPtr &g : selectedGraphics()) {
        if (auto text = std::dynamic_pointer_cast<SKTText>(g))
            m_styleTextbox = text;
    }
    // The lock keeps the style box alive to the end, also while it is out of the document between
    // removal and insertion below. A count under 1 must stop here because the angle step divides
    // by it.
    const std::shared_ptr<SKTText> style = m_styleTextbox.lock();
    // With nothing selected before and now, there is nothing to multiply.
    if (!style || !isOnPage(style.get()) || settings.count < 1)
        return;
    UndoStepGuard step(m_document);
    const int n = settings.count;

    QString fill = DataCentre::asHexString(style->fillColor());
    if (!style->fillColor().isValid() || style->fillColor().alpha() == 0 || fill.isNull())
        fill = QStringLiteral("CLEAR0");
    const QString text = DataCentre::asHexString(style->fontColor());
    FontSpec font{style->fontFamily(), double(style->fontSize())};
    if (font.family.isEmpty() || font.pointSize <= 0)
        font = FontSpec{QStringLiteral("Helvetica Neue"), 15};

    const QRectF R = generateNewRect(style->bounds());
    TextBoxRequest halo;
    halo.text = QStringLiteral(" ");
    halo.link = QStringLiteral("");
    halo.frame = R;
    halo.backgroundHex = fill;
    halo.opacity = 0.5f;
    halo.textHex = text;
    halo.font = font;
    halo.cornerRadius = whole(2 * style->cornerRadius());
    addTextBox(halo);

    // The spread is divided by n and not by n - 1, so a full circle does not put the last branch
    // on the first: 360 with 4 branches gives 0, 90, 180 and 270 degrees.
    const float step_ = float(DegreesToRadians(settings.spread / n));
    const double cx = R.x() + R.width() / 2;
    const double cy = R.y() + R.height() / 2;
    // n / 10 is an integer division, so the radius grows in jumps: up to 19 branches use the
    // distance once, 20 to 29 use it twice.
    const double r = std::max(1, n / 10) * settings.distance;
    const QRectF sb = style->bounds();
    for (int i = 0; i < n; ++i) {
        const float a = float(i) * step_;
        const QPointF end(whole(std::cos(a) * r + cx), whole(std::sin(a) * r + cy));
        addTrueLine(QPointF(cx, cy), end, QStringLiteral("555555"), settings.lineType, 10, false, false, SKTNone);
        const int w = whole(sb.width() * settings.size);
        const int h = whole(sb.height() * settings.size);
        TextBoxRequest copy;
        copy.text = QStringLiteral(" ");
        copy.link = QStringLiteral("");
        // Centres the copy on the line's outer end. The halves are integers, so a width of 75
        // moves the box by 37.
        copy.frame = QRectF(whole(end.x()) - w / 2, whole(end.y()) - h / 2, w, h);
        copy.backgroundHex = fill;
        copy.textHex = text;
        copy.font = font;
        copy.cornerRadius = whole(style->cornerRadius() * settings.size);
        addTextBox(copy);
    }
    // The style box comes to the front.
    const int index = m_document->indexOfGraphic(style.get());
    // Index 0 is already the front, so only a box further back is taken out and put in again.
    if (index > 0) {
        InsertScope recorded(m_document);
        m_document->removeGraphicAtIndex(index);
        m_document->insertGraphic(style, 0);
    }
}
