/*
 * Shows the label sheet as a grid of tiles and lets the user mark the spots to print on. The
 * constructor derives the tile positions from the print geometry and gives each tile its row,
 * column and index. Clicks go to markLabelAsSelected, which switches the tile's title and then
 * refreshes the print button. The titles are the only record of the marks, and markedSpots reads
 * them back on each call.
 */
#include "window/choosers/FontOrnamentWindowController.h"

#include "platform/StringTables.h"
#include "widgets/FlippedNSView.h"
#include "window/listing/ZibNSButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Both the toggle and markedSpots compare tile titles with this text, so a tile titled otherwise
// counts as unmarked.
const QString kSelected = QStringLiteral("Selected");
} // namespace

FontOrnamentWindowController::FontOrnamentWindowController(const PrintGeometry &g, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FontOrnamentWindowController"));
    setWindowTitle(StringTables::localized(QStringLiteral("Choose Spots")));
    const float p = kPrintPreviewPixelsPerInch;
    const float w = g.printLabelWidthInch * p;
    const float h = g.printLabelHeightInch * p;
    const float gap = g.printColumnSpacingInch * p;
    const float q = g.printRowSpacingInch * p;
    const double k = 3.0; // the sheet at a third of its layout size
    mainView = new FlippedNSView(this);
    auto *grid = new QWidget(mainView);
    // Rounded up with one pixel to spare, because tile positions and sizes are cut to whole pixels
    // separately.
    grid->setFixedSize(int(std::ceil(g.printGridWidthPx / k)) + 1, int(std::ceil(g.printGridHeightPx / k)) + 1);
    for (int r = 0; r < g.printRowsPerSheet; ++r) {
        for (int c = 0; c < g.printColumnsPerSheet; ++c) {
            auto *button = new ZibNSButton(grid);
            // Each step is a label plus its gap, scaled to a third: a label of 300 and a gap of 30
            // put column 2 at 200 + 20 = 220. The minimum of 8 pixels keeps very small labels
            // clickable.
            button->setGeometry(int((c * w) / k + (c * gap) / k), int((r * h) / k + (r * q) / k),
                                qMax(8, int(w / k)), qMax(8, int(h / k)));
            button->setRowNumber(r);
            button->setColumnNumber(c);
            // Numbers the spots row by row from zero: with 3 columns, row 2 and column 1 give 7.
            // markedSpots returns these numbers.
            button->setTag(r * g.printColumnsPerSheet + c);
            button->setText(spotName(r, c));
            button->setToolTip(spotName(r, c));
            connect(button, &QAbstractButton::clicked, this, [this, button] { markLabelAsSelected(button); });
            buttonArray.append(button);
        }
    }
    auto *text = new QLabel(StringTables::localized(
        QStringLiteral("Please choose one or multiple available spots, choose \"Print Preview\" when ready to proceed")));
    text->setWordWrap(true);
    text->setFixedWidth(180);
    auto *viewLayout = new QHBoxLayout(mainView);
    viewLayout->addWidget(grid);
    viewLayout->addWidget(text, 0, Qt::AlignTop);
    cancelButton = new QPushButton(StringTables::localized(QStringLiteral("Cancel")));
    printButton = new QPushButton(StringTables::localized(QStringLiteral("Print Preview")));
    printButton->setDefault(true);
    // Passes the click on as a signal; the dialog stays open, and the receiver reads markedSpots.
    connect(printButton, &QPushButton::clicked, this, &FontOrnamentWindowController::printRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(printButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mainView);
    layout->addLayout(buttons);
    // Needs the tiles and printButton to exist, so it comes last. No tile is marked yet, so
    // printing starts disabled.
    updatePrintButton();
}

// Rows and columns count from zero inside and from one in the name: (0, 2) becomes "1 x 3".
QString FontOrnamentWindowController::spotName(int row, int column)
{
    return QStringLiteral("%1 x %2").arg(row + 1).arg(column + 1);
}

// The name is rebuilt from the row and column stored in the tile, since marking overwrote the
// title. Text and border change together so that the look matches what markedSpots reports.
void FontOrnamentWindowController::markLabelAsSelected(ZibNSButton *button)
{
    if (button->text() == kSelected) {
        button->setText(spotName(button->rowNumber(), button->columnNumber()));
        button->setBorderFlag(false);
    } else {
        button->setText(kSelected);
        button->setBorderFlag(true);
    }
    button->update();
    updatePrintButton();
}

QSet<int> FontOrnamentWindowController::markedSpots() const
{
    QSet<int> out;
    for (const ZibNSButton *b : buttonArray)
        if (b->text() == kSelected)
            out.insert(b->tag());
    return out;
}

void FontOrnamentWindowController::updatePrintButton()
{
    printButton->setEnabled(!markedSpots().isEmpty());
}
