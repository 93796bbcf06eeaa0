/*
 * Keeps the settings of page reads, looked up at each call: the calling thread's own set if it has
 * one, else the process-wide set, without locking. The canvas rotation lives in
 * PageCanvasRotation, so a ThreadReadState swaps two slots, not one.
 */
#include "pagefile/PageReadValues.h"

#include "model/PageCanvasRotation.h"

struct PageReadValues::Shared
{
    bool pageInOpenSite = false;
    QString pendingSiteWorkFolder;
    std::function<void(SKTDocument &)> baseTemplateApplier;
};

PageReadValues::Shared PageReadValues::s_process;
thread_local PageReadValues::Shared *PageReadValues::t_thread = nullptr;

PageReadValues::Shared &PageReadValues::current()
{
    return t_thread ? *t_thread : s_process;
}

bool PageReadValues::pageInOpenSiteFlag()
{
    return current().pageInOpenSite;
}

void PageReadValues::setPageInOpenSiteFlag(bool flag)
{
    current().pageInOpenSite = flag;
}

QString PageReadValues::pendingSiteWorkFolderPath()
{
    return current().pendingSiteWorkFolder;
}

void PageReadValues::setPendingSiteWorkFolderPath(const QString &path)
{
    current().pendingSiteWorkFolder = path;
}

QString PageReadValues::takePendingSiteWorkFolderPath()
{
    // Leaves the path empty, so a second take without a new set returns an empty string.
    return std::exchange(current().pendingSiteWorkFolder, QString());
}

int PageReadValues::canvasRotationDegrees()
{
    return PageCanvasRotation::current();
}

void PageReadValues::setCanvasRotationDegrees(int degrees)
{
    PageCanvasRotation::current() = degrees;
}

void PageReadValues::setAutoBaseTemplateApplier(std::function<void(SKTDocument &)> applier)
{
    current().baseTemplateApplier = std::move(applier);
}

const std::function<void(SKTDocument &)> &PageReadValues::autoBaseTemplateApplier()
{
    // The reference points into the current set, so one taken under a ThreadReadState must not
    // outlive it.
    return current().baseTemplateApplier;
}

struct PageReadValues::ThreadReadState::Values
{
    Shared state;
    int canvasRotation = 0;
    Shared *outerState = nullptr;
    int *outerRotation = nullptr;
};

PageReadValues::ThreadReadState::ThreadReadState() : m_values(std::make_unique<Values>())
{
    // Copied before t_thread moves, as current() would then return this still default state. A
    // nested state starts from the outer one's values.
    m_values->state = current();
    m_values->canvasRotation = PageCanvasRotation::current();
    m_values->outerState = t_thread;
    t_thread = &m_values->state;
    m_values->outerRotation = PageCanvasRotation::exchangeThreadSlot(&m_values->canvasRotation);
}

PageReadValues::ThreadReadState::~ThreadReadState()
{
    // Nested states must end in reverse order, on their own thread.
    t_thread = m_values->outerState;
    PageCanvasRotation::exchangeThreadSlot(m_values->outerRotation);
}
