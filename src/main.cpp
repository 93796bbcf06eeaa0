// The application executable. `--edition "NAME"` chooses the edition.
#include <QApplication>
#include <QTextStream>
#include "platform/Bundle.h"
#include "platform/Logging.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Bundle::initFromArguments(QCoreApplication::arguments());
    QApplication::setApplicationName(Bundle::displayName());
    QApplication::setApplicationVersion(Bundle::version());
    Logging::installSystemLog(QStringLiteral("zib"));
    QTextStream(stdout) << "Edition: " << Bundle::displayName() << Qt::endl;
    return 0;
}
