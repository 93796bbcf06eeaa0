// Edited grids published and measured in headless Chromium: a fixed-layout
// table reshaped in its dialog with a picture and an inserted row, and a
// responsive section whose columns were set in the column editor.
#include "TablesTestSupport.h"
#include "TestSupport.h"

#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "window/page/GridControls.h"
#include "window/page/GridDialogs.h"
#include "window/page/SectionEditorWindowController.h"
#include "window/page/TableGridWindowController.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

using namespace tabletest;

namespace {

// Holds what the measuring script printed: for each selector, a list of boxes written as x, y,
// width and height.
struct Boxes
{
    QJsonObject boxes;
    QJsonArray errors;
    // A selector that is missing from the output gives an empty list rather than an error, so
    // callers check the number of boxes before using them.
    QList<QRectF> of(const QString &selector) const
    {
        QList<QRectF> out;
        for (const QJsonValue &v : boxes.value(selector).toArray()) {
            const QJsonArray b = v.toArray();
            out.append(QRectF(b.at(0).toDouble(), b.at(1).toDouble(), b.at(2).toDouble(), b.at(3).toDouble()));
        }
        return out;
    }
};

// Runs the browser script on one page and parses its output. It uses EXPECT because a fatal
// assertion cannot be used in a function that returns a value. After a failed run or unreadable
// output the result is empty, and the callers' size checks then stop the test.
Boxes measure(const QString &page, int width, const QStringList &selectors)
{
    QStringList args = {testsupport::fixturePath(QStringLiteral("../peers/chromium_bbox.sh")), page,
                        QString::number(width), QStringLiteral("900")};
    args << selectors;
    const auto result = testsupport::run(QStringLiteral("/bin/sh"), args, 90000);
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    return {json.value(QStringLiteral("boxes")).toObject(), json.value(QStringLiteral("errors")).toArray()};
}

// Position and size are compared one by one, so a box at x 40.8 matches 40 but one at 41.2 does
// not. The default of one pixel allows for rounding in the browser.
bool near(const QRectF &a, const QRectF &b, double tolerance = 1.0)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
           && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

// Writes the document as name.html in the folder and returns that path for measuring. Name,
// extension and encoding are set before the source is generated from the document. The callers
// copy the web libraries into the same folder first.
QString publish(SKTDocument &doc, const QString &folder, const QString &name)
{
    doc.setTempSavePathLocal(folder);
    doc.setPageName(name);
    doc.setPageFileExtension(QStringLiteral("html"));
    doc.setEncodingType(QStringLiteral("UTF-8"));
    GeneratorInputs in;
    in.internetConnection = false;
    in.preparingPresentationFlag = true;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    in.cleanUpPageFolder = false;
    const QString page = PageGenerator::generateSourceCode(doc, name, true, true, in);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".html"));
    EXPECT_TRUE(testsupport::writeFile(path, page.toUtf8()));
    return path;
}

} // namespace

// Follows a fixed-layout table from dialog to browser: 3 x 4 cells become 4 x 5 in the dialog,
// then 5 x 5 with the inserted row. The model's cell rectangles are the expected values for the
// browser's boxes.
TEST(TablesChromium, AReshapedTableWithAPictureSitsAtItsCellRectangles)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    Page page(QStringLiteral("Hierra Pro"));
    ASSERT_FALSE(EditionSettings::shared().responsiveMode);
    ScriptedAlerts alerts;
    TableEditor editor(page.inserter);
    // Declared before the dialogs that use it as their window, so it is destroyed after them.
    QWidget window;
    GridDialogs dialogs(editor, &window);
    auto t = addTable(page, 3, 4, {40, 60}, 110, 50);
    t->setPadding(0);
    selectOnly(page, {t});
    ASSERT_TRUE(editor.tableCommandsShown());
    dialogs.configureTableGrid();
    TableGridWindowController *d = dialogs.tableGridWindowController();
    // One click on each stepper adds one column and one row, and the save button then applies both
    // to the table.
    QTest::mouseClick(d->columnStepper()->upButton(), Qt::LeftButton);
    QTest::mouseClick(d->rowStepper()->upButton(), Qt::LeftButton);
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_EQ(t->numOfRows(), 4);
    ASSERT_EQ(t->numOfColumns(), 5);

    // A picture into cell (1, 1), then a row above it.
    QImage pixels(120, 80, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    const QString file = page.temp.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(pixels.save(file));
    // The touch point decides which cell receives the gallery picture.
    page.inserter.setLastTouchPoint(cellPoint(*t, 1, 1));
    page.inserter.proceedsToAddGalleryImagesToTable({file});
    ASSERT_EQ(t->imageArray().size(), 1);
    // Worked out afresh from the table, so the point is still the middle of cell (1,1) should
    // adding the picture have altered the layout.
    page.inserter.setLastTouchPoint(cellPoint(*t, 1, 1));
    editor.insertTableRow();
    // The new row took index 1, pushing the picture's row down to 2.
    ASSERT_EQ(pictureAt(*t, 2, 1), t->imageArray().first()->imageName());
    ASSERT_EQ(invariantFault(*t), QString());

    // Published with the libraries beside it: the picture enlarges on a
    // click, its dialog's copy hidden until then.
    ASSERT_TRUE(testsupport::copyWebLibraries(page.pageFolder()));
    const QString path = publish(page.doc, page.pageFolder(), QStringLiteral("table"));
    // Brings the cell rectangles up to date before they are compared with the browser's.
    t->layoutCells();
    const Boxes boxes = measure(path, 1280, {QStringLiteral("div[class^=text]"), QStringLiteral("img")});
    const QList<QRectF> cells = boxes.of(QStringLiteral("div[class^=text]"));
    // Five rows by five columns. Without this count, a surplus or missing box could go unnoticed,
    // as the loop only asks whether each model cell has a match.
    ASSERT_EQ(cells.size(), 25);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            const QRectF model(t->grabSelectedCellRect(r, c));
            // Looks for a match among all the boxes, so the order in which the page lists its
            // cells does not matter.
            const bool found = std::any_of(cells.begin(), cells.end(), [&](const QRectF &b) { return near(b, model); });
            EXPECT_TRUE(found) << "cell " << r << "," << c << " at " << model.x() << "," << model.y() << " "
                               << model.width() << "x" << model.height();
        }
    }
    QList<QRectF> pictures = boxes.of(QStringLiteral("img"));
    // The hidden copy in the dialog has an empty box and must not be counted as a second picture.
    pictures.removeIf([](const QRectF &b) { return b.isEmpty(); });
    ASSERT_EQ(pictures.size(), 1) << "one picture shown";
    // The picture need only lie inside its cell, give or take a pixel, because it may be smaller
    // than the cell.
    const QRectF cell(t->grabSelectedCellRect(2, 1));
    EXPECT_TRUE(cell.adjusted(-1, -1, 1, 1).contains(pictures.first()))
        << pictures.first().x() << "," << pictures.first().y() << " not in " << cell.x() << "," << cell.y();
}

namespace {
// Steps to the item with arrow keys, so the box reports its changes as it would for a user. The
// index must exist in the list: beyond the last item the current index stops advancing and the
// loop would not end.
void chooseItem(QComboBox *box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}
} // namespace

TEST(TablesChromium, SectionColumnsTakeTheirNewSpans)
{
    ZIB_REQUIRE_PROGRAM("chromium");
    Page page(QStringLiteral("Brask"));
    ASSERT_TRUE(EditionSettings::shared().responsiveMode);
    TableEditor editor(page.inserter);
    QWidget window;
    GridDialogs dialogs(editor, &window);
    ASSERT_TRUE(page.inserter.dropPaletteItem(QStringLiteral("zib_section4_8"), QPointF(0, 0)));
    auto section = std::dynamic_pointer_cast<SKTTable>(page.graphics().first());
    ASSERT_TRUE(section && section->isSection());
    selectOnly(page, {section});
    ASSERT_TRUE(editor.showSectionEditorFlag());
    dialogs.configureSectionWindowController();
    SectionEditorWindowController *d = dialogs.sectionEditorWindowController();
    // Item index 2 stands for three columns, as the check after saving confirms.
    chooseItem(d->numOfColumnsPopupButton(), 2);
    // Spans 3, 6 and 3 on medium and large screens.
    const QList<int> spans = {3, 6, 3};
    for (int i = 0; i < 3; ++i) {
        // Clicking a column's button makes it the one the span boxes below apply to, so this comes
        // first for each column.
        QTest::mouseClick(d->splitViewMutableArray().at(i)->button(), Qt::LeftButton);
        // Spans start at 1 and indexes at 0, so span 3 is index 2, span 6 is index 5, and index 11
        // is the full span of 12.
        chooseItem(d->xsPopUpButton(), 11);
        chooseItem(d->smallPopUpButton(), spans.at(i) - 1);
        chooseItem(d->mediumPopUpButton(), spans.at(i) - 1);
        chooseItem(d->largePopUpButton(), spans.at(i) - 1);
    }
    QTest::mouseClick(d->saveButton(), Qt::LeftButton);
    ASSERT_EQ(section->numOfColumns(), 3);
    ASSERT_EQ(section->grabSelectedTableCellHelper(0, 1)->largeGridColumns(), 6);

    ASSERT_TRUE(testsupport::copyWebLibraries(page.pageFolder()));
    const QString path = publish(page.doc, page.pageFolder(), QStringLiteral("columns"));
    const QString col = QStringLiteral("[class*=\"_column\"][class*=\"col-lg-\"]");
    // At this width the larger spans must be in force. Under the extra-small span of 12 the
    // columns would stack, and the check on their y positions would fail.
    const Boxes boxes = measure(path, 1280, {col});
    const QList<QRectF> columns = boxes.of(col);
    ASSERT_EQ(columns.size(), 3);
    const double total = columns.at(0).width() + columns.at(1).width() + columns.at(2).width();
    for (int i = 0; i < 3; ++i) {
        // Shares are taken of the measured total, in twelfths: a total of 1200 would give 300, 600
        // and 300.
        EXPECT_NEAR(columns.at(i).width(), total * spans.at(i) / 12.0, 1.0) << "column " << i;
        EXPECT_NEAR(columns.at(i).y(), columns.at(0).y(), 0.5) << "side by side";
    }
    // The shares would also hold in a narrow layout, so the total is checked to show that the
    // section really spreads across the page.
    EXPECT_GT(total, 1000);
}
