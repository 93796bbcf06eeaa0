// Kept text layouts: an edit of anything the text is laid out by shows at
// the next paint, exactly as a box painted without kept layouts shows it.
#include "ModelTestSupport.h"
#include "edition/EditionSettings.h"
#include "model/SKTText.h"
#include "model/SKTTextLayout.h"

#include <QPainter>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using modeltest::make;

namespace {

// Paints one graphic on a fresh white image with fixed size, format and antialiasing, so two
// results can be compared pixel for pixel.
QImage paint(const SKTGraphicPtr &g)
{
    QImage img(QSize(240, 140), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    SKTGraphic::drawGraphics(&p, {g}, {});
    // The painter must let go of the image before it is returned.
    p.end();
    return img;
}

// Off the main thread a box lays its text out afresh on every paint.
QImage paintUnkept(const SKTGraphicPtr &g)
{
    QImage img;
    // The lambda writes to a local by reference, and the graphic is shared with the worker.
    // Waiting below keeps both valid and stops the two threads from using the graphic at once.
    QThread *worker = QThread::create([&] { img = paint(g); });
    worker->start();
    worker->wait();
    delete worker;
    return img;
}

// One change to a box, with the name that a failure message shows for it.
struct Edit {
    const char *name;
    std::function<void(SKTText &)> apply;
};

TEST(TextLayoutCache, AnEditShowsAtTheNextPaint)
{
    // The settings are shared by the whole process, so a copy is kept and written back at the end.
    // The checks in between do not return early, so the restore is reached after a failed one too.
    const EditionSettings saved = EditionSettings::shared();
    EditionSettings::shared().responsiveMode = false;
    EditionSettings::shared().currentZoomFactor = 1.0f;
    const Edit edits[] = {
        {"text", [](SKTText &t) { t.setTextString(QStringLiteral("Other words entirely, and more of them")); }},
        {"font size", [](SKTText &t) { t.setFontSize(17); }},
        {"font family", [](SKTText &t) { t.setFontFamily(QStringLiteral("DejaVu Serif")); }},
        {"colour", [](SKTText &t) { t.setFontColor(QColor(200, 0, 0)); }},
        {"alignment", [](SKTText &t) { t.setFontAlignment(2); }},
        {"line spacing", [](SKTText &t) { t.setLineSpacing(2.0f); }},
        {"opacity", [](SKTText &t) { t.setOpacity(0.4); }},
        {"width", [](SKTText &t) { t.setBounds(QRectF(10, 10, 120, 100)); }},
    };
    // Each edit gets a new box, so no edit builds on the one before and a failure points to a
    // single property.
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        auto text = make<SKTText>({{QStringLiteral("textString"), QStringLiteral("Some words that wrap over lines")},
                                   {QStringLiteral("bounds"), QStringLiteral("{{10, 10}, {200, 100}}")},
                                   {QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")},
                                   {QStringLiteral("fontSize"), QStringLiteral("14")},
                                   {QStringLiteral("lineSpacing"), QStringLiteral("1.3")},
                                   {QStringLiteral("fontColor"), QStringLiteral("000000")}});
        // This first paint comes before the edit on purpose: a layout left over from it is what
        // the edit must make invalid.
        const QImage before = paint(text);
        EXPECT_EQ(before, paintUnkept(text));
        EXPECT_GT(SKTTextLayout::laidOutTextCount(), 0);
        edit.apply(*text);
        const QImage after = paint(text);
        // The edit has to be visible, or the comparison below would also pass for an edit that did
        // nothing. The width edit, for example, narrows the box from 200 to 120, so the words wrap
        // differently.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, paintUnkept(text));
    }
    EditionSettings::shared() = saved;
}

} // namespace
