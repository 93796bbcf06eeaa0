#pragma once
// The canvas's context menu: every object command of the canvas in one
// QMenu (with its submenus and the first and fourth separators), validated
// by ContextMenuValidation each time it opens and when the selection
// changes. An item whose command is not installed stays hidden.
#include "canvas/ContextMenuValidation.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <functional>
#include <memory>

class ObjectInserter;
class QAction;
class QMenu;
class SKTCanvasEditor;
class SKTCanvasPopovers;
class SKTGraphicView;
class SKTZoomingScrollView;

class SKTCanvasContextMenu : public QObject
{
    Q_OBJECT
public:
    SKTCanvasContextMenu(SKTCanvasEditor *editor, SKTGraphicView *view, QWidget *parent);
    ~SKTCanvasContextMenu() override;

    QMenu *menu() const { return m_menu; }
    ContextMenuValidation &validation() { return *m_validation; }
    SKTCanvasPopovers *popovers() const { return m_popovers; }

    // Installs (or with an empty function removes) the command of `action`.
    void setCommand(const QString &action, std::function<void()> perform);
    bool hasCommand(const QString &action) const { return m_commands.contains(action); }
    // Runs the command of `action` as choosing its item does (the window's
    // bar lists the same commands); false when there is none.
    bool perform(const QString &action);
    // The item of `action` ("groupObjects:"), or null.
    QAction *item(const QString &action) const;
    QAction *firstSeparatorItem() const { return m_firstSeparator; }
    QAction *fourthSeparatorItem() const { return m_fourthSeparator; }

    // The ruler item follows and toggles this scroll view's rulers.
    void useScrollView(SKTZoomingScrollView *scrollView);
    // The line, zoom-bubble and branch commands of the page's inserter;
    // `run` wraps each insertion (the window syncs the inserter first).
    void useInserter(ObjectInserter *inserter, std::function<void(const std::function<void()> &)> run);

    // Applies the table to every item, in menu order.
    void validate();

Q_SIGNALS:
    // After a command of the menu ran.
    void commandPerformed();

private:
    void build();
    void validateMenu(QMenu *menu);
    // The inserter's commands act on what validation remembered.
    void shareTargetsWithInserter();

    SKTCanvasEditor *m_editor;
    SKTGraphicView *m_view;
    QMenu *m_menu = nullptr;
    std::unique_ptr<ContextMenuValidation> m_validation;
    SKTCanvasPopovers *m_popovers = nullptr;
    ObjectInserter *m_inserter = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QString, std::function<void()>> m_commands;
    // Hidden only because their command was not installed yet.
    QSet<QAction *> m_lackingCommand;
    QAction *m_firstSeparator = nullptr;
    QAction *m_fourthSeparator = nullptr;
};
