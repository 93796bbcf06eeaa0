// Sections and section templates of responsive pages, and the question
// before selected sections are deleted with their members.
#include "insertion/ObjectInserter.h"
#include "insertion/ObjectInserterSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "platform/Alert.h"

#include <QFont>
#include <cmath>

using namespace insertion;

namespace {
// Holds what the cells of sections and section templates have in common. The callers add the text,
// the border line and width, and the grid columns of the small, medium and large sizes. The row is
// fixed at 0 because both kinds are made with a single row; column counts from zero.
myTextViewPtr newSectionCell(int column)
{
    auto c = std::make_shared<myTextView>();
    c->setRowSpot(0);
    c->setColumnSpot(column);
    c->textView().setFont(QFont(QStringLiteral("Actor"), 14));
    c->setAlphaValue(1.0);
    c->setShadowFlag(false);
    c->setTextColorString(QStringLiteral("4f4c4c"));
    c->setTextHexColorString(QStringLiteral("4f4c4c"));
    c->setColorString(QStringLiteral("CLEAR0"));
    c->setLinkType(QStringLiteral("shape"));
    c->setFormType(QStringLiteral(""));
    c->setFormTag(0);
    c->setFormOptionTag(SKTNone);
    c->setFormRequiredFlag(0);
    c->setBorderHexColorString(QStringLiteral("228B22"));
    c->setFamilyName(QStringLiteral("Helvetica Neue"));
    c->setFontSize(15);
    // Twelve of twelve grid columns: at the smallest size a cell fills the whole row, so the cells
    // stack.
    c->setXsGridColumns(12);
    return c;
}

// The keys a section and a section template share: one row of `cells`
// in a green frame.
PropertyDictionary sectionKeys(const QRectF &rect, const QList<myTextViewPtr> &cells, int borderWidth,
                               const QString &gridType)
{
    PropertyDictionary d;
    d.insert(QStringLiteral("bounds"), rectString(rect));
    // Counted from the list itself, so the column count cannot disagree with cellArray below.
    d.insert(QStringLiteral("numOfColumns"), fmtInt(cells.size()));
    d.insert(QStringLiteral("numOfRows"), QStringLiteral("1"));
    d.insert(QStringLiteral("padding"), QStringLiteral("0"));
    d.insert(QStringLiteral("cellArray"), QVariant::fromValue(cells));
    d.insert(QStringLiteral("borderStyle"), QStringLiteral("solid"));
    d.insert(QStringLiteral("borderWidth"), fmtInt(borderWidth));
    d.insert(QStringLiteral("borderHexColorString"), QStringLiteral("228B22"));
    d.insert(QStringLiteral("gridType"), gridType);
    return d;
}
} // namespace

int ObjectInserter::findNextSectionNumber() const
{
    return m_sections->findNextSectionNumber();
}

// Makes a section of up to count columns at the height of point; its x is ignored. With two spans
// and a count of 3, the count drops to 2, and spans beyond the count are not read. Returns null
// when no column is left.
std::shared_ptr<SKTTable> ObjectInserter::addSection(const QStringList &spans, int count, const QPointF &point)
{
    // A section needs a column and a span per column.
    count = std::min<int>(count, int(spans.size()));
    if (count < 1)
        return {};
    // Opened after the check above, so a refused call starts no undo step. It covers both the
    // sections pushed down and the new one.
    UndoStepGuard step(m_document);
    const EditionSettings &e = EditionSettings::shared();
    // Taken once, before the section is in the document, and given to the cells and to the
    // section's own keys, which ties them together.
    const int number = findNextSectionNumber();
    QList<myTextViewPtr> cells;
    for (int i = 0; i < count; ++i) {
        // Text that is no number reads as 0 and becomes 1; "15" becomes 12, and " 6 " stays 6.
        const int span = std::clamp(spans.at(i).trimmed().toInt(), 1, 12);
        myTextViewPtr c = newSectionCell(i);
        c->setText(QString());
        c->setBorderLine(QStringLiteral("none"));
        c->setBorderWidth(0);
        c->setSmallGridColumns(span);
        c->setMediumGridColumns(span);
        c->setLargeGridColumns(span);
        c->setWidth(e.defaultSectionWidth / 12 * span);
        c->setHeight(e.defaultSectionHeight);
        c->setSectionNumber(number);
        for (auto set : {&myTextView::setXsGridColumns_shiftType, &myTextView::setSmallGridColumns_shiftType,
                         &myTextView::setMediumGridColumns_shiftType, &myTextView::setLargeGridColumns_shiftType})
            (c.get()->*set)(QStringLiteral("None"));
        cells.append(c);
    }
    // The section starts at the left edge, with the fraction of y cut off: 120.7 gives 120.
    const QRectF rect(0, std::trunc(point.y()), e.defaultSectionWidth + 50, e.defaultSectionHeight);
    // Makes room before the new section is built and inserted, so it works on the sections already
    // there.
    m_sections->identifyAndPushSectionsDownward(rect);

    PropertyDictionary d = sectionKeys(rect, cells, 0, QStringLiteral("section"));
    d.insert(QStringLiteral("sectionNumber"), fmtInt(number));
    // Each padding is a number with its unit in a separate Type key: 5 % at the sides, 0 pixels
    // above and below. Changing one without the other changes the meaning.
    d.insert(QStringLiteral("leftPadding"), QStringLiteral("5"));
    d.insert(QStringLiteral("rightPadding"), QStringLiteral("5"));
    d.insert(QStringLiteral("topPadding"), QStringLiteral("0"));
    d.insert(QStringLiteral("bottomPadding"), QStringLiteral("0"));
    d.insert(QStringLiteral("leftPaddingType"), QStringLiteral("%"));
    d.insert(QStringLiteral("rightPaddingType"), QStringLiteral("%"));
    d.insert(QStringLiteral("topPaddingType"), QStringLiteral("pixel"));
    d.insert(QStringLiteral("bottomPaddingType"), QStringLiteral("pixel"));
    d.insert(QStringLiteral("topPaddingLevelString"), QStringLiteral("Medium"));
    d.insert(QStringLiteral("bottomPaddingLevelString"), QStringLiteral("Medium"));
    d.insert(QStringLiteral("leftPaddingLevelString"), QStringLiteral("Small"));
    d.insert(QStringLiteral("rightPaddingLevelString"), QStringLiteral("Small"));
    for (const char *k : {"topMarginLevelString", "bottomMarginLevelString", "leftMarginLevelString",
                          "rightMarginLevelString"})
        d.insert(QLatin1String(k), QStringLiteral("None"));
    d.insert(QStringLiteral("sectionColumnPadding"), QStringLiteral("5"));
    // The cast is unchecked at run time and relies on the class name SKTTable passed to
    // makeGraphic.
    auto section = std::static_pointer_cast<SKTTable>(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    insertBack(section);
    return section;
}

// Unlike addSection, this gives no section number and pushes nothing down. The size is fixed, and
// only the y of point is used. Returns null for a count below 1.
std::shared_ptr<SKTTable> ObjectInserter::addSectionTemplate(int count, const QPointF &point)
{
    if (count < 1)
        return {};
    UndoStepGuard step(m_document);
    QList<myTextViewPtr> cells;
    for (int i = 0; i < count; ++i) {
        myTextViewPtr c = newSectionCell(i);
        c->setText(QStringLiteral("Item %1").arg(i));
        c->setBorderLine(QStringLiteral("solid"));
        c->setBorderWidth(5);
        // Out of twelve columns, 6, 4 and 3 put two, three and four cells side by side at the
        // small, medium and large sizes.
        c->setSmallGridColumns(6);
        c->setMediumGridColumns(4);
        c->setLargeGridColumns(3);
        cells.append(c);
    }
    const QRectF rect(0, std::trunc(point.y()), 1170, 300);
    PropertyDictionary d = sectionKeys(rect, cells, 2, QStringLiteral("sectionTemplate"));
    auto tmpl = std::static_pointer_cast<SKTTable>(makeGraphic(m_document, QStringLiteral("SKTTable"), d));
    insertFront(tmpl);
    return tmpl;
}

// Prepares a deletion without deleting anything: it widens the selection to the handle bars and
// members of the selected sections. True means the caller may go on, false that the user
// cancelled. Without both selection hooks it returns true and asks nothing.
bool ObjectInserter::checkForSelectedSections()
{
    if (!m_hooks.selectionIndexes || !m_hooks.changeSelectionIndexes)
        return true;
    const SKTGraphicList &all = m_document->graphics();
    const QList<int> initial = m_hooks.selectionIndexes();
    // The loop below walks initial while this copy grows, so objects pulled in as members are not
    // examined as sections in turn.
    QList<int> selection = initial;
    // Skips objects that are not in the document or are already selected, so no index appears
    // twice. The hook gets the whole list each time: with section 4 selected, bar 5 and members 6
    // and 7, it ends as 4, 5, 6, 7.
    auto addToSelection = [&](const SKTGraphic *g) {
        const int index = m_document->indexOfGraphic(g);
        if (index >= 0 && !selection.contains(index)) {
            selection.append(index);
            m_hooks.changeSelectionIndexes(selection);
        }
    };
    bool asked = false;
    for (int index : initial) {
        if (index < 0 || index >= all.size())
            continue;
        const SKTGraphicPtr g = all.at(index);
        if (!std::dynamic_pointer_cast<SKTTable>(g))
            continue;
        const auto members = m_sections->findObjectsInSection(*g);
        // A template goes alone: its members stay on the page.
        if (!g->isExactSection())
            continue;
        // Selected before the members are looked at, so an empty section still takes its bar
        // along, without a question.
        const SKTGraphicPtr bar = m_sections->grabHandleBarForSection(*g);
        if (bar)
            addToSelection(bar.get());
        if (members.empty())
            continue;
        // One answer serves the whole call: after Delete, further selected sections add their
        // members without asking again.
        if (!asked) {
            asked = true;
            const int answer = Alert::run(
                QStringLiteral("Deleting Section"),
                QStringLiteral("Deleting a section will delete ALL objects contained within the section."),
                {QStringLiteral("Delete"), QStringLiteral("Cancel")});
            // Anything but the first button counts as Cancel. The selection is then emptied, which
            // also drops the bars and members added so far.
            if (answer != Alert::FirstButton) {
                m_hooks.changeSelectionIndexes({});
                return false;
            }
        }
        for (const SKTGraphicPtr &m : members)
            addToSelection(m.get());
        if (bar)
            addToSelection(bar.get());
    }
    return true;
}
