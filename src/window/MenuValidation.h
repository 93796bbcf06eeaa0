#pragma once
// The document window's menu rules, headless: from a command's action and
// the window's state, whether the item is enabled, shown, checked and how
// it is titled. Menus apply the answer each time they open.
#include <QString>
#include <optional>

class EditionSettings;

namespace MenuValidation {

// What the rules read of the window.
struct WindowState
{
    QString documentDisplayName;
    int pageTileCount = 0;
    bool gridUsable = false;
    bool gridConstraining = false;
    bool gridAlwaysShown = false;
    // The page listing's context menu opened over a tile.
    bool pageClicked = false;
    bool showAddFormObjects = false;
    bool selectedTableHasBackgroundPattern = false;
    // The edition's chrome hides the page-link command.
    bool pageLinkHiddenByEdition = false;
};

struct Result
{
    bool enabled = true;
    std::optional<bool> visible;   // nothing: left as it is
    std::optional<bool> checked;   // nothing: not a check item
    std::optional<QString> title;  // nothing: title unchanged
};

// Every action without a rule is enabled and otherwise untouched.
Result validateMenuItem(const QString &action, const WindowState &state, const EditionSettings &settings);

} // namespace MenuValidation
