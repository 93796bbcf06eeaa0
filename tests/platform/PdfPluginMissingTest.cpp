// Without a loadable PDF plugin every PDF step fails with a reason that
// names the plugin, leaves no output file, and nothing crashes. Each case
// runs in a fresh process: a plugin, once loaded, stays loaded.
#include "TestSupport.h"

#include "platform/PdfEngine.h"
#include "platform/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// What each PDF step says, one line each; the process exits 0 only when
// every step failed, named the plugin and wrote nothing.
[[noreturn]] void runStepsWithoutPlugin(const QString &pluginFolder, const QString &work)
{
    qputenv("ZIB_PLUGIN_PATH", QFile::encodeName(pluginFolder));
    const QString input = work + QStringLiteral("/page.pdf");
    {
        QPdfWriter writer(input);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("a sound page"));
    }
    const QString output = work + QStringLiteral("/out.pdf");
    bool allClear = true;
    // pageCount has no error text: failing is all it can say.
    const auto check = [&](const char *step, bool ok, const QString &error, bool saysWhy = true) {
        const bool named = !saysWhy || error.contains(QStringLiteral("libzibpdf.so"));
        const bool clear = !ok && named && !QFileInfo::exists(output);
        std::fprintf(stderr, "%s: %s %s\n", step, clear ? "clear" : "NOT CLEAR", qPrintable(error));
        allClear = allClear && clear;
    };
    QString error;
    check("engine", PdfEngine::instance(&error) != nullptr, error);
    error.clear();
    check("join", PdfTools::join({input, input}, output, &error), error);
    error.clear();
    check("compress", PdfTools::writeCompressed(input, output, &error), error);
    error.clear();
    int reduced = 7;
    check("reduce", PdfTools::writeReduced(input, output, 150.0, &error, &reduced) || reduced != 0, error);
    check("pages", PdfTools::pageCount(input) != -1, QString(), false);
    std::fflush(stderr);
    std::_Exit(allClear ? 0 : 1);
}

} // namespace

TEST(PdfPluginMissing, EveryPdfStepFailsNamingThePlugin)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString empty = work.filePath(QStringLiteral("empty"));
    const QString broken = work.filePath(QStringLiteral("broken"));
    ASSERT_TRUE(QDir().mkpath(empty) && QDir().mkpath(broken));
    ASSERT_TRUE(testsupport::writeFile(broken + QStringLiteral("/libzibpdf.so"), "not a shared library"));
    struct Case
    {
        QString folder;
        const char *says;
    };
    for (const Case &c : {Case{empty, "join: clear PDF support is missing: libzibpdf.so was not found"},
                          Case{broken, "join: clear PDF support is missing: libzibpdf.so could not be loaded"}}) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EXIT(runStepsWithoutPlugin(c.folder, work.path()), ::testing::ExitedWithCode(0), c.says);
    }
}
