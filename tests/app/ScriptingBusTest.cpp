// Scripting the running application over a private D-Bus session bus with
// gdbus, as a user's script does.
#include "AppTestSupport.h"
#include "MadePhoto.h"
#include "SessionBusPeer.h"

#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"

#include "XvfbChild.h"
#include "pagefile/PageFileRead.h"
#include "platform/ZipArchive.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <optional>

#include <unistd.h>

namespace {

// Drives a running zib program from outside, over a session bus that belongs to the test alone,
// and checks what it answers, what it writes to the page file and what it shows. Most tests make a
// page package, start the bus and the program through the fixture, send calls with gdbus, then
// save and read the file again with a fresh document, so that the program's own answers are not
// the sole evidence. The process environment held by the fixture ties these together: the bus
// address must be in it before the program starts or a call is made. The last test needs calls in
// flight at the same time, so it uses an in-process bus connection where the others run gdbus. Two
// helpers after the class reduce introspection XML to comparable method signatures.
class ScriptingBusTest : public apptest::AppTest
{
protected:
    // Ends the program first and the bus daemon it talks to second, then lets the base class
    // finish. This runs after a failed assertion too, so a test may return early with both
    // processes still running. A process that never started or has already ended is passed over.
    void TearDown() override
    {
        for (QProcess *p : {&app, &busPeer.process}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(testsupport::scaledMs(10000));
            }
        }
        AppTest::TearDown();
    }
    // The program is taken from the directory of the test executable, not from the search path, so
    // an installed copy is not picked up by mistake.
    QString zib() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/zib"); }

    // A bus of the test's own; its address, or empty.
    QString startBus() { return busPeer.start(root); }

    using Reply = apptest::SessionBusPeer::Reply;
    // Runs against the bus named in the fixture's environment, so that address must have been put
    // there first. A call the program refuses comes back as a nonzero exit code with the error's
    // name and message in the reply's error text, which is what the tests of bad requests look at.
    Reply call(const QString &path, const QString &method, const QStringList &arguments = {})
    {
        return apptest::SessionBusPeer::call(env, QStringLiteral("org.zib.htmlzibpro"), path, method, arguments);
    }

    // Starts `program` (zib, or a wrapper that ends in it) with `arguments`
    // on the test's bus and waits until the running instance answers there;
    // the paths of its open pages, or an empty list with the reason in `why`.
    QString startScripted(const QString &program, const QStringList &arguments)
    {
        // The returned string is the reason for a failure, and callers take an empty one as
        // success. The bus comes first because the program and the later calls both find it
        // through the address stored here.
        const QString address = startBus();
        if (address.isEmpty())
            return QStringLiteral("dbus-daemon gave no address");
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        // A test that wants a real window puts an xcb environment in place beforehand, and that
        // choice is kept. A missing platform or a different one inherited from the developer's
        // desktop becomes offscreen, so that no window opens there.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) || env.value(QStringLiteral("QT_QPA_PLATFORM")) != QLatin1String("xcb"))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The process takes a copy of the environment here, so changes made to it later reach the
        // calls but not the program already running.
        app.setProcessEnvironment(env);
        app.start(program, arguments);
        return apptest::SessionBusPeer::waitForFirstPage(env, QStringLiteral("org.zib.htmlzibpro"), app);
    }

    // A call on the first page that must succeed; its answer.
    QString page(const QString &method, const QStringList &arguments = {})
    {
        // A failed call is recorded without ending the test, since a fatal assertion cannot be
        // used in a function that returns a value. The caller then gets whatever was printed,
        // usually nothing, and its own comparison fails as well.
        const Reply r = call(QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document.") + method, arguments);
        EXPECT_EQ(r.exitCode, 0) << method.toStdString() << ": " << r.err.toStdString();
        return r.out;
    }

    // Camera photos enough that their save turns the loop many times.
    static constexpr int kSavedPhotos = 30;
    // Starts the program on a page of kSavedPhotos camera photos; the page's
    // file, or empty (with the failure told).
    QString startOnPhotos()
    {
        // The page file has to exist before the program starts, as it is passed on the command
        // line. The photo may be written afterwards, because it is first named by the inserts
        // below.
        const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Saving"), {200, 150}, Qt::white);
        const QString why = startScripted(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file});
        const QString photo = root + QStringLiteral("/IMG_1.jpg");
        if (!why.isEmpty() || !writeCameraPhoto(photo, 1)) {
            ADD_FAILURE() << "no program on a page of photos: " << why.toStdString();
            return QString();
        }
        // Every insert names the same photo file, and its index i equals the number of images
        // already placed, so each goes behind the ones before. The images are 400 wide and stand
        // 410 apart: the first starts at 0, the second at 410, the last at 29 * 410 = 11890.
        for (int i = 0; i < kSavedPhotos; ++i)
            page(QStringLiteral("Insert"), {QStringLiteral("images"), QString::number(i),
                                            QStringLiteral("{'bounds': <[%1.0, 0.0, 400.0, 300.0]>, 'imageName': <'%2'>}")
                                                .arg(i * 410)
                                                .arg(photo)});
        return file;
    }

    // Calls on the first page sent one behind the other on one connection,
    // without waiting; `answered` lists their methods as the replies come
    // (with the error of a failed one).
    struct MidSaveCaller
    {
        // Opens a connection of its own in the test process. A gdbus run per call would give every
        // call its own connection, and the bus keeps messages in order only between one sender and
        // one receiver. The environment must already hold the bus address.
        explicit MidSaveCaller(const QProcessEnvironment &env)
            : bus(QDBusConnection::connectToBus(env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), kName))
        {
        }
        // The watchers go first: their handlers write into this object, and deleting a watcher
        // ends its signal connection, so no late reply can reach a half-destroyed caller.
        // Disconnecting then gives the connection name free again.
        ~MidSaveCaller()
        {
            qDeleteAll(watchers);
            QDBusConnection::disconnectFromBus(kName);
        }
        // Returns as soon as the message is queued. The reply is noticed only while the test's
        // event loop turns, so nothing is added to the list of answers until the test waits with
        // something like qWaitFor.
        void send(const QString &method, const QVariantList &arguments)
        {
            QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.zib.htmlzibpro"), QStringLiteral("/documents/1"),
                                                            QStringLiteral("org.zib.Document"), method);
            m.setArguments(arguments);
            // The timeout is given per call and has to cover the wait behind a long save, not just
            // the call's own work. A call that exceeds it finishes with an error and is listed as
            // such.
            auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(m, testsupport::scaledMs(25000)));
            watchers << watcher;
            // The handler keeps a pointer to this object, so the caller must stay where it was
            // built. A failed call is listed as its method followed by the error text, which can't
            // equal the bare method name a test expects, so one comparison catches both a wrong
            // order and a failure.
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, method](QDBusPendingCallWatcher *w) {
                answered << (w->isError() ? method + u' ' + w->error().message() : method);
            });
        }
        static inline const QString kName = QStringLiteral("mid-save-caller");
        QDBusConnection bus;
        QList<QDBusPendingCallWatcher *> watchers;
        QStringList answered;
    };

    apptest::SessionBusPeer busPeer;
    QProcess app;
    // Starts as a copy of the test's own environment. The tests add the bus address and the
    // platform, and the same object then serves the program, the gdbus calls and the other tools
    // they run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

// The methods of `interface` in introspection XML with their arguments'
// directions and types ("in s", "out ai"), as the XML lists them.
QMap<QString, QStringList> methodArgumentsOf(const QByteArray &xml, const QString &interface)
{
    // Reads the XML as a stream and remembers only which interface and which method it is inside.
    // Empty input gives an empty map, and malformed input ends the loop with what was read up to
    // there, so a caller should check that the map is not empty before trusting a comparison.
    QMap<QString, QStringList> out;
    QXmlStreamReader reader(xml);
    // The interface name is replaced when the next interface starts, while the method name is
    // cleared at the end of each method. Without the clearing, the arguments of a signal that
    // follows in the same interface would be added to the last method.
    QString current, method;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("interface"))
            current = reader.attributes().value(QStringLiteral("name")).toString();
        else if (reader.isStartElement() && reader.name() == QLatin1String("method") && current == interface)
            out[method = reader.attributes().value(QStringLiteral("name")).toString()];
        else if (reader.isStartElement() && reader.name() == QLatin1String("arg") && current == interface && !method.isEmpty())
            out[method].append(reader.attributes().value(QStringLiteral("direction")).toString() + u' '
                               + reader.attributes().value(QStringLiteral("type")).toString());
        else if (reader.isEndElement() && reader.name() == QLatin1String("method"))
            method.clear();
    }
    return out;
}

// The methods of `interface` in introspection XML, each with its arguments'
// directions and types, in order within each direction ("in s in i out ai").
QMap<QString, QString> methodsOf(const QByteArray &xml, const QString &interface)
{
    // Makes two descriptions comparable when they interleave input and output arguments
    // differently, which does not alter how a method is called. Types and the order within one
    // direction still count, and argument names are not looked at.
    const QMap<QString, QStringList> listed = methodArgumentsOf(xml, interface);
    QMap<QString, QString> methods;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        QStringList arguments = it.value();
        // The sort must be stable, as it ranks only input before output and treats two arguments
        // of one direction as equal. For example \"out ai\", \"in s\", \"in i\" becomes \"in s in
        // i out ai\"; an unstable sort could swap the two inputs and report a difference that is
        // not there, or hide a real one.
        std::stable_sort(arguments.begin(), arguments.end(),
                         [](const QString &a, const QString &b) { return a.startsWith(u'i') && b.startsWith(u'o'); });
        methods.insert(it.key(), arguments.join(u' '));
    }
    return methods;
}

} // namespace

// Follows one script from start to finish: find the page, insert two coloured shapes, read them
// back, send requests that must fail, save, and read the file again. Each stage relies on the
// counts left by the one before, so an insert added in between would shift the later expectations.
TEST_F(ScriptingBusTest, AScriptListsPagesAddsAColouredRectangleAndTheSavedPageHoldsIt)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    ASSERT_TRUE(QFileInfo(zib()).isExecutable()) << zib().toStdString();
    const QString address = startBus();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    // Both the program and every gdbus call take the bus from this environment, so the address
    // goes in before either is started.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString page = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Scripted"), {200, 150}, Qt::red);
    app.setProcessEnvironment(env);
    app.start(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), page});

    // The name is taken once the first window is up.
    Reply documents;
    QElapsedTimer t;
    t.start();
    // Asks again every 100 ms until the program answers, the time limit passes or the program has
    // ended. Looking at the process state lets a crash at startup fail the test at once instead of
    // using up the whole limit, and the wait turns the event loop, through which the process
    // object learns of such an end.
    do {
        documents = call(QStringLiteral("/"), QStringLiteral("org.zib.Application.Documents"));
        if (documents.exitCode != 0)
            QTest::qWait(100);
    } while (documents.exitCode != 0 && t.elapsed() < testsupport::scaledMs(30000) && app.state() == QProcess::Running);
    ASSERT_EQ(documents.exitCode, 0) << documents.err.toStdString() << app.readAllStandardError().constData();
    // The answer is GVariant text: a one-element tuple, hence the comma before the bracket,
    // holding a list whose first path carries its type name.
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
    // The stroke width is sent as the integer 3 and is expected back as 3.0 below, so the test
    // also covers the conversion of a whole number into a property held as a double.
    const Reply inserted = call(doc, QStringLiteral("org.zib.Document.Insert"),
                                {QStringLiteral("rectangles"), QStringLiteral("0"),
                                 QStringLiteral("{'bounds': <[30.0, 40.0, 120.0, 60.0]>, 'fillColor': <%1>, "
                                                "'drawingFill': <true>, 'strokeWidth': <3>}").arg(rectangleFill)});
    ASSERT_EQ(inserted.exitCode, 0) << inserted.err.toStdString();
    EXPECT_EQ(inserted.out, QStringLiteral("(0,)"));
    // Index 0 is valid although a rectangle is already on the page, because indexes count within
    // the named element and there is no circle yet.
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
    // Each request fails for a different reason: an index past the end, an unknown element, a
    // value of the wrong type, an unknown property, and a known element that scripts may not
    // insert. The third and fourth would add a circle if the properties were looked at only after
    // the insert, and the count after the loop would show it.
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
    ASSERT_TRUE(PageFileRead(reread).readFromURL(page, &error)) << error.toStdString();
    struct Kept
    {
        SKTGraphicList element;
        QRectF bounds;
        QColor fill;
    };
    // The bounds are compared exactly, since whole numbers should survive the save unchanged.
    // Colours are compared by name, that is as 8-bit red, green and blue, so a difference in how
    // QColor holds the colour does not matter. The size is asserted first because first() needs a
    // non-empty list.
    for (const Kept &k : {Kept{reread.rectangles(), QRectF(30, 40, 120, 60), QColor(255, 128, 0)},
                          Kept{reread.circles(), QRectF(200, 100, 80, 80), QColor(0, 128, 255)}}) {
        ASSERT_EQ(k.element.size(), 1) << "the saved page lacks a scripted shape";
        EXPECT_EQ(k.element.first()->bounds(), k.bounds);
        EXPECT_EQ(k.element.first()->fillColor().name(), k.fill.name());
    }
}

// The page's own graphics, front to back: text, rectangle, image, circle,
// line, image, text. Ranges and relative specifiers answer indexes within
// their element, an empty list when nothing matches and "unresolved" when
// the page leaves them to the caller; numbers a page cannot hold are refused.
TEST_F(ScriptingBusTest, SpecifiersKeepIndexesNothingAndNoneApartAndBadNumbersChangeNothing)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Kinds"), {200, 150}, Qt::red);
    const QString why = startScripted(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    // The installed description is the interface the instance offers.
    for (const auto &[object, interface] : {std::pair{QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document")},
                                            std::pair{QStringLiteral("/"), QStringLiteral("org.zib.Application")}}) {
        QProcess introspect;
        introspect.setProcessEnvironment(env);
        introspect.start(QStringLiteral("gdbus"), {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                                   QStringLiteral("org.zib.htmlzibpro"), QStringLiteral("--object-path"), object,
                                                   QStringLiteral("--xml")});
        ASSERT_TRUE(introspect.waitForFinished(testsupport::scaledMs(20000)));
        // The running program's own introspection is reduced in the same way as the file on disk,
        // so layout, argument names and other interfaces in the XML play no part.
        const QMap<QString, QString> live = methodsOf(introspect.readAllStandardOutput(), interface);
        const QMap<QString, QString> described = methodsOf(
            testsupport::readFile(QStringLiteral(ZIB_SOURCE_RESOURCES "/dbus/") + interface + QStringLiteral(".xml")), interface);
        // Two empty maps would be equal, so a failed introspection could pass the comparisons
        // below without this check. The keys then show a method missing on either side, and the
        // loop compares the signatures of those the program offers.
        EXPECT_FALSE(live.isEmpty()) << interface.toStdString();
        EXPECT_EQ(described.keys(), live.keys()) << interface.toStdString();
        for (auto it = live.cbegin(); it != live.cend(); ++it)
            EXPECT_EQ(described.value(it.key()), it.value()) << it.key().toStdString();
    }

    // An empty page: nothing matches a range with an end, and a range with
    // neither end is left unresolved.
    const int before = page(QStringLiteral("Count"), {QStringLiteral("graphics")}).mid(1).section(u',', 0, 0).toInt();
    // Index 0 is removed every time because the remaining graphics move up by one. Counting the
    // index upward would skip every second graphic and run past the end halfway through.
    for (int i = 0; i < before; ++i)
        page(QStringLiteral("Remove"), {QStringLiteral("graphics"), QStringLiteral("0")});
    EXPECT_EQ(page(QStringLiteral("Count"), {QStringLiteral("graphics")}), QStringLiteral("(0,)"));
    // The leading flag tells the two empty answers apart: true with an empty list means that the
    // question was settled and nothing matched, false means that it is left to the caller. An
    // empty list has no element to show its type, so gdbus prints the type in front of it.
    const QString none = QStringLiteral("(false, @ai [])");
    const QString nothing = QStringLiteral("(true, @ai [])");
    EXPECT_EQ(page(QStringLiteral("Range"), {QStringLiteral("textAreas"), QStringLiteral("graphics"), QStringLiteral("0"),
                                             QString(), QStringLiteral("0")}),
              nothing);
    EXPECT_EQ(page(QStringLiteral("Range"), {QStringLiteral("textAreas"), QString(), QStringLiteral("0"), QString(),
                                             QStringLiteral("0")}),
              none);

    // Each appended behind all others, so the page reads front to back.
    const QStringList order{QStringLiteral("textAreas"), QStringLiteral("rectangles"), QStringLiteral("images"),
                            QStringLiteral("circles"),   QStringLiteral("lines"),      QStringLiteral("images"),
                            QStringLiteral("textAreas")};
    const QString picture = root + QStringLiteral("/picture.png");
    ASSERT_TRUE(sitetest::pixels(80, 40, Qt::green).save(picture));
    // The index passed is the present count of that element, which places the new graphic last.
    // For the final text that count is 3, as the first text, the rectangle and the circle are all
    // text areas.
    for (int i = 0; i < order.size(); ++i) {
        const QString count = page(QStringLiteral("Count"), {order.at(i)}).mid(1).section(u',', 0, 0);
        // Only images get a picture, since inserting one without it is refused. The path is filled
        // in by the last arg() call below, so a percent sign in it cannot be taken for one of the
        // earlier placeholders.
        const QString shown = order.at(i) == QLatin1String("images") ? QStringLiteral(", 'imageName': <'%1'>").arg(picture) : QString();
        page(QStringLiteral("Insert"),
             {order.at(i), count, QStringLiteral("{'bounds': <[%1.0, %2.0, 80.0, 40.0]>%3}").arg(20 + 90 * i).arg(30 + 10 * i).arg(shown)});
    }
    // The kept rectangle and circle are text boxes too.
    const QList<std::pair<QString, int>> counts{{QStringLiteral("graphics"), 7},  {QStringLiteral("textAreas"), 4},
                                                {QStringLiteral("rectangles"), 1}, {QStringLiteral("circles"), 1},
                                                {QStringLiteral("lines"), 1},      {QStringLiteral("images"), 2},
                                                {QStringLiteral("tables"), 0}};
    for (const auto &[kind, n] : counts)
        EXPECT_EQ(page(QStringLiteral("Count"), {kind}), QStringLiteral("(%1,)").arg(n)) << kind.toStdString();
    EXPECT_EQ(page(QStringLiteral("ObjectSpecifier"), {QStringLiteral("images"), QStringLiteral("1")}),
              QStringLiteral("('graphics', 5)"));
    EXPECT_EQ(page(QStringLiteral("ObjectSpecifier"), {QStringLiteral("circles"), QStringLiteral("0")}),
              QStringLiteral("('graphics', 3)"));

    struct Case
    {
        QString method;
        QStringList arguments;
        QString answer;
    };
    const QString g = QStringLiteral("graphics");
    // Worked on the seven graphics above: between the first image (graphic 2) and the second
    // (graphic 5) the one text area is the circle, which is text area 2, after the first text and
    // the rectangle. The line after the first image is found past the circle in between, so a
    // relative answer is the nearest graphic of the wanted element, not simply the neighbour.
    // Elements the page has none of, an index past the end and a missing reference are expected to
    // stay unresolved.
    const QList<Case> cases{
        // Images among graphics 2 to 6, either way round.
        {QStringLiteral("Range"), {QStringLiteral("images"), g, QStringLiteral("2"), g, QStringLiteral("6")}, QStringLiteral("(true, [0, 1])")},
        {QStringLiteral("Range"), {QStringLiteral("images"), g, QStringLiteral("6"), g, QStringLiteral("2")}, QStringLiteral("(true, [0, 1])")},
        // From the first circle to the back: the line, then the last text.
        {QStringLiteral("Range"), {g, QStringLiteral("circles"), QStringLiteral("0"), QString(), QStringLiteral("0")}, QStringLiteral("(true, [3, 4, 5, 6])")},
        {QStringLiteral("Range"), {QStringLiteral("textAreas"), QStringLiteral("images"), QStringLiteral("0"), QStringLiteral("images"), QStringLiteral("1")}, QStringLiteral("(true, [2])")},
        {QStringLiteral("Range"), {QStringLiteral("tables"), g, QStringLiteral("0"), g, QStringLiteral("6")}, none},
        {QStringLiteral("Range"), {QStringLiteral("images"), g, QStringLiteral("9"), QString(), QStringLiteral("0")}, none},
        // The line after the first image; the graphic before the front-most.
        {QStringLiteral("Relative"), {QStringLiteral("lines"), QStringLiteral("after"), QStringLiteral("images"), QStringLiteral("0")}, QStringLiteral("(true, [0])")},
        {QStringLiteral("Relative"), {g, QStringLiteral("before"), g, QStringLiteral("0")}, nothing},
        {QStringLiteral("Relative"), {QStringLiteral("lines"), QStringLiteral("before"), QStringLiteral("images"), QStringLiteral("0")}, nothing},
        {QStringLiteral("Relative"), {QStringLiteral("textAreas"), QStringLiteral("before"), QStringLiteral("lines"), QStringLiteral("0")}, QStringLiteral("(true, [2])")},
        {QStringLiteral("Relative"), {QStringLiteral("lines"), QStringLiteral("after"), QStringLiteral("tables"), QStringLiteral("0")}, none},
        {QStringLiteral("Relative"), {QStringLiteral("lines"), QStringLiteral("after"), QString(), QStringLiteral("0")}, none},
    };
    // These questions only read the page, so their order does not matter and one wrong answer does
    // not disturb the next.
    for (const Case &c : cases)
        EXPECT_EQ(page(c.method, c.arguments), c.answer) << c.method.toStdString() << " " << c.arguments.join(u' ').toStdString();

    // NaN, infinity and numbers far off any page are refused, naming the
    // property, and nothing changes: not the page, not its saved file.
    const QString kept = QStringLiteral("[200.0, 50.0, 80.0, 40.0]");
    // Gives the first text area bounds that are valid and known, and the save after it puts them
    // in the file. Both the property check and the byte comparison below refer to this state.
    page(QStringLiteral("SetProperties"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("{'bounds': <%1>}").arg(kept)});
    page(QStringLiteral("Save"));
    const QList<std::pair<QString, QString>> bad{
        {QStringLiteral("bounds"), QStringLiteral("[nan, 0.0, 10.0, 10.0]")},
        {QStringLiteral("bounds"), QStringLiteral("[0.0, inf, 10.0, 10.0]")},
        {QStringLiteral("bounds"), QStringLiteral("[1e300, 0.0, 10.0, 10.0]")},
        {QStringLiteral("bounds"), QStringLiteral("[0.0, 0.0, -inf, 10.0]")},
        {QStringLiteral("strokeWidth"), QStringLiteral("inf")},
        {QStringLiteral("fontSize"), QStringLiteral("nan")},
    };
    // Each request pairs the bad value with a valid one and must be refused as a whole. Should the
    // valid half slip through and alter the page, the second save would write a different file,
    // which the byte comparison further down would show.
    for (const auto &[key, value] : bad) {
        const Reply r = call(QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document.SetProperties"),
                             {QStringLiteral("textAreas"), QStringLiteral("0"),
                              QStringLiteral("{'%1': <%2>, 'drawingFill': <true>}").arg(key, value)});
        EXPECT_NE(r.exitCode, 0) << value.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("org.zib.Error.OutOfRange"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("\"%1\"").arg(key))) << r.err.toStdString();
    }
    EXPECT_TRUE(page(QStringLiteral("Properties"), {QStringLiteral("textAreas"), QStringLiteral("0")})
                    .contains(QStringLiteral("'bounds': <%1>").arg(kept)));
    // The same limit must hold when a graphic is created, not only when one is changed. The count
    // of 7 afterwards shows that no line was left behind by the refused insert.
    const Reply insert = call(QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document.Insert"),
                              {QStringLiteral("lines"), QStringLiteral("0"), QStringLiteral("{'bounds': <[1e300, 0.0, 5.0, 5.0]>}")});
    EXPECT_TRUE(insert.err.contains(QStringLiteral("org.zib.Error.OutOfRange"))) << insert.err.toStdString();
    EXPECT_EQ(page(QStringLiteral("Count"), {g}), QStringLiteral("(7,)"));
    // The bytes are taken before the second save, so the comparison covers anything the refused
    // calls may have changed in memory. It also requires that saving an unchanged page twice gives
    // identical bytes; a save that wrote the current time into the package would fail here.
    const QByteArray savedBefore = testsupport::readFile(file);
    page(QStringLiteral("Save"));
    EXPECT_EQ(testsupport::readFile(file), savedBefore) << "the page file changed";
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
    ASSERT_FALSE(reread.textAreas().isEmpty());
    EXPECT_EQ(reread.textAreas().first()->bounds(), QRectF(200, 50, 80, 40));
    // Looks at every graphic, not just the one addressed, so that a huge coordinate which got in
    // by another way is found as well. A NaN fails too, because comparisons with it are false.
    for (const SKTGraphicPtr &graphic : reread.graphics())
        EXPECT_TRUE(std::abs(graphic->bounds().left()) < 1e6 && std::abs(graphic->bounds().top()) < 1e6) << graphic->bounds().left();
}

// Images built by a script come back from the saved page with their
// pictures; an image that would lose its picture is refused, naming why,
// and leaves the page as it was.
TEST_F(ScriptingBusTest, ScriptedImagesShowTheirPicturesAndComeBackFromTheSavedPage)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Pictures"), {200, 150}, Qt::white);
    const QString why = startScripted(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString pictures = root + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    // The text file is named like a picture on purpose: the refusal has to come from its content,
    // not from its suffix.
    const QString red = pictures + QStringLiteral("/red.png"), blue = pictures + QStringLiteral("/blue.jpg"),
                  green = pictures + QStringLiteral("/green.png"), notAPicture = pictures + QStringLiteral("/notes.png");
    ASSERT_TRUE(sitetest::pixels(60, 40, Qt::red).save(red));
    ASSERT_TRUE(sitetest::pixels(50, 50, Qt::blue).save(blue));
    ASSERT_TRUE(sitetest::pixels(60, 40, Qt::green).save(green));
    ASSERT_TRUE(testsupport::writeFile(notAPicture, "shopping list"));
    const QString doc = QStringLiteral("/documents/1");

    // Refused: no picture, a name that is no path, a file that holds none.
    struct Bad
    {
        QString properties;
        QString error;
        QString message;
    };
    // Each entry gives the error name and a part of the message. The two kinds differ for a
    // script: NoPicture means that the property was left out, BadValue that it was given but
    // cannot be used.
    const QList<Bad> bad{
        {QStringLiteral("{'bounds': <[10.0, 10.0, 60.0, 40.0]>}"), QStringLiteral("NoPicture"), QStringLiteral("needs its picture")},
        {QStringLiteral("{'imageName': <'red.png'>}"), QStringLiteral("BadValue"), QStringLiteral("is no full path")},
        {QStringLiteral("{'imageName': <'%1'>}").arg(notAPicture), QStringLiteral("BadValue"), QStringLiteral("holds no picture")},
        {QStringLiteral("{'imageName': <'%1/gone.png'>}").arg(pictures), QStringLiteral("BadValue"), QStringLiteral("is no file")},
        {QStringLiteral("{'imageName': <''>}"), QStringLiteral("BadValue"), QStringLiteral("is no full path")},
    };
    for (const Bad &b : bad) {
        const Reply r = call(doc, QStringLiteral("org.zib.Document.Insert"), {QStringLiteral("images"), QStringLiteral("0"), b.properties});
        EXPECT_NE(r.exitCode, 0) << b.properties.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("org.zib.Error.") + b.error) && r.err.contains(b.message)) << r.err.toStdString();
    }
    EXPECT_EQ(page(QStringLiteral("Count"), {QStringLiteral("images")}), QStringLiteral("(0,)"));

    // Two pictures, one at its own size, one at the size given.
    EXPECT_EQ(page(QStringLiteral("Insert"), {QStringLiteral("images"), QStringLiteral("0"),
                                              QStringLiteral("{'imageName': <'%1'>}").arg(red)}),
              QStringLiteral("(0,)"));
    EXPECT_EQ(page(QStringLiteral("Insert"), {QStringLiteral("images"), QStringLiteral("1"),
                                              QStringLiteral("{'bounds': <[100.0, 20.0, 100.0, 100.0]>, 'imageName': <'file://%1'>}").arg(blue)}),
              QStringLiteral("(1,)"));
    const QString properties = page(QStringLiteral("Properties"), {QStringLiteral("images"), QStringLiteral("0")});
    EXPECT_TRUE(properties.contains(QStringLiteral("'bounds': <[0.0, 0.0, 60.0, 40.0]>"))) << properties.toStdString();
    // A read name given back changes nothing; a bad picture changes nothing.
    const QString name = properties.section(QStringLiteral("'imageName': <'"), 1).section(u'\'', 0, 0);
    EXPECT_FALSE(name.isEmpty()) << properties.toStdString();
    page(QStringLiteral("SetProperties"), {QStringLiteral("images"), QStringLiteral("0"), QStringLiteral("{'imageName': <'%1'>}").arg(name)});
    // The opacity is valid and the picture is not. The image must keep its old opacity as well as
    // its old picture, and reading the saved page again checks that it is still 1.0.
    const Reply replaced = call(doc, QStringLiteral("org.zib.Document.SetProperties"),
                                {QStringLiteral("images"), QStringLiteral("1"),
                                 QStringLiteral("{'imageName': <'%1'>, 'opacity': <0.5>}").arg(notAPicture)});
    EXPECT_TRUE(replaced.err.contains(QStringLiteral("org.zib.Error.BadValue"))) << replaced.err.toStdString();
    page(QStringLiteral("Save"));

    struct Kept
    {
        QRectF bounds;
        QColor colour;
    };
    // Reads the file into a new document each time, so nothing is carried over from an earlier
    // reading. A fatal assertion inside leaves only this lambda; the test goes on after it with
    // the failure recorded.
    auto reopened = [&file](const QList<Kept> &kept) {
        SKTDocument reread;
        QString error;
        ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
        const SKTGraphicList images = reread.images();
        ASSERT_EQ(images.size(), kept.size()) << "the saved page lost a scripted image";
        for (int i = 0; i < kept.size(); ++i) {
            const auto image = std::dynamic_pointer_cast<SKTImage>(images.at(i));
            ASSERT_TRUE(image);
            EXPECT_EQ(image->bounds(), kept.at(i).bounds);
            EXPECT_EQ(image->opacity(), 1.0) << "a refused change was made";
            const QImage picture = image->contents();
            ASSERT_FALSE(picture.isNull()) << i;
            // One pixel from the middle stands for the whole single-coloured picture and stays
            // clear of the edges. The tolerance of 8 allows for lossy JPEG coding and scaling, yet
            // is far too small to confuse red, green and blue.
            const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
            EXPECT_NEAR(middle.red(), kept.at(i).colour.red(), 8) << i;
            EXPECT_NEAR(middle.green(), kept.at(i).colour.green(), 8) << i;
            EXPECT_NEAR(middle.blue(), kept.at(i).colour.blue(), 8) << i;
        }
    };
    reopened({{QRectF(0, 0, 60, 40), Qt::red}, {QRectF(100, 20, 100, 100), Qt::blue}});

    // A new picture for a placed image is drawn and saved.
    page(QStringLiteral("SetProperties"), {QStringLiteral("images"), QStringLiteral("0"), QStringLiteral("{'imageName': <'%1'>}").arg(green)});
    page(QStringLiteral("Save"));
    reopened({{QRectF(0, 0, 60, 40), Qt::green}, {QRectF(100, 20, 100, 100), Qt::blue}});

    // What a script places the user can pick in the window (Select All, a click).
    page(QStringLiteral("Insert"), {QStringLiteral("lines"), QStringLiteral("0"), QStringLiteral("{'bounds': <[0.0, 200.0, 100.0, 2.0]>}")});
    page(QStringLiteral("Insert"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("{'bounds': <[0.0, 250.0, 100.0, 40.0]>}")});
    // Covers images, a line and a text area, since each kind could be set up separately when a
    // script inserts it.
    for (const auto &[kind, index] : {std::pair{"images", "0"}, {"images", "1"}, {"lines", "0"}, {"textAreas", "0"}}) {
        const QString read = page(QStringLiteral("Properties"), {QLatin1String(kind), QLatin1String(index)});
        EXPECT_TRUE(read.contains(QStringLiteral("'selectable': <true>"))) << kind << ' ' << index;
    }
}

// A photo placed by a script is the file as it was when placed: the page
// saves that picture and shows it, whatever becomes of the file before the
// save (gone, or another picture written over it).
TEST_F(ScriptingBusTest, ScriptedPhotosAreSavedAsTheirFilesWereWhenPlaced)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Photos"), {200, 150}, Qt::white);
    const QString why = startScripted(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString pictures = root + QStringLiteral("/camera");
    QDir().mkpath(pictures);
    // Larger than they are drawn, so each is held reduced.
    const QList<QColor> colours{Qt::red, Qt::blue, Qt::green};
    QStringList paths;
    QList<QByteArray> placed;
    for (int i = 0; i < colours.size(); ++i) {
        paths << pictures + QStringLiteral("/IMG_%1.jpg").arg(i);
        ASSERT_TRUE(sitetest::pixels(800, 600, colours.at(i)).save(paths.last(), "JPG", 90));
        // Reads the bytes back from the disk before the insert; they are what the saved package
        // must hold later. Encoding the picture again for the comparison would test the encoder
        // instead.
        QFile f(paths.last());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        placed << f.readAll();
        page(QStringLiteral("Insert"), {QStringLiteral("images"), QString::number(i),
                                        QStringLiteral("{'bounds': <[%1.0, 0.0, 200.0, 150.0]>, 'imageName': <'%2'>}")
                                            .arg(i * 210)
                                            .arg(paths.last())});
    }
    // The names are needed twice later: to find each photo's file in the package and to match the
    // images read again with their colours. They are collected before the files are touched, so
    // they describe the photos as placed.
    QStringList names;
    for (int i = 0; i < colours.size(); ++i)
        names << page(QStringLiteral("Properties"), {QStringLiteral("images"), QString::number(i)})
                     .section(QStringLiteral("'imageName': <'"), 1)
                     .section(u'\'', 0, 0);
    // Three situations in one save: the first photo's file is gone, the second holds another
    // picture of another size, and the third is left alone for comparison. All three must be saved
    // alike.
    ASSERT_TRUE(QFile::remove(paths.at(0)));
    ASSERT_TRUE(sitetest::pixels(1200, 900, Qt::yellow).save(paths.at(1), "JPG", 90));
    page(QStringLiteral("Save"));

    const QString unpacked = root + QStringLiteral("/unpacked");
    ASSERT_GT(ZipArchive::unzip(file, unpacked), 0);
    for (int i = 0; i < colours.size(); ++i) {
        QByteArray saved;
        // Accepts the photo at the top of the unpacked package or in a folder named after the
        // page. If it is in neither place the array stays empty and the size comparison fails with
        // the photo's name.
        for (const QString &dir : {unpacked, unpacked + u'/' + QFileInfo(file).completeBaseName()}) {
            QFile f(dir + u'/' + names.at(i) + QStringLiteral("o.JPG"));
            if (f.open(QIODevice::ReadOnly))
                saved = f.readAll();
        }
        // Sizes are compared first because they make a readable message. The contents are compared
        // inside EXPECT_TRUE so that a mismatch does not print a whole JPEG.
        EXPECT_EQ(saved.size(), placed.at(i).size()) << "photo " << i << " " << names.at(i).toStdString();
        EXPECT_TRUE(saved == placed.at(i)) << "photo " << i << " is not the file as it was placed";
    }
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
    ASSERT_EQ(reread.images().size(), colours.size());
    for (int i = 0; i < colours.size(); ++i) {
        const auto image = std::dynamic_pointer_cast<SKTImage>(reread.images().at(i));
        ASSERT_TRUE(image);
        // The full size must be that of the file as placed. The yellow replacement is 1200 by 900,
        // so 800 by 600 shows that the second photo was not read again at the save, and also that
        // the reduced copy used for drawing was not saved in its place.
        EXPECT_EQ(image->fullPictureSize(), QSize(800, 600)) << i;
        const QImage picture = image->contents();
        ASSERT_FALSE(picture.isNull()) << i;
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // Matches by name instead of by position, so the check does not depend on the order in
        // which the page lists its images when it is read again.
        const int index = names.indexOf(image->imageName());
        ASSERT_GE(index, 0);
        EXPECT_NEAR(middle.red(), colours.at(index).red(), 12) << index;
        EXPECT_NEAR(middle.green(), colours.at(index).green(), 12) << index;
        EXPECT_NEAR(middle.blue(), colours.at(index).blue(), 12) << index;
    }
}

// A scripted Save that fails answers at once with the reason: no window
// waits for a person to press OK.
// A JPEG whose header reads but whose data does not decode is placed (its
// picture is read later); the save then says which picture it could not read
// instead of saving a page that names a picture file it lacks.
TEST_F(ScriptingBusTest, APhotoWhoseDataIsBrokenIsNamedAtTheSave)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Broken"), {200, 150}, Qt::white);
    const QString why = startScripted(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sitetest::pixels(800, 600, Qt::red).save(&buffer, "JPG", 90));
    }
    // The scan names Huffman tables that were never defined.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xff\xda", 2));
    ASSERT_GT(sos, 0);
    // After the two marker bytes and the two length bytes comes the number of components, then two
    // bytes for each: its id and its table selector. With three components the selectors are at
    // offsets 6, 8 and 10 from the marker. Each is set to table 3 for both halves, so the decoder
    // has no table to work with.
    for (int c = 0; c < int(uchar(jpeg.at(sos + 4))); ++c)
        jpeg[sos + 6 + 2 * c] = char(0x33);
    const QString broken = root + QStringLiteral("/IMG_broken.jpg");
    ASSERT_TRUE(testsupport::writeFile(broken, jpeg));
    // Guards the test's own premise: if the decoder accepted the altered file, the save would
    // succeed for good reason and the expectations below would mean nothing.
    ASSERT_TRUE(QImage(broken).isNull()) << "the photo is not broken";

    page(QStringLiteral("Insert"), {QStringLiteral("images"), QStringLiteral("0"),
                                    QStringLiteral("{'bounds': <[0.0, 0.0, 200.0, 150.0]>, 'imageName': <'%1'>}").arg(broken)});
    // The name is read before the save because the error must contain it; that is how a script can
    // tell which of several pictures is at fault.
    const QString name = page(QStringLiteral("Properties"), {QStringLiteral("images"), QStringLiteral("0")})
                             .section(QStringLiteral("'imageName': <'"), 1)
                             .section(u'\'', 0, 0);
    const Reply saved = call(QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document.Save"));
    EXPECT_NE(saved.exitCode, 0);
    EXPECT_TRUE(saved.err.contains(QStringLiteral("org.zib.Error.SaveFailed")) && saved.err.contains(name)
                && saved.err.contains(QStringLiteral("could not be read")))
        << saved.err.toStdString();

    // Without it the page saves.
    page(QStringLiteral("Remove"), {QStringLiteral("images"), QStringLiteral("0")});
    page(QStringLiteral("Save"));
}

// A page opened by itself and then with its folder is held by two windows.
// One saves; a scripted Save of the other's older copy answers an error and
// leaves the saved page as it is.
TEST_F(ScriptingBusTest, AScriptedSaveOfACopyOlderThanAnotherWindowsSaveWritesNothing)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    const QString folder = root + QStringLiteral("/project");
    const QString file = templatePackage(folder, QStringLiteral("1"), {200, 150}, Qt::white);
    const QString address = startBus();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    // The same file is named twice, once directly and once through its folder, which gives two
    // documents for one page within a single process.
    app.start(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file, folder});
    const QString both = QStringLiteral("([objectpath '/documents/1', '/documents/2'],)");
    Reply documents;
    QElapsedTimer t;
    t.start();
    // Waits for the full answer instead of the first successful one, as the second document may
    // appear later than the first. That is why the fixture's usual start, which waits for a first
    // page only, is not used here.
    do {
        documents = call(QStringLiteral("/"), QStringLiteral("org.zib.Application.Documents"));
        if (documents.out != both)
            QTest::qWait(100);
    } while (documents.out != both && t.elapsed() < testsupport::scaledMs(30000) && app.state() == QProcess::Running);
    ASSERT_EQ(documents.out, both) << documents.err.toStdString();
    for (const QString &doc : {QStringLiteral("/documents/1"), QStringLiteral("/documents/2")})
        ASSERT_EQ(call(doc, QStringLiteral("org.zib.Document.Path")).out, QStringLiteral("('%1',)").arg(file));

    // Neither copy is older yet, as both were read from the same file. Document 1 becomes the
    // older one when document 2 saves below.
    const QString older = QStringLiteral("/documents/1");
    const QString newer = QStringLiteral("/documents/2");
    // The two copies get different shapes, so the file read at the end tells whose content it
    // holds: a circle means document 2, a rectangle document 1.
    ASSERT_EQ(call(older, QStringLiteral("org.zib.Document.Insert"),
                   {QStringLiteral("rectangles"), QStringLiteral("0"), QStringLiteral("{'bounds': <[30.0, 40.0, 120.0, 60.0]>}")})
                  .exitCode,
              0);
    ASSERT_EQ(call(newer, QStringLiteral("org.zib.Document.Insert"),
                   {QStringLiteral("circles"), QStringLiteral("0"), QStringLiteral("{'bounds': <[200.0, 100.0, 80.0, 80.0]>}")})
                  .exitCode,
              0);
    const Reply first = call(newer, QStringLiteral("org.zib.Document.Save"));
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Taken after the first save and before the second, so that any write by the refused save
    // shows up, even one that leaves a readable page.
    const QByteArray saved = testsupport::readFile(file);

    const Reply second = call(older, QStringLiteral("org.zib.Document.Save"));
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains(QStringLiteral("org.zib.Error.SaveFailed"))
                && second.err.contains(QStringLiteral("was saved from another window")))
        << second.err.toStdString();
    EXPECT_EQ(testsupport::readFile(file), saved);
    // The circle is there and the rectangle is not, so the refused save neither replaced the other
    // window's work nor merged into it.
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
    EXPECT_EQ(reread.circles().size(), 1);
    EXPECT_EQ(reread.rectangles().size(), 0);
    // The copy keeps its change.
    EXPECT_EQ(call(older, QStringLiteral("org.zib.Document.Count"), {QStringLiteral("rectangles")}).out,
              QStringLiteral("(1,)"));
}

// A save that cannot write must come back to the script promptly as an error, without a dialog
// that waits for a person. The file must stay as it was, and the program must keep its unsaved
// change and go on answering.
TEST_F(ScriptingBusTest, ASaveIntoAReadOnlyFolderAnswersAnErrorAtOnce)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    const QString folder = root + QStringLiteral("/locked");
    const QString file = templatePackage(folder, QStringLiteral("Locked"), {200, 150}, Qt::red);
    const QStringList arguments{QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file};
    QString why;
    if (::geteuid() == 0) {
        // Permissions do not stop the superuser: a read-only mount does.
        ZIB_REQUIRE_PROGRAM("unshare");
        // Tries whether a mount namespace can be made at all, which many containers forbid even to
        // the superuser. Without one the folder cannot be made read-only for this user, so the
        // test is skipped instead of failing.
        if (testsupport::run(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}, 20000).exitCode != 0)
            GTEST_SKIP() << "no mount namespace, and the superuser writes into read-only folders";
        // The word after the script is the shell's own name, so $1 is the folder and what remains
        // after the shift is the program with its arguments. The folder is first bound onto itself
        // and then remounted read-only, which changes just that mount, and only inside the new
        // namespace. The exec replaces the shell, so that ending the process in TearDown ends the
        // program itself.
        why = startScripted(QStringLiteral("unshare"),
                            QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                                        QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\""),
                                        QStringLiteral("sh"), folder, zib()}
                                + arguments);
    } else {
        // The owner may still list the folder and open the page but cannot create, rename or
        // delete anything in it. This has to be done after the package is made and before the
        // program starts.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        why = startScripted(zib(), arguments);
    }
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QByteArray before = testsupport::readFile(file);
    page(QStringLiteral("Insert"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("{}")});
    page(QStringLiteral("SetText"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("Changed")});
    // The time includes starting gdbus as well as the save. The limit of one second, scaled for
    // slow machines, leaves room for that while still catching a reply held back by a waiting
    // window.
    QElapsedTimer t;
    t.start();
    const Reply saved = call(QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document.Save"));
    const qint64 took = t.elapsed();
    // Write permission is given back before anything is checked, so that the folder can be removed
    // afterwards whatever the outcome.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_NE(saved.exitCode, 0);
    EXPECT_TRUE(saved.err.contains(QStringLiteral("org.zib.Error.SaveFailed"))) << saved.err.toStdString();
    EXPECT_LT(took, testsupport::scaledMs(1000)) << "the reply waited " << took << " ms";
    EXPECT_EQ(testsupport::readFile(file), before);
    // The instance goes on answering.
    EXPECT_EQ(page(QStringLiteral("Text"), {QStringLiteral("textAreas"), QStringLiteral("0")}), QStringLiteral("('Changed',)"));
}

// A text area's text set by a script shows on the canvas, is saved, and is
// one step of the window's undo: Ctrl+Z there brings the old text back.
TEST_F(ScriptingBusTest, TextSetByAScriptShowsIsSavedAndCtrlZInTheWindowBringsItBack)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    ZIB_REQUIRE_PROGRAM("Xvfb");
    ZIB_REQUIRE_PROGRAM("xdotool");
    ZIB_REQUIRE_PROGRAM("import");
    QProcess server;
    QString why;
    const QString display = testsupport::startOwnXvfb(server, root, QStringLiteral("1400x1000x24"), &why);
    ASSERT_FALSE(display.isEmpty()) << why.toStdString();
    // Stops the display server however the test ends, including the early return of a failed
    // assertion. The server object is declared before the guard and so is still alive when the
    // guard runs.
    const auto stopServer = qScopeGuard([&] { testsupport::stopProcess(server); });
    // Replaces the whole environment, so it must come before the program is started: the bus
    // address is added to this one, and startScripted then keeps its xcb platform.
    env = testsupport::xcbEnvironment(display, root);
    auto shot = [&] { return testsupport::screenShot(env, root); };
    // The screen once it differs from `before` and two shots in a row agree;
    // a null picture when it never does within the limit.
    auto changedFrom = [&](const QImage &before) {
        QImage last;
        QImage settled;
        const bool seen = QTest::qWaitFor(
            [&] {
                const QImage next = shot();
                if (!next.isNull() && next != before && next == last)
                    settled = next;
                last = next;
                return !settled.isNull();
            },
            testsupport::scaledMs(20000));
        return seen ? settled : QImage();
    };
    // Serves as the picture of the display without the program's window, and shows early whether
    // screenshots work here at all.
    const QImage empty = shot();
    ASSERT_FALSE(empty.isNull()) << "no picture of the screen";
    const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Texts"), {200, 150}, Qt::red);
    why = startScripted(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), file});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    page(QStringLiteral("Insert"), {QStringLiteral("textAreas"), QStringLiteral("0"),
                                    QStringLiteral("{'bounds': <[40.0, 40.0, 400.0, 120.0]>, 'fontSize': <36.0>}")});
    // The first text is set and saved before the second one, so there is an old text for the undo
    // to return to, and the undo is expected to reach back exactly one call.
    page(QStringLiteral("SetText"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("Opening hours")});
    page(QStringLiteral("Save"));

    // The window must have settled with the first text before the second is set. Otherwise the
    // change seen next could be the window still opening instead of the new text.
    const QImage opening = changedFrom(empty);
    ASSERT_FALSE(opening.isNull()) << "the page's window never showed";
    page(QStringLiteral("SetText"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("Closed on Sundays")});
    const QImage closed = changedFrom(opening);
    EXPECT_FALSE(closed.isNull()) << "the canvas did not show the new text";
    EXPECT_EQ(page(QStringLiteral("Text"), {QStringLiteral("textAreas"), QStringLiteral("0")}),
              QStringLiteral("('Closed on Sundays',)"));
    // Saving between the script's change and the key press also checks that a save does not clear
    // the window's undo steps.
    page(QStringLiteral("Save"));
    {
        SKTDocument reread;
        QString error;
        ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
        ASSERT_FALSE(reread.textAreas().isEmpty());
        EXPECT_EQ(std::dynamic_pointer_cast<SKTText>(reread.textAreas().first())->textString(), QStringLiteral("Closed on Sundays"));
    }

    // One Ctrl+Z typed into the page's window.
    QProcess search;
    search.setProcessEnvironment(env);
    // Finds the window by its title, which is expected to contain the page's name. The tool prints
    // one window id per line, and the last one is used below.
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                             QStringLiteral("Texts")});
    search.waitForFinished(testsupport::scaledMs(20000));
    const QStringList windows = QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(windows.isEmpty()) << "no window of the program on the display";
    QProcess key;
    key.setProcessEnvironment(env);
    // Focus is set and waited for first, as a key typed before the window has it would go nowhere.
    // Clearing the modifiers keeps a key held down on the display from turning this into another
    // shortcut.
    key.start(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windows.last(),
                                          QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+z")});
    ASSERT_TRUE(key.waitForFinished(testsupport::scaledMs(20000)));
    QString text;
    QElapsedTimer t;
    t.start();
    // The key travels through the display server and the question through the bus, so nothing
    // orders one before the other. The text is therefore asked for repeatedly until it changes
    // back or the limit passes.
    do {
        QTest::qWait(100);
        text = page(QStringLiteral("Text"), {QStringLiteral("textAreas"), QStringLiteral("0")});
    } while (text != QLatin1String("('Opening hours',)") && t.elapsed() < testsupport::scaledMs(10000));
    EXPECT_EQ(text, QStringLiteral("('Opening hours',)"));
    // The text read over the bus comes from the document; this separately checks that the window
    // was painted again after the undo.
    EXPECT_FALSE(changedFrom(closed).isNull()) << "the canvas did not show the undone text";
}

// A long save (a page of camera photos) turns the loop, so calls reach the
// program while its page is half written. Those that change or save the
// page, and a later start's pages, wait for the save and run after it in
// their order; reads are answered at once. The saved package is whole, and
// holds what the calls did once saved again.
TEST_F(ScriptingBusTest, CallsThatChangeOrSaveThePageMidSaveRunAfterTheSave)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString other = templatePackage(root + QStringLiteral("/other"), QStringLiteral("Later"), {200, 150}, Qt::white);
    const QString file = startOnPhotos();
    ASSERT_FALSE(file.isEmpty());
    page(QStringLiteral("Insert"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("{'bounds': <[0.0, 400.0, 300.0, 60.0]>}")});
    page(QStringLiteral("SetText"), {QStringLiteral("textAreas"), QStringLiteral("0"), QStringLiteral("Before")});

    // Created after the program has started, because only then does the environment hold the bus
    // address.
    MidSaveCaller caller(env);
    ASSERT_TRUE(caller.bus.isConnected());
    // The list must be a QList of double, which goes over the bus as an array of doubles like the
    // bounds gdbus sends. A list of variants would have another type.
    const QVariantMap rectangle{{QStringLiteral("bounds"), QVariant::fromValue(QList<double>{10, 500, 50, 40})}};
    // Sent in this order on one connection; `answer` is where each reply comes.
    struct Call
    {
        QString method;
        QVariantList arguments;
        int answer;
    };
    // Count is sent second but expected first, since a read need not wait for the save. The other
    // calls keep their order behind the first Save, and the second Save writes what the four
    // changes between them did. The replies should thus read Count, Save, Insert, SetText,
    // SetProperties, Remove, Save.
    const QList<Call> calls{
        {QStringLiteral("Save"), {}, 1},
        {QStringLiteral("Count"), {QStringLiteral("images")}, 0},
        {QStringLiteral("Insert"), {QStringLiteral("rectangles"), 0, rectangle}, 2},
        {QStringLiteral("SetText"), {QStringLiteral("textAreas"), 0, QStringLiteral("After")}, 3},
        {QStringLiteral("SetProperties"), {QStringLiteral("images"), 0, QVariantMap{{QStringLiteral("opacity"), 0.5}}}, 4},
        {QStringLiteral("Remove"), {QStringLiteral("images"), kSavedPhotos - 1}, 5},
        {QStringLiteral("Save"), {}, 6},
    };
    QStringList expected(calls.size());
    for (int i = 0; i < calls.size(); ++i) {
        caller.send(calls.at(i).method, calls.at(i).arguments);
        expected[calls.at(i).answer] = calls.at(i).method;
    }
    // A later start hands its page over meanwhile.
    QProcess later;
    later.setProcessEnvironment(env);
    later.start(zib(), {QStringLiteral("--edition"), QStringLiteral("HTML Zib Pro"), other});
    const auto stopLater = qScopeGuard([&later] { testsupport::stopProcess(later); });
    QByteArray out;
    std::optional<bool> openedAfterTheSave;
    // The waiting itself turns the event loop, through which the replies and the program's output
    // arrive. It ends when all calls are answered and the other page has been reported open.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += app.readAllStandardOutput();
            // Decided once, when the message is first seen: had the first Save been answered by
            // then? The output is collected over all rounds because a line may arrive in pieces.
            // The answer is looked up by its exact name, so a failed Save does not count as done.
            if (!openedAfterTheSave && out.contains("Opened " + other.toUtf8()))
                openedAfterTheSave = caller.answered.contains(QStringLiteral("Save"));
            return caller.answered.size() == calls.size() && openedAfterTheSave;
        },
        testsupport::scaledMs(25000)))
        << caller.answered.join(u'\n').toStdString() << out.constData();
    // Compared as joined text so that a failure prints both orders in full. A failed call shows
    // its error there as well.
    EXPECT_EQ(caller.answered.join(u' ').toStdString(), expected.join(u' ').toStdString())
        << "a change ran within the save, or a call failed";
    EXPECT_TRUE(*openedAfterTheSave) << "the later start's page opened within the save";

    // Whole, and holding what the calls did.
    const auto test = sitetest::runIn(root, QStringLiteral("unzip"), {QStringLiteral("-tq"), file});
    EXPECT_EQ(test.exitCode, 0) << test.out.constData() << test.err.constData();
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
    // One of the 30 photos was removed, which leaves 29. It was the last one, at index 29, so the
    // image whose opacity was changed is still the first.
    EXPECT_EQ(reread.images().size(), kSavedPhotos - 1);
    EXPECT_EQ(reread.rectangles().size(), 1);
    QStringList texts;
    // The inserted rectangle may be listed among the text areas too, so all texts are collected
    // and searched instead of relying on a position.
    for (const SKTGraphicPtr &g : reread.textAreas())
        if (const auto text = std::dynamic_pointer_cast<SKTText>(g))
            texts << text->textString();
    EXPECT_TRUE(texts.contains(QStringLiteral("After")) && !texts.contains(QStringLiteral("Before")))
        << texts.join(u',').toStdString();
    ASSERT_FALSE(reread.images().isEmpty());
    EXPECT_EQ(reread.images().first()->opacity(), 0.5);
}
