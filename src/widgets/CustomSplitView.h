#pragma once
// A splitter that frames every part it redraws with a 1-point black line.
#include <QSplitter>

class CustomSplitView : public QSplitter
{
    Q_OBJECT
public:
    using QSplitter::QSplitter;

protected:
    void paintEvent(QPaintEvent *event) override;
};
