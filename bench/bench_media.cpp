// The one main of the media figures (pictures, Chronalia, folder scans).
#include "BenchSupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QGuiApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
