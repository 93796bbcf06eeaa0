// A PDF placed while the PDF plugin cannot load: one alert that names the
// plugin, no picture, no crash. Runs in a fresh process, where the plugin
// has not been loaded yet.
#include "InsertionTestSupport.h"

#include "platform/Alert.h"
#include "platform/FilePanel.h"

#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void placePdfWithoutPlugin(const QString &pluginFolder)
{
    qputenv("ZIB_PLUGIN_PATH", QFile::encodeName(pluginFolder));
    instest::Page page;
    const QString pdf = page.temp.path() + QStringLiteral("/sound.pdf");
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("a sound page"));
    }
    Alert::clearRecorded();
    FilePanel::queueAnswer(pdf);
    const bool placed = page.inserter.addNewPDF_drag(QPointF(10, 10));
    const QList<Alert::Record> alerts = Alert::recorded();
    for (const Alert::Record &a : alerts)
        std::fprintf(stderr, "alert: %s: %s\n", qPrintable(a.title), qPrintable(a.text));
    std::fflush(stderr);
    std::_Exit(!placed && alerts.size() == 1 && page.graphics().isEmpty() ? 0 : 1);
}

} // namespace

TEST(PdfPluginMissing, PlacingAPdfAlertsNamingThePlugin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EXIT(placePdfWithoutPlugin(empty.path()), ::testing::ExitedWithCode(0),
                "alert: PDF Not Read: The file sound.pdf could not be read as a PDF document. PDF support is "
                "missing: libzibpdf.so was not found");
}
