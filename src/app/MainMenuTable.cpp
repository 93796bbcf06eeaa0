/*
 * Turns a JSON description of the menu bar into a tree of nodes plus per-edition rules, then
 * rewrites that tree for one edition. load() finds and parses the file, fromJson() fills the tree
 * and the rule tables, and applyEdition() hides, retitles, re-targets and moves items. The rules
 * count editions by their place in the menu's own list, so the edition layer's numbers pass
 * through editionNumber() first. Nodes are looked up by outlet with find() or index(), which
 * return pointers into the nested lists; those hold only while the lists stay unchanged.
 */
#include "app/MainMenuTable.h"
#include "ZibBuildPaths.h"

#include "edition/EditionTables.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Children are read with inBar false, so only the top level gets the other meaning of "outlet".
// Missing keys give empty text, false or empty lists, so a sparse entry still yields a node and
// not an error.
MainMenuTable::Node readNode(const QJsonObject &o, bool inBar)
{
    MainMenuTable::Node n;
    n.separator = o.value(QLatin1String("separator")).toBool();
    n.outlet = o.value(QLatin1String("item")).toString();
    const QString own = o.value(QLatin1String("outlet")).toString();
    const QJsonArray items = o.value(QLatin1String("items")).toArray();
    if (inBar) {
        // A menu of the bar: "outlet" names the menu, "item" its bar item.
        n.menuOutlet = own;
    } else {
        n.outlet = own;
        n.menuOutlet = o.value(QLatin1String("menu")).toString();
    }
    // A bar menu without an "item" gets a derived one: "fileMenu" becomes "fileMenuItem".
    if (inBar && n.outlet.isEmpty())
        n.outlet = n.menuOutlet + QStringLiteral("Item");
    n.title = o.value(QLatin1String("title")).toString();
    n.action = o.value(QLatin1String("action")).toString();
    n.shortcut = o.value(QLatin1String("shortcut")).toString();
    for (const QJsonValue &w : o.value(QLatin1String("window")).toArray())
        n.windowMenus << w.toString();
    for (const QJsonValue &member : o.value(QLatin1String("family")).toArray())
        n.family << member.toString();
    for (const QJsonValue &child : items)
        n.children.append(readNode(child.toObject(), false));
    return n;
}

// Walks depth first, a parent before its children. When f returns true the whole walk ends, and
// the result says whether that happened. f must not add or remove nodes, because the loops hold
// iterators into the lists.
template <typename NodeT, typename F>
bool visit(QList<NodeT> &nodes, const F &f)
{
    for (NodeT &n : nodes) {
        if (f(n))
            return true;
        if (visit(n.children, f))
            return true;
    }
    return false;
}

} // namespace

QList<int> MainMenuTable::readEditionSet(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.trimmed().split(QLatin1Char('-'));
        bool okA = false, okB = false;
        const int a = range.value(0).trimmed().toInt(&okA);
        // A lone number is a range of one, so "11" gives a = b = 11.
        const int b = range.size() > 1 ? range.value(1).trimmed().toInt(&okB) : a;
        // A part that does not parse is dropped and the others still count: "2, x, 5-" gives {2}.
        if (!okA || (range.size() > 1 && !okB))
            continue;
        // Both ends are included, and a reversed range such as "6-4" adds nothing.
        for (int i = a; i <= b; ++i)
            out.append(i);
    }
    return out;
}

// With an empty path the bundle is asked first, then the source tree's copy; a path from the
// caller is used as it is, with no fallback. A failure logs a warning and gives an empty table,
// which isEmpty() reports.
MainMenuTable MainMenuTable::load(const QString &path)
{
    QString file = path;
    if (file.isEmpty())
        file = Bundle::pathForResource(QStringLiteral("mainMenu"), QStringLiteral("json"), QStringLiteral("menus"));
    // Tests point the bundle at folders of their own; the menu is the program's.
    if (file.isEmpty())
        file = QStringLiteral(ZIB_SOURCE_RESOURCES "/menus/mainMenu.json");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "no main menu at" << file;
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // JSON that parses but has an array at the top is refused as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcPlatform) << "main menu unreadable:" << file << error.errorString();
        return {};
    }
    return fromJson(doc.object());
}

MainMenuTable MainMenuTable::fromJson(const QJsonObject &object)
{
    MainMenuTable t;
    for (const QJsonValue &menu : object.value(QLatin1String("menus")).toArray())
        t.m_bar.append(readNode(menu.toObject(), true));
    for (const QJsonValue &name : object.value(QLatin1String("editions")).toArray()) {
        t.m_editions << name.toString();
        // The edition layer knows the names; the menu keeps its own numbers.
        const int edition = EditionTables::editionForName(name.toString());
        // The number is taken after the append, so the third name gets 3. A name that maps to the
        // default edition gets no number but still takes its place, which keeps later numbers in
        // step with the file. If two names map to the same edition, the first one keeps it.
        if (edition != EditionTables::kDefaultEdition && !t.m_numberOfEdition.contains(edition))
            t.m_numberOfEdition.insert(edition, int(t.m_editions.size()));
    }
    const QJsonObject visible = object.value(QLatin1String("visibleOnlyIn")).toObject();
    for (auto it = visible.begin(); it != visible.end(); ++it)
        t.m_visibleOnlyIn.insert(it.key(), readEditionSet(it.value().toString()));
    const QJsonObject hidden = object.value(QLatin1String("hiddenIn")).toObject();
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        t.m_hiddenIn.insert(it.key(), readEditionSet(it.value().toString()));
    for (const QJsonValue &row : object.value(QLatin1String("titles")).toArray()) {
        const QJsonArray r = row.toArray();
        // A row is outlet, new title, edition set. A row without the third column gets an empty
        // set and so applies to no edition.
        t.m_titles.append({r.at(0).toString(), r.at(1).toString(), false, readEditionSet(r.at(2).toString())});
    }
    for (const QJsonValue &row : object.value(QLatin1String("actions")).toArray()) {
        const QJsonArray r = row.toArray();
        // A row is outlet, new action, target, edition set. Only the exact text "first responder"
        // sets the flag.
        t.m_actions.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString() == QLatin1String("first responder"),
                            readEditionSet(r.at(3).toString())});
    }
    return t;
}

const MainMenuTable::Node *MainMenuTable::find(const QString &outlet) const
{
    return const_cast<MainMenuTable *>(this)->find(outlet);
}

MainMenuTable::Node *MainMenuTable::find(const QString &outlet)
{
    Node *found = nullptr;
    // Separators and unnamed items have empty outlets, so an empty name would match the first of
    // them.
    if (outlet.isEmpty())
        return nullptr;
    visit(m_bar, [&](Node &n) {
        // A bar menu answers to both of its names, so "fileMenu" and "fileMenuItem" can lead to
        // the same node.
        if (n.outlet == outlet || n.menuOutlet == outlet) {
            found = &n;
            return true;
        }
        return false;
    });
    return found;
}

QStringList MainMenuTable::outlets() const
{
    QStringList out;
    // Only the node's own outlet is listed, not its menuOutlet, and a name used by two nodes
    // appears twice.
    visit(const_cast<QList<Node> &>(m_bar), [&](Node &n) {
        if (!n.outlet.isEmpty())
            out << n.outlet;
        return false;
    });
    return out;
}

QHash<QString, const MainMenuTable::Node *> MainMenuTable::index() const
{
    QHash<QString, const Node *> out;
    // Walking through a non-const list detaches it from copies of the table that share its data,
    // so the pointers lead to this table's own nodes. applyEdition() needs that, since it writes
    // through them.
    visit(const_cast<QList<Node> &>(m_bar), [&](Node &n) {
        // The first node in walking order, as find() takes it.
        for (const QString *name : {&n.outlet, &n.menuOutlet})
            if (!name->isEmpty() && !out.contains(*name))
                out.insert(*name, &n);
        return false;
    });
    return out;
}

int MainMenuTable::editionNumber(int edition) const
{
    // Stored numbers start at 1, so 0 is free to mean that no edition rule applies; namedFor() and
    // applyEdition() both test for it.
    return m_numberOfEdition.value(edition, 0);
}

// Does nothing when the outlet is unknown, the item itself is hidden, or no menu above it is
// hidden. The route is kept as indexes, from which the pointers to the lists are then built.
void MainMenuTable::moveToShownMenu(const QString &outlet)
{
    // The indexes from the bar down to the item.
    QList<int> path;
    // On success path holds the route: {2, 0, 3} is the fourth item in the submenu of the third
    // bar menu's first item. A branch without a match takes its index off again.
    std::function<bool(const QList<Node> &)> walk = [&](const QList<Node> &nodes) {
        for (int i = 0; i < nodes.size(); ++i) {
            path.append(i);
            if (nodes.at(i).outlet == outlet || walk(nodes.at(i).children))
                return true;
            path.removeLast();
        }
        return false;
    };
    if (!walk(m_bar))
        return;
    // The list holding each level of the path.
    QList<QList<Node> *> lists{&m_bar};
    // lists[k] is the list that path[k] indexes. For {2, 0, 3} these are the bar, the third menu's
    // items and the first item's submenu.
    for (int k = 0; k + 1 < path.size(); ++k)
        lists.append(&(*lists.last())[path.at(k)].children);
    if (lists.last()->at(path.last()).hidden)
        return;
    // The outermost hidden menu decides, since everything below it is out of reach whatever its
    // own flag says.
    int outer = -1;
    for (int k = 0; k + 1 < path.size() && outer < 0; ++k)
        if (lists.at(k)->at(path.at(k)).hidden)
            outer = k;
    if (outer < 0)
        return;
    Node item = lists.last()->takeAt(path.last());
    item.moved = true;
    // With path {2, 0, 3} and the submenu at {2, 0} hidden, outer is 1 and the item goes in at
    // index 0 of the third menu, in front of the submenu. That pushes the submenu to index 1, so
    // the next item taken from it lands behind the first.
    if (outer > 0) {
        // Where the hidden menu stands in the menu above it, in the order
        // its items had.
        lists.at(outer)->insert(path.at(outer), item);
        return;
    }
    // A menu whose children are all hidden or separators does not count as showing, even if its
    // own flag is clear.
    auto shows = [](const Node &menu) {
        return !menu.hidden && std::any_of(menu.children.begin(), menu.children.end(),
                                           [](const Node &n) { return !n.separator && !n.hidden; });
    };
    const int from = path.first();
    // Searches outward from the hidden menu, left before right at each distance: from 3 it tries
    // 2, 4, 1, 5.
    for (int distance = 1; distance < m_bar.size(); ++distance)
        for (const int i : {from - distance, from + distance}) {
            if (i < 0 || i >= m_bar.size() || !shows(m_bar.at(i)))
                continue;
            QList<Node> &items = m_bar[i].children;
            // One separator sets the moved items apart. The first arrival brings it; later ones
            // find a moved item at the end and follow on directly.
            if (!items.isEmpty() && !items.last().moved) {
                Node separator;
                separator.separator = true;
                separator.moved = true;
                items.append(separator);
            }
            items.append(item);
            return;
        }
}

// The set has no order, so the result is built from outlets() and follows the menu. applyEdition()
// moves items in this order, which keeps neighbours in sequence.
QStringList MainMenuTable::namedFor(int tableEdition) const
{
    const int edition = editionNumber(tableEdition);
    QSet<QString> named;
    if (edition > 0) {
        for (auto it = m_visibleOnlyIn.cbegin(); it != m_visibleOnlyIn.cend(); ++it)
            if (it.value().contains(edition))
                named.insert(it.key());
        for (const QList<Change> *changes : {&m_titles, &m_actions})
            for (const Change &c : *changes)
                if (c.editions.contains(edition))
                    named.insert(c.outlet);
    }
    QStringList out;
    const QHash<QString, const Node *> nodes = index();
    // index() has an entry for each name outlets() gives, so the lookup does not yield null here.
    for (const QString &outlet : outlets())
        if (named.contains(outlet) && !nodes.value(outlet)->hidden)
            out << outlet;
    return out;
}

QString MainMenuTable::personalizationTag(const QString &action)
{
    static const QHash<QString, QString> tags = {
        {QStringLiteral("addPersonalizationFirstName:"), QStringLiteral("[FIRST_NAME]")},
        {QStringLiteral("addPersonalizationLastName:"), QStringLiteral("[LAST_NAME]")},
        {QStringLiteral("addPersonalizationTitle:"), QStringLiteral("[TITLE]")},
        {QStringLiteral("addPersonalizationCompanyName:"), QStringLiteral("[COMPANY_NAME]")},
        {QStringLiteral("addPersonalizationJobTitle:"), QStringLiteral("[JOB_TITLE]")},
        {QStringLiteral("addPersonalizationEmail:"), QStringLiteral("[EMAIL]")},
        {QStringLiteral("addPersonalizationPhone:"), QStringLiteral("[PHONE]")},
        {QStringLiteral("addPersonalizationAddressStreet:"), QStringLiteral("[STREET]")},
        {QStringLiteral("addPersonalizationAddressCity:"), QStringLiteral("[CITY]")},
        {QStringLiteral("addPersonalizationAddressState:"), QStringLiteral("[STATE]")},
        {QStringLiteral("addPersonalizationAddressZipCode:"), QStringLiteral("[ZIPCODE]")},
        {QStringLiteral("addPersonalizationAddressCountry:"), QStringLiteral("[COUNTRY]")},
    };
    // The whole action must match, colon included. Other actions give an empty string, which
    // limitPersonalization() takes to mean that the item places no tag.
    return tags.value(action);
}

void MainMenuTable::limitPersonalization(const QStringList &tags)
{
    Node *menu = find(QStringLiteral("addNewPersonalizationMenuItem"));
    if (!menu)
        return;
    // Tags that no merge can fill would be printed as they stand.
    if (tags.isEmpty()) {
        // A menu's flag is not passed down, and namedFor() looks only at an item's own flag, so
        // the children are flagged as well.
        menu->hidden = true;
        for (Node &n : menu->children)
            n.hidden = true;
        return;
    }
    // With tags {"[EMAIL]"} the phone item is hidden and the email item stays. Items that place no
    // tag are left as they are.
    for (Node &n : menu->children)
        if (const QString tag = personalizationTag(n.action); !tag.isEmpty() && !tags.contains(tag))
            n.hidden = true;
}

// Hiding comes before the moves because namedFor() and moveToShownMenu() read the hidden flags.
// Flags are set here but not cleared, so applying another edition takes a freshly read table.
void MainMenuTable::applyEdition(int tableEdition, bool videoTutorialsLinkEmpty)
{
    // Found as find() finds them, from one walk of the menus.
    const QHash<QString, const Node *> nodes = index();
    auto find = [&nodes](const QString &outlet) { return const_cast<Node *>(nodes.value(outlet)); };
    const int edition = editionNumber(tableEdition);
    if (edition > 0) {
        // An outlet the menu does not have is skipped; the rest still apply.
        for (auto it = m_visibleOnlyIn.cbegin(); it != m_visibleOnlyIn.cend(); ++it)
            if (Node *n = find(it.key()); n && !it.value().contains(edition))
                n->hidden = true;
        // This pass can only hide more: an outlet in both tables is hidden as soon as either one
        // says so.
        for (auto it = m_hiddenIn.cbegin(); it != m_hiddenIn.cend(); ++it)
            if (Node *n = find(it.key()); n && it.value().contains(edition))
                n->hidden = true;
        // Rows apply in file order, so of two rows for the same outlet and edition the later one
        // wins.
        for (const Change &c : m_titles)
            if (Node *n = find(c.outlet); n && c.editions.contains(edition))
                n->title = c.value;
        for (const Change &c : m_actions)
            if (Node *n = find(c.outlet); n && c.editions.contains(edition)) {
                // The flag is copied along with the action, so a later row can also clear what an
                // earlier row set.
                n->action = c.value;
                n->firstResponder = c.firstResponder;
            }
        // The list is complete before the first move, and each move looks its item up afresh by
        // outlet, so the changing tree does not upset the loop.
        for (const QString &outlet : namedFor(tableEdition))
            moveToShownMenu(outlet);
    }
    if (videoTutorialsLinkEmpty)
        if (Node *n = find(QStringLiteral("videoTutorialMenuItem")))
            n->hidden = true;
}

// Changes the bar it is given in place. Titles serve as translation keys, so they must still be in
// their source wording when this runs.
void MainMenuTable::localizeTitles(QList<Node> &bar, const QString &editionName,
                                   const std::function<QString(const QString &)> &translate)
{
    // The menus with fixed titles first.
    static const QList<QPair<const char *, const char *>> fixed = {
        {"fileMenu", "File"}, {"publishMenu", "Publish"}, {"publishMenuItem", "Publish"}, {"photoMenu", "Photos"},
        {"settingsMenu", "Settings"}, {"helpMenu", "Help"}, {"viewMenu", "View"}, {"formatMenu", "Format"},
        {"insertMenu", "Add New"}, {"printMenu", "Print"}, {"windowsMenu", "Windows"}, {"editMenu", "Edit"},
        {"exportPDFMenu", "Export"}};
    // Each name sets the first node that carries it, at any depth, and replaces whatever title the
    // file gave.
    for (const auto &[outlet, key] : fixed)
        visit(bar, [&](Node &n) {
            if (n.menuOutlet == QLatin1String(outlet) || n.outlet == QLatin1String(outlet)) {
                n.title = translate(QString::fromLatin1(key));
                return true;
            }
            return false;
        });
    for (Node &top : bar) {
        top.title = translate(top.title);
        for (Node &item : top.children) {
            if (item.separator)
                continue;
            // The comparison needs the untranslated title, and the name goes in before translate()
            // is called, so the key looked up is the full "About ..." text with the edition's
            // name.
            if (item.title == QLatin1String("About"))
                item.title = QStringLiteral("About %1").arg(editionName);
            else if (item.title == QLatin1String("Hide Application"))
                item.title = QStringLiteral("Hide %1").arg(editionName);
            item.title = translate(item.title);
            // The walk ends at this level; deeper items keep their titles unless the fixed list
            // names them.
            for (Node &sub : item.children)
                if (!sub.separator)
                    sub.title = translate(sub.title);
        }
    }
}
