// Palette drags as a user makes them: on an X server of the test's own,
// xdotool presses on a palette entry, moves the real pointer over the
// canvas and releases it, so the platform's own drag loop finds the target.
// At every zoom each kind of object lands in the column under the pointer,
// in the gap between two sections and on empty canvas.
#include "PaletteTestSupport.h"
#include "XvfbChild.h"

#include "canvas/SKTZoomingScrollView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTTable.h"
#include "platform/FilePanel.h"

#include <QComboBox>
#include <QProcess>
#include <QScrollArea>
#include <QTimer>
#include <iostream>

using namespace palettetest;

namespace {

// Where the canvas last saw a drag pass, in its own coordinates.
class DragWatcher : public QObject
{
public:
    explicit DragWatcher(QWidget *canvas) : m_canvas(canvas) { qApp->installEventFilter(this); }
    ~DragWatcher() override { qApp->removeEventFilter(this); }
    QPointF lastPosition;
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_canvas && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
            lastPosition = static_cast<QDragMoveEvent *>(event)->position();
            seen = true;
        }
        return false;
    }

private:
    QWidget *m_canvas;
};

class XvfbPaletteDragChild : public SideBarWindow
{
protected:
    // Presses on `entry`, drags past the drag distance, moves the pointer to
    // the canvas point and releases there. Each xdotool step waits for the
    // program to have seen the one before; false with `why` when a step
    // never took effect.
    static bool dragWithPointer(SKTWindowController *w, DragIconView *entry, const QPointF &canvasPoint, QString *why)
    {
        SKTGraphicView *canvas = w->graphicView();
        if (auto *scroll = qobject_cast<QScrollArea *>(entry->parentWidget()->parentWidget()->parentWidget()))
            scroll->ensureWidgetVisible(entry);
        const QPoint local = (canvasPoint * canvas->zoomFactor()).toPoint();
        w->scrollView()->ensureVisible(local.x(), local.y(), 80, 80);
        QCoreApplication::processEvents();
        const QPoint from = entry->mapToGlobal(QPoint(120, 30));
        const QPoint to = canvas->mapToGlobal(local);

        bool pressed = false, started = false, ended = false;
        struct Press : QObject
        {
            QWidget *entry;
            bool *pressed;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (o == entry && e->type() == QEvent::MouseButtonPress)
                    *pressed = true;
                return false;
            }
        } press;
        press.entry = entry;
        press.pressed = &pressed;
        entry->installEventFilter(&press);
        DragWatcher watcher(canvas);
        DragIconView::setDragRunner([&](QDrag *drag) {
            started = true;
            const Qt::DropAction action = drag->exec(Qt::CopyAction);
            ended = true;
            return action;
        });
        const auto at = [](const QPoint &p) {
            return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
        };
        struct Step
        {
            QStringList args;
            std::function<bool()> done;
            const char *what;
        };
        const QList<Step> steps = {
            {at(from), [] { return true; }, "pointer on the entry"},
            {{QStringLiteral("mousedown"), QStringLiteral("1")}, [&] { return pressed; }, "press on the entry"},
            {at(from + QPoint(8, 5)) + at(from + QPoint(24, 14)), [&] { return started; }, "drag start"},
            {at(to - QPoint(6, 3)) + at(to),
             [&] { return watcher.seen && (watcher.lastPosition - QPointF(local)).manhattanLength() <= 2; },
             "pointer over the canvas"},
            {{QStringLiteral("mouseup"), QStringLiteral("1")}, [&] { return ended; }, "drop"},
        };
        // The steps run from a timer: once the drag has started, the
        // platform's drag loop is the one running.
        int step = -1;
        QProcess xdotool;
        QDeadlineTimer deadline(testsupport::scaledMs(10000));
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (xdotool.state() != QProcess::NotRunning)
                return;
            if (deadline.hasExpired()) {
                tick.stop();
                if (started && !ended)
                    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
                return;
            }
            if (step >= 0 && !steps.at(step).done())
                return;
            if (++step == steps.size()) {
                tick.stop();
                return;
            }
            xdotool.start(QStringLiteral("xdotool"), steps.at(step).args);
        });
        tick.start();
        (void)QTest::qWaitFor([&] { return !tick.isActive() && xdotool.state() == QProcess::NotRunning; },
                              testsupport::scaledMs(15000));
        tick.stop();
        xdotool.waitForFinished(2000);
        DragIconView::setDragRunner({});
        if (step < steps.size()) {
            *why = QStringLiteral("no %1").arg(QLatin1String(steps.at(std::max(step, 0)).what));
            if (step == 3)
                *why += watcher.seen ? QStringLiteral(" (last seen at %1,%2, wanted %3,%4)")
                                           .arg(watcher.lastPosition.x())
                                           .arg(watcher.lastPosition.y())
                                           .arg(local.x())
                                           .arg(local.y())
                                     : QStringLiteral(" (never seen there)");
            return false;
        }
        return true;
    }

    // The page's graphics, those the drop added marked "+".
    static QString placedAmong(SKTDocument *doc, const QList<int> &added)
    {
        QString out;
        const SKTGraphicList all = doc->graphics();
        for (int i = 0; i < all.size(); ++i) {
            const QRectF b = all.at(i)->bounds();
            out += QStringLiteral("\n   %1%2 %3 (%4,%5 %6x%7)")
                       .arg(added.contains(i) ? QStringLiteral("+") : QStringLiteral(" "))
                       .arg(i)
                       .arg(all.at(i)->className())
                       .arg(b.x())
                       .arg(b.y())
                       .arg(b.width())
                       .arg(b.height());
        }
        return out;
    }
    struct Kind
    {
        const char *what;
        DragIconView *entry;
    };
    static QList<Kind> kindsOffered(SKTWindowController *w, QStringList *missing)
    {
        DragIconView *textBox = nullptr, *menu = nullptr;
        for (DragIconView *e : w->dragIconViews()) {
            if (!textBox && e->dragAndDropCodeName.startsWith(QLatin1String("zib_textbox")))
                textBox = e;
            if (!menu && e->dragAndDropCodeName.startsWith(QLatin1String("zib_navbar")))
                menu = e;
        }
        QList<Kind> kinds = {{"text box", textBox},
                             {"email field", entryNamed(w, QStringLiteral("zib_emailtextfield"))},
                             {"picture", entryNamed(w, QStringLiteral("zib_photo"))},
                             {"menu", menu}};
        for (int i = int(kinds.size()) - 1; i >= 0; --i)
            if (!kinds.at(i).entry) {
                *missing << QString::fromLatin1(kinds.at(i).what);
                kinds.removeAt(i);
            }
        return kinds;
    }

    void dragsLandEverywhere(const QString &edition, const QStringList &mustOffer)
    {
        useEdition(edition);
        SKTWindowController *w = makeWindow();
        w->move(0, 0);
        w->resize(1260, 1000);
        QCoreApplication::processEvents();
        SKTDocument *doc = w->document();
        doc->setPageName(QStringLiteral("drops"));
        QString error;
        ASSERT_TRUE(doc->saveThisPage(docs + QStringLiteral("/drops.") + EditionSettings::shared().pageDocumentExtension,
                                      false, &error))
            << error.toStdString();
        // Form fields are offered on form pages.
        doc->setPageFileExtension(QStringLiteral("php"));
        w->showObjectsList();
        QStringList missing;
        const QList<Kind> kinds = kindsOffered(w, &missing);
        for (const QString &kind : mustOffer)
            ASSERT_FALSE(missing.contains(kind)) << edition.toStdString() << " offers no " << kind.toStdString();

        const std::shared_ptr<SKTTable> columns = w->inserter()->addSection(
            {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")}, 3, QPointF(0, 60));
        ASSERT_TRUE(columns);
        columns->drawBoxModel();
        const std::shared_ptr<SKTTable> lower =
            w->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, columns->bounds().bottom() + 160));
        ASSERT_TRUE(lower);
        lower->drawBoxModel();
        QCoreApplication::processEvents();

        const QString picture = temp.path() + QStringLiteral("/tile.png");
        QImage tile(120, 80, QImage::Format_RGB32);
        tile.fill(QColor(0x20, 0x60, 0x90));
        ASSERT_TRUE(tile.save(picture));

        QComboBox *zoomPopUp = w->scrollView()->factorPopUpButton();
        QStringList failures;
        int drops = 0;
        // First at the zoom the window opens with, then at each one chosen.
        const QList<double> zooms = {0, 0.5, 0.65, 0.9, 1.0, 1.25};
        for (int z = 0; z < zooms.size(); ++z) {
            double zoom = zooms.at(z);
            if (zoom > 0) {
                const int index = zoomPopUp->findData(double(float(zoom)));
                ASSERT_GE(index, 0) << zoom;
                zoomPopUp->setCurrentIndex(index);
                Q_EMIT zoomPopUp->activated(index);
                QCoreApplication::processEvents();
            } else {
                zoom = w->graphicView()->zoomFactor();
                std::cout << edition.toStdString() << " opens at " << zoom * 100 << " %" << std::endl;
            }
            for (int k = 0; k < kinds.size(); ++k) {
                // Every kind goes once into each column over the zooms, and
                // into the gap and onto the empty canvas.
                const int place = (k + z) % 5;
                QPointF p;
                QRectF column;
                const char *placeName = nullptr;
                if (place < 3) {
                    column = QRectF(columns->grabSelectedCellRect(0, place));
                    p = QPointF(column.left() + 0.3 * column.width(), column.top() + 0.4 * column.height());
                    placeName = place == 0 ? "column 1" : place == 1 ? "column 2" : "column 3";
                } else {
                    // The sections settle where the page stacks them.
                    const QRectF upper = columns->bounds(), under = lower->bounds();
                    ASSERT_GT(under.top(), upper.bottom() + 100);
                    p = QPointF(upper.center().x(),
                                place == 3 ? (upper.bottom() + under.top()) / 2 : under.bottom() + 120);
                    placeName = place == 3 ? "the gap between sections" : "empty canvas";
                }
                const QString where = QStringLiteral("%1 at %2 %: %3 on %4 (%5, %6)")
                                          .arg(edition)
                                          .arg(zoom * 100)
                                          .arg(QLatin1String(kinds.at(k).what))
                                          .arg(QLatin1String(placeName))
                                          .arg(p.x())
                                          .arg(p.y());
                if (QLatin1String(kinds.at(k).what) == QLatin1String("picture"))
                    FilePanel::queueAnswer(picture);
                const SKTGraphicList old = doc->graphics();
                QString why;
                ++drops;
                if (!dragWithPointer(w, kinds.at(k).entry, p, &why)) {
                    failures << where + QStringLiteral(": ") + why;
                    continue;
                }
                QList<int> added;
                SKTGraphicPtr placed;
                std::shared_ptr<SKTTable> madeSection;
                const SKTGraphicList now = doc->graphics();
                for (int i = 0; i < now.size(); ++i) {
                    if (old.contains(now.at(i)))
                        continue;
                    added << i;
                    auto t = std::dynamic_pointer_cast<SKTTable>(now.at(i));
                    if (t && t->isSection())
                        madeSection = t;
                    else if (!placed)
                        placed = now.at(i);
                }
                if (!placed) {
                    failures << where + QStringLiteral(": refused, nothing placed");
                } else if (place < 3) {
                    const QRectF b = placed->bounds();
                    if (madeSection || b.left() < column.left() - 1 || b.left() > column.right()
                        || b.top() < columns->bounds().top() - 1 || b.top() > columns->bounds().bottom())
                        failures << where
                                        + QStringLiteral(": landed at (%1, %2) outside the column %3..%4%5")
                                              .arg(b.left())
                                              .arg(b.top())
                                              .arg(column.left())
                                              .arg(column.right())
                                              .arg(madeSection ? QStringLiteral(" in a new section") : QString());
                } else {
                    const QRectF b = placed->bounds();
                    if (!madeSection)
                        failures << where
                                        + QStringLiteral(": no section was made for it; placed at (%1, %2) %3")
                                              .arg(b.left())
                                              .arg(b.top())
                                              .arg(QLatin1String(placed->className().toLatin1()))
                                        + placedAmong(doc, added);
                    else if (!madeSection->bounds().contains(b.topLeft())
                             || std::abs(madeSection->bounds().top() - p.y()) > 120)
                        failures << where
                                        + QStringLiteral(": landed at (%1, %2), its section at y %3")
                                              .arg(b.left())
                                              .arg(b.top())
                                              .arg(madeSection->bounds().top());
                }
                if (!added.isEmpty())
                    doc->removeGraphicsAtIndexes(added);
                QCoreApplication::processEvents();
            }
        }
        EXPECT_EQ(drops, zooms.size() * kinds.size());
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << drops << " drops failed:\n"
                                        << failures.join(u'\n').toStdString();
        for (const Alert::Record &alert : Alert::recorded())
            ADD_FAILURE() << "alert: " << alert.title.toStdString() << ": " << alert.text.toStdString();
    }
};

} // namespace

// Disabled on purpose: XvfbPaletteDrag below runs them in a process of
// their own, on their own X server (ctest lists them as not run).
TEST_F(XvfbPaletteDragChild, DISABLED_Brask)
{
    dragsLandEverywhere(QStringLiteral("Brask"), {QStringLiteral("text box"), QStringLiteral("picture"), QStringLiteral("menu")});
}

TEST_F(XvfbPaletteDragChild, DISABLED_BraskForms)
{
    dragsLandEverywhere(QStringLiteral("Brask Forms"),
                        {QStringLiteral("text box"), QStringLiteral("email field"), QStringLiteral("picture")});
}

class XvfbPaletteDrag : public ::testing::TestWithParam<const char *>
{
};

TEST_P(XvfbPaletteDrag, ObjectsLandUnderThePointerAtEveryZoom)
{
    for (const char *program : {"Xvfb", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("XvfbPaletteDragChild.DISABLED_") + QLatin1String(GetParam()), QStringLiteral("1280x1024x24"),
        120000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, XvfbPaletteDrag, ::testing::Values("Brask", "BraskForms"));
