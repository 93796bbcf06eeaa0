#pragma once
// Menu validation of the canvas: one table of action -> rule, where a rule
// decides from headless predicates of the selection, the last click and the
// edition settings whether the item is shown, whether it is enabled and, for
// a few items, its title. Several predicates remember the object they found
// (SKTCanvasTargets) or preset what a popover opens with. The QMenu of the
// document window applies the answers; tests ask the table directly.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class SKTCanvasEditor;
struct SKTCanvasTargets;

// The answer for one item. Unset optionals leave the item as it is.
struct MenuItemState
{
    bool enabled = true;
    std::optional<bool> hidden;
    std::optional<QString> title;
    // The context menu's first (slideshow) and fourth (image) separators.
    std::optional<bool> firstSeparatorHidden;
    std::optional<bool> fourthSeparatorHidden;
};

class ContextMenuValidation
{
public:
    explicit ContextMenuValidation(SKTCanvasEditor &editor);

    // The rule of `action` (a command name such as "groupObjects:"); an action
    // the table does not know is enabled and keeps its visibility.
    MenuItemState validate(const QString &action);
    static QStringList knownActions();
    // Whether the running edition's flags hide the command's item whatever
    // the selection, in every menu that holds it.
    static bool hiddenByEdition(const QString &action);
    // Whether they also disable it, so that not even its key acts (all but
    // bring to front and send to back, which act while something is selected).
    static bool leftOutByEdition(const QString &action);
    // The ruler item's title: what choosing it does. Every menu that holds
    // the item titles it so.
    static QString rulerItemTitle(bool rulersShown);

    // Predicates of other subsystems by name ("showMandatory", ...). The
    // item of an action whose predicate is not set is hidden and disabled.
    void setPredicate(const QString &name, std::function<bool()> predicate);
    bool hasPredicate(const QString &name) const { return m_external.contains(name); }
    // Whether the canvas's scroll view shows its rulers (for the ruler item's title).
    void setRulersVisible(std::function<bool()> visible) { m_rulersVisible = std::move(visible); }

    // --- Predicates of the canvas ---
    bool shouldPasteBeShown();
    bool shouldShowLayerArrangement();
    bool shouldShowAlignArrangement();
    bool shouldDisplayOfTableContents();
    bool galleryImageEditControlShown();
    bool galleryControlShown(); // also the configuration and add-image controls
    bool tableDeleteImageShown();
    bool tableAddImageControlShown();
    bool tableMultiControlShown();
    bool tableControlShown();
    bool allowCellCheckmark();
    bool determineIfSectionHasAlreadyBeenSelected();
    bool enlargeShown();
    bool cropShown();
    bool abilityToCopyShown();
    bool duplicateShown();
    bool centerGroupShown();
    bool grabCopyStyleShown();
    bool applyPasteStyleShown();
    bool matchScreenWidthShown();
    bool unMatchScreenWidthShown();
    bool removeManualLayerIndexShown();
    bool addBranchShown();
    bool groupShown();
    bool ungroupShown();
    bool positionSettingsShown();
    bool lockShown();
    bool unLockShown();
    bool scrollShown();
    bool unScrollShown();
    bool slideShowImageEditingOptionsShown();
    bool slideShowOptionsShown();
    bool isItAlreadyEnlarged();
    // With their popover presets.
    bool linkShown();
    bool tooltipShown();
    bool manualLayerIndexShown();

    SKTCanvasEditor &editor() const { return m_editor; }
    SKTCanvasTargets &targets() const;

private:
    bool externalPredicate(const QString &name) const;
public:
    bool rulersShown() const;

private:
    QList<int> distinctGroupNumbers() const;
    // The one selected graphic when it is a T, else none.
    template <class T>
    std::shared_ptr<T> soleSelected() const;
    // The same, remembered in slot as the target of the command that follows.
    template <class T>
    std::shared_ptr<T> targetSole(std::weak_ptr<T> &slot) const;

    SKTCanvasEditor &m_editor;
    QHash<QString, std::function<bool()>> m_external;
    std::function<bool()> m_rulersVisible;
};
