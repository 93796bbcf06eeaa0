#pragma once
// The edition-specific chrome of the document window as data: which
// toolbar an edition shows, which link and scroll controls it hides, which
// items each toolbar carries, and which window layout it uses. Headless: the
// window applies it.
#include <QString>
#include <QStringList>
#include <optional>

namespace EditionChrome {

// Object names of the controls that the hidden sets name.
inline constexpr const char *kGrabPageLinkMenuItem = "grabPageLinkMenuItem";

struct Choice
{
    QString toolbar;      // object name of the toolbar
    QStringList hidden;   // object names of the controls to hide
};

// The chrome the edition table gives the edition of that number; nothing
// when it names no toolbar: the layout's own toolbar stays and nothing is
// hidden.
std::optional<Choice> choiceForEdition(int edition);

// The display names of the editions that name a toolbar, in table order.
QStringList tableEditionNames();

// The layout the window is built from: "PhotoCatalogSettingsWindowController"
// for the gallery editions, else "DrawWindow".
QString layoutForEdition(int edition);
// The toolbar a layout carries of its own (shown when no row matches).
QString layoutToolbar(const QString &layout);

// Every toolbar the window knows, the layouts' own included.
QStringList allToolbars();

// The items of a toolbar, by action. Actions of controls rather than
// buttons: "setCanvasSize:" (mobile / full / wide), "setMailCanvasSize:"
// (standard / extra wide / flex) and the print template pop-ups, named by
// their object names.
QStringList toolbarItems(const QString &toolbar);

// The print template pop-ups of the window, in the order they are filled.
QStringList templatePopupNames();

} // namespace EditionChrome
