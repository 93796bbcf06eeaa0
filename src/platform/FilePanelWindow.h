#pragma once
// The application's FilePanel responder: a modal file dialog.
class FilePanelWindow
{
public:
    static void install();
};
