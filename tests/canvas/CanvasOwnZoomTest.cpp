// Two canvases open at different zooms: each one's handles, hit areas and
// text editor follow its own zoom, whichever canvas drew last.
#include "CanvasFixture.h"
#include "model/SKTText.h"

#include <QPixmap>
#include <climits>

namespace {

// One page window's canvas: its page, selection, editor and views.
struct ZoomedCanvas
{
    SKTDocument document;
    SKTSelection selection;
    SKTCanvasEditor editor;
    RecordingHost host;
    std::unique_ptr<SKTZoomingScrollView> scroll;
    SKTGraphicView *view = nullptr;

    void open(const QString &title, float zoom)
    {
        editor.setHost(&host);
        host.editor = &editor;
        editor.setSelection(&selection);
        editor.setDocument(&document);
        scroll = std::make_unique<SKTZoomingScrollView>();
        scroll->setHost(&host);
        view = new SKTGraphicView(&editor);
        scroll->setGraphicView(view);
        scroll->resize(700, 500);
        scroll->updateScale(title, zoom);
        scroll->show();
    }
    void close()
    {
        scroll.reset();
        editor.setDocument(nullptr);
    }
};

struct OwnZoomCase
{
    const char *name;
    bool textBox;
    int window; // 0 at 50 %, 1 at 200 %
};

class CanvasOwnZoom : public ::testing::TestWithParam<OwnZoomCase>
{
protected:
    void SetUp() override
    {
        saved = EditionSettings::shared();
        usePlainCanvasSettings();
        UserDefaults::standard().setBool(false, QStringLiteral("drawGridFlag"));
        canvases[0].open(QStringLiteral("50%"), 0.5f);
        canvases[1].open(QStringLiteral("200%"), 2.0f);
        for (ZoomedCanvas &c : canvases)
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c.scroll.get()));
    }
    void TearDown() override
    {
        for (ZoomedCanvas &c : canvases)
            c.close();
        EditionSettings::shared() = saved;
    }

    // The same selected graphic at (100, 100) on a canvas's page.
    static SKTGraphicPtr place(ZoomedCanvas &c, bool textBox)
    {
        SKTGraphicPtr g;
        if (textBox) {
            auto t = std::make_shared<SKTText>();
            t->initWithProperties({{QStringLiteral("textString"), QStringLiteral("words")},
                                   {QStringLiteral("fontSize"), QStringLiteral("12")},
                                   {QStringLiteral("bounds"), QStringLiteral("{{100, 100}, {200, 60}}")}});
            g = t;
        } else {
            auto r = std::make_shared<SKTRectangle>();
            r->setBounds(QRectF(100, 100, 200, 60));
            r->setDrawingFill(true);
            r->setFillColor(QColor(0xDD, 0xDD, 0xDD));
            r->setDrawingStroke(false);
            g = r;
        }
        g->setSelectable(true);
        c.document.addInGraphics(g);
        c.editor.changeSelectionIndexes({0});
        return g;
    }

    EditionSettings saved;
    ZoomedCanvas canvases[2];
};

// Width in pixels of the red ring drawn round the handle at `centre`.
int ringWidthAt(const QImage &shot, const QPoint &centre)
{
    int left = INT_MAX, right = INT_MIN;
    for (int y = centre.y() - 16; y <= centre.y() + 16; ++y)
        for (int x = centre.x() - 16; x <= centre.x() + 16; ++x) {
            if (!shot.rect().contains(x, y))
                continue;
            const QColor p = shot.pixelColor(x, y);
            // Antialiased at small zooms: any clearly red tint.
            if (p.red() - p.green() > 40 && p.red() - p.blue() > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right >= left ? right - left + 1 : 0;
}

TEST_P(CanvasOwnZoom, HandlesHitAreasAndEditorFollowTheirOwnCanvas)
{
    const OwnZoomCase &c = GetParam();
    ZoomedCanvas &own = canvases[c.window];
    ZoomedCanvas &other = canvases[1 - c.window];
    const SKTGraphicPtr mine = place(own, c.textBox);
    place(other, c.textBox);
    const double zoom = own.view->zoomFactor();
    const double otherZoom = other.view->zoomFactor();
    ASSERT_NE(zoom, otherZoom);

    // The other canvas drew last.
    own.view->repaint();
    other.view->repaint();
    // 4 points beyond the corner: inside the hit square of 10 / zoom at
    // 50 %, outside it at 200 %.
    const SKTCanvasEditor::Hit hit = own.editor.graphicUnderPoint(QPointF(96, 96));
    EXPECT_EQ(hit.handle, 4.0 < 5.0 / zoom ? 1 : 0) << "zoom " << zoom;

    // A handle is 10 pixels across on the screen at either zoom (its size
    // in points is max(10 / zoom, 5)).
    other.view->repaint();
    const QImage shot = own.view->grab().toImage();
    const int ring = ringWidthAt(shot, (QPointF(100, 100) * zoom).toPoint());
    EXPECT_NEAR(ring, 10, 2) << "zoom " << zoom;

    if (c.textBox) {
        ASSERT_TRUE(own.view->startEditingGraphic(mine));
        other.view->repaint();
        QCoreApplication::processEvents();
        SKTTextEditingView *editor = own.view->editingView();
        ASSERT_NE(editor, nullptr);
        const double typePixels = editor->document()->defaultFont().pointSizeF() * editor->logicalDpiY() / 72.0;
        EXPECT_NEAR(typePixels, 12 * zoom, 1e-6) << "zoom " << zoom << ", the other canvas at " << otherZoom;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasOwnZoom,
                         ::testing::Values(OwnZoomCase{"TextBoxAtHalf", true, 0}, OwnZoomCase{"TextBoxAtDouble", true, 1},
                                           OwnZoomCase{"ShapeAtHalf", false, 0}, OwnZoomCase{"ShapeAtDouble", false, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
