// The floor of the start-up benchmark: a Qt program that links only Qt
// Widgets and shows one empty window (with `--text`, one line of text in
// it), then says so once the window has painted and ends, as
// `zib --exit-when-shown` does.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QSize>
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
    QSize size(400, 300);
    // `--size WxH`: the window at another size, as the one it is set beside;
    // on X the server's share of a first paint grows with the window.
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--size"));
    if (at >= 0 && at + 1 < arguments.size()) {
        const QStringList wh = arguments.at(at + 1).split(QLatin1Char('x'));
        if (wh.size() == 2 && wh.at(0).toInt() > 0 && wh.at(1).toInt() > 0)
            size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    }
    window.resize(size);
    // `--text`: one line of text in the window, so the floor also reads the
    // system's fonts and draws glyphs, as any window with words does.
    if (arguments.contains(QStringLiteral("--text"))) {
        auto *label = new QLabel(QStringLiteral("Welcome: a new site, or open one"), &window);
        label->move(20, 20);
    }
    window.show();
    return app.exec();
}
