// Shared main of every test executable: a private home per process, a
// QApplication on the offscreen platform, and no dialog that can block.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include "TestSupport.h"
#include "platform/Alert.h"
#include "platform/FilePanel.h"

int main(int argc, char **argv)
{
    testsupport::keepToACorePair();
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Every process gets its own home, so tests never touch the user's
    // files or each other's (ctest runs them in parallel).
    QTemporaryDir home(QDir::tempPath() + "/zibtest-XXXXXX");
    testsupport::useTemporaryHome(home.path());

    QApplication app(argc, argv);
    QApplication::setApplicationName("zib-tests");
    Alert::setResponder(Alert::defaultTestResponder());
    FilePanel::setResponder(FilePanel::defaultTestResponder());
    return RUN_ALL_TESTS();
}
