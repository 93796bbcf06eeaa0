// The floor of the start-up benchmark: a Qt program that links only Qt
// Widgets and shows one empty window (with `--text`, one line of text in
// it), then says so once the window has painted and ends, as
// `zib --exit-when-shown` does.
#include <QApplication>
#include <QEvent>
#include <QLabel>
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
    // `--text`: one line of text in the window, so the floor also reads the
    // system's fonts and draws glyphs, as any window with words does.
    if (app.arguments().contains(QStringLiteral("--text"))) {
        auto *label = new QLabel(QStringLiteral("Welcome: a new site, or open one"), &window);
        label->move(20, 20);
    }
    window.show();
    return app.exec();
}
