/*
 * Finds the pieces of a web form that belong together by scanning the graphics list on each call,
 * with nothing cached. Only text graphics take part: every query passes over null entries and
 * other kinds through isText before reading an entry's tags. Selection and realignment both build
 * on findMatchingOption and accept its answer only when it is a radio button or checkbox.
 */
#include "model/FormPartners.h"

#include "model/SKTText.h"

#include <algorithm>

namespace FormPartners {

namespace {
const QString kLabel = QStringLiteral("textLabel");
} // namespace

bool isText(const SKTGraphicPtr &graphic)
{
    return graphic && dynamic_cast<const SKTText *>(graphic.get());
}

QString textOf(const SKTGraphic &graphic)
{
    const auto *text = dynamic_cast<const SKTText *>(&graphic);
    return text ? text->textString() : QString();
}

bool isOptionMarker(const SKTGraphic &g)
{
    return g.formType() == QLatin1String("radio") || g.formType() == QLatin1String("checkbox");
}

SKTGraphicPtr findMatchingOption(const SKTGraphicList &graphics, const SKTGraphic &graphic)
{
    for (const SKTGraphicPtr &g : graphics) {
        // Identity is by address, so a graphic never matches itself; with several candidates the
        // front-most wins.
        if (g.get() != &graphic && isText(g) && g->formTag() == graphic.formTag()
            && g->formOptionTag() == graphic.formOptionTag())
            return g;
    }
    return {};
}

SKTGraphicPtr grabRadioLabel(const SKTGraphicList &graphics, const SKTGraphic &graphic)
{
    for (const SKTGraphicPtr &g : graphics) {
        if (isText(g) && g->formTag() == graphic.formTag() && g->formOptionTag() == kNoOption && g->formType() == kLabel)
            return g;
    }
    return {};
}

bool formTagHasType(const SKTGraphicList &graphics, const SKTGraphic &graphic, const QString &formType)
{
    return std::any_of(graphics.begin(), graphics.end(), [&](const SKTGraphicPtr &g) {
        return isText(g) && g->formTag() == graphic.formTag() && g->formType() == formType;
    });
}

bool isThisMultipleChoiceLabel(const SKTGraphicList &graphics, const SKTGraphic &graphic)
{
    return formTagHasType(graphics, graphic, QStringLiteral("radio"))
        || formTagHasType(graphics, graphic, QStringLiteral("checkbox"));
}

int findLastOptionTag(const SKTGraphicList &graphics, int formTag)
{
    bool any = false;
    int highest = 0;
    for (const SKTGraphicPtr &g : graphics) {
        if (isText(g) && g->formTag() == formTag) {
            // The first tag found replaces the starting 0, so negative tags count: tags 1 and 3
            // give 4, a lone -99 gives -98.
            highest = any ? std::max(highest, g->formOptionTag()) : g->formOptionTag();
            any = true;
        }
    }
    return any ? highest + 1 : 1;
}

SKTGraphicPtr findLastOptionTextView(const SKTGraphicList &graphics, int formTag)
{
    SKTGraphicPtr last;
    for (const SKTGraphicPtr &g : graphics) {
        // On equal tags the later one in the list wins. The question label, at -99, comes back
        // only when no label of the form has a higher tag.
        if (isText(g) && g->formTag() == formTag && g->formType() == kLabel
            && (!last || g->formOptionTag() >= last->formOptionTag()))
            last = g;
    }
    return last;
}

QList<int> withPartnerMarkers(const SKTGraphicList &graphics, const QList<int> &selection)
{
    QList<int> out = selection;
    for (int index : selection) {
        if (index < 0 || index >= graphics.size() || !isText(graphics.at(index)))
            continue;
        const SKTGraphicPtr partner = findMatchingOption(graphics, *graphics.at(index));
        // Free texts share one pair of tags as well, so a match counts only if it is a marker.
        if (!partner || !isOptionMarker(*partner))
            continue;
        const int p = int(graphics.indexOf(partner));
        // The partner may be selected already, or be shared by two selected graphics.
        if (p >= 0 && !out.contains(p))
            out.append(p);
    }
    return out;
}

bool reAlignFormOptions(const SKTGraphicList &graphics)
{
    bool moved = false;
    for (const SKTGraphicPtr &label : graphics) {
        if (!isText(label) || label->formType() != kLabel)
            continue;
        const SKTGraphicPtr marker = findMatchingOption(graphics, *label);
        if (!marker || !isOptionMarker(*marker))
            continue;
        const QRectF l = label->bounds(), m = marker->bounds();
        // A label at 100, 50 puts its marker at 70, 58; the marker keeps its own size.
        const QRectF placed(l.x() - 30, l.y() + 8, m.width(), m.height());
        if (placed != m) {
            marker->setBounds(placed);
            moved = true;
        }
    }
    return moved;
}

} // namespace FormPartners
