#pragma once
// What every popover of a window shares: where it opens (beside its anchor,
// never past the screen's usable area) and what it gives back when it
// closes (the keyboard focus to the widget that had it; a menu key pressed
// in it closes it and goes on to the window's menus).
#include <QPoint>
#include <QRect>

class QWidget;

namespace PopoverPlace {

// The top-left corner of a popover of `size` beside `anchor` (global
// coordinates): on the anchor's left edge, vertically centred on it; where
// `room` has no space on the left, on its right edge; moved into `room`.
QPoint beside(const QSize &size, const QRect &anchor, const QRect &room);

// `wanted` (global) moved so that it lies inside `room` where it fits.
QPoint keptInside(const QRect &wanted, const QRect &room);

// The usable area of the screen under `anchor` (global), else of
// `fallback`'s screen, else of the primary screen.
QRect roomAt(const QRect &anchor, const QWidget *fallback = nullptr);

// Gives the focus back and passes menu keys on for `popover` from its
// next showing on; once per popover.
void returnFocusOnClose(QWidget *popover);

// Starts noting where the user works in each window, so that the first
// popover a panel button opens can give the focus back there too; call it
// before the window is shown.
void noteWorkFocus();

} // namespace PopoverPlace
