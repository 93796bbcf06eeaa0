/*
 * Holds the fixed table and wording behind the template pop-ups. A pop-up is found by its object
 * name through memberForPopup, which searches members(); the `after` value of the row found is
 * what refreshQuestion turns into a title and text. The other functions build strings from their
 * arguments alone. Showing a question and acting on the answer are left to the caller.
 */
#include "print/TemplateSelection.h"

#include "edition/EditionSettings.h"

namespace TemplateSelection {

const QList<Member> &members()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The two flags in a row are rebuildListingOnCancel, then applyZoom; both are bool, so
    // swapping them would still compile.
    static const QList<Member> table = {
        {QStringLiteral("templateSelectionPopupButton"), QStringLiteral("templateSelectionUpdated"),
         19, true, true, AfterChange::RefreshAllDesigns},
        {QStringLiteral("flyerTemplateSelectionPopupButton"), QStringLiteral("flyerTemplateSelectionUpdated"),
         20, false, false, AfterChange::Nothing},
        {QStringLiteral("foldingCardTemplateSelectionPopupButton"), QStringLiteral("foldingCardTemplateSelectionUpdated"),
         21, true, false, AfterChange::RefreshTabs},
        {QStringLiteral("manualTemplateSelectionPopupButton"), QStringLiteral("manualTemplateSelectionUpdated"),
         25, true, false, AfterChange::RefreshAllPages},
        {QStringLiteral("nordelBusinessCardDesignerPopupButton"), QStringLiteral("nordelCardTemplateSelectionUpdated"),
         40, true, false, AfterChange::Nothing},
        {QStringLiteral("nordelEcardDesignerPopupButton"), QStringLiteral("nordelEcardTemplateSelectionUpdated"),
         41, true, false, AfterChange::Nothing},
        {QStringLiteral("tolvaneEnvelopePopupButton"), QStringLiteral("tolvaneEnvelopeTemplateSelectionUpdated"),
         42, true, false, AfterChange::Nothing},
    };
    return table;
}

std::optional<Member> memberForPopup(const QString &popup)
{
    for (const Member &m : members())
        if (m.popup == popup)
            return m;
    return std::nullopt;
}

QString title(const LabelTemplateHelper &t)
{
    // One arg() call with all three values fills the places in a single pass, so a "%1" inside a
    // brand or description stays plain text. An empty first or last part leaves no outer space
    // after trimming.
    return QStringLiteral("%1 %2 %3").arg(t.brand, t.templateNumber, t.templateDescription).trimmed();
}

QStringList titles(const QList<LabelTemplateHelper> &offered)
{
    QStringList out;
    for (const LabelTemplateHelper &t : offered)
        out << title(t);
    return out;
}

QString changedText(const QString &newDescription, const QString &existing)
{
    return QStringLiteral("New template selected: %1\nExisting template: %2\n\nAre you sure you wish to make this "
                          "change?\n\nIn order to meet size requirements for the newly selected template, your "
                          "current canvas size may change.")
        .arg(newDescription, existing);
}

std::optional<Question> refreshQuestion(AfterChange after)
{
    // There is no default case, so a compiler can warn when an AfterChange value is added without
    // its question.
    switch (after) {
    case AfterChange::RefreshTabs:
        return Question{QStringLiteral("Would you like to refresh other folding tabs?"),
                        QStringLiteral("Would you like to auto adjust canvas dimensions for other designs (folding "
                                       "tabs) in this project?")};
    case AfterChange::RefreshAllPages:
        return Question{QStringLiteral("Would you like to refresh all pages?"),
                        QStringLiteral("Would you like to refresh canvas dimensions for other pages in this project?")};
    case AfterChange::RefreshAllDesigns:
        return Question{QStringLiteral("Would you like to refresh all designs?"),
                        QStringLiteral("Would you like to refresh canvas dimensions for other designs saved in this "
                                       "project?")};
    case AfterChange::Nothing:
        break;
    }
    return std::nullopt;
}

QString zoomTitle(float factor)
{
    // The cast cuts off the fraction, and the small addend lifts a product that float arithmetic
    // left just under a whole number: 0.4 gives 40%, 0.256 gives 25%.
    return QStringLiteral("%1%").arg(int(factor * 100.0f + 0.0001f));
}

} // namespace TemplateSelection
