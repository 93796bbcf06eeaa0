#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QMutex;

// Open and save panels. The application installs a window responder
// (FilePanelWindow); tests install a scripted one that answers from a queue
// and records every request, so nothing blocks. An empty answer means the
// user cancelled.
class FilePanel
{
public:
    enum Mode { OpenFile, OpenFiles, OpenFolder, SaveFile };

    struct Request {
        Mode mode = OpenFile;
        QString title;
        QString directory;      // folder the panel starts in
        QString suggestedName;  // save panels: the name field
        QStringList extensions; // allowed extensions without dots; empty: any
        QString prompt;         // the confirming button's title
    };
    using Responder = std::function<QStringList(const Request &)>;

    static QStringList run(const Request &request);

    static QString openFile(const QString &title, const QString &directory = {}, const QStringList &extensions = {});
    static QStringList openFiles(const QString &title, const QString &directory = {}, const QStringList &extensions = {});
    static QString chooseFolder(const QString &title, const QString &directory = {}, const QString &prompt = {});
    // One JPEG, PNG or GIF picture, confirmed with "Select".
    static QString openPicture(const QString &title);
    static QString saveFile(const QString &title, const QString &directory, const QString &suggestedName,
                            const QStringList &extensions = {});

    static void setResponder(Responder responder);
    // Answers with the queued answers (cancel when none is queued) and records.
    static Responder defaultTestResponder();
    static void queueAnswer(const QStringList &paths);
    static void queueAnswer(const QString &path) { queueAnswer(QStringList{path}); }
    static QList<Request> recorded();
    static void clearRecorded();

private:
    // Guards the four below: panels may be asked for from any thread.
    // Process-wide: one responder answers the panels of every window.
    static QMutex s_mutex;
    // Who answers panels: set by the application (FilePanelWindow) or a test.
    static Responder s_responder;
    // What defaultTestResponder was asked, for tests to read.
    static QList<Request> s_recorded;
    // The answers a test queued for defaultTestResponder, first first.
    static QList<QStringList> s_queue;
};
