#pragma once
// An empty sheet that its caller fills with a grid of choices (default
// shapes, default text styles, the print layout option).
#include <QDialog>

class FlippedNSView;
class QPushButton;

class FloatWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit FloatWindowController(QWidget *parent = nullptr);

    QPushButton *cancelButton = nullptr;
    // The area the caller fills; its origin is the top left corner.
    FlippedNSView *mainView = nullptr;
    // Puts `view` (taking it over) into the main view, sized to it.
    void addToMainView(QWidget *view);
};
