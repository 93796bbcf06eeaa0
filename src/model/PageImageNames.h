#pragma once
// The image names of a page, counted: how many images of the page (and of
// `extraImages`) carry each name, collected as the naming rules collect the
// images of a page. A name counted twice or more is in use by another image.
#include "model/SKTDocument.h"

#include <QHash>
#include <QString>

namespace PageImageNames {

QHash<QString, int> nameCounts(const SKTDocument &doc, const SKTImageHolderList &extraImages);

} // namespace PageImageNames
