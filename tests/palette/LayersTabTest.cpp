// The Layers tab: one row per graphic, front-most first, with kind, layer
// number, geometry and opacity; rebuilt after the canvas's list commands
// and when another page opens; a click adds the row's graphic to the selection.
#include "PaletteTestSupport.h"

#include "insertion/ObjectInserter.h"
#include "model/SKTRectangle.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/ImageResources.h"

#include <QAction>
#include <QScrollBar>

#include <functional>

using namespace palettetest;

namespace {

// Compares the rows of the Layers tab with the document's graphics list, index by index. The
// helpers open a window in non-responsive mode, add text boxes straight to the document, and read
// back the header and the row labels. Tests that add graphics directly choose the tab afterwards
// to get a current list; those about automatic rebuilding go through canvas commands, page opening
// or menu actions. Row positions follow one rule throughout: a 30 high lead-in, then 50 for each
// row.
class LayersTab : public SideBarWindow
{
protected:
    SKTWindowController *braskWindow()
    {
        // The settings are held by reference, and responsive mode is turned off before the window
        // is made so that the window starts with it off.
        EditionSettings &e = useEdition(QStringLiteral("Brask"));
        EXPECT_TRUE(e.dragAndDropEditor);
        e.responsiveMode = false;
        return makeWindow();
    }
    // Puts the box into the document without going through a canvas command or the inserter, so a
    // test must choose the tab again before it reads the rows.
    static std::shared_ptr<SKTText> addText(SKTWindowController *w, const QRectF &bounds, double opacity = 1.0)
    {
        auto t = std::make_shared<SKTText>();
        t->setBounds(bounds);
        t->setOpacity(float(opacity));
        t->setSelectable(true);
        w->document()->addInGraphics(t);
        return t;
    }
    // Finds the header by its place, the direct child label at the top, as wide as the inspector
    // and 20 high. The result is null when the list is not built or no label fits, so tests check
    // it once before reading the text.
    static QLabel *header(SKTWindowController *w)
    {
        QScrollArea *scroll = listScrollView(w, QStringLiteral("layersScrollView"));
        if (!scroll)
            return nullptr;
        for (QLabel *l : scroll->widget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            if (l->geometry() == QRect(0, 0, w->inspectorView()->width(), 20))
                return l;
        return nullptr;
    }
    static QStringList rowTexts(SKTWindowController *w)
    {
        QStringList out;
        for (FormatIconView *row : w->sideBarEntries().layerIconViews())
            out << plainText(row->iconLabel);
        return out;
    }
};

} // namespace

TEST_F(LayersTab, RowsReadKindLayerGeometryAndOpacity)
{
    SKTWindowController *w = braskWindow();
    chooseTab(w, 2);
    ASSERT_NE(header(w), nullptr);
    EXPECT_EQ(header(w)->text(), QStringLiteral("0 layer"));
    // An empty list is 60 high and each row adds 50, so the eight rows further down make 460.
    EXPECT_EQ(listScrollView(w, QStringLiteral("layersScrollView"))->widget()->height(), 60);
    EXPECT_EQ(listScrollView(w, QStringLiteral("layersScrollView"))->y(), w->sidebarSwitchSegmentedControl()->height());

    // Fractions chosen to show truncation toward zero: 12.9 reads 12, -3.7 reads -3 and not -4,
    // 200.5 reads 200, and an opacity of 0.555 reads 55%.
    addText(w, QRectF(12.9, -3.7, 200.5, 40), 0.555);
    chooseTab(w, 2);
    EXPECT_EQ(header(w)->text(), QStringLiteral("1 layer"));
    ASSERT_EQ(rowTexts(w), QStringList{QStringLiteral("Text Layer 0\nx:12 y:-3 size:200x40 opacity:55%")});
    FormatIconView *row = w->sideBarEntries().layerIconViews().first();
    EXPECT_EQ(row->geometry(), QRect(0, 30, w->inspectorView()->width(), 50));
    EXPECT_EQ(row->imageName, QStringLiteral("textbox_simple"));
    EXPECT_FALSE(row->iconImageView->pixmap().isNull());

    // A shaped text box, the four menus, another table, a scripted rectangle.
    addText(w, QRectF(0, 0, 50, 50))->setBubbleShape(QStringLiteral("star"));
    ObjectInserter *ins = w->inserter();
    for (auto kind : {ObjectInserter::Navbar::Plain, ObjectInserter::Navbar::Centered, ObjectInserter::Navbar::Fixed,
                      ObjectInserter::Navbar::FixedCentered})
        ASSERT_TRUE(ins->addNavbar(QPointF(10, 400), kind));
    ASSERT_TRUE(ins->addTable_drag(QPointF(10, 600)));
    auto rect = std::make_shared<SKTRectangle>();
    rect->setBounds(QRectF(5.5, 6, 70, 80));
    w->document()->addInGraphics(rect);
    // Leaving the tab and coming back has the list built from the document as it now stands.
    chooseTab(w, 0);
    chooseTab(w, 2);
    const QList<FormatIconView *> rows = w->sideBarEntries().layerIconViews();
    // One plain text box, one shaped, four menus, one table and one rectangle.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(header(w)->text(), QStringLiteral("8 layers"));
    EXPECT_EQ(listScrollView(w, QStringLiteral("layersScrollView"))->widget()->height(), 50 * 8 + 60);
    QStringList words;
    // Keeps what stands before " Layer ", which is an empty string for the rectangle's label.
    for (const QString &t : rowTexts(w))
        words << t.section(QLatin1String(" Layer "), 0, 0);
    const SKTGraphicList &graphics = w->document()->graphics();
    QStringList expected;
    // The expected words are derived in document order, so the comparison also proves that row i
    // shows graphic i. A table counts as a menu when its grid type starts with "navbar".
    for (const SKTGraphicPtr &g : graphics) {
        if (g == rect)
            expected << QString();
        else if (auto *t = dynamic_cast<SKTText *>(g.get()))
            expected << (t->bubbleShape().isEmpty() ? QStringLiteral("Text") : QStringLiteral("Shape"));
        else if (auto *table = dynamic_cast<SKTTable *>(g.get()))
            expected << (table->gridType().startsWith(QLatin1String("navbar")) ? QStringLiteral("Menu")
                                                                                : QStringLiteral("Table"));
    }
    EXPECT_EQ(words, expected);
    EXPECT_EQ(expected.count(QStringLiteral("Menu")), 4);
    // The scripted rectangle: an empty word, so the label begins with the space.
    const int r = int(graphics.indexOf(rect));
    EXPECT_EQ(rowTexts(w).at(r), QStringLiteral(" Layer %1\nx:5 y:6 size:70x80 opacity:100%").arg(r));
    EXPECT_EQ(rows.at(r)->imageName, QStringLiteral("selection_elliptical_black"));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->objectIndex, i);
        EXPECT_EQ(rows[i]->y(), 30 + 50 * i);
    }
    // Writes a picture of the tab only when the environment variable names a folder; no check
    // depends on it.
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        w->inspectorView()->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + QStringLiteral("/layers-tab.png"));
}

TEST_F(LayersTab, CanvasListCommandsRebuildTheListOnlyWhenItShows)
{
    SKTWindowController *w = braskWindow();
    addText(w, QRectF(10, 10, 100, 30));
    addText(w, QRectF(10, 200, 100, 30));
    // The two boxes differ only in their y. Reading it from the first graphic avoids assuming
    // which box the document put in front, and the text then identifies that box after it moves.
    const SKTGraphicPtr front = w->document()->graphics().first();
    const QString frontGeometry =
        QStringLiteral("x:10 y:%1 size:100x30 opacity:100%").arg(int(front->bounds().y()));
    chooseTab(w, 2);
    ASSERT_EQ(rowTexts(w).first(), QStringLiteral("Text Layer 0\n") + frontGeometry);

    w->editor()->changeSelectionIndexes({0});
    // Moves the graphic from index 0 to index 1. The rows are read without choosing the tab again,
    // so the command itself must have rebuilt the list.
    w->action(QStringLiteral("Send To Back"))->trigger();
    QStringList texts = rowTexts(w);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.last(), QStringLiteral("Text Layer 1\n") + frontGeometry);

    // The edition leaves Duplicate out: a copy pasted is the third layer.
    w->editor()->changeSelectionIndexes({1});
    w->action(QStringLiteral("Copy"))->trigger();
    w->action(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(w->sideBarEntries().layerIconViews().size(), 3);
    // Three layers less one leaves two, again without choosing the tab.
    w->editor()->changeSelectionIndexes({0});
    w->action(QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(w->sideBarEntries().layerIconViews().size(), 2);

    // With Format showing nothing is built.
    chooseTab(w, 1);
    w->editor()->changeSelectionIndexes({0});
    w->action(QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(listScrollView(w, QStringLiteral("layersScrollView")), nullptr);
    EXPECT_TRUE(w->sideBarEntries().layerIconViews().isEmpty());
    w->refreshLayerListing();
    EXPECT_EQ(listScrollView(w, QStringLiteral("layersScrollView")), nullptr);
}

TEST_F(LayersTab, AClickAddsTheRowsGraphicToTheSelection)
{
    SKTWindowController *w = braskWindow();
    addText(w, QRectF(10, 10, 100, 30));
    addText(w, QRectF(10, 60, 100, 30));
    addText(w, QRectF(10, 110, 100, 30));
    chooseTab(w, 2);
    // Starting with index 2 selected shows that a click extends the selection: row 0 gives {0, 2},
    // where replacing it would give {0}.
    w->editor()->changeSelectionIndexes({2});
    const QList<FormatIconView *> rows = w->sideBarEntries().layerIconViews();
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(120, 25)); // on the label
    EXPECT_EQ(w->editor()->selectionIndexes(), QList<int>({0, 2}));
    EXPECT_TRUE(rows[0]->highlightFlag());
    const QColor highlight(0xF5, 0xF5, 0xF5);
    // The point (3, 45) is in the row's lower left corner, clear of icon and label, so its colour
    // is the row's background. This checks what is painted, not just the flag.
    EXPECT_EQ(pixelAt(rows[0], QPoint(3, 45)), highlight);

    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(20, 20)); // on the icon
    EXPECT_EQ(w->editor()->selectionIndexes(), QList<int>({0, 1, 2}));
    EXPECT_TRUE(rows[1]->highlightFlag());
    // The highlight marks the row clicked last and not every selected graphic: row 0 loses it
    // although its graphic stays selected.
    EXPECT_FALSE(rows[0]->highlightFlag());
    EXPECT_EQ(pixelAt(rows[1], QPoint(3, 45)), highlight);
    EXPECT_NE(pixelAt(rows[0], QPoint(3, 45)), highlight);
}

TEST_F(LayersTab, AnotherPageOpenedInTheWindowIsListed)
{
    SKTWindowController *w = braskWindow();
    for (int i = 0; i < 3; ++i) {
        TextBoxRequest box;
        box.text = QStringLiteral("box %1").arg(i);
        box.frame = QRectF(10, 10 + 100 * i, 200, 50);
        ASSERT_TRUE(w->inserter()->addTextBox(box));
    }
    const QString path = docs + QStringLiteral("/three.") + EditionSettings::shared().pageDocumentExtension;
    w->document()->setPageName(QStringLiteral("three"));
    QString error;
    ASSERT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();

    SKTWindowController *other = makeWindow();
    // The tab is chosen while the page is still empty. After the opening it is not chosen again,
    // so the three rows must come from openPage itself.
    chooseTab(other, 2);
    EXPECT_TRUE(other->sideBarEntries().layerIconViews().isEmpty());
    ASSERT_TRUE(other->openPage(path, &error)) << error.toStdString();
    ASSERT_EQ(other->document()->graphics().size(), 3);
    EXPECT_EQ(other->sidebarSwitchSegmentedControl()->selectedSegment(), 2);
    EXPECT_EQ(other->sideBarEntries().layerIconViews().size(), 3);
}

// Checks a list far taller than its viewport after jumps and a resize. The test does not require
// all 1000 rows to exist at once, only that every row within the viewport exists, sits in its
// place and is drawn.
TEST_F(LayersTab, ALongListShowsEveryRowItScrollsTo)
{
    SKTWindowController *w = braskWindow();
    const int n = 1000;
    // Width grows with i, so no two boxes share a label even before the layer number is counted.
    // For i = 41 the box has x 1, y 123, width 141 and opacity 0.5.
    for (int i = 0; i < n; ++i)
        addText(w, QRectF(i % 40, 3 * i, 100 + i, 30), i % 2 ? 0.5 : 1.0);
    chooseTab(w, 2);
    QScrollArea *scroll = listScrollView(w, QStringLiteral("layersScrollView"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget()->height(), 50 * n + 60);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const SKTGraphicList &graphics = w->document()->graphics();
    // Builds the label from the document's graphic at that index, with the same truncation as the
    // rows, so a row widget showing another graphic's data is caught.
    auto expectedText = [&](int i) {
        const QRectF b = graphics.at(i)->bounds();
        return QStringLiteral("Text Layer %1\nx:%2 y:%3 size:%4x30 opacity:%5%")
            .arg(i)
            .arg(int(b.x()))
            .arg(int(b.y()))
            .arg(int(b.width()))
            .arg(int(double(graphics.at(i)->opacity()) * 100));
    };
    auto jump = [&](int value) { bar->setValue(value); };
    // Ignores its argument. Growing the viewport uncovers rows without any change of the scroll
    // value.
    auto taller = [&](int) { scroll->resize(scroll->width(), scroll->height() + 200); };
    const struct
    {
        const char *step;
        std::function<void(int)> act;
        int value;
    } steps[] = {
        {"bottom", jump, bar->maximum()},
        {"middle", jump, bar->maximum() / 2 + 25},
        {"top", jump, 0},
        {"a taller list", taller, 0},
        {"middle again", jump, bar->maximum() / 2},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.act(s.value);
        QWidget *viewport = scroll->viewport();
        // The visible part in the content's coordinates, read after the step because a resize can
        // change it too.
        const QRect shown(0, bar->value(), viewport->width(), viewport->height());
        QHash<int, FormatIconView *> made;
        int previous = -1;
        for (FormatIconView *row : w->sideBarEntries().layerIconViews()) {
            // In row order, each row once, in its place and as wide as the others.
            EXPECT_GT(row->objectIndex, previous);
            previous = row->objectIndex;
            made.insert(row->objectIndex, row);
            EXPECT_EQ(row->geometry(), QRect(0, 30 + 50 * row->objectIndex, scroll->widget()->width(), 50));
        }
        const QImage picture = viewport->grab().toImage();
        // Starts at the first row that reaches into view. With the top at 100, (100 - 30) / 50
        // gives 1, and row 1 covers 80 to 129. At the top the difference is negative, so the
        // result is held at 0. The loop ends once a row begins below the visible part.
        for (int i = qMax(0, (shown.top() - 30) / 50); i < n && 30 + 50 * i <= shown.bottom(); ++i) {
            FormatIconView *row = made.value(i);
            ASSERT_NE(row, nullptr) << "row " << i;
            EXPECT_TRUE(row->isVisible()) << "row " << i;
            EXPECT_EQ(plainText(row->iconLabel), expectedText(i));
            // Drawn: the label's ink differs from the row's blank corner.
            const QRect onScreen = QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).intersected(picture.rect());
            const QPoint corner = row->mapTo(viewport, QPoint(3, 45));
            // A row cut off by the viewport's edge may lack the corner or the label in the grabbed
            // picture, so only its existence, visibility and text are checked.
            if (!onScreen.contains(corner) || !onScreen.contains(row->mapTo(viewport, QPoint(60, 20))))
                continue;
            // Searches the label's area, x 50 to 149 and y 10 to 39, for one pixel that differs
            // from the corner's colour, and stops at the first. An unpainted row is a single
            // colour and fails.
            bool ink = false;
            for (int x = 50; x < 150 && !ink; ++x)
                for (int y = 10; y < 40 && !ink; ++y)
                    ink = picture.pixelColor(row->mapTo(viewport, QPoint(x, y))) != picture.pixelColor(corner);
            EXPECT_TRUE(ink) << "row " << i;
        }
    }

    bar->setValue(bar->maximum());
    // Fetched after the scroll, since the rows held may differ from those of the steps before. It
    // must be the row with index 999.
    FormatIconView *last = w->sideBarEntries().layerIconViews().last();
    ASSERT_EQ(last->objectIndex, n - 1);
    w->editor()->changeSelectionIndexes({0});
    QTest::mouseClick(last, Qt::LeftButton, {}, QPoint(120, 25));
    // The click has to map the widget to its graphic's index, 999, and keep the graphic at index 0
    // selected, although that row is far out of view.
    EXPECT_EQ(w->editor()->selectionIndexes(), QList<int>({0, n - 1}));
    EXPECT_TRUE(last->highlightFlag());
    if (qEnvironmentVariableIsSet("ZIB_GRAB_DIR"))
        w->inspectorView()->grab().save(qEnvironmentVariable("ZIB_GRAB_DIR") + QStringLiteral("/layers-tab-bottom.png"));
}

TEST_F(LayersTab, AnInsertFromAMenuIsListed)
{
    SKTWindowController *w = braskWindow();
    addText(w, QRectF(10, 10, 100, 30));
    chooseTab(w, 2);
    ASSERT_EQ(w->sideBarEntries().layerIconViews().size(), 1);
    for (const char *item : {"Solid Line", "Table"}) {
        // Read anew for each item, so the expected row count goes from 1 to 2 and then to 3.
        const int before = int(w->sideBarEntries().layerIconViews().size());
        QAction *insert = w->action(QString::fromLatin1(item));
        ASSERT_TRUE(insert) << item;
        insert->trigger();
        // Runs pending events before counting, so a rebuild that was put off to the event loop is
        // seen as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(int(w->sideBarEntries().layerIconViews().size()), before + 1) << item;
        // Besides growing by one, the list must match the document, so a stale or doubled row
        // would show.
        EXPECT_EQ(int(w->sideBarEntries().layerIconViews().size()), int(w->document()->graphics().size())) << item;
    }
}
