// The canvas keeps text boxes' laid-out texts between paints: an edit made
// after a paint (text, font, zoom) shows at the next repaint exactly as a
// box laid out afresh shows it.
#include "CanvasFixture.h"

#include "model/SKTText.h"

#include <QPainter>
#include <QThread>
#include <functional>

using CanvasKeptText = CanvasFixture;

namespace {

QImage canvasShot(SKTGraphicView *view)
{
    QImage img(view->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    view->render(&img);
    return img;
}

// What the canvas paints for one unselected box on a white page, drawn on
// another thread, where a box lays its text out on every paint.
QImage freshShot(const SKTGraphicPtr &g, double zoom, const QSize &size)
{
    QImage img;
    QThread *worker = QThread::create([&] {
        img = QImage(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(zoom, zoom);
        p.setClipRect(g->drawingBounds(float(zoom)), Qt::IntersectClip);
        g->drawContentsInView(&p, false);
    });
    worker->start();
    worker->wait();
    delete worker;
    return img;
}

struct Edit {
    const char *name;
    std::function<void(SKTText &, SKTGraphicView &)> apply;
};

} // namespace

TEST_F(CanvasKeptText, AnEditAfterAPaintShowsAtTheNextRepaint)
{
    view->setPageColor(Qt::white);
    view->setCanvasSize(QSizeF(300, 200));
    const Edit edits[] = {
        {"text", [](SKTText &t, SKTGraphicView &) { t.setTextString(QStringLiteral("Other words, and more of them")); }},
        {"font size", [](SKTText &t, SKTGraphicView &) { t.setFontSize(19); }},
        {"font family", [](SKTText &t, SKTGraphicView &) { t.setFontFamily(QStringLiteral("DejaVu Serif")); }},
        {"zoom", [](SKTText &, SKTGraphicView &v) { v.setZoomFactor(2.0); }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        view->setZoomFactor(1.0);
        auto text = std::make_shared<SKTText>();
        text->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Some words that wrap over lines")},
                                  {QStringLiteral("bounds"), QStringLiteral("{{10, 10}, {160, 100}}")},
                                  {QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")},
                                  {QStringLiteral("fontSize"), QStringLiteral("14")},
                                  {QStringLiteral("fontColor"), QStringLiteral("000000")}});
        document.addInGraphics(text);
        settle();

        const QImage before = canvasShot(view);
        ASSERT_EQ(before, freshShot(text, 1.0, view->size()));
        edit.apply(*text, *view);
        const QImage after = canvasShot(view);
        EXPECT_NE(after, before.scaled(after.size()));
        EXPECT_EQ(after, freshShot(text, view->zoomFactor(), view->size()));

        editor.changeSelectionIndexes({});
        document.removeGraphicAtIndex(0);
        settle();
    }
}
