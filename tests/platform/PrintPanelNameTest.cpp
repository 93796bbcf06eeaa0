// The print panel on a real screen offers the PDF of "Print to File" under
// the job's whole name, dots and all, and the job keeps its name.
#include "TestSupport.h"
#include "XvfbChild.h"
#include "platform/Printer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct PanelNameRow
{
    const char *title;
    const char *offered; // the file name the panel offers
    friend void PrintTo(const PanelNameRow &r, std::ostream *os) { *os << '"' << r.title << '"'; }
};

class PrintPanelNameOnX : public ::testing::TestWithParam<PanelNameRow>
{
};

} // namespace

TEST_P(PrintPanelNameOnX, DISABLED_OffersThePdfUnderTheWholeName)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Printer::setPanelResponder({});
    QPrinter printer;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setDocName(QString::fromUtf8(GetParam().title));
    QString offered;
    bool found = false;
    // Read the field once the panel shows, then cancel it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *panel = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        if (auto *field = panel->findChild<QLineEdit *>(QStringLiteral("filename"))) {
            found = true;
            offered = QFileInfo(field->text()).fileName();
        }
        panel->reject();
    });
    poll.start();
    QTimer::singleShot(testsupport::scaledMs(10000), [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    EXPECT_FALSE(Printer::runPanel(printer, nullptr));
    ASSERT_TRUE(found) << "the panel showed no file name field";
    EXPECT_EQ(offered.toStdString(), GetParam().offered);
    EXPECT_EQ(printer.docName().toStdString(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Names, PrintPanelNameOnX,
                         ::testing::Values(PanelNameRow{"label", "label.pdf"},
                                           PanelNameRow{"Invoices 2026-Q4 v1.2", "Invoices 2026-Q4 v1.2.pdf"},
                                           PanelNameRow{"a.b c", "a.b c.pdf"},
                                           PanelNameRow{"Mr. Smith", "Mr. Smith.pdf"}));

TEST(PrintPanelName, OffersThePdfUnderTheWholeNameOnARealScreen)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("Xvfb"));
    QProcessEnvironment extra;
    // No print server: the panel offers its file all the same.
    extra.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock"));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("Names/PrintPanelNameOnX.DISABLED_*"), QStringLiteral("1280x800x24"), 20000, false, extra);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 4 tests"))) << r.output.toStdString();
}
