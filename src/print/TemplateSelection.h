#pragma once
// The print-template pop-ups of the document window: which pop-up belongs
// to which edition and what each does after a change, the pop-up titles,
// and the texts of their questions. Headless: the window follows it.
#include <QList>
#include <QString>
#include <optional>

struct LabelTemplateHelper;

namespace TemplateSelection {

// What a pop-up asks after "Change" has applied the template.
enum class AfterChange {
    Nothing,
    RefreshTabs,       // the folding-card tabs of the project
    RefreshAllPages,   // every page; asked even for one page
    RefreshAllDesigns, // every design; asked from two pages on
};

struct Member
{
    QString popup;     // object name of the pop-up
    QString operation; // its action
    int edition;       // the edition whose window shows it, by its number in the edition table
    // The page listing is rebuilt after "Cancel" too (not only "Change").
    bool rebuildListingOnCancel = false;
    // The zoom follows the new canvas before the template is stored.
    bool applyZoom = false;
    AfterChange after = AfterChange::Nothing;
};

const QList<Member> &members();
std::optional<Member> memberForPopup(const QString &popup);

// "%@ %@ %@" of brand, number and description, trimmed.
QString title(const LabelTemplateHelper &t);
// The pop-up titles of `offered`, in order.
QStringList titles(const QList<LabelTemplateHelper> &offered);

// The confirmation of a changed template.
inline const char *kChangedTitle = "Template Selection Changed";
QString changedText(const QString &newDescription, const QString &existing);
inline const char *kChange = "Change";
inline const char *kCancel = "Cancel";

struct Question
{
    QString title, text;
};
// The refresh question after a change; none for AfterChange::Nothing.
std::optional<Question> refreshQuestion(AfterChange after);

// The zoom pop-up title of a zoom factor: "40%" for 0.4.
QString zoomTitle(float factor);

} // namespace TemplateSelection
