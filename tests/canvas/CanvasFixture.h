#pragma once
// A real canvas over a real page: document, selection, grid, editor, the
// zooming scroll view and the view, with a host that records its calls.
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTCanvasHost.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionSettings.h"
#include "model/PageContext.h"
#include "model/SKTDocument.h"
#include "model/SKTRectangle.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

struct RecordingHost : SKTCanvasHost
{
    int touched = 0;
    int lineSpacing = 0;
    int layerListings = 0;
    int stopEditing = 0;
    int deselects = 0;
    QList<double> zooms;
    SKTCanvasEditor *editor = nullptr;
    void graphicTouched() override { ++touched; }
    void updateLineSpacing() override { ++lineSpacing; }
    void refreshLayerListing() override { ++layerListings; }
    void setZoomFactor(double factor) override { zooms.append(factor); }
    void stopEditingInGraphicView() override { ++stopEditing; }
    void deSelectAllObjects() override
    {
        ++deselects;
        if (editor)
            editor->deselectAll();
    }
};

// The zoom menu as the edition set-up makes it.
inline QStringList zoomTitles()
{
    QStringList titles;
    for (int p = 5; p <= 90; p += 5)
        titles << QStringLiteral("%1%").arg(p);
    for (int p : {100, 125, 150, 200, 300, 400, 500, 600})
        titles << QStringLiteral("%1%").arg(p);
    return titles;
}

// A plain 800 x 600 page at 100 %, with no edition's editing rules.
inline void usePlainCanvasSettings()
{
    EditionSettings &e = EditionSettings::shared();
    e.responsiveMode = false;
    e.templateViewerMode = false;
    e.sectionConstrainedEditing = false;
    e.selectableTableCells = false;
    e.redrawOnEveryChange = false;
    e.forcedGridFlag = false;
    e.currentZoomFactor = 1.0f;
    e.defaultCanvasWidth = 800;
    e.defaultCanvasHeight = 600;
    e.zoomFactorTitles = zoomTitles();
}

// One page in the edition settings a canvas test wants.
class CanvasFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedSettings = EditionSettings::shared();
        usePlainCanvasSettings();
        UserDefaults::standard().setObject(QVariant(), QStringLiteral("gridSpacing"));
        // A zoom another test chose with the keys is no start zoom of this canvas.
        UserDefaults::standard().removeObjectForKey(QStringLiteral("zoomFactor"));
        UserDefaults::standard().setBool(false, QStringLiteral("snapGridFlag"));
        UserDefaults::standard().setBool(false, QStringLiteral("drawGridFlag"));

        grid = new SKTGrid;
        editor.setHost(&host);
        host.editor = &editor;
        editor.setSelection(&selection);
        editor.setDocument(&document);
        editor.setGrid(grid);
        scroll = std::make_unique<SKTZoomingScrollView>();
        scroll->setHost(&host);
        view = new SKTGraphicView(&editor);
        scroll->setGraphicView(view);
        scroll->resize(900, 700);
        scroll->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scroll.get()));
    }

    void TearDown() override
    {
        scroll.reset();
        editor.setDocument(nullptr);
        delete grid;
        EditionSettings::shared() = savedSettings;
    }

    // A filled rectangle at the back of the page.
    SKTGraphicPtr addRect(double x, double y, double w, double h, const QColor &fill = Qt::blue)
    {
        auto r = std::make_shared<SKTRectangle>();
        r->setBounds(QRectF(x, y, w, h));
        r->setSelectable(true);
        r->setOpacity(1.0);
        r->setDrawingFill(true);
        r->setFillColor(fill);
        r->setDrawingStroke(false);
        document.addInGraphics(r);
        settle();
        return r;
    }

    // Set-up changes are not the user's: no undo steps from them.
    void settle()
    {
        document.undoManager()->closeEventGroup();
        document.undoManager()->removeAllActions();
    }

    QPoint at(const QPointF &canvasPoint) const { return (canvasPoint * view->zoomFactor()).toPoint(); }

    void drag(const QPointF &from, const QPointF &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(view, Qt::LeftButton, mods, at(from));
        QTest::mouseMove(view, at(to));
        QTest::mouseRelease(view, Qt::LeftButton, mods, at(to));
    }
    // A drag given in widget pixels (for sub-point steps under zoom).
    void dragPixels(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(view, Qt::LeftButton, mods, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, mods, to);
    }
    // The second click of a double click, and its release.
    void doubleClick(const QPointF &p)
    {
        QTest::mouseDClick(view, Qt::LeftButton, {}, at(p));
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(p));
    }
    void click(const QPointF &p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view, Qt::LeftButton, mods, at(p));
    }

    EditionSettings savedSettings;
    SKTDocument document;
    SKTSelection selection;
    SKTGrid *grid = nullptr;
    SKTCanvasEditor editor;
    RecordingHost host;
    std::unique_ptr<SKTZoomingScrollView> scroll;
    SKTGraphicView *view = nullptr;
};
