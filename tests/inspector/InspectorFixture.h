/*
 * Settings are changed first and the window is built after them, so a test class picks its edition
 * by overriding configureEdition() and finds it in force when the panel appears. SetUp() then
 * fills the page through add() and addTable() and clears the undo history and change count. Tests
 * pick graphics with select(), which goes through the canvas editor and lets pending events run
 * before the controls are read. TearDown() drops the window before the settings go back.
 */
#pragma once
// A classic-edition document window holding one graphic of each kind the
// inspector treats apart: a text box, an image, a table, a section, a line.
#include "../window/WindowTestSupport.h"

#include "canvas/SKTCanvasEditor.h"
#include "inspector/InspectorBinder.h"
#include "inspector/InspectorControls.h"
#include "inspector/InspectorEditHandlers.h"
#include "inspector/SKTSelectionProxy.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "model/SKTLine.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/myTextView.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>

namespace inspectortest {

class InspectorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: apply() comes first so that the two settings below and the override
        // can change what it set, and the window is made after them.
        edition.apply();
        EditionSettings &e = EditionSettings::shared();
        e.dragAndDropEditor = false;
        e.showInspectorAtStart = true;
        configureEdition(e);
        window = windowtest::shownWindow();
        text = add(std::make_shared<SKTText>(), QRectF(20, 20, 200, 60));
        image = add(std::make_shared<SKTImage>(), QRectF(20, 100, 120, 90));
        table = addTable(QRectF(250, 20, 200, 100), QStringLiteral("table"));
        section = addTable(QRectF(0, 300, 700, 200), QStringLiteral("section"));
        line = add(std::make_shared<SKTLine>(), QRectF(300, 200, 100, 40));
        document()->undoManager()->closeEventGroup();
        document()->undoManager()->removeAllActions();
        document()->updateChangeCount(SKTDocument::ChangeType::Cleared);
    }
    void TearDown() override
    {
        // The window goes first, so it is not left running under the restored settings.
        window.reset();
        edition.restore();
    }
    virtual void configureEdition(EditionSettings &) {}

    template <class G> std::shared_ptr<G> add(std::shared_ptr<G> g, const QRectF &bounds)
    {
        g->setBounds(bounds);
        g->setSelectable(true);
        document()->addInGraphics(g);
        return g;
    }
    std::shared_ptr<SKTTable> addTable(const QRectF &bounds, const QString &gridType)
    {
        // Both kinds are one-by-one tables whose single cell has the size of the bounds; the grid
        // type alone tells a section from a table.
        auto t = std::make_shared<SKTTable>();
        auto cell = std::make_shared<myTextView>();
        cell->setWidth(int(bounds.width()));
        cell->setHeight(int(bounds.height()));
        t->setNumOfRows(1);
        t->setNumOfColumns(1);
        t->setCellHelperArray({cell});
        t->setGridType(gridType);
        return add(t, bounds);
    }

    SKTDocument *document() const { return window->document(); }
    InspectorControls *controls() const { return window->inspectorControls(); }
    SKTGraphicList all() const { return {text, image, table, section, line}; }
    // Selects `graphics` the way the canvas does.
    void select(const SKTGraphicList &graphics)
    {
        // The indexes keep the order of `graphics`; one that is not on the page gives -1, so add()
        // it first.
        QList<int> indexes;
        const SKTGraphicList &page = document()->graphics();
        for (const SKTGraphicPtr &g : graphics)
            indexes.append(int(page.indexOf(g)));
        window->editor()->changeSelectionIndexes(indexes);
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }

    windowtest::PlainEdition edition;
    std::unique_ptr<SKTWindowController> window;
    std::shared_ptr<SKTText> text;
    std::shared_ptr<SKTImage> image;
    std::shared_ptr<SKTTable> table;
    std::shared_ptr<SKTTable> section;
    std::shared_ptr<SKTLine> line;
};

} // namespace inspectortest
