#pragma once
// The six colours the inspector shows for the selection (shape, text, hover
// background, hover text, canvas, border), taken from the selected
// graphics. Reading them never changes a graphic.
#include "model/SKTGraphic.h"

#include <QColor>

struct SelectedColors
{
    QColor shape = Qt::transparent;
    QColor text = Qt::transparent;
    QColor hover = Qt::transparent;
    QColor hoverText = Qt::transparent;
    QColor canvas = Qt::white;
    QColor border = Qt::transparent;
};

namespace InspectorSelectedColors {

// The colour of a stored hex string: clear for "CLEAR0", empty or none.
QColor colorOfHexString(const QString &hex);
// `current` with the colours of each graphic of `graphics` in turn (the last
// one wins); the canvas colour stays.
SelectedColors refreshSelectedColors(const SKTGraphicList &graphics, SelectedColors current);

} // namespace InspectorSelectedColors
