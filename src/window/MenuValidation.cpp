/*
 * Turns a command's action string into the state its menu item should have. validateMenuItem
 * compares the action with one rule after another, and the first match fills a Result from the
 * window state, the edition settings or both. Nothing is stored between calls, so a caller has to
 * ask again whenever either input changes. The action strings are matched exactly, with their
 * trailing colon.
 */
#include "window/MenuValidation.h"

#include "edition/EditionSettings.h"
#include "platform/StringTables.h"

#include <QSet>

namespace MenuValidation {
namespace {

// Commands that need at least one page in the listing.
const QSet<QString> &siteCommands()
{
    // Built on the first call and shared afterwards; an action added here gets the page-count rule
    // below with no other change.
    static const QSet<QString> actions{
        QStringLiteral("showAddNewPageWindow:"),   QStringLiteral("refreshWebsite:"),
        QStringLiteral("showAddNewFormWindow:"),   QStringLiteral("showAddNewFromTemplateWindow:"),
        QStringLiteral("showAddBaseTemplateWindow:"), QStringLiteral("showAddNewPatientWindow:"),
        QStringLiteral("showAddNewHumanPatientWindow:"), QStringLiteral("addIntoGroup:"),
        QStringLiteral("exportAllFileTo:"),        QStringLiteral("sortSidepanelListing:"),
        QStringLiteral("refreshSidepanelListingBy:"), QStringLiteral("showWebsitePreferences:"),
        QStringLiteral("publishWebsiteWithImages:"), QStringLiteral("publishWebsiteNoImages:")};
    return actions;
}

// Sets visible in both directions: an empty visible would leave an item hidden by an earlier
// answer hidden for good. With 0 pages both fields are false, with 1 page both are true.
Result shownWhen(bool condition)
{
    Result r;
    r.enabled = condition;
    r.visible = condition;
    return r;
}

} // namespace

Result validateMenuItem(const QString &action, const WindowState &state, const EditionSettings &settings)
{
    Result r;
    if (action == QLatin1String("newDocumentWindow:")) {
        const QString format = StringTables::localized(QStringLiteral("New window for '%@'"), QStringLiteral("MenuItems"));
        QString title = format;
        // A page named Home gives "New window for 'Home'" in English. The placeholder is replaced
        // after translation, so a translation may put the name anywhere.
        title.replace(QLatin1String("%@"), state.documentDisplayName);
        r.title = title;
    } else if (action == QLatin1String("toggleGridConstraining:")) {
        // The check mark is reported even while the grid is unusable, so a disabled item still
        // shows the setting.
        r.enabled = state.gridUsable;
        r.checked = state.gridConstraining;
    } else if (action == QLatin1String("toggleGridShowing:")) {
        r.enabled = state.gridUsable;
        r.checked = state.gridAlwaysShown;
    } else if (action == QLatin1String("showProfilePopOver:")) {
        r.enabled = settings.profilePopoverEnabled;
    } else if (siteCommands().contains(action)) {
        // Shown again as soon as the listing has pages.
        r = shownWhen(state.pageTileCount > 0);
    } else if (action == QLatin1String("duplicatePage:")) {
        // The two answers are independent: the clicked tile decides enabled, the edition decides
        // visible.
        r.enabled = state.pageClicked;
        r.visible = !settings.hideDuplicatePageCommand;
    } else if (action == QLatin1String("deletePage:")) {
        r.enabled = state.pageClicked;
        r.visible = !settings.fixedPageList;
    } else if (action == QLatin1String("addFormObjects:") || action == QLatin1String("showFormPreferences:")) {
        r = shownWhen(state.showAddFormObjects);
    } else if (action == QLatin1String("totalRefreshWebsite:")) {
        r = shownWhen(!settings.logoAsPageThumbnail);
    } else if (action == QLatin1String("grabPageLink:")) {
        // Either flag hides the item, but hidePageLinkCommand alone also disables it.
        r.enabled = !settings.hidePageLinkCommand;
        r.visible = !settings.hidePageLinkCommand && !state.pageLinkHiddenByEdition;
    } else if (action == QLatin1String("insertBlankPage:")) {
        r = shownWhen(settings.showInsertBlankPageCommand);
    } else if (action == QLatin1String("removeTableBackgroundPattern:")) {
        r = shownWhen(state.selectedTableHasBackgroundPattern);
    }
    return r;
}

} // namespace MenuValidation
