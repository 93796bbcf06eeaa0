#pragma once
// The application's Alert responder: a modal message box with the alert's
// title as its message, its text as informative text and its buttons in
// order (the first is the default).
class AlertWindow
{
public:
    static void install();
};
