// The floor of the start-up benchmark: a Qt program that links only Qt
// Widgets and shows one empty window, then says so once the window has
// painted and ends, as `zib --exit-when-shown` does.
#include <QApplication>
#include <QEvent>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            // Queued: the paint this event asks for happens first.
            QTimer::singleShot(0, qApp, [] {
                QTextStream(stdout) << "Welcome window shown" << Qt::endl;
                QApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.resize(400, 300);
    window.show();
    return app.exec();
}
