#pragma once
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>

class QMutex;

// A modal alert: title, text and buttons in order. Returns which button was
// chosen. The application installs a window responder; tests install a
// scripted one that answers and records every alert, so nothing blocks.
class Alert
{
public:
    enum Response { FirstButton = 1000, SecondButton = 1001, ThirdButton = 1002 };

    // A warning asks for care; an information tells that something went well.
    enum class Style { Warning, Informational };
    struct Record {
        QString title;
        QString text;
        QStringList buttons;
        Style style = Style::Warning;
        // The button Return presses, counted from 0.
        int defaultButton = 0;
    };
    using Responder = std::function<int(const Record &)>;

    // Shows the alert; with no buttons given, one "OK" button. Return
    // presses `defaultButton` (counted from 0).
    static int run(const QString &title, const QString &text, const QStringList &buttons = {}, int defaultButton = 0);
    // The same with the information icon: for news of success.
    static int inform(const QString &title, const QString &text, const QStringList &buttons = {},
                      int defaultButton = 0);

    static void setResponder(Responder responder);
    // Answers with the queued responses (FirstButton when none is queued) and records.
    static Responder defaultTestResponder();
    static void queueResponse(int response);
    static QList<Record> recorded();
    static void clearRecorded();

    // While one lives on a thread, alerts raised there are kept, answered
    // with their first button, instead of shown: a worker thread has no
    // windows. Its owner shows them on the main thread afterwards.
    class Held
    {
    public:
        Held();
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        QList<Record> records() const { return m_records; }
        void keep(const Record &record) { m_records.append(record); }

    private:
        QList<Record> m_records;
        Held *m_outer = nullptr;
        friend class Alert;
        // The innermost one on this thread; each Held sets it while it lives.
        static thread_local Held *s_innermost;
    };
    // Shows held alerts in order on this thread.
    static void showHeld(const QList<Record> &records);

private:
    static int present(const Record &r);

    // Guards the four below: alerts may come from any thread.
    // Process-wide: one responder answers the alerts of every window.
    static QMutex s_mutex;
    // Who answers alerts: set by the application (AlertWindow) or a test.
    static Responder s_responder;
    // What defaultTestResponder was asked, for tests to read.
    static QList<Record> s_recorded;
    // The answers a test queued for defaultTestResponder, first first.
    static QList<int> s_queue;
};
