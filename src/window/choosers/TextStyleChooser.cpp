/*
 * Stacks one text swatch per preset in a column and emits the preset's list index on a click. The
 * sheet's height follows the lowest swatch, with a fixed minimum.
 */
#include "window/choosers/TextStyleChooser.h"

#include "edition/ShapeSelectionView.h"
#include "window/choosers/ShapeChooser.h"

#include <cmath>

TextStyleChooser::TextStyleChooser(const QList<std::shared_ptr<ShapeSelectionView>> &presets, QWidget *parent)
    : FlippedNSView(parent)
{
    setObjectName(QStringLiteral("textStyleChooser"));
    int bottom = 0;
    for (int i = 0; i < presets.size(); ++i) {
        // A null preset keeps its slot, since the position below is computed from i.
        if (!presets.at(i))
            continue;
        const ShapeSelectionView &preset = *presets.at(i);
        const int w = int(std::trunc(preset.frame().width()));
        const int h = int(std::trunc(preset.frame().height()));
        auto *swatch = new ChooserSwatch(i, this);
        swatch->setObjectName(QStringLiteral("textStyleSwatch%1").arg(i));
        // Each offset uses the swatch's own height, so the even gap relies on equal heights: with
        // h = 40, index 2 starts at 45 * 2 + 5 = 95.
        swatch->setGeometry(0, (h + kGap) * i + kGap, w, h);
        if (preset.font())
            swatch->setFont(*preset.font());
        swatch->setText(preset.textString());
        swatch->setTextColor(preset.textColor().isValid() ? preset.textColor() : QColor(Qt::black));
        swatch->setBackground(preset.fillColor());
        connect(swatch, &QAbstractButton::clicked, this, [this, i] { Q_EMIT chosen(i); });
        m_swatches.append(swatch);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1.
        bottom = std::max(bottom, swatch->geometry().bottom() + 1);
    }
    // More styles than the sheet shows make it taller; the sheet scrolls.
    setFixedSize(kWidth, std::max(kHeight, bottom + kGap));
}
