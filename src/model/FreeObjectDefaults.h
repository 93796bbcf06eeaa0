#pragma once
// What an inserter gives every new object that stands freely on the page: in
// no group, section, slide show or form, with pixel paddings and margins at
// level "None", owned by the page it is made for and selectable there.
#include <QString>

class SKTGraphic;

void giveFreeObjectDefaults(SKTGraphic &g, const QString &templateName);
