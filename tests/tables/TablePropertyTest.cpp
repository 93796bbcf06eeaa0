// Seeded random sequences of structural edits on tables holding pictures:
// the grid rules hold after every step, undoing every step walks back
// through every state to the first, and redoing comes back to the last.
#include "TablesTestSupport.h"

#include <random>

using namespace tabletest;

namespace {

// Every graphic's dictionary with the record lists in plain form.
QVariantList pageValues(const SKTDocument &doc)
{
    // Cells and pictures are held by pointer, so lists of them would compare by identity and
    // change along with later edits. Turning each record into a map keeps its values as they are
    // at this moment.
    QVariantList out;
    for (const SKTGraphicPtr &g : doc.graphics()) {
        PropertyDictionary d = g->properties();
        QVariantMap m;
        for (auto it = d.constBegin(); it != d.constEnd(); ++it) {
            const QVariant &v = it.value();
            if (v.metaType() == QMetaType::fromType<QList<myTextViewPtr>>()) {
                QVariantList list;
                for (const myTextViewPtr &c : v.value<QList<myTextViewPtr>>())
                    list.append(c->toVariantMap());
                m.insert(it.key(), list);
            } else if (v.metaType() == QMetaType::fromType<QList<TransformViewPtr>>()) {
                QVariantList list;
                for (const TransformViewPtr &p : v.value<QList<TransformViewPtr>>())
                    list.append(p->toVariantMap());
                m.insert(it.key(), list);
            } else {
                // Other values go in unchanged, since they can be compared directly.
                m.insert(it.key(), v);
            }
        }
        out.append(m);
    }
    return out;
}

// Where two page states first differ, for the failure message.
QString firstDifference(const QVariantList &a, const QVariantList &b)
{
    // Used only to word a failure message; the tests themselves decide with ==.
    if (a.size() != b.size())
        return QStringLiteral("%1 graphics against %2").arg(a.size()).arg(b.size());
    for (int i = 0; i < a.size(); ++i) {
        const QVariantMap x = a.at(i).toMap(), y = b.at(i).toMap();
        for (auto it = x.constBegin(); it != x.constEnd(); ++it) {
            // A key that b lacks gives an invalid value here and so shows up as a difference.
            if (it.value() == y.value(it.key()))
                continue;
            if (it.value().typeId() == QMetaType::QVariantList) {
                // Lists are followed down to the first differing field, so the message can read
                // like "graphic 0 name[2].width: 80 against 95" in place of two whole lists.
                const QVariantList l = it.value().toList(), m = y.value(it.key()).toList();
                if (l.size() != m.size())
                    return QStringLiteral("graphic %1 %2: %3 records against %4").arg(i).arg(it.key()).arg(l.size()).arg(m.size());
                for (int k = 0; k < l.size(); ++k) {
                    const QVariantMap r = l.at(k).toMap(), s = m.at(k).toMap();
                    for (auto f = r.constBegin(); f != r.constEnd(); ++f)
                        if (f.value() != s.value(f.key()))
                            return QStringLiteral("graphic %1 %2[%3].%4: %5 against %6")
                                .arg(i).arg(it.key()).arg(k).arg(f.key(), f.value().toString(), s.value(f.key()).toString());
                }
            }
            return QStringLiteral("graphic %1 %2: %3 against %4")
                .arg(i).arg(it.key(), it.value().toString(), y.value(it.key()).toString());
        }
    }
    return QStringLiteral("no difference found");
}

// Builds a page, makes 4 to 10 random edits, then undoes and redoes them all. The random start
// fixes the choices, so a failing number can be run again with the same standard library.
void runSequence(unsigned randomStart)
{
    SCOPED_TRACE(testing::Message() << "random start " << randomStart);
    Page page;
    ScriptedAlerts alerts;
    TableEditor editor(page.inserter);
    std::mt19937 rng(randomStart);
    // Both ends are included, so pick(0, 1) gives either 0 or 1.
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    auto main = addTable(page, pick(1, 4), pick(1, 4), {100, 100}, 80, 30);
    // The spots are drawn independently, so the same cell can come up more than once.
    for (int k = pick(0, 5); k > 0; --k)
        main->addIntoImageArray(picture(pick(0, main->numOfRows() - 1), pick(0, main->numOfColumns() - 1)));
    QList<std::shared_ptr<SKTTable>> donors;
    for (int k = 0; k < 2; ++k) {
        auto d = addTable(page, pick(1, 3), pick(1, 3), {700, 100.0 + 300 * k}, 60, 25);
        d->addIntoImageArray(picture(0, 0, QStringLiteral("donor%1").arg(k)));
        donors.append(d);
    }
    // Building the page must not count as edits: with the history empty, the first state is the
    // one that the last undo has to reach.
    page.doc.undoManager()->removeAllActions();
    // Holds the first state and one more for each recorded step, which is what lets the undo loop
    // walk back by index.
    QList<QVariantList> states{pageValues(page.doc)};

    const int steps = pick(4, 10);
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        // Joining selects a donor as well, so the main table is selected afresh at the start of
        // each step.
        selectOnly(page, {main});
        ASSERT_TRUE(editor.tableCommandsShown());
        // Drawn from the current size, as earlier steps may have added or removed rows and
        // columns.
        const int row = pick(0, main->numOfRows() - 1);
        const int column = pick(0, main->numOfColumns() - 1);
        page.inserter.setLastTouchPoint(cellPoint(*main, row, column));
        const int undoBefore = page.doc.undoManager()->undoCount();
        // Both 0 and 1 join tables, so a join is twice as likely as any other operation; 13 falls
        // to the default, a refresh.
        const int op = pick(0, 13);
        SCOPED_TRACE(testing::Message() << "operation " << op);
        switch (op) {
        case 0:
        case 1: {
            auto donor = donors.at(pick(0, int(donors.size()) - 1));
            // A donor may have left the page in an earlier step. Then this step does nothing, and
            // the check below expects an unchanged page.
            if (page.doc.indexOfGraphic(donor.get()) < 0)
                break;
            selectOnly(page, {donor, main});
            if (pick(0, 1))
                editor.joinTablesVertically();
            else
                editor.joinTablesHorizontally();
            break;
        }
        case 2: editor.transformTable(); break;
        case 3: editor.moveTableRowLeft(); break;
        case 4: editor.moveTableRowRight(); break;
        case 5: editor.moveTableRowUp(); break;
        case 6: editor.moveTableRowDown(); break;
        case 7: editor.insertTableRow(); break;
        case 8: editor.insertTableColumn(); break;
        case 9: editor.deleteTableRow(); break;
        case 10: editor.deleteTableColumn(); break;
        case 11: {
            switch (pick(0, 5)) {
            case 0: editor.updateColumnWidth(column, pick(20, 200)); break;
            case 1: editor.updateRowHeight(row, pick(20, 100)); break;
            case 2: editor.updateFixedWidth(column, pick(0, 1)); break;
            case 3: editor.updateFixedHeight(row, pick(0, 1)); break;
            case 4: editor.updateTableSameWidth(); break;
            default: editor.updateTableSameHeight(); break;
            }
            break;
        }
        case 12: {
            TableEditor::TableSettings s;
            // Columns can come out as 0, a count the dialog refuses at Save, so such settings are
            // tried too.
            s.columns = pick(0, 6);
            s.rows = pick(1, 6);
            s.sameWidth = pick(0, 1);
            s.width = pick(20, 150);
            s.padding = pick(0, 8);
            editor.saveTableSettings(s);
            break;
        }
        default:
            editor.refreshTable();
            break;
        }
        // The donors are checked as well, even after one has left the page, since the list keeps
        // them alive.
        ASSERT_EQ(invariantFault(*main), QString());
        for (const auto &d : donors)
            ASSERT_EQ(invariantFault(*d), QString());
        const int undoAfter = page.doc.undoManager()->undoCount();
        // More than one step for an edit would put the states and the undo history out of line.
        ASSERT_LE(undoAfter - undoBefore, 1) << "one step per edit";
        const QVariantList now = pageValues(page.doc);
        // A recorded step adds a state. Without one the page has to equal the last state, because
        // a change made outside the history could not be undone.
        if (undoAfter > undoBefore)
            states.append(now);
        else
            ASSERT_TRUE(now == states.last()) << "an edit that recorded nothing changed the page: "
                                              << firstDifference(now, states.last()).toStdString();
    }
    // The page already is in the last state, so the walk starts one before it: with 4 states the
    // undos have to reach 2, 1 and 0.
    for (int k = int(states.size()) - 2; k >= 0; --k) {
        page.doc.undoManager()->undo();
        const QVariantList now = pageValues(page.doc);
        ASSERT_TRUE(now == states.at(k)) << "after undoing to state " << k << ": "
                                         << firstDifference(now, states.at(k)).toStdString();
    }
    // An extra step left here would mean that the history holds more than the recorded edits.
    EXPECT_FALSE(page.doc.undoManager()->canUndo());
    // On the way forward only the end is compared, with the state after the last edit.
    while (page.doc.undoManager()->canRedo())
        page.doc.undoManager()->redo();
    const QVariantList last = pageValues(page.doc);
    EXPECT_TRUE(last == states.last()) << firstDifference(last, states.last()).toStdString();
}

} // namespace

// Random starts 1..500, in two halves that CTest can run side by side.
class TablePropertyHalves : public ::testing::TestWithParam<unsigned>
{
};

TEST_P(TablePropertyHalves, RandomEditSequencesKeepTheGridAndUndoExactly)
{
    // The parameter is the first start of a half: 1 covers 1 to 250, and 251 covers 251 to 500.
    const unsigned first = GetParam();
    for (unsigned randomStart = first; randomStart < first + 250; ++randomStart) {
        runSequence(randomStart);
        // A failed ASSERT leaves only runSequence, so the loop has to look for failures itself. It
        // stops at the first one and reports the number to run again.
        if (HasFatalFailure() || HasFailure()) {
            ADD_FAILURE() << "first failing random start: " << randomStart;
            return;
        }
    }
}

// Each value becomes a test of its own, which is what allows the halves to run in separate
// processes.
INSTANTIATE_TEST_SUITE_P(RandomStarts, TablePropertyHalves, ::testing::Values(1u, 251u));
