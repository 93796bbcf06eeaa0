#pragma once
// A document window of a chosen edition, with the side bar's lists at
// hand, and a real drag out of a palette entry.
#include "TestSupport.h"
#include "../window/WindowTestSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "window/DragIconView.h"
#include "window/FormatIconView.h"
#include "window/SKTWindowController.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace palettetest {

class SideBarWindow : public windowtest::EditionWindowTest
{
protected:
    void TearDown() override
    {
        DragIconView::setDragRunner({});
        EditionWindowTest::TearDown();
    }
    // Picks a tab with a click on its segment.
    static void chooseTab(SKTWindowController *w, int segment)
    {
        QAbstractButton *button = w->sidebarSwitchSegmentedControl()->segment(segment);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    static QScrollArea *listScrollView(SKTWindowController *w, const QString &name)
    {
        return w->inspectorView()->findChild<QScrollArea *>(name, Qt::FindDirectChildrenOnly);
    }
    // What a rich label reads, line breaks as "\n".
    static QString plainText(const QLabel *label)
    {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }
    static QColor pixelAt(QWidget *view, const QPoint &p) { return view->grab().toImage().pixelColor(p); }

    // Presses on the entry's label, moves past the drag distance and
    // releases; the data of the drag the entry started, or null.
    static std::unique_ptr<QMimeData> dragOut(DragIconView *entry)
    {
        std::unique_ptr<QMimeData> taken;
        DragIconView::setDragRunner([&taken](QDrag *drag) {
            taken = std::make_unique<QMimeData>();
            for (const QString &f : drag->mimeData()->formats())
                taken->setData(f, drag->mimeData()->data(f));
            return Qt::CopyAction;
        });
        if (auto *scroll = qobject_cast<QScrollArea *>(entry->parentWidget()->parentWidget()->parentWidget()))
            scroll->ensureWidgetVisible(entry);
        const QPoint start(120, 30);
        QTest::mousePress(entry, Qt::LeftButton, {}, start);
        QTest::mouseMove(entry, start + QPoint(6, 4));
        QTest::mouseMove(entry, start + QPoint(30, 20));
        QTest::mouseRelease(entry, Qt::LeftButton, {}, start + QPoint(30, 20));
        DragIconView::setDragRunner({});
        return taken;
    }
    // Enters and drops `data` on `target` at `at`; whether the drop was taken.
    static bool dropOn(QWidget *target, const QMimeData &data, const QPoint &at)
    {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    static DragIconView *entryNamed(SKTWindowController *w, const QString &dragName)
    {
        for (DragIconView *e : w->sideBarEntries().dragIconViews())
            if (e->dragAndDropCodeName == dragName)
                return e;
        return nullptr;
    }
    // Drags the side bar's entry out and drops it at a canvas point.
    static bool dropItem(SKTWindowController *w, const char *dragName, const QPointF &canvasPoint)
    {
        DragIconView *entry = entryNamed(w, QString::fromLatin1(dragName));
        EXPECT_NE(entry, nullptr) << dragName;
        if (!entry)
            return false;
        const std::unique_ptr<QMimeData> data = dragOut(entry);
        EXPECT_TRUE(data) << dragName;
        SKTGraphicView *canvas = w->graphicView();
        return data && dropOn(canvas, *data, (canvasPoint * canvas->zoomFactor()).toPoint());
    }
};

} // namespace palettetest
