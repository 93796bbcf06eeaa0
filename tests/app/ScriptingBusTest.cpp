// Scripting the running application over a private D-Bus session bus with
// gdbus, as a user's script does.
#include "AppTestSupport.h"

#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

class ScriptingBusTest : public apptest::AppTest
{
protected:
    void TearDown() override
    {
        for (QProcess *p : {&app, &bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(testsupport::scaledMs(10000));
            }
        }
        AppTest::TearDown();
    }
    QString zib() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/zib"); }

    // A bus of the test's own; its address, or empty.
    QString startBus()
    {
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                   QStringLiteral("--address=unix:path=") + root + QStringLiteral("/bus"),
                   QStringLiteral("--print-address=1")});
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < testsupport::scaledMs(10000) && bus.state() != QProcess::NotRunning) {
            bus.waitForReadyRead(200);
            out += bus.readAllStandardOutput();
        }
        return QString::fromUtf8(out).trimmed();
    }

    struct Reply
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Reply call(const QString &path, const QString &method, const QStringList &arguments = {})
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                                     QStringLiteral("--dest"), QStringLiteral("org.zib.htmlzibpro"),
                                                     QStringLiteral("--object-path"), path, QStringLiteral("--method"),
                                                     method} + arguments);
        if (!p.waitForFinished(testsupport::scaledMs(20000)))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    QProcess bus;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

} // namespace

TEST_F(ScriptingBusTest, AScriptListsPagesAddsAColouredRectangleAndTheSavedPageHoldsIt)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    ASSERT_TRUE(QFileInfo(zib()).isExecutable()) << zib().toStdString();
    const QString address = startBus();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Scripted"), {200, 150}, Qt::red);
    app.setProcessEnvironment(env);
    app.start(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), page});

    // The name is taken once the first window is up.
    Reply documents;
    QElapsedTimer t;
    t.start();
    do {
        documents = call(QStringLiteral("/"), QStringLiteral("org.zib.Application.Documents"));
        if (documents.exitCode != 0)
            QTest::qWait(100);
    } while (documents.exitCode != 0 && t.elapsed() < testsupport::scaledMs(30000) && app.state() == QProcess::Running);
    ASSERT_EQ(documents.exitCode, 0) << documents.err.toStdString() << app.readAllStandardError().constData();
    EXPECT_EQ(documents.out, QStringLiteral("([objectpath '/documents/1'],)"));
    const QString doc = QStringLiteral("/documents/1");
    EXPECT_EQ(call(doc, QStringLiteral("org.zib.Document.Path")).out, QStringLiteral("('%1',)").arg(page));
    const Reply before = call(doc, QStringLiteral("org.zib.Document.Count"), {QStringLiteral("graphics")});
    ASSERT_EQ(before.exitCode, 0) << before.err.toStdString();
    EXPECT_EQ(call(doc, QStringLiteral("org.zib.Document.Count"), {QStringLiteral("rectangles")}).out,
              QStringLiteral("(0,)"));

    // A rectangle and a circle, each with a colour, read back as given.
    const QString rectangleFill = QStringLiteral("(uint16 65535, uint16 32896, uint16 0)");
    const QString circleFill = QStringLiteral("(uint16 0, uint16 32896, uint16 65535)");
    const Reply inserted = call(doc, QStringLiteral("org.zib.Document.Insert"),
                                {QStringLiteral("rectangles"), QStringLiteral("0"),
                                 QStringLiteral("{'bounds': <[30.0, 40.0, 120.0, 60.0]>, 'fillColor': <%1>, "
                                                "'drawingFill': <true>, 'strokeWidth': <3>}").arg(rectangleFill)});
    ASSERT_EQ(inserted.exitCode, 0) << inserted.err.toStdString();
    EXPECT_EQ(inserted.out, QStringLiteral("(0,)"));
    const Reply circle = call(doc, QStringLiteral("org.zib.Document.Insert"),
                              {QStringLiteral("circles"), QStringLiteral("0"),
                               QStringLiteral("{'bounds': <[200.0, 100.0, 80.0, 80.0]>, 'fillColor': <%1>}").arg(circleFill)});
    ASSERT_EQ(circle.exitCode, 0) << circle.err.toStdString();
    EXPECT_EQ(circle.out, QStringLiteral("(0,)"));
    const Reply properties = call(doc, QStringLiteral("org.zib.Document.Properties"),
                                  {QStringLiteral("rectangles"), QStringLiteral("0")});
    ASSERT_EQ(properties.exitCode, 0) << properties.err.toStdString();
    EXPECT_TRUE(properties.out.contains(QStringLiteral("'bounds': <[30.0, 40.0, 120.0, 60.0]>"))) << properties.out.toStdString();
    EXPECT_TRUE(properties.out.contains(QStringLiteral("'fillColor': <%1>").arg(rectangleFill)));
    EXPECT_TRUE(properties.out.contains(QStringLiteral("'strokeWidth': <3.0>")));
    EXPECT_EQ(call(doc, QStringLiteral("org.zib.Document.Count"), {QStringLiteral("circles")}).out, QStringLiteral("(1,)"));
    EXPECT_EQ(call(doc, QStringLiteral("org.zib.Document.Count"), {QStringLiteral("rectangles")}).out, QStringLiteral("(1,)"));

    // Wrong requests answer with what is wrong, and change nothing.
    struct Bad
    {
        QString method;
        QStringList arguments;
        QString message;
    };
    const QList<Bad> bad{
        {QStringLiteral("Properties"), {QStringLiteral("rectangles"), QStringLiteral("1")}, QStringLiteral("no rectangles at index 1")},
        {QStringLiteral("Count"), {QStringLiteral("squares")}, QStringLiteral("no element \"squares\"")},
        {QStringLiteral("Insert"), {QStringLiteral("circles"), QStringLiteral("0"), QStringLiteral("{'fillColor': <'red'>}")},
         QStringLiteral("\"fillColor\" is not of its kind")},
        {QStringLiteral("Insert"), {QStringLiteral("circles"), QStringLiteral("0"), QStringLiteral("{'wings': <2>}")},
         QStringLiteral("no property \"wings\"")},
        {QStringLiteral("Insert"), {QStringLiteral("tables"), QStringLiteral("0"), QStringLiteral("{}")},
         QStringLiteral("cannot be changed")},
    };
    for (const Bad &b : bad) {
        const Reply r = call(doc, QStringLiteral("org.zib.Document.") + b.method, b.arguments);
        EXPECT_NE(r.exitCode, 0) << b.method.toStdString();
        EXPECT_TRUE(r.err.contains(b.message)) << r.err.toStdString();
    }
    EXPECT_EQ(call(doc, QStringLiteral("org.zib.Document.Count"), {QStringLiteral("circles")}).out, QStringLiteral("(1,)"));

    // The saved page, read again, holds both shapes in their colours.
    const Reply saved = call(doc, QStringLiteral("org.zib.Document.Save"));
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(reread.readFromURL(page, &error)) << error.toStdString();
    struct Kept
    {
        SKTGraphicList element;
        QRectF bounds;
        QColor fill;
    };
    for (const Kept &k : {Kept{reread.rectangles(), QRectF(30, 40, 120, 60), QColor(255, 128, 0)},
                          Kept{reread.circles(), QRectF(200, 100, 80, 80), QColor(0, 128, 255)}}) {
        ASSERT_EQ(k.element.size(), 1) << "the saved page lacks a scripted shape";
        EXPECT_EQ(k.element.first()->bounds(), k.bounds);
        EXPECT_EQ(k.element.first()->fillColor().name(), k.fill.name());
    }
}
