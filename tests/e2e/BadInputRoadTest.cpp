// The bad-input road: page documents that cannot be opened (damaged, not
// a zip at all, or with picture names that leave their folder) each give a
// clear alert, and the open site and its pages stay as they were.
#include "RoadTest.h"

#include <QCryptographicHash>

using namespace e2e;

namespace {

QMap<QString, QByteArray> fingerprint(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDir base(folder);
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        out.insert(f, QCryptographicHash::hash(testsupport::readFile(base.filePath(f)), QCryptographicHash::Sha256));
    return out;
}

} // namespace

using BadInputRoad = RoadTest;

TEST_F(BadInputRoad, PagesThatCannotBeOpenedAreRefusedWithAnAlertAndTheSiteStaysAsItWas)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("zip"));
    Road road(QStringLiteral("bad-input"));
    SKTWindowController *w = makeSite(road, QStringLiteral("HTML Zib Pro"), QStringLiteral("Harbour Bakery"));
    ASSERT_NE(w, nullptr);
    const QString site = root + QStringLiteral("/Harbour Bakery");
    const QString openPage = w->document()->fileURL();
    const auto siteBefore = fingerprint(site);
    const int graphicsBefore = int(w->document()->graphics().size());
    road.shot(w, QStringLiteral("site"));

    const QString bad = root + QStringLiteral("/Downloads");
    QDir().mkpath(bad);
    // A page document cut off in the middle.
    const QByteArray whole = testsupport::readFile(openPage);
    ASSERT_GT(whole.size(), 100);
    ASSERT_TRUE(testsupport::writeFile(bad + QStringLiteral("/Damaged.varudid"), whole.left(whole.size() / 2)));
    // Plain text under the page extension.
    ASSERT_TRUE(testsupport::writeFile(bad + QStringLiteral("/Notes.varudid"), "These are my notes, not a page.\n"));
    // A page whose picture names climb out of the page's folder.
    const QString staging = root + QStringLiteral("/staging/Escape");
    QDir().mkpath(staging);
    const auto html = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), openPage});
    const QString inner = QFileInfo(openPage).completeBaseName();
    ASSERT_TRUE(testsupport::writeFile(staging + QStringLiteral("/Escape.html"), html.out));
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.write(sys.argv[2], 'Escape.html')\n"
        "z.writestr('../../../escaped.png', b'\\x89PNG not really')\n"
        "z.writestr('images/../../escaped2.png', b'\\x89PNG not really')\n"
        "z.close()\n");
    const auto zipped = testsupport::run(testsupport::systemPython(),
                                         {QStringLiteral("-c"), script, bad + QStringLiteral("/Escape.varudid"),
                                          staging + QStringLiteral("/Escape.html")});
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err.toStdString();

    for (const QString &name : {QStringLiteral("Damaged.varudid"), QStringLiteral("Notes.varudid"),
                                QStringLiteral("Escape.varudid")}) {
        SCOPED_TRACE(name.toStdString());
        Alert::clearRecorded();
        FilePanel::queueAnswer(bad + u'/' + name);
        choose(w, QStringLiteral("File"), QStringLiteral("Open Single Page"));
        Road::settle();
        road.shotAll(QStringLiteral("after-") + QFileInfo(name).completeBaseName());
        ASSERT_EQ(Alert::recorded().size(), 1) << alertTitles().join(u';').toStdString();
        const Alert::Record alert = Alert::recorded().first();
        EXPECT_EQ(alert.title, QStringLiteral("The page could not be opened"));
        EXPECT_TRUE(alert.text.contains(name)) << alert.text.toStdString();
        // The alert says why, in words.
        EXPECT_GT(alert.text.size(), (bad + u'/' + name).size() + 10) << alert.text.toStdString();
        // No window was left on the refused page; the site's window is as it was.
        EXPECT_EQ(delegate->documentWindows().size(), 1);
        EXPECT_EQ(w->document()->fileURL(), openPage);
        EXPECT_EQ(int(w->document()->graphics().size()), graphicsBefore);
        EXPECT_EQ(fingerprint(site), siteBefore);
    }
    // Nothing climbed out of a folder.
    for (const QString &dir : {root, root + QStringLiteral("/home"), QDir::tempPath()}) {
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/escaped.png"))) << dir.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/escaped2.png"))) << dir.toStdString();
    }
    const QStringList stray = filesBelow(root).filter(QStringLiteral("escaped"));
    EXPECT_TRUE(stray.isEmpty()) << stray.join(u',').toStdString();
    Q_UNUSED(inner);
}
