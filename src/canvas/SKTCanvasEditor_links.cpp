// What the link, tooltip and layer-index popovers write, and the commands
// that act on an object remembered by menu validation.
#include "canvas/SKTCanvasEditor.h"

#include "canvas/SKTCanvasTargets.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"

#include <climits>
#include <cmath>

// The touch point is truncated to whole units, turned into a row and a column, and the cell is
// looked up from those. The result can be null, so callers must test it.
myTextViewPtr SKTCanvasEditor::cellUnderLastTouch(const SKTTable &table) const
{
    const int x = int(std::trunc(m_lastTouchPoint.x()));
    const int y = int(std::trunc(m_lastTouchPoint.y()));
    return table.grabSelectedTableCellHelper(table.grabRowSpot(x, y), table.grabColumnSpot(x, y));
}

QString SKTCanvasEditor::firstLine(const QString &text)
{
    // Only a line feed ends the line; text without one comes back whole.
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    return br < 0 ? text : text.left(br);
}

QString SKTCanvasEditor::cleanedLink(const QString &text)
{
    // Trimming comes first, so outer spaces are not turned into %20 and a leading line break does
    // not leave an empty link. For example, " a b" followed by a second line becomes "a%20b".
    QString link = text.trimmed();
    link.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return firstLine(link);
}

// Reads optional white space, one sign and then digits, and stops at the first other character: "
// -12px" gives -12. Text without leading digits gives 0.
int SKTCanvasEditor::leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    long long value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Tested after each digit, so the accumulator cannot overflow however long the input is;
        // values too large are clamped to the int limits.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

void SKTCanvasEditor::saveLink(const LinkFields &f)
{
    UndoStep step(*this, QStringLiteral("Set Link"));
    // What is written depends on the kind of object: text takes all five fields, an image all but
    // the link type, a table passes them to one cell, and a slideshow takes only the link. Other
    // kinds are skipped.
    for (const SKTGraphicPtr &g : selectedGraphics()) {
        if (dynamic_cast<SKTText *>(g.get())) {
            g->setLink(f.link);
            g->setLinkOption(f.linkOption);
            g->setLinkType(f.linkType);
            g->setOnClickShowString(f.onClickShowString);
            g->setOnClickHideString(f.onClickHideString);
        } else if (dynamic_cast<SKTImage *>(g.get())) {
            g->setLink(f.link);
            g->setLinkOption(f.linkOption);
            g->setOnClickShowString(f.onClickShowString);
            g->setOnClickHideString(f.onClickHideString);
        } else if (auto *table = dynamic_cast<SKTTable *>(g.get())) {
            // The cell that was right-clicked, not the table.
            const myTextViewPtr cell = cellUnderLastTouch(*table);
            if (!cell)
                continue;
            cell->setLink(f.link);
            cell->setOnClickShowString(f.onClickShowString);
            cell->setOnClickHideString(f.onClickHideString);
            // A picture inside the cell carries its own link, so it is given the cell's new one to
            // keep the two alike.
            if (const TransformViewPtr image = table->grabSelectedImageAtSpot(cell->rowSpot(), cell->columnSpot()))
                image->setLink(cell->link());
            cell->setLinkOption(f.linkOption);
            cell->setLinkType(f.linkType);
        } else if (dynamic_cast<SKTSlideshow *>(g.get())) {
            // The slideshow comes from the remembered target, checked against the current
            // graphics, and not from the loop's object.
            const auto show = SKTCanvasTargets::live(m_targets->selectedSlideshow, graphics());
            if (!show)
                continue;
            // The index is checked against the array and the entry against null, so an empty
            // slideshow is left unchanged.
            const int index = show->currentImageIndex();
            if (index >= 0 && index < show->imageArray().size() && show->imageArray().at(index))
                show->imageArray().at(index)->setLink(f.link);
        }
    }
}

void SKTCanvasEditor::saveTooltip(const QString &text)
{
    const QString alt = firstLine(text);
    UndoStep step(*this, QStringLiteral("Set Tooltip"));
    // Only images receive the text; other selected objects are passed over.
    for (const SKTGraphicPtr &g : selectedGraphics())
        if (dynamic_cast<SKTImage *>(g.get()))
            g->setAltText(alt);
}

void SKTCanvasEditor::saveLayerIndex(const QString &text)
{
    // Input without a number sets index 0, and an oversized one is clamped by leadingInteger().
    const int index = leadingInteger(firstLine(text));
    UndoStep step(*this, QStringLiteral("Set Layer Index"));
    for (const SKTGraphicPtr &g : selectedGraphics())
        g->setManualLayerIndex(index);
}

void SKTCanvasEditor::setClickToEnlarge()
{
    const auto image = SKTCanvasTargets::live(m_targets->selectedImage, graphics());
    if (!image)
        return;
    UndoStep step(*this, QStringLiteral("Click to Enlarge"));
    // A toggle: 1 becomes 0, and any other value becomes 1.
    image->setImageEnlargeFlag(image->imageEnlargeFlag() == 1 ? 0 : 1);
}

void SKTCanvasEditor::setClickToEnlargeStyle(int style)
{
    UndoStep step(*this, QStringLiteral("Click to Enlarge"));
    for (const SKTGraphicPtr &g : selectedGraphics()) {
        if (auto *image = dynamic_cast<SKTImage *>(g.get())) {
            // Choosing a style also switches enlarging on, so the style takes effect without a
            // separate command.
            image->setImageEnlargeFlag(1);
            image->setBackdropLightingFlag(style);
        }
    }
}

void SKTCanvasEditor::disableClickToEnlarge()
{
    UndoStep step(*this, QStringLiteral("Click to Enlarge"));
    // Only the enlarge flag is cleared; the backdrop style stays stored on the image.
    for (const SKTGraphicPtr &g : selectedGraphics())
        if (auto *image = dynamic_cast<SKTImage *>(g.get()))
            image->setImageEnlargeFlag(0);
}

void SKTCanvasEditor::automateSlideShow()
{
    // Acts on the slideshow remembered by menu validation, whatever is selected now; if it is no
    // longer available, no undo step is opened.
    const auto show = SKTCanvasTargets::live(m_targets->selectedSlideshow, graphics());
    if (!show)
        return;
    UndoStep step(*this, QStringLiteral("Auto Scrolling"));
    show->setSlideShowAutomaticFlag(show->slideShowAutomaticFlag() == 1 ? 0 : 1);
}
