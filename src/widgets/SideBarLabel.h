#pragma once
// The texts beside the icons of the side-bar lists, as rich text that keeps
// every space and line break: a bold black word, one space, and smaller
// grey text.
#include <QFont>
#include <QString>

namespace SideBarLabel {

// Palette entry: title, description and a trailing space.
QString paletteText(const QString &title, const QString &description);
// Layer row: the kind word and the two lines after it.
QString layerText(const QString &kindWord, const QString &details);
// The palette's "Drag and drop to add" line.
QFont headerFont();

} // namespace SideBarLabel
