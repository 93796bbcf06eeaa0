#pragma once
// Which windows show which page document, and small per-document window
// settings.
#include <QWidget>

class SKTDocument;

class DocumentWindows
{
public:
    static void add(const SKTDocument &document, QWidget *window);
    static void remove(const SKTDocument &document, QWidget *window);
    // The window of the document's one window controller; none with zero or several.
    static QWidget *documentWindow(const SKTDocument &document);
    // The image reminder is not shown again.
    static void disableImageReminder();
};
