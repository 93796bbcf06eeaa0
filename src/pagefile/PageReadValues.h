#pragma once
// The values every page read of the process (or of one thread) shares: the
// handed-over site work folder, whether the page opened is a page of the
// open website, the canvas rotation and the base template applier.
#include <QString>
#include <functional>
#include <memory>

class SKTDocument;

class PageReadValues
{
public:
    PageReadValues() = delete;

    // Main thread only, or a thread's own under ThreadReadState.
    static bool pageInOpenSiteFlag();
    static void setPageInOpenSiteFlag(bool flag);
    static QString pendingSiteWorkFolderPath();
    static void setPendingSiteWorkFolderPath(const QString &path);
    // Taken by the read that uses it.
    static QString takePendingSiteWorkFolderPath();
    static int canvasRotationDegrees();
    static void setCanvasRotationDegrees(int degrees);
    // Run after a read for pages that use the site's base template; the site
    // commands install it.
    static void setAutoBaseTemplateApplier(std::function<void(SKTDocument &)> applier);
    static const std::function<void(SKTDocument &)> &autoBaseTemplateApplier();

    // While one lives on a thread, that thread's page reads keep these
    // values to themselves, starting from the process's: a worker that reads
    // and saves pages of its own leaves the window's values alone.
    class ThreadReadState
    {
    public:
        ThreadReadState();
        ~ThreadReadState();
        ThreadReadState(const ThreadReadState &) = delete;
        ThreadReadState &operator=(const ThreadReadState &) = delete;

    private:
        struct Values;
        std::unique_ptr<Values> m_values;
    };

private:
    struct Shared;
    static Shared &current();
    static Shared s_process;
    // Set on a thread while a ThreadReadState lives there.
    static thread_local Shared *t_thread;
};
