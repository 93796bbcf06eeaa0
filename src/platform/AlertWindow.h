#pragma once
// The application's Alert responder: a modal message box with the alert's
// title as its message, its text as informative text and its buttons in
// order (the first is the default).
#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AlertWindow
{
public:
    static void install();
    // While one lives, the alerts shown sit over `window`, the window they
    // are about, whichever window the desktop has made active so far.
    class Over
    {
    public:
        explicit Over(QWidget *window);
        ~Over();
        Over(const Over &) = delete;
        Over &operator=(const Over &) = delete;

    private:
        friend class AlertWindow;
        QPointer<QWidget> m_outer;
        // The window of the innermost one living; each Over sets it while it lives.
        // Process-wide, as an alert is modal to the whole application.
        static QPointer<QWidget> s_window;
    };
    // The button Escape presses: the only one, else one that leaves things
    // as they are ("Cancel", "Dismiss", "Close", "OK" ...); -1 for none.
    static int escapeButtonIndex(const QStringList &buttons);
    // The least width of an alert whose frame shows `title` whole.
    static int titleRoom(const QString &title, QFont font);
};
