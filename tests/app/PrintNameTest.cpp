// A print from the label, card and envelope editions, started the ways a
// user starts it (Ctrl+P, File > "Print...", Ctrl+P after a menu closed
// with Escape, the sheet command): a page never saved prints as the canvas
// shows it without a Save panel first, a saved page is saved, and the job
// (and the PDF file the print panel offers) is named for the page.
#include "CupsPeer.h"
#include "PrintAppTestSupport.h"

#include "canvas/SKTGraphicView.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"
#include "platform/Printer.h"
#include "platform/UndoManager.h"
#include "window/print/PrintCommands.h"
#include "window/print/PrintSettingsWindowController.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class PrintRoad { CtrlP, FileMenuPrint, CtrlPAfterEscape, SheetCommand, ToolbarPrint };

struct PrintNameRow
{
    const char *edition;
    PrintRoad road;
    bool saved;   // the page has a file of its own
    int answer;   // the alert the print asks first (business cards), or -1
    friend void PrintTo(const PrintNameRow &r, std::ostream *os) { *os << r.edition; }
};

const char *printRoadName(PrintRoad road)
{
    switch (road) {
    case PrintRoad::CtrlP: return "CtrlP";
    case PrintRoad::FileMenuPrint: return "FileMenu";
    case PrintRoad::CtrlPAfterEscape: return "CtrlPAfterEscape";
    case PrintRoad::SheetCommand: return "SheetCommand";
    case PrintRoad::ToolbarPrint: return "Toolbar";
    }
    return "";
}

std::string printNameRowName(const ::testing::TestParamInfo<PrintNameRow> &info)
{
    std::string out;
    for (const char *c = info.param.edition; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            out += *c;
    return out + printRoadName(info.param.road) + (info.param.saved ? "Saved" : "Unsaved");
}

// The Title a PDF's information dictionary holds, as pdfinfo reads it.
QString printedPdfTitle(const QString &pdf)
{
    const auto r = testsupport::run(QStringLiteral("pdfinfo"), {pdf});
    static const QRegularExpression title(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption);
    const auto m = title.match(QString::fromUtf8(r.out));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

class PrintName : public apptest::PrintEditionAppTest, public ::testing::WithParamInterface<PrintNameRow>
{
protected:
    static void SetUpTestSuite() { testpeer::startSuitePeer(); }
    void TearDown() override
    {
        Printer::setPanelResponder({});
        m_window.reset();
        PrintEditionAppTest::TearDown();
    }

    // The File menu item `outlet` of the window's bar, or null.
    static QAction *fileItem(SKTWindowController *w, const QString &outlet, QMenu **holder)
    {
        for (QAction *top : w->menuBar()->actions())
            if (QMenu *menu = top->menu(); menu && top->isVisible())
                for (QAction *a : menu->actions())
                    if (a->property("outlet").toString() == outlet && a->isVisible()) {
                        *holder = menu;
                        return a;
                    }
        return nullptr;
    }

    // Opens the bar menu `menu` with a click on its title.
    static bool openFromBar(SKTWindowController *w, QMenu *menu)
    {
        QMenuBar *bar = w->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        return QTest::qWaitForWindowExposed(menu, testsupport::scaledMs(5000));
    }

    std::unique_ptr<SKTWindowController> m_window;
};

} // namespace

TEST_P(PrintName, APageIsPrintedAsShownUnderItsOwnName)
{
    ZIB_REQUIRE_CUPS();
    ZIB_REQUIRE_PROGRAM(QStringLiteral("pdfinfo"));
    const PrintNameRow row = GetParam();
    testpeer::CupsPeer *cups = testpeer::suitePeer();
    launchEdition(QString::fromLatin1(row.edition));
    // The label maker's pages take their stock from the template they start
    // from: a new label is on the edition's default one.
    EditionSettings &e = EditionSettings::shared();
    if (e.selectedPrintStock.isEmpty() && e.defaultLabelTemplate) {
        e.selectedPrintStock = e.defaultLabelTemplate->templateDescription;
        DataCentre::setEditionPrintStock(e.selectedPrintStock);
    }
    m_window = std::make_unique<SKTWindowController>();
    SKTWindowController *w = m_window.get();
    w->resize(1200, 800);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, testsupport::scaledMs(3000)));
    auto text = std::make_shared<SKTText>();
    text->setTextString(QStringLiteral("Harbourlight"));
    text->setBounds(QRectF(10, 10, 200, 40));
    UndoManager *undo = w->document()->undoManager();
    undo->beginUndoGrouping();
    w->document()->insertGraphic(text, 0);
    undo->endUndoGrouping();
    w->document()->updateChangeCount(SKTDocument::ChangeType::Done);
    const QString ext = e.pageDocumentExtension;
    QString file;
    QByteArray savedBytes;
    if (row.saved) {
        file = root + QStringLiteral("/Harbour Lights.") + ext;
        QString error;
        ASSERT_TRUE(w->pageSave().saveThisPage(file, false, &error)) << error.toStdString();
        savedBytes = testsupport::readFile(file);
        // An edit after the save (the box moved, one undoable step): the
        // print saves it first.
        undo->beginUndoGrouping();
        text->setBounds(QRectF(40, 20, 200, 40));
        undo->endUndoGrouping();
        ASSERT_TRUE(w->document()->isDocumentEdited());
    }
    ASSERT_EQ(w->document()->fileURL().isEmpty(), !row.saved);

    QString docName;
    Printer::setPanelResponder([&docName, cups](QPrinter &printer) {
        docName = printer.docName();
        printer.setPrinterName(cups->queue());
        return printer.isValid();
    });
    if (row.answer >= 0)
        Alert::queueResponse(row.answer);
    FilePanel::clearRecorded();
    QSignalSpy finished(PrintCommands::of(*w), &PrintCommands::runFinished);
    const int before = int(cups->jobDocuments().size());

    switch (row.road) {
    case PrintRoad::CtrlP:
        QTest::keyClick(w->graphicView(), Qt::Key_P, Qt::ControlModifier);
        break;
    case PrintRoad::CtrlPAfterEscape: {
        QMenu *menu = nullptr;
        ASSERT_TRUE(fileItem(w, QStringLiteral("printPageMenuItem"), &menu)) << "no File > Print...";
        ASSERT_TRUE(openFromBar(w, menu));
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, testsupport::scaledMs(3000)));
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w, Qt::Key_P, Qt::ControlModifier);
        break;
    }
    case PrintRoad::FileMenuPrint: {
        QMenu *menu = nullptr;
        QAction *item = fileItem(w, QStringLiteral("printPageMenuItem"), &menu);
        ASSERT_TRUE(item) << "no File > Print...";
        ASSERT_TRUE(openFromBar(w, menu));
        ASSERT_TRUE(item->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        break;
    }
    case PrintRoad::ToolbarPrint: {
        // The toolbar's "Print...": the print settings, then their Print.
        QAction *item = w->findChild<QAction *>(QStringLiteral("printSettingsToolbarItem"));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
        item->trigger();
        auto *settings = qobject_cast<PrintSettingsWindowController *>(PrintCommands::of(*w)->printSettingsWindow());
        ASSERT_TRUE(settings && settings->isVisible());
        QTest::mouseClick(settings->printButton, Qt::LeftButton);
        break;
    }
    case PrintRoad::SheetCommand: {
        QAction *print = w->actionForSelector(QStringLiteral("printSheetWithSameLabels:"));
        ASSERT_TRUE(print && print->isEnabled());
        print->trigger();
        break;
    }
    }
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(testsupport::scaledMs(20000))) << "the print run did not end";
    }
    ASSERT_EQ(finished.first().at(1).toString(), QString()) << Alert::recorded().size() << " alerts";
    for (const FilePanel::Request &asked : FilePanel::recorded())
        EXPECT_NE(asked.mode, FilePanel::SaveFile) << "the print asked where to save: " << asked.title.toStdString();
    const QString job = cups->waitForJob(before + 1);
    ASSERT_FALSE(job.isEmpty()) << "no job reached the queue";

    // The panel offers "<docName>.pdf" when printing to a file.
    const QString expected = row.saved ? QStringLiteral("Harbour Lights") : PageFileSave(*w->document()).createFileName();
    EXPECT_EQ(docName, expected);
    EXPECT_EQ(printedPdfTitle(job), expected);
    if (row.saved) {
        // Saved before it printed: the file holds the edit.
        EXPECT_EQ(w->document()->fileURL(), file);
        EXPECT_NE(testsupport::readFile(file), savedBytes);
    } else {
        EXPECT_TRUE(w->document()->fileURL().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, PrintName,
    ::testing::Values(PrintNameRow{"Tolvane Envelope Designer", PrintRoad::CtrlP, false, -1},
                      PrintNameRow{"Tolvane Envelope Designer", PrintRoad::FileMenuPrint, false, -1},
                      PrintNameRow{"Tolvane Envelope Designer", PrintRoad::CtrlPAfterEscape, false, -1},
                      PrintNameRow{"Tolvane Envelope Designer", PrintRoad::CtrlP, true, -1},
                      PrintNameRow{"Pelorin Label Maker", PrintRoad::ToolbarPrint, false, -1},
                      PrintNameRow{"Pelorin Label Maker", PrintRoad::ToolbarPrint, true, -1},
                      PrintNameRow{"RI Ruvuzozu Dide Rarovadu", PrintRoad::CtrlP, false, Alert::SecondButton},
                      PrintNameRow{"Tolvane dOrov Uvuvozozi", PrintRoad::FileMenuPrint, false, -1},
                      PrintNameRow{"Postrel Pro", PrintRoad::SheetCommand, true, -1}),
    printNameRowName);
