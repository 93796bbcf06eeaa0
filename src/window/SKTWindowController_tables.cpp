// The Table menu of the document window: table structure, the grid
// dialogs, photo-grid picture moves and captions, and the section column
// editor. Each item is offered by the same questions the canvas's context
// menu asks, which also pick the grid the command acts on.
#include "window/SKTWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "insertion/ObjectInserter.h"
#include "insertion/TableEditor.h"
#include "platform/StringTables.h"
#include "window/page/GridDialogs.h"
#include "window/SKTCanvasContextMenu.h"

#include <QAction>

// Builds the Table menu around one TableEditor and its grid dialogs, then lends the finished items
// to the canvas's context menu. Small wrappers compose each item: a question first records where
// the canvas was last clicked, and a command runs behind the same question, then redraws the
// canvas and validates the actions again. The second method looks items up by title and uses the
// table editor made here, so the menu must be built before it is called. Both methods hand out raw
// pointers to that editor, so replacing it would leave the stored lambdas dangling.
void SKTWindowController::buildTableMenu()
{
    // The editor works on the window's inserter by reference, so m_inserter must exist by now and
    // outlive it.
    m_tableEditor = std::make_unique<TableEditor>(*m_inserter);
    m_gridDialogs = new GridDialogs(*m_tableEditor, this);
    // The dialogs report their edits by this signal, so a grid changed there redraws and refreshes
    // the menu state without passing through the run wrapper.
    connect(m_gridDialogs, &GridDialogs::gridChanged, this, [this] {
        m_graphicView->update();
        validateActions();
    });
    TableEditor *ed = m_tableEditor.get();
    GridDialogs *dialogs = m_gridDialogs;
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    // The questions read the canvas's last click.
    auto touched = [this] { m_inserter->setLastTouchPoint(m_editor->lastTouchPoint()); };
    // Wraps a question so that the click point is stored before it is asked. Without that step the
    // answer would be about an earlier click's grid.
    auto when = [touched](std::function<bool()> shown) {
        return [touched, shown] {
            touched();
            return shown();
        };
    };
    auto table = when([ed] { return ed->tableCommandsShown(); });
    auto gallery = when([ed] { return ed->galleryCommandsShown(); });
    // The command runs only when its question still answers yes.
    auto run = [this](std::function<bool()> shown, std::function<void()> command) {
        // The question and the command are copied into the returned lambda, as they are called
        // long after this method ends. Validation comes last because a command can change the
        // answers: deleting a row or moving a picture alters what is offered next.
        return [this, shown, command] {
            if (!shown())
                return;
            syncInserter();
            command();
            m_graphicView->update();
            validateActions();
        };
    };
    // The gallery question goes first because it also records the click point, which the member
    // question does not do by itself. If it answers no, the && stops there and the member is not
    // asked.
    auto picture = [ed, gallery](bool (TableEditor::*shown)() const) {
        return [ed, gallery, shown] { return gallery() && (ed->*shown)(); };
    };
    auto join = when([ed] { return ed->joinTablesShown(); });
    // Refreshing needs a page list as well as a table, so an empty siteIconArray turns the item
    // off. The table question stands first to set the click point for the one after it.
    auto contents = [this, ed, table] {
        return table() && ed->refreshTableOfContentsShown() && !m_inserter->siteIconArray().isEmpty();
    };
    auto caption = [ed, gallery] { return gallery() && ed->configureGalleryImageCaptionShown(); };
    auto section = when([ed] { return ed->showSectionEditorFlag(); });

    buildMenu(tr("Table"), {
        {tr("Configure Table Grid…"), {}, run(table, [dialogs] { dialogs->configureTableGrid(); }), table},
        {tr("Transpose Table"), {}, run(table, [ed] { ed->transformTable(); }), table},
        {tr("Move Column Left"), {}, run(table, [ed] { ed->moveTableRowLeft(); }), table},
        {tr("Move Column Right"), {}, run(table, [ed] { ed->moveTableRowRight(); }), table},
        {tr("Move Row Up"), {}, run(table, [ed] { ed->moveTableRowUp(); }), table},
        {tr("Move Row Down"), {}, run(table, [ed] { ed->moveTableRowDown(); }), table},
        {tr("Insert Row"), {}, run(table, [ed] { ed->insertTableRow(); }), table},
        {tr("Insert Column"), {}, run(table, [ed] { ed->insertTableColumn(); }), table},
        {tr("Delete Row"), {}, run(table, [ed] { ed->deleteTableRow(); }), table},
        {tr("Delete Column"), {}, run(table, [ed] { ed->deleteTableColumn(); }), table},
        {tr("Join Tables Vertically"), {}, run(join, [ed] { ed->joinTablesVertically(); }), join},
        {tr("Join Tables Horizontally"), {}, run(join, [ed] { ed->joinTablesHorizontally(); }), join},
        {tr("Refresh Table of Contents"), {},
         run(contents, [this, ed] { ed->refreshTableOfContents(m_inserter->siteIconArray()); }), contents},
        {tr("Configure Gallery Grid…"), {}, run(gallery, [dialogs] { dialogs->configureGalleryGrid(); }), gallery},
        {tr("Move Picture Up"), {}, run(picture(&TableEditor::moveImageUpShown), [ed] { ed->moveImageUp(); }),
         picture(&TableEditor::moveImageUpShown)},
        {tr("Move Picture Down"), {}, run(picture(&TableEditor::moveImageDownShown), [ed] { ed->moveImageDown(); }),
         picture(&TableEditor::moveImageDownShown)},
        {tr("Move Picture Left"), {}, run(picture(&TableEditor::moveImageLeftShown), [ed] { ed->moveImageLeft(); }),
         picture(&TableEditor::moveImageLeftShown)},
        {tr("Move Picture Right"), {},
         run(picture(&TableEditor::moveImageRightShown), [ed] { ed->moveImageRight(); }),
         picture(&TableEditor::moveImageRightShown)},
        {tr("Caption Picture…"), {}, run(caption, [this, dialogs] {
             // The dialog is placed beside the first selected graphic: its canvas bounds become
             // widget coordinates, then global ones. With nothing selected the null QRect has its
             // top left at 0,0 and size 0 by 0, so the anchor is the view's top-left corner.
             const SKTGraphicList selected = m_editor->selectedGraphics();
             const QRect anchor = selected.isEmpty() ? QRect()
                                                     : m_graphicView->widgetRectFromCanvas(selected.first()->bounds());
             dialogs->configureGalleryImageCaption(QRect(m_graphicView->mapToGlobal(anchor.topLeft()), anchor.size()));
         }), caption},
        {tr("Configure Section Grid…"), {}, run(section, [dialogs] { dialogs->configureSectionWindowController(); }),
         section},
    });
}

void SKTWindowController::installTableCommandsInCanvasMenu()
{
    // The context menu runs the Table menu's items, which check their
    // question again before acting.
    auto tr = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    // Pairs a context menu selector with the title of the Table menu item that does the work. The
    // titles must match those in buildTableMenu to the letter, the single "…" character included,
    // since the lookup goes by title.
    static const char *const rows[][2] = {
        {"configureTableGrid:", "Configure Table Grid…"},
        {"transformTable:", "Transpose Table"},
        {"moveTableRowLeft:", "Move Column Left"},
        {"moveTableRowRight:", "Move Column Right"},
        {"moveTableRowUp:", "Move Row Up"},
        {"moveTableRowDown:", "Move Row Down"},
        {"insertTableRow:", "Insert Row"},
        {"insertTableColumn:", "Insert Column"},
        {"deleteTableRow:", "Delete Row"},
        {"deleteTableColumn:", "Delete Column"},
        {"joinTablesVertically:", "Join Tables Vertically"},
        {"joinTablesHorizontally:", "Join Tables Horizontally"},
        {"refreshTableOfContents:", "Refresh Table of Contents"},
        {"configureGalleryGrid:", "Configure Gallery Grid…"},
        {"moveImageUp:", "Move Picture Up"},
        {"moveImageDown:", "Move Picture Down"},
        {"moveImageLeft:", "Move Picture Left"},
        {"moveImageRight:", "Move Picture Right"},
        {"configureGalleryImageCaption:", "Caption Picture…"},
        {"configureSectionWindowController:", "Configure Section Grid…"},
    };
    for (const auto &row : rows) {
        // A title that finds no action is passed over silently, and its selector gets no command
        // here.
        QAction *a = action(tr(row[1]));
        if (!a)
            continue;
        m_canvasMenu->setCommand(QString::fromLatin1(row[0]), [a] { a->trigger(); });
    }
    TableEditor *ed = m_tableEditor.get();
    ContextMenuValidation &v = m_canvasMenu->validation();
    auto touched = [this] { m_inserter->setLastTouchPoint(m_editor->lastTouchPoint()); };
    // These predicates replace no item's own check; they let the context menu ask for itself, so
    // they too must store the click point before asking.
    v.setPredicate(QStringLiteral("showSectionEditorFlag"), [touched, ed] {
        touched();
        return ed->showSectionEditorFlag();
    });
    const std::pair<const char *, bool (TableEditor::*)() const> pictures[] = {
        {"moveImageUpShown", &TableEditor::moveImageUpShown},
        {"moveImageDownShown", &TableEditor::moveImageDownShown},
        {"moveImageLeftShown", &TableEditor::moveImageLeftShown},
        {"moveImageRightShown", &TableEditor::moveImageRightShown}};
    // The init capture "shown = shown" copies the member pointer out of the structured binding,
    // which refers to a local array that ends with this method.
    for (const auto &[name, shown] : pictures)
        v.setPredicate(QString::fromLatin1(name), [touched, ed, shown = shown] {
            touched();
            return ed->galleryCommandsShown() && (ed->*shown)();
        });
}
