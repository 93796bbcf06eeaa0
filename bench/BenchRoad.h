#pragma once
// What the end-to-end road figures share: a watch on progress windows and
// the record of one timed step.
#include "window/dialogs/ProgressWindow.h"

#include <QEvent>
#include <QObject>
#include <QString>

namespace benchroad {

// Notes every progress window that shows, whatever the step.
class ProgressWatch : public QObject
{
public:
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ProgressIndicatorWindowController *>(watched))
            ++shown;
        return false;
    }
};

struct Step
{
    QString name;
    double seconds = 0;
    bool progress = false;
    double cpu = 0; // processor time of the whole process, where a road notes it
};

} // namespace benchroad
