#pragma once
// The ties between the pieces of a web form on a page: a field, its label and
// the options of a question are separate text graphics tied only by
// formTag and formOptionTag. These queries walk the page's graphics in page
// order (index 0, the front-most, first) and are shared by the canvas
// commands and the page generator.
#include "model/SKTGraphic.h"

#include <QList>

class SKTText;

namespace FormPartners {

// Option tags with a fixed meaning.
constexpr int kNoOption = -99;     // question label, free label, field
constexpr int kEmailOption = -11;  // the sender's e-mail field
constexpr int kBotOption = -22;    // bot checker question and answer

bool isText(const SKTGraphicPtr &graphic);
bool isOptionMarker(const SKTGraphic &graphic); // form type "radio" or "checkbox"
// The text of a text graphic; empty for any other graphic.
QString textOf(const SKTGraphic &graphic);

// The first other text graphic with the same form tag and option tag, or null.
SKTGraphicPtr findMatchingOption(const SKTGraphicList &graphics, const SKTGraphic &graphic);
// The question label (option tag -99, form type "textLabel") of the graphic's form tag.
SKTGraphicPtr grabRadioLabel(const SKTGraphicList &graphics, const SKTGraphic &graphic);
// Whether some text graphic with the graphic's form tag is a radio button or checkbox.
bool isThisMultipleChoiceLabel(const SKTGraphicList &graphics, const SKTGraphic &graphic);
// Whether some text graphic with the graphic's form tag has form type `formType`.
bool formTagHasType(const SKTGraphicList &graphics, const SKTGraphic &graphic, const QString &formType);
// Highest option tag of `formTag` plus 1 (1 when no text carries the tag).
int findLastOptionTag(const SKTGraphicList &graphics, int formTag);
// The "textLabel" of `formTag` with the highest option tag, or null.
SKTGraphicPtr findLastOptionTextView(const SKTGraphicList &graphics, int formTag);
// Indexes of the option markers (radio, checkbox) partnering the selected
// graphics, added to `selection` (kept in its order, no repeats).
QList<int> withPartnerMarkers(const SKTGraphicList &graphics, const QList<int> &selection);
// Puts every option marker 30 left of and 8 below its option label; answers
// whether anything moved.
bool reAlignFormOptions(const SKTGraphicList &graphics);

} // namespace FormPartners
