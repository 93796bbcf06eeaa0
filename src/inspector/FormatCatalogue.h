#pragma once
// The Format tab's sections as data: the 48 sections in the order they are
// made and stacked, the kind words that classify selected graphics, and the
// rule that picks, orders and stacks the sections for a selection in an
// edition. Headless: the side bar builds its views from the answer.
#include "edition/EditionSettings.h"
#include "model/SKTGraphic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

struct FormatSection
{
    int number; // 1-based, catalogue order
    const char *title;
    const char *icon;
    const char *codeName; // dragAndDropCodeName
    int height;           // 0 reads as the default height
    QStringList kinds;    // typeArray
    QStringList typeCodes; // supportedAppArray ("All" matches every edition)
    const char *description;
};

namespace FormatCatalogue {

constexpr int kDefaultSectionHeight = 100;
constexpr int kHeaderHeight = 20;
constexpr int kEmptyHeaderHeight = 40;
// The wording of the border colour section while a line is selected.
constexpr const char *kLineColorTitle = "Color - Line";
constexpr const char *kLineColorDescription = "Controls color of selected line.";
constexpr const char *kNothingSelected = "Nothing selected.\nSelect an object to format.";

// The 48 sections.
std::span<const FormatSection> sections();
// The section with this code name (the last one), or null.
const FormatSection *sectionWithCodeName(const QString &codeName);

// The kind word of one graphic ("Text", "SectionCell" ... or "" for kinds
// the tab has no section for).
QString kindOf(const SKTGraphic &graphic);
// One kind per graphic, in selection order; {"Canvas"} for none.
QStringList selectionKinds(const SKTGraphicList &graphics);

struct Edition
{
    QString typeCode; // editionTypeCode; empty when the edition has none
    bool responsiveMode = false;
    int edition = EditionSettings::kNoEdition; // its number in the edition table
};

struct ShownSection
{
    const FormatSection *section;
    QString title;       // as shown (English; the view looks it up)
    QString description; // as stored
    int y;
    int height;
};

struct Layout
{
    QString header;
    int headerHeight = kHeaderHeight;
    QList<ShownSection> shown;
    // Header band, shown sections, and two header heights below the last.
    int documentHeight = 0;
    // Whether each catalogue section is used, in catalogue order.
    QList<bool> used;
};

// The sections shown for a selection whose graphics have `kinds` (one per
// graphic, selection order; empty for no selection) in `edition`.
Layout layout(const QStringList &kinds, const Edition &edition);
// The same for graphics.
Layout layoutForSelection(const SKTGraphicList &graphics, const Edition &edition);
// The current edition's settings as the catalogue reads them.
Edition currentEdition();

} // namespace FormatCatalogue
