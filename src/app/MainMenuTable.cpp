#include "app/MainMenuTable.h"
#include "ZibBuildPaths.h"

#include "platform/Bundle.h"
#include "platform/Logging.h"

#include <QFile>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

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
    if (inBar && n.outlet.isEmpty())
        n.outlet = n.menuOutlet + QStringLiteral("Item");
    n.title = o.value(QLatin1String("title")).toString();
    n.action = o.value(QLatin1String("action")).toString();
    n.shortcut = o.value(QLatin1String("shortcut")).toString();
    for (const QJsonValue &w : o.value(QLatin1String("window")).toArray())
        n.windowMenus << w.toString();
    for (const QJsonValue &child : items)
        n.children.append(readNode(child.toObject(), false));
    return n;
}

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
        const int b = range.size() > 1 ? range.value(1).trimmed().toInt(&okB) : a;
        if (!okA || (range.size() > 1 && !okB))
            continue;
        for (int i = a; i <= b; ++i)
            out.append(i);
    }
    return out;
}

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
    for (const QJsonValue &name : object.value(QLatin1String("editions")).toArray())
        t.m_editions << name.toString();
    const QJsonObject visible = object.value(QLatin1String("visibleOnlyIn")).toObject();
    for (auto it = visible.begin(); it != visible.end(); ++it)
        t.m_visibleOnlyIn.insert(it.key(), readEditionSet(it.value().toString()));
    const QJsonObject hidden = object.value(QLatin1String("hiddenIn")).toObject();
    for (auto it = hidden.begin(); it != hidden.end(); ++it)
        t.m_hiddenIn.insert(it.key(), readEditionSet(it.value().toString()));
    for (const QJsonValue &row : object.value(QLatin1String("titles")).toArray()) {
        const QJsonArray r = row.toArray();
        t.m_titles.append({r.at(0).toString(), r.at(1).toString(), false, readEditionSet(r.at(2).toString())});
    }
    for (const QJsonValue &row : object.value(QLatin1String("actions")).toArray()) {
        const QJsonArray r = row.toArray();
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
    if (outlet.isEmpty())
        return nullptr;
    visit(m_bar, [&](Node &n) {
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
    visit(const_cast<QList<Node> &>(m_bar), [&](Node &n) {
        // The first node in walking order, as find() takes it.
        for (const QString *name : {&n.outlet, &n.menuOutlet})
            if (!name->isEmpty() && !out.contains(*name))
                out.insert(*name, &n);
        return false;
    });
    return out;
}

int MainMenuTable::editionNumber(const QString &editionName) const
{
    // Exact, case-sensitive, first match in table order.
    for (int i = 0; i < m_editions.size(); ++i)
        if (m_editions.at(i) == editionName)
            return i + 1;
    return 0;
}

void MainMenuTable::showPathTo(const QString &outlet)
{
    // The chain of menus above the item, outermost first.
    QList<Node *> chain;
    Node *item = nullptr;
    std::function<bool(QList<Node> &)> walk = [&](QList<Node> &nodes) {
        for (Node &n : nodes) {
            if (n.outlet == outlet) {
                item = &n;
                return true;
            }
            chain.append(&n);
            if (walk(n.children))
                return true;
            chain.removeLast();
        }
        return false;
    };
    if (!walk(m_bar) || !item || item->hidden)
        return;
    if (std::none_of(chain.begin(), chain.end(), [](const Node *n) { return n->hidden; }))
        return;
    item->shownInHiddenMenu = true;
    for (Node *menu : chain)
        menu->onlyRetargeted = true;
}

void MainMenuTable::applyEdition(const QString &editionName, bool videoTutorialsLinkEmpty)
{
    // Found as find() finds them, from one walk of the menus.
    const QHash<QString, const Node *> nodes = index();
    auto find = [&nodes](const QString &outlet) { return const_cast<Node *>(nodes.value(outlet)); };
    const int edition = editionNumber(editionName);
    if (edition > 0) {
        // An outlet the menu does not have is skipped; the rest still apply.
        for (auto it = m_visibleOnlyIn.cbegin(); it != m_visibleOnlyIn.cend(); ++it)
            if (Node *n = find(it.key()); n && !it.value().contains(edition))
                n->hidden = true;
        for (auto it = m_hiddenIn.cbegin(); it != m_hiddenIn.cend(); ++it)
            if (Node *n = find(it.key()); n && it.value().contains(edition))
                n->hidden = true;
        for (const Change &c : m_titles)
            if (Node *n = find(c.outlet); n && c.editions.contains(edition))
                n->title = c.value;
        for (const Change &c : m_actions)
            if (Node *n = find(c.outlet); n && c.editions.contains(edition)) {
                n->action = c.value;
                n->firstResponder = c.firstResponder;
                showPathTo(c.outlet);
            }
    }
    if (videoTutorialsLinkEmpty)
        if (Node *n = find(QStringLiteral("videoTutorialMenuItem")))
            n->hidden = true;
}

void MainMenuTable::localizeTitles(QList<Node> &bar, const QString &editionName,
                                   const std::function<QString(const QString &)> &translate)
{
    // The menus with fixed titles first.
    static const QList<QPair<const char *, const char *>> fixed = {
        {"fileMenu", "File"}, {"publishMenu", "Publish"}, {"publishMenuItem", "Publish"}, {"photoMenu", "Photos"},
        {"settingsMenu", "Settings"}, {"helpMenu", "Help"}, {"viewMenu", "View"}, {"formatMenu", "Format"},
        {"insertMenu", "Add New"}, {"printMenu", "Print"}, {"windowsMenu", "Windows"}, {"editMenu", "Edit"},
        {"exportPDFMenu", "Export"}};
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
            if (item.title == QLatin1String("About"))
                item.title = QStringLiteral("About %1").arg(editionName);
            else if (item.title == QLatin1String("Hide Application"))
                item.title = QStringLiteral("Hide %1").arg(editionName);
            item.title = translate(item.title);
            for (Node &sub : item.children)
                if (!sub.separator)
                    sub.title = translate(sub.title);
        }
    }
}
