/*
 * Builds table graphics in memory and paints them into images whose pixels a test can inspect. A
 * fixture saves the shared edition switches, sets known values and loads one fixed font before
 * each test, then puts the switches back, so results depend neither on earlier tests nor on the
 * default font. Inside that fixture a test fills in the grid options, has the table made from
 * them, paints it on a white canvas and checks single pixels for darkness. The switches are global
 * state, so a table should be built and drawn while the fixture is active.
 */
#pragma once
// Builders and an offscreen canvas for the table, slideshow and gallery tests.
#include "ModelTestSupport.h"

#include "edition/EditionSettings.h"
#include "model/SKTTable.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace tabletest {

inline const QString kFont = QStringLiteral("DejaVu Sans");

// The same metrics everywhere: the Debian DejaVu Sans file.
inline void loadFixedFont()
{
    // The static runs the load once per process and keeps the result, so a failed load is not
    // retried and fails each later caller too. addApplicationFont returns -1 on failure and an id
    // from 0 upwards on success.
    static const bool loaded = [] {
        return QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
    }();
    ASSERT_TRUE(loaded) << "fonts-dejavu-core is needed";
}

// Edition switches the tables read, put back after each test.
class TableEditionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &e = EditionSettings::shared();
        // The order here is the index order TearDown reads back: 0 images, 1 responsive mode, 2
        // guides, 3 selectable cells. A new switch needs a place in both lists and a larger array.
        m_saved = {e.tablesHoldImages, e.responsiveMode, e.drawTableCellGuides, e.selectableTableCells};
        m_savedButton = e.sectionButtonSize;
        e.tablesHoldImages = true;
        e.responsiveMode = false;
        e.drawTableCellGuides = false;
        e.selectableTableCells = false;
        e.sectionButtonSize = 30;
        loadFixedFont();
    }
    void TearDown() override
    {
        auto &e = EditionSettings::shared();
        e.tablesHoldImages = m_saved[0];
        e.responsiveMode = m_saved[1];
        e.drawTableCellGuides = m_saved[2];
        e.selectableTableCells = m_saved[3];
        e.sectionButtonSize = m_savedButton;
    }

private:
    std::array<bool, 4> m_saved{};
    int m_savedButton = 0;
};

// The lengths of widths and heights set the column and row counts; the defaults give one cell of
// 100 by 40. The other values apply to the whole grid or to every cell alike.
struct GridOptions
{
    QList<int> widths{100};
    QList<int> heights{40};
    int padding = 0;
    int borderWidth = 0;
    QString borderStyle = QStringLiteral("none");
    QString gridType = QStringLiteral("table");
    QString background = QStringLiteral("CLEAR0");
    QPointF origin{10, 10};
};

inline std::shared_ptr<SKTTable> makeGrid(const GridOptions &o)
{
    myTextViewList cells;
    // Cells are appended row by row, so the cell at row r and column c has index r * columns + c.
    // With two widths and two heights the order is (0,0), (0,1), (1,0), (1,1).
    for (int r = 0; r < o.heights.size(); ++r) {
        for (int c = 0; c < o.widths.size(); ++c) {
            auto cell = myTextView::initWithFrame(QRectF());
            cell->setRowSpot(r);
            cell->setColumnSpot(c);
            cell->setWidth(o.widths.at(c));
            cell->setHeight(o.heights.at(r));
            cell->setBackgroundHexColorString(o.background);
            cell->setBorderHexColorString(QStringLiteral("000000"));
            cell->setTextColorString(QStringLiteral("000000"));
            cell->setFamilyName(kFont);
            cell->setFontSize(12);
            cell->setLineSpacing(1.25f);
            cell->setBackgroundOpacity(1.0f);
            cell->setTextAlignment(QStringLiteral("left"));
            cell->setBorderWidth(o.borderWidth);
            cell->setBorderLine(o.borderStyle);
            cell->setTextStorage(std::make_shared<QTextDocument>());
            cells.append(cell);
        }
    }
    PropertyDictionary d{{QStringLiteral("numOfRows"), QString::number(o.heights.size())},
                         {QStringLiteral("numOfColumns"), QString::number(o.widths.size())},
                         {QStringLiteral("padding"), o.padding},
                         {QStringLiteral("gridType"), o.gridType},
                         {QStringLiteral("cellArray"), QVariant::fromValue(cells)}};
    auto t = modeltest::make<SKTTable>(d);
    // Bounds that fit the cells exactly, so a re-layout keeps their sizes.
    const QRectF box(o.origin, QSizeF(t->tableTotalCellWidth(), t->tableTotalCellHeight()));
    t->setNoPaddingNoMarginRect(box);
    t->setNoMarginRect(box);
    t->setBoundsWithoutHandle(box);
    // The qualified call runs the base class setter directly, whatever SKTTable may override.
    t->SKTGraphic::setBounds(box);
    return t;
}

// A white canvas the size of a small page.
inline QImage canvas(int w = 500, int h = 400)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

inline void draw(SKTGraphic &g, QImage &img, bool editing = false)
{
    // The painter ends when it goes out of scope, so the image is ready to be read once this
    // returns.
    QPainter p(&img);
    g.drawContentsInView(&p, editing);
}

inline QImage solidImage(int w, int h, const QColor &color)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

inline bool isDark(QRgb c)
{
    // qGray weighs the channels as (11r + 16g + 5b) / 32 and ignores alpha. Pure red gives 87 and
    // pure green 127, so both count as dark, while yellow gives 215 and does not.
    return qGray(c) < 128;
}

} // namespace tabletest
