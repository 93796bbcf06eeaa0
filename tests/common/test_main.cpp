// Shared main of every test executable: a private home per process, a
// QApplication on the offscreen platform, and no dialog that can block.
#include <gtest/gtest.h>
#include "widgets/PasteGuard.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include "TestSupport.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"

namespace {

// Adds a line "<folder>.<Suite>.<Test>: <reason>" for each skipped test to
// the file named by ZIB_SKIPPED_TESTS_FILE, so the test command can name
// every skip, whichever CTest entry held it.
class SkipRecorder : public ::testing::EmptyTestEventListener
{
public:
    SkipRecorder(const char *path, const char *program) : m_path(path)
    {
        const char *base = std::strrchr(program, '/');
        base = base ? base + 1 : program;
        if (std::strncmp(base, "test_", 5) == 0)
            base += 5;
        m_prefix = std::string(base) + '.';
    }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const ::testing::TestResult *result = info.result();
        if (!result || !result->Skipped())
            return;
        std::string line = m_prefix + info.test_suite_name() + '.' + info.name() + ':';
        for (int i = 0; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).skipped() && result->GetTestPartResult(i).message()[0])
                line += std::string(" ") + result->GetTestPartResult(i).message();
        for (char &c : line)
            if (c == '\n')
                c = ' ';
        line += '\n';
        // One write per line with O_APPEND: processes running side by side
        // don't interleave their lines.
        const int fd = open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        if (write(fd, line.data(), line.size()) < 0)
            std::perror("recording a skipped test");
        close(fd);
    }

private:
    std::string m_path;
    std::string m_prefix;
};

// Qt drops a key two of its shortcuts claim at once and only says so in
// this line: a test that meets it has lost a key the user pressed.
QtMessageHandler previousMessageHandler = nullptr;

void failOnLostKeys(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Ambiguous shortcut overload")))
        ADD_FAILURE() << "a key was lost: " << message.toStdString();
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    testsupport::keepToACorePair();
    ::testing::InitGoogleTest(&argc, argv);
    if (const char *skipped = std::getenv("ZIB_SKIPPED_TESTS_FILE"); skipped && *skipped)
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipRecorder(skipped, argv[0]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every process gets its own home, so tests never touch the user's
    // files or each other's (ctest runs them in parallel).
    QTemporaryDir home(QDir::tempPath() + "/zibtest-XXXXXX");
    testsupport::useTemporaryHome(home.path());

    previousMessageHandler = qInstallMessageHandler(failOnLostKeys);
    QApplication app(argc, argv);
    QApplication::setApplicationName("zib-tests");
    // As the program's start does.
    PasteGuard::install();
    Alert::setResponder(Alert::defaultTestResponder());
    FilePanel::setResponder(FilePanel::defaultTestResponder());
    return RUN_ALL_TESTS();
}
