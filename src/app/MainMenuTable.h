#pragma once
// The main menu as data: every menu, item and submenu of the menu bar, named
// by its outlet, and what each edition hides, retitles and re-targets in it.
// Read once from the bundle's "menus/mainMenu.json"; no widgets here, so the
// per-edition result and the title walk are checked headless.
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class MainMenuTable
{
public:
    struct Node
    {
        QString outlet;   // the item's (or, for a menu of the bar, the item's) outlet
        QString menuOutlet; // the submenu's own outlet ("fileMenu"), empty when none
        QString title;
        QString action;   // the command's action name, empty for submenus
        QString shortcut; // portable key text ("Ctrl+S")
        bool separator = false;
        bool hidden = false;
        // The action travels to the first window that answers it instead of
        // the interface's target.
        bool firstResponder = false;
        // Moved out of a menu the edition hides.
        bool moved = false;
        QStringList windowMenus; // titles of a document window's own menus it joins
        // A document window's own items (by action) and menus (by name) that
        // belong with this item: they show only where it shows.
        QStringList family;
        QList<Node> children;
        bool hasSubmenu() const { return !children.isEmpty() || !menuOutlet.isEmpty(); }
    };

    // The menu as the interface file has it, before any edition change; an
    // empty table when the file is missing or unreadable.
    static MainMenuTable load(const QString &path = {});
    static MainMenuTable fromJson(const QJsonObject &object);
    bool isEmpty() const { return m_bar.isEmpty(); }

    // The menus of the bar, in order.
    const QList<Node> &bar() const { return m_bar; }
    QList<Node> &bar() { return m_bar; }
    // The item (or menu) with that outlet, or null.
    const Node *find(const QString &outlet) const;
    Node *find(const QString &outlet);
    // Every outlet of the menu, depth first.
    QStringList outlets() const;
    // What find() gives for every outlet and menu outlet, from one walk; valid
    // until the bar changes.
    QHash<QString, const Node *> index() const;
    // The editions the set-up recognises, in the order they are compared.
    const QStringList &editions() const { return m_editions; }
    // 1-based number in this set-up of the edition-table edition `edition`; 0 for none.
    int editionNumber(int edition) const;

    // Hides, retitles and re-targets the items for the edition, then hides
    // the video tutorials item when the edition has no tutorials address.
    // An item the edition's tables name for it (shown only in some editions,
    // retitled or re-targeted there) stays reachable when a menu above it is
    // hidden: it moves up into the nearest menu above that shows, or, when
    // its whole menu of the bar is hidden, to the end of the nearest menu of
    // the bar that shows.
    void applyEdition(int edition, bool videoTutorialsLinkEmpty);
    // The outlets the tables name for the edition that are not hidden.
    QStringList namedFor(int edition) const;

    // The personalisation tags are offered only where a merge fills them:
    // the edition has tags. A single tag's item shows only when the edition
    // fills that tag.
    void limitPersonalization(const QStringList &tags);
    // The tag a personalisation item places, by its action; empty for none.
    static QString personalizationTag(const QString &action);

    // The title walk of the bar: each top-level title, each item of its
    // menu (with "About" and "Hide Application" named after the edition
    // first) and each item one level below goes through `translate`.
    static void localizeTitles(QList<Node> &bar, const QString &editionName,
                               const std::function<QString(const QString &)> &translate);

    // "1-6, 11" as {1, 2, 3, 4, 5, 6, 11}.
    static QList<int> readEditionSet(const QString &text);

private:
    // Moves the item out of the hidden menus above it.
    void moveToShownMenu(const QString &outlet);

    QList<Node> m_bar;
    QStringList m_editions;
    // The menu's 1-based number of each edition of the edition table.
    QHash<int, int> m_numberOfEdition;
    QHash<QString, QList<int>> m_visibleOnlyIn;
    QHash<QString, QList<int>> m_hiddenIn;
    struct Change
    {
        QString outlet, value;
        bool firstResponder = false;
        QList<int> editions;
    };
    QList<Change> m_titles;
    QList<Change> m_actions;
};
