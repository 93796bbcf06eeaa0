#pragma once
// The spot chooser: one tile per label spot of the stock, drawn at a third
// of the sheet layout. A click marks a spot ("Selected"), a second click
// unmarks it (its name "row x column" again); the title is the mark. Print
// is enabled while a spot is marked.
#include "edition/PrintGeometry.h"

#include <QDialog>
#include <QList>
#include <QSet>

class FlippedNSView;
class QPushButton;
class ZibNSButton;

class FontOrnamentWindowController : public QDialog
{
    Q_OBJECT
public:
    FontOrnamentWindowController(const PrintGeometry &geometry, QWidget *parent = nullptr);

    FlippedNSView *mainView = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *printButton = nullptr;
    QList<ZibNSButton *> buttonArray;

    // Spot indexes (row * columns + column) of the marked tiles.
    QSet<int> markedSpots() const;
    void markLabelAsSelected(ZibNSButton *button);
    static QString spotName(int row, int column);

Q_SIGNALS:
    void printRequested();

private:
    void updatePrintButton();
};
