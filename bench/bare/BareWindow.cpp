// The floor of the start-up benchmark: a Qt program that links only Qt
// Widgets and shows one empty window, then says so and ends as `zib
// --exit-when-shown` does.
#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QTimer::singleShot(0, &app, [] {
        QTextStream(stdout) << "Welcome window shown" << Qt::endl;
        QApplication::exit(0);
    });
    return app.exec();
}
