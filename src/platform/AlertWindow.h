#pragma once
// The application's Alert responder: a modal message box with the alert's
// title as its message, its text as informative text and its buttons in
// order (the first is the default).
#include <QStringList>

class AlertWindow
{
public:
    static void install();
    // The button Escape presses: the only one, else one that leaves things
    // as they are ("Cancel", "Dismiss", "Close", "OK" ...); -1 for none.
    static int escapeButtonIndex(const QStringList &buttons);
};
