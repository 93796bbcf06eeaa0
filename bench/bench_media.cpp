// The one main of the media figures (pictures, Chronalia, folder scans).
#include "BenchSupport.h"
#include "platform/PictureMemory.h"

#include <QGuiApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    // As the application starts.
    picturememory::reuseFreedPictureMemory();
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
