#pragma once
// One undo step of a grid edit. It keeps the state of the grids it is told
// about (bounds, counts, spacing, flags, and copies of every cell and
// picture record) and the bounds of every other graphic on the page, lets
// the edit run with registration off, and records one action that puts
// either state back. Steps nest: only the outermost one records. The
// document counts as changed when the step changed anything.
#include "model/SKTGraphic.h"

#include <QString>
#include <functional>
#include <memory>

class SKTDocument;

namespace tableediting {

struct StepSnapshot;

class EditStep
{
public:
    EditStep(SKTDocument *document, const SKTGraphicList &grids, const QString &actionName);
    ~EditStep();
    EditStep(const EditStep &) = delete;
    EditStep &operator=(const EditStep &) = delete;

    // A grid the edit is about to change besides those named at the start.
    void addGrid(const SKTGraphicPtr &grid);
    // Runs `action` with undo registration on (an undoable removal).
    void recorded(const std::function<void()> &action);
    // The edit changed nothing: no action is recorded.
    void cancel() { m_cancelled = true; }

private:
    SKTDocument *m_document;
    std::shared_ptr<StepSnapshot> m_before;
    QString m_actionName;
    bool m_outermost = false;
    bool m_cancelled = false;
};

} // namespace tableediting
