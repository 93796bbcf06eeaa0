#pragma once
// What the last Copy left for every page of the application: the copied
// tables (pasted by rebuilding them, not through the clipboard data), the
// clipboard change count that Copy produced, and the page the copied
// graphics came from (whose folder holds their original picture files).
// One per application, main thread only.
#include <QString>
#include <QList>
#include <memory>

class SKTDocument;
class SKTTable;

class ApplicationClipboard
{
public:
    using TableList = QList<std::shared_ptr<SKTTable>>;

    static const TableList &copiedTables();
    // The clipboard's change count right after the Copy that set the list.
    static qint64 copiedTablesChangeCount();
    // The page (path without extension) the copied tables live on.
    static QString copiedTablesPagePath();
    static void setCopiedTables(const TableList &tables, qint64 changeCount, const QString &pagePath);
    // What a Copy on `page` leaves: its tables, the change count, and the
    // page as the source of the copied graphics' pictures.
    static void recordCopy(const TableList &tables, qint64 changeCount, const SKTDocument &page);

    // The page path (without extension) of the last Copy or duplication.
    static QString clipboardSourcePagePath();
    static void setClipboardSourcePagePath(const QString &path);

    // The interim vertical shift the last duplication gave the copied
    // section numbered `sectionNumber`; 0 when none of the copied tables is
    // that section.
    static int checkForInterimSectionTranslateY(int sectionNumber);

private:
    // The tables copied last, their page and the clipboard's source page:
    // written by setCopiedTables and setClipboardSourcePagePath, main thread only.
    struct State;
    static State &state();
};
