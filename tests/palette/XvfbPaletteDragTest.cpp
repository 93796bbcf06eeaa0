// Palette drags as a user makes them: on an X server of the test's own,
// xdotool presses on a palette entry, moves the real pointer over the
// canvas in steps and releases it, so the platform's own drag loop finds
// the target. At every zoom step the keys reach, each kind of object lands
// where it is released: in the column under the pointer, in the empty part
// of a one-column section, above the sections and between them, with the
// view scrolled or not; the saved page holds it there, and one Ctrl+Z
// takes it back.
#include "PaletteTestSupport.h"
#include "XvfbChild.h"

#include "canvas/SKTZoomingScrollView.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTTable.h"
#include "model/myTextView.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "platform/UndoManager.h"

#include <QComboBox>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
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
    // Presses on `entry`, drags past the drag distance and moves the pointer
    // in steps, as a hand does, to the canvas point, crossing the canvas's
    // edge on the way, and releases there. Each xdotool step waits for the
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
        // From the palette to the point in a dozen moves a few
        // milliseconds apart.
        QStringList path;
        const QPoint begin = from + QPoint(24, 14);
        constexpr int kMoves = 12;
        for (int i = 1; i <= kMoves; ++i)
            path << at(begin + (to - begin) * i / kMoves) << QStringLiteral("sleep") << QStringLiteral("0.01");
        struct Step
        {
            QStringList args;
            std::function<bool()> done;
            const char *what;
        };
        const QList<Step> steps = {
            {at(from), [] { return true; }, "pointer on the entry"},
            {{QStringLiteral("mousedown"), QStringLiteral("1")}, [&] { return pressed; }, "press on the entry"},
            {at(from + QPoint(8, 5)) + at(begin), [&] { return started; }, "drag start"},
            {path + at(to),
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

    // Types `key` (xdotool's name: "minus", "ctrl+z") with the canvas
    // focused; whether `done` came true after it.
    static bool typeWithCanvasFocused(SKTWindowController *w, const char *key, const std::function<bool()> &done)
    {
        w->activateWindow();
        w->graphicView()->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
        xdotool.waitForFinished(5000);
        return QTest::qWaitFor(done, testsupport::scaledMs(3000));
    }

    // Presses a zoom key ("minus" or "equal") as the user steps the zoom;
    // whether the zoom changed.
    static bool stepZoomWithKey(SKTWindowController *w, const char *key)
    {
        const double before = w->graphicView()->zoomFactor();
        return typeWithCanvasFocused(w, key, [&] { return w->graphicView()->zoomFactor() != before; });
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

    // Where each graphic of a page sits: its kind, the section holding its
    // top left (counted from the top of the page) and the column there.
    static QStringList placesOf(const SKTGraphicList &graphics)
    {
        QList<std::shared_ptr<SKTTable>> sections;
        for (const SKTGraphicPtr &g : graphics)
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection())
                sections << t;
        std::sort(sections.begin(), sections.end(),
                  [](const auto &a, const auto &b) { return a->bounds().top() < b->bounds().top(); });
        QStringList out;
        for (const SKTGraphicPtr &g : graphics) {
            if (auto t = std::dynamic_pointer_cast<SKTTable>(g); t && t->isSection())
                continue;
            const QPointF p = g->bounds().topLeft() + QPointF(1, 1);
            QString place = QStringLiteral("outside every section");
            for (int i = 0; i < sections.size(); ++i) {
                const std::shared_ptr<SKTTable> &t = sections.at(i);
                if (!t->bounds().contains(p))
                    continue;
                t->drawBoxModel();
                int column = -1;
                for (const myTextViewPtr &cell : t->cellHelperArray())
                    if (cell && QRectF(t->grabSelectedCellRect(cell->rowSpot(), cell->columnSpot())).contains(p))
                        column = cell->columnSpot();
                place = QStringLiteral("section %1 column %2").arg(i + 1).arg(column + 1);
                break;
            }
            out << g->className() + QStringLiteral(" in ") + place;
        }
        out.sort();
        return out;
    }

    // Saves the page and opens the file again: empty when every graphic is
    // in the section and column it has on the canvas, else what differs.
    static QString storedDiffers(SKTDocument *doc, const QString &path)
    {
        QString error;
        if (!PageFileSave(*doc).saveThisPage(path, false, &error))
            return QStringLiteral("not saved: ") + error;
        // Opened as the user opens a page, in a window never shown.
        SKTWindowController reader;
        if (!reader.openPage(path, &error))
            return QStringLiteral("not opened again: ") + error;
        const QStringList onCanvas = placesOf(doc->graphics()), stored = placesOf(reader.document()->graphics());
        if (onCanvas == stored)
            return {};
        return QStringLiteral("the saved page holds\n      %1\n    the canvas\n      %2")
            .arg(stored.join(QStringLiteral("\n      ")), onCanvas.join(QStringLiteral("\n      ")));
    }

    // The palette entry titled `want` as the user reads it, or the first
    // one whose drag name starts with a prefix ("name:zib_..."); null for
    // none. Looked up at each drag: the side bar rebuilds its lists.
    static DragIconView *entryFor(SKTWindowController *w, const QString &want)
    {
        for (DragIconView *e : w->sideBarEntries().dragIconViews())
            if (want.startsWith(QLatin1String("name:")) ? e->dragAndDropCodeName.startsWith(want.mid(5))
                                                         : e->objectTitle == want)
                return e;
        return nullptr;
    }

    // A window of the edition at the size a user has, on a page saved as
    // `name` (with the page file extension given, when one is), its
    // palette showing; null when the page was not saved.
    SKTWindowController *windowOnSavedPage(const QString &edition, const QString &name, const QString &pageExtension,
                                           QString *path)
    {
        useEdition(edition);
        SKTWindowController *w = makeWindow();
        w->move(0, 0);
        w->resize(1260, 1000);
        QCoreApplication::processEvents();
        SKTDocument *doc = w->document();
        doc->setPageName(name);
        if (!pageExtension.isEmpty())
            doc->setPageFileExtension(pageExtension);
        *path = docs + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension;
        QString error;
        if (!PageFileSave(*doc).saveThisPage(*path, false, &error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        w->showObjectsList();
        return w;
    }

    enum class Place { TopStrip, Column1, Column2, Column3, Gap, OneColumnEmpty, Count };
    static QString placeName(Place p)
    {
        static const char *names[] = {"the top strip", "column 1", "column 2", "column 3", "the gap between sections",
                                      "the empty part of a one-column section"};
        return QString::fromLatin1(names[int(p)]);
    }

    // At every zoom step from `lowest` to 125 % (or every n-th and the
    // last), reached with the zoom keys, each kind is dragged to a place
    // (kinds and places turn between steps):
    // each lands under the pointer, and the saved page holds it there.
    void dragsLandEverywhere(const QString &edition, const QStringList &wanted, double lowest, int everyNthStep = 1,
                             int firstStep = 0)
    {
        QString path;
        // Form fields are offered on form pages.
        SKTWindowController *w = windowOnSavedPage(edition, QStringLiteral("drops"), QStringLiteral("php"), &path);
        ASSERT_TRUE(w);
        SKTDocument *doc = w->document();
        QString error;
        for (const QString &kind : wanted)
            ASSERT_NE(entryFor(w, kind), nullptr) << edition.toStdString() << " offers no " << kind.toStdString();

        // A strip above the sections, three columns, and a tall one-column
        // section low on the page with a text box in its upper part.
        const std::shared_ptr<SKTTable> columns = w->inserter()->addSection(
            {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")}, 3, QPointF(0, 200));
        ASSERT_TRUE(columns);
        columns->drawBoxModel();
        const std::shared_ptr<SKTTable> lower =
            w->inserter()->addSection({QStringLiteral("12")}, 1, QPointF(0, columns->bounds().bottom() + 160));
        ASSERT_TRUE(lower);
        lower->setBounds(QRectF(lower->bounds().topLeft(), QSizeF(lower->bounds().width(), 560)));
        lower->drawBoxModel();
        TextBoxRequest above;
        above.text = QStringLiteral("Already here");
        above.frame = QRectF(lower->contentRect().topLeft() + QPointF(10, 10), QSizeF(300, 60));
        ASSERT_TRUE(w->inserter()->addTextBox(above));
        QCoreApplication::processEvents();

        const QString picture = temp.path() + QStringLiteral("/tile.png");
        QImage tile(120, 80, QImage::Format_RGB32);
        tile.fill(QColor(0x20, 0x60, 0x90));
        ASSERT_TRUE(tile.save(picture));

        // Down to the lowest step with "-", then up step by step with "="
        // to 125 %, dropping at each.
        while (w->graphicView()->zoomFactor() > lowest + 0.001)
            ASSERT_TRUE(stepZoomWithKey(w, "minus")) << "the zoom stays at " << w->graphicView()->zoomFactor();
        QStringList failures;
        int drops = 0, scrolled = 0, steps = 0;
        for (int z = 0;; ++z) {
            if (z > 0) {
                if (w->graphicView()->zoomFactor() >= 1.249)
                    break;
                ASSERT_TRUE(stepZoomWithKey(w, "equal")) << "the zoom stays at " << w->graphicView()->zoomFactor();
            }
            const double zoom = w->graphicView()->zoomFactor();
            if (z % everyNthStep != firstStep && zoom < 1.249)
                continue;
            ++steps;
            for (int k = 0; k < wanted.size(); ++k) {
                const Place place = Place((k + z) % int(Place::Count));
                // The sections settle where the page stacks them.
                const QRectF upper = columns->bounds(), under = lower->bounds();
                QRectF column;
                QPointF p;
                switch (place) {
                case Place::TopStrip:
                    ASSERT_GT(upper.top(), 120);
                    p = QPointF(upper.center().x(), upper.top() / 2);
                    break;
                case Place::Column1:
                case Place::Column2:
                case Place::Column3:
                    column = QRectF(columns->grabSelectedCellRect(0, int(place) - int(Place::Column1)));
                    p = QPointF(column.left() + 0.3 * column.width(), column.top() + 0.4 * column.height());
                    break;
                case Place::Gap:
                    ASSERT_GT(under.top(), upper.bottom() + 100);
                    p = QPointF(upper.center().x(), (upper.bottom() + under.top()) / 2);
                    break;
                case Place::OneColumnEmpty:
                case Place::Count:
                    column = QRectF(lower->grabSelectedCellRect(0, 0));
                    p = QPointF(column.left() + 0.4 * column.width(), column.top() + 0.7 * column.height());
                    break;
                }
                if (!w->sideBarEntries().dragIconViews().isEmpty() && !w->sideBarEntries().dragIconViews().first()->isVisible())
                    w->showObjectsList();
                DragIconView *entry = entryFor(w, wanted.at(k));
                ASSERT_NE(entry, nullptr) << wanted.at(k).toStdString();
                if (entry->dragAndDropCodeName == QLatin1String("zib_photo"))
                    FilePanel::queueAnswer(picture);
                const SKTGraphicList old = doc->graphics();
                QList<QRectF> oldBounds;
                for (const SKTGraphicPtr &g : old)
                    oldBounds << g->bounds();
                QString why;
                ++drops;
                const bool dragged = dragWithPointer(w, entry, p, &why);
                const bool isScrolled = w->scrollView()->verticalScrollBar()->value() > 0;
                scrolled += isScrolled ? 1 : 0;
                const QString where = QStringLiteral("%1 at %2 %: %3 on %4 (%5, %6)%7")
                                          .arg(edition)
                                          .arg(zoom * 100)
                                          .arg(wanted.at(k), placeName(place))
                                          .arg(p.x())
                                          .arg(p.y())
                                          .arg(isScrolled ? QStringLiteral(", view scrolled") : QString());
                if (!dragged) {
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
                const bool intoColumn = !column.isNull();
                if (!placed) {
                    failures << where + QStringLiteral(": refused, nothing placed");
                } else if (intoColumn) {
                    const QRectF b = placed->bounds();
                    const QRectF section = place == Place::OneColumnEmpty ? lower->bounds() : columns->bounds();
                    const QString stored = madeSection ? QString() : storedDiffers(doc, path);
                    if (madeSection || b.left() < column.left() - 1 || b.left() > column.right()
                        || b.top() < section.top() - 1 || b.top() > section.bottom())
                        failures << where
                                        + QStringLiteral(": landed at (%1, %2) outside the column %3..%4%5")
                                              .arg(b.left())
                                              .arg(b.top())
                                              .arg(column.left())
                                              .arg(column.right())
                                              .arg(madeSection ? QStringLiteral(" in a new section") : QString());
                    else if (!stored.isEmpty())
                        failures << where + QStringLiteral(": ") + stored;
                } else {
                    const QRectF b = placed->bounds();
                    const QString stored = madeSection ? storedDiffers(doc, path) : QString();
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
                    else if (!stored.isEmpty())
                        failures << where + QStringLiteral(": ") + stored;
                }
                // One Ctrl+Z takes the drop back, the section made for it
                // and the sections it pushed down included.
                const auto asItWas = [&] {
                    if (doc->graphics() != old)
                        return false;
                    for (int i = 0; i < old.size(); ++i)
                        if (old.at(i)->bounds() != oldBounds.at(i))
                            return false;
                    return true;
                };
                if (!added.isEmpty() && !typeWithCanvasFocused(w, "ctrl+z", asItWas)) {
                    failures << where + QStringLiteral(": after one Ctrl+Z the page holds") + placedAmong(doc, {})
                                    + QStringLiteral("\n   and Edit offers \"%1\"").arg(doc->undoManager()->undoMenuItemTitle());
                    // Set back by hand so the next drops start from the same page.
                    QList<int> left;
                    for (int i = 0; i < doc->graphics().size(); ++i)
                        if (!old.contains(doc->graphics().at(i)))
                            left << i;
                    doc->removeGraphicsAtIndexes(left);
                    for (int i = 0; i < old.size(); ++i)
                        old.at(i)->setBounds(oldBounds.at(i));
                }
                columns->drawBoxModel();
                lower->drawBoxModel();
                QCoreApplication::processEvents();
            }
        }
        // Saved after the last Ctrl+Z, the page holds only what was there
        // before the first drop.
        ASSERT_TRUE(PageFileSave(*doc).saveThisPage(path, false, &error)) << error.toStdString();
        {
            SKTWindowController reader;
            ASSERT_TRUE(reader.openPage(path, &error)) << error.toStdString();
            EXPECT_EQ(placesOf(reader.document()->graphics()), placesOf(doc->graphics()))
                << "the saved page holds what was undone";
            EXPECT_EQ(placesOf(doc->graphics()).size(), 1) << "the canvas holds what was undone";
        }
        std::cout << edition.toStdString() << ": " << drops << " drops at " << steps << " zoom steps, "
                  << scrolled << " with the view scrolled" << std::endl;
        EXPECT_GT(scrolled, 0) << "no drop was made with the view scrolled";
        EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << drops << " drops failed:\n"
                                        << failures.join(u'\n').toStdString();
        for (const Alert::Record &alert : Alert::recorded())
            ADD_FAILURE() << "alert: " << alert.title.toStdString() << ": " << alert.text.toStdString();
    }
};

} // namespace

// Disabled on purpose: XvfbPaletteDrag below runs them in a process of
// their own, on their own X server (ctest lists them as not run).
// Every zoom step of Brask, the even ones and the odd ones in two processes
// side by side (each ends at 125 %).
const QStringList kBraskDragKinds{QStringLiteral("Text Box"), QStringLiteral("Button"), QStringLiteral("Dropdown Menu"),
                                  QStringLiteral("Menu"), QStringLiteral("name:zib_photo")};

TEST_F(XvfbPaletteDragChild, DISABLED_BraskEvenZoomSteps)
{
    dragsLandEverywhere(QStringLiteral("Brask"), kBraskDragKinds, 0.5, 2, 0);
}

TEST_F(XvfbPaletteDragChild, DISABLED_BraskOddZoomSteps)
{
    dragsLandEverywhere(QStringLiteral("Brask"), kBraskDragKinds, 0.5, 2, 1);
}

TEST_F(XvfbPaletteDragChild, DISABLED_BraskForms)
{
    dragsLandEverywhere(QStringLiteral("Brask Forms"),
                        {QStringLiteral("name:zib_textbox"), QStringLiteral("name:zib_emailtextfield"),
                         QStringLiteral("name:zib_photo")},
                        0.5, 3);
}

// A text box dragged into a column is as wide on the canvas as the page
// read again has it, so its words break where the reopened and published
// page break them.
TEST_F(XvfbPaletteDragChild, DISABLED_BraskColumnWidth)
{
    QString path;
    SKTWindowController *w = windowOnSavedPage(QStringLiteral("Brask"), QStringLiteral("columns"), QString(), &path);
    ASSERT_TRUE(w);
    SKTDocument *doc = w->document();
    QString error;
    const std::shared_ptr<SKTTable> columns = w->inserter()->addSection(
        {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("4")}, 3, QPointF(0, 120));
    ASSERT_TRUE(columns);
    columns->drawBoxModel();
    QCoreApplication::processEvents();
    for (int c = 0; c < 3; ++c) {
        const QRectF column = QRectF(columns->grabSelectedCellRect(0, c));
        const QPointF p(column.left() + 0.3 * column.width(), column.top() + 0.3 * column.height());
        const SKTGraphicList old = doc->graphics();
        QString why;
        ASSERT_TRUE(dragWithPointer(w, entryFor(w, QStringLiteral("Text Box")), p, &why)) << why.toStdString();
        SKTGraphicPtr placed;
        for (const SKTGraphicPtr &g : doc->graphics())
            if (!old.contains(g) && !g->isSectionOrTemplate())
                placed = g;
        ASSERT_TRUE(placed) << "column " << c + 1 << ": nothing placed";
        const QRectF onCanvas = placed->bounds();
        ASSERT_TRUE(PageFileSave(*doc).saveThisPage(path, false, &error)) << error.toStdString();
        SKTWindowController reader;
        ASSERT_TRUE(reader.openPage(path, &error)) << error.toStdString();
        QList<QRectF> stored;
        for (const SKTGraphicPtr &g : reader.document()->graphics())
            if (!g->isSectionOrTemplate() && std::abs(g->bounds().top() - onCanvas.top()) < 1
                && std::abs(g->bounds().left() - onCanvas.left()) < 30)
                stored << g->bounds();
        ASSERT_EQ(stored.size(), 1) << "column " << c + 1;
        EXPECT_EQ(onCanvas.left(), stored.first().left()) << "column " << c + 1;
        EXPECT_EQ(onCanvas.width(), stored.first().width())
            << "column " << c + 1 << ": " << onCanvas.width() << " wide on the canvas, " << stored.first().width()
            << " in the page read again";
    }
    for (const Alert::Record &alert : Alert::recorded())
        ADD_FAILURE() << "alert: " << alert.title.toStdString() << ": " << alert.text.toStdString();
}

namespace {

// Runs one of the child tests above in a process of its own, on an X
// server of its own.
void expectChildPasses(const QString &child, int ms)
{
    for (const char *program : {"Xvfb", "xdotool"})
        ZIB_REQUIRE_PROGRAM(QString::fromLatin1(program));
    const testsupport::XvfbChildResult r =
        testsupport::runOnOwnXvfb(QStringLiteral("XvfbPaletteDragChild.DISABLED_") + child, QStringLiteral("1280x1024x24"), ms);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

} // namespace

TEST(XvfbPaletteDropWidth, ATextBoxInAColumnIsAsWideAsThePageReadAgainHasIt)
{
    expectChildPasses(QStringLiteral("BraskColumnWidth"), 120000);
}

class XvfbPaletteDrag : public ::testing::TestWithParam<const char *>
{
};

TEST_P(XvfbPaletteDrag, ObjectsLandUnderThePointerAtEveryZoom)
{
    expectChildPasses(QString::fromLatin1(GetParam()), 240000);
}

INSTANTIATE_TEST_SUITE_P(Editions, XvfbPaletteDrag, ::testing::Values("BraskEvenZoomSteps", "BraskOddZoomSteps", "BraskForms"));
