/*
 * Keeps one process-wide record of the last copy, which pasting and duplication code can query
 * from any page. The accessors all go through state(), which creates the record on first use and
 * checks the calling thread. recordCopy fills everything at once, while the two setters each
 * replace their own part.
 */
#include "insertion/ApplicationClipboard.h"

#include "insertion/ObjectInserterSupport.h"
#include "model/SKTTable.h"

#include <QCoreApplication>
#include <QThread>

struct ApplicationClipboard::State
{
    ApplicationClipboard::TableList tables;
    // Stays -1 until a copy is recorded.
    qint64 changeCount = -1;
    QString tablesPagePath;
    QString sourcePagePath;
};

ApplicationClipboard::State &ApplicationClipboard::state()
{
    Q_ASSERT_X(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "ApplicationClipboard", "the clipboard state belongs to the main thread");
    static State s;
    return s;
}

const ApplicationClipboard::TableList &ApplicationClipboard::copiedTables()
{
    return state().tables;
}

qint64 ApplicationClipboard::copiedTablesChangeCount()
{
    return state().changeCount;
}

QString ApplicationClipboard::copiedTablesPagePath()
{
    return state().tablesPagePath;
}

void ApplicationClipboard::setCopiedTables(const TableList &tables, qint64 changeCount, const QString &pagePath)
{
    // The list shares ownership of the tables, so later changes to a table show through it. The
    // source page path is left as it was.
    state().tables = tables;
    state().changeCount = changeCount;
    state().tablesPagePath = pagePath;
}

void ApplicationClipboard::recordCopy(const TableList &tables, qint64 changeCount, const SKTDocument &page)
{
    const QString path = insertion::pageFolder(page);
    setCopiedTables(tables, changeCount, path);
    setClipboardSourcePagePath(path);
}

QString ApplicationClipboard::clipboardSourcePagePath()
{
    return state().sourcePagePath;
}

void ApplicationClipboard::setClipboardSourcePagePath(const QString &path)
{
    state().sourcePagePath = path;
}

int ApplicationClipboard::checkForInterimSectionTranslateY(int sectionNumber)
{
    // Reads the shift from the live tables. Null entries are passed over, and the first section
    // with the number decides.
    for (const std::shared_ptr<SKTTable> &t : state().tables) {
        if (t && t->isSection() && t->sectionNumber() == sectionNumber)
            return t->interimTranslatedY();
    }
    return 0;
}
