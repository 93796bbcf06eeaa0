/*
 * Checks how page titles become file names, which images are chosen for upload, how bundled text
 * is read, how records are sorted, how a missing network is noticed and how the time is logged.
 * Several of these results depend on state the whole process shares: the edition settings, the
 * bundle's resource path, the current folder, the environment and the Qt message handler. A test
 * that changes one of them sets it again before it ends, because later tests run in the same
 * process. Tests that need files build them in temporary folders. The network test also starts
 * this same executable a second time, cut off from the network.
 */
#include <gtest/gtest.h>
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"
#include "platform/Reachability.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// Callers pass paths in folders they have not made, so this relies on writeFile to create them. A
// failed assertion here ends just this helper; the calling test runs on.
void touch(const QString &path)
{
    ASSERT_TRUE(testsupport::writeFile(path, "x")) << path.toStdString();
}

// Every file below `root` with its size and modification time.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    // Hidden entries are listed too, so a dot file left behind would show up. Folders are listed
    // along with files.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The time in milliseconds reveals a file rewritten with the same size.
        entries << info.filePath() + " " + QString::number(info.size()) + " "
                       + QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    // The iterator promises no order, so the lists are sorted before two of them can be compared.
    entries.sort();
    return entries;
}

} // namespace

TEST(DataCentreFile, FileNameFromTitleUnderBothRules)
{
    // One title with the name expected from each rule: "usual" when the second argument is false,
    // "plain" when it is true.
    struct Case
    {
        QString title;
        QString usual;
        QString plain;
    };
    // An empty title gives an empty name, while a title that loses all its characters gives
    // "page". The rules differ on dots inside a name and on letters beyond ASCII: "v1.2" becomes
    // "v12" or stays "v1.2", and "été_2-b" becomes "t_2-b" or stays whole.
    const QList<Case> cases = {
        // Plain naming keeps what a page file name may hold, nothing more:
        // "!", ":" and other ASCII punctuation go.
        {"My Page 2!", "MyPage2", "MyPage2"},
        {QString::fromUtf8("été_2-b"), "t_2-b", QString::fromUtf8("été_2-b")},
        {"Cost: $5 + tax", "Cost5tax", "Cost5tax"},
        {"Rex & <b>Co</b>", "RexbCob", "RexbCob"},
        {"", "", ""},
        {"   ", "page", "page"},
        {"\n\t", "page", "page"},
        {"!!!", "page", "page"},
        {"+$=", "page", "page"},
        // Titles that would leave the site folder or hide the file.
        {"../x", "x", "x"},
        {"../../etc/passwd", "etcpasswd", "etcpasswd"},
        {"/etc/passwd", "etcpasswd", "etcpasswd"},
        {"a/b", "ab", "ab"},
        {".hidden", "hidden", "hidden"},
        {"..", "page", "page"},
        {". .x", "x", "x"},
        {"v1.2", "v12", "v1.2"},
        {QString::fromUtf8("日本語のページ"), "page", QString::fromUtf8("日本語のページ")},
        {QString::fromUtf8("Größe №1 ©"), "Gre1", QString::fromUtf8("Größe1")},
        {QString::fromUtf8("smile 😀 now"), "smilenow", "smilenow"},
        {QString("a") + QChar(0) + "b", "ab", "ab"},
        {QString("a") + QChar(0xFDD0) + "b" + QChar(0x0378) + "c", "abc", "abc"},
        {"x_-y", "x_-y", "x_-y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(DataCentre::generateNewFileName(c.title, false), c.usual);
        EXPECT_EQ(DataCentre::generateNewFileName(c.title, true), c.plain);
        // What is made is usable as it stands.
        for (const QString &made : {c.usual, c.plain})
            EXPECT_TRUE(made.isEmpty() || DataCentre::generateNewFileName(made, true) == made) << made.toStdString();
    }
    EXPECT_EQ(DataCentre::kFallbackFileName, QString("page"));
}

TEST(DataCentreFile, FileNamesStayPlainNamesInsideTheirFolder)
{
    // The long titles exceed the limit of 200 bytes in different ways: 300 letters of one byte
    // each, 150 letters of two bytes each (300 bytes), and 60 emoji of four bytes each (240 bytes)
    // before a "z".
    QStringList hostile = {"../x", "/etc/passwd", ".hidden", "", "   ", QString::fromUtf8("été_2-b"), "My Page 2!",
                           "..", "./", "a/../../b", "\\..\\x", "~/.ssh/id", QString(300, 'a'),
                           QString(150, QChar(0xE9)), QString::fromUtf8("😀").repeated(60) + "z"};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &title : hostile) {
        for (bool plain : {false, true}) {
            SCOPED_TRACE(testing::Message() << title.left(40).toStdString() << (plain ? " plain" : " usual"));
            const QString name = DataCentre::generateNewFileName(title, plain);
            if (title.isEmpty()) {
                EXPECT_TRUE(name.isEmpty());
                // Qt tells an empty string from a null one; an empty title must give the former.
                EXPECT_FALSE(name.isNull());
                continue;
            }
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(name.contains('/'));
            EXPECT_FALSE(name.startsWith('.'));
            // The limit counts UTF-8 bytes, not characters. With the seven bytes of "@2x.png" a
            // name reaches at most 207, below the 255 that common file systems allow.
            EXPECT_LE(name.toUtf8().size(), 200);
            // With an extension and a retina suffix it is still one entry
            // of the folder, and it can be written.
            const QString path = dir.path() + "/" + name + "@2x.png";
            // A slash left in the name would make the parent some other folder than the temporary
            // one.
            EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
            EXPECT_TRUE(testsupport::writeFile(path, "x"));
        }
    }
    // Long names are cut between characters, not inside one.
    EXPECT_EQ(DataCentre::generateNewFileName(QString(150, QChar(0xE9)), true), QString(100, QChar(0xE9)));
    // At one byte a letter, 200 letters fill the limit that 100 two-byte letters fill above.
    EXPECT_EQ(DataCentre::generateNewFileName(QString(300, 'a'), false), QString(200, 'a'));
}

// Called without a second argument, generateNewFileName takes the rule from the shared edition
// settings at the time of the call. The checks do not abort the test, so the saved value is put
// back even when one fails.
TEST(DataCentreFile, FileNameRuleFollowsTheEdition)
{
    EditionSettings &settings = EditionSettings::shared();
    const bool saved = settings.plainDocumentNaming;
    settings.plainDocumentNaming = false;
    EXPECT_EQ(DataCentre::generateNewFileName("Cost: v1.2"), "Costv12");
    settings.plainDocumentNaming = true;
    EXPECT_EQ(DataCentre::generateNewFileName("Cost: v1.2"), "Costv1.2");
    settings.plainDocumentNaming = saved;
}

TEST(DataCentreFile, UploadFilterDecidesOnNamesAndTouchesNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString site = root.path() + "/site";     // every variant present
    const QString bare = root.path() + "/bare";     // no retina variants
    const QString cwd = root.path() + "/cwd";       // the process's current folder
    for (const char *f : {"submit.png", "submit@2x.png", "photoo.png", "photo@2x.png", "img3.png", "img3@2x.png",
                          "img3o.png", "image5o.png", "zoo.png", "zo@2x.png", "photo.png", "o.png",
                          "logo.backup.png", "@2x.png"})
        touch(site + "/" + f);
    // "pht" is what remains of "photoo" when every "o" is dropped instead of just the last. This
    // file catches a lookup that makes that mistake.
    for (const char *f : {"submit.png", "photoo.png", "photo.png", "pht@2x.png", "zoo.png", "img3o.png"})
        touch(bare + "/" + f);
    // Same names as in the other folders: a call that worked on the bare file name instead of the
    // full path would hit these files.
    touch(cwd + "/submit.png");
    touch(cwd + "/submit@2x.png");

    struct Case
    {
        QString path;
        bool upload;
    };
    const QList<Case> cases = {
        {site + "/submit.png", false},
        {site + "/submit@2x.png", false},
        {bare + "/submit.png", false},
        {site + "/img3.png", true},
        {site + "/img3@2x.png", true},
        {site + "/img3o.png", false},      // its retina variant img3@2x.png is there
        {bare + "/img3o.png", true},
        {site + "/image5o.png", true},     // no image5@2x.png
        {site + "/photoo.png", false},     // photo@2x.png is there
        {bare + "/photoo.png", true},      // not fooled by pht@2x.png
        {site + "/photo.png", true},       // looks for phot@2x.png only
        {bare + "/photo.png", true},
        {site + "/zoo.png", false},        // full-size copy of zo.png
        {bare + "/zoo.png", true},
        {site + "/o.png", true},
        {site + "/logo.backup.png", true},
        {site + "/@2x.png", true},
        {root.path() + "/foo.d/img.png", true}, // folder names do not count
    };
    QDir::setCurrent(cwd);
    // Taken over the common root, so the current folder's files are covered as well.
    const QStringList before = snapshot(root.path());
    for (const Case &c : cases)
        EXPECT_EQ(DataCentre::shouldUploadThisImage(c.path), c.upload) << c.path.toStdString();
    EXPECT_EQ(snapshot(root.path()), before);
    EXPECT_TRUE(QFileInfo::exists(cwd + "/submit.png"));
    EXPECT_TRUE(QFileInfo::exists(cwd + "/submit@2x.png"));
    // Leaves the temporary folder before it is removed at the end of the test.
    QDir::setCurrent(QDir::homePath());

    EXPECT_TRUE(DataCentre::isThere2xImage(site + "/photoo.png"));
    EXPECT_TRUE(DataCentre::isThere2xImage(site + "/img3o.png"));
    EXPECT_FALSE(DataCentre::isThere2xImage(bare + "/photoo.png"));
    EXPECT_FALSE(DataCentre::isThere2xImage(site + "/img3.png"));
    EXPECT_FALSE(DataCentre::isThere2xImage(site + "/image5o.png"));
}

TEST(DataCentreFile, ReadsBundleTextAsUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("labels.csv"), QString::fromUtf8("Avery, 5160, été\n").toUtf8()));
    // The byte C3 opens a two-byte UTF-8 sequence and 28 cannot continue it. Such a file must give
    // a null string, not text with replacement characters.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("bad.txt"), QByteArray("ok \xc3\x28 no")));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("empty.txt"), QByteArray()));
    const QString saved = Bundle::resourcePath();
    Bundle::setResourcePath(dir.path());

    EXPECT_EQ(DataCentre::readBundleFile("labels", "csv"), QString::fromUtf8("Avery, 5160, été\n"));
    EXPECT_TRUE(DataCentre::readBundleFile("bad", "txt").isNull());
    // An empty file is a successful read, so its result is empty but not null; null is kept for
    // failures.
    const QString empty = DataCentre::readBundleFile("empty", "txt");
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(DataCentre::readBundleFile("missing", "txt").isNull());
    EXPECT_TRUE(DataCentre::readBundleFile("labels", "txt").isNull());

    Bundle::setResourcePath(saved);
}

namespace {
// Neither a map nor a QObject: sortArray has to reach the key through value(), which gives an
// invalid QVariant for other keys.
struct Record
{
    QString name;
    QVariant y;
    QVariant value(const QString &key) const { return key == "originY" ? y : QVariant(); }
};
} // namespace

TEST(DataCentreFile, SortsByOneKey)
{
    // With an invalid y the "originY" key is left out, while "pos" still holds a "y" without a
    // value. Record "d" thus tests both a missing key and an invalid nested one.
    auto rec = [](const QString &name, const QVariant &y) {
        QVariantMap m{{"name", name}, {"pos", QVariantMap{{"y", y}}}};
        if (y.isValid())
            m.insert("originY", y);
        return m;
    };
    const QList<QVariantMap> records = {rec("a", 30), rec("b", 2), rec("c", 10.5), rec("d", QVariant()),
                                        rec("e", 2), rec("f", -1)};
    auto names = [](const QList<QVariantMap> &list) {
        QString s;
        for (const auto &m : list)
            s += m.value("name").toString();
        return s;
    };
    // Numbers by value, equal keys in their order, missing keys first.
    EXPECT_EQ(names(DataCentre::sortArray(records, "originY", true)), "dfbeca");
    // Not simply the ascending result reversed: "b" and "e" both have 2 and keep their given order
    // in either direction.
    EXPECT_EQ(names(DataCentre::sortArray(records, "originY", false)), "acbefd");
    EXPECT_EQ(names(DataCentre::sortArray(records, "pos.y", true)), "dfbeca");
    EXPECT_EQ(names(records), "abcdef"); // the given list is not changed
    EXPECT_TRUE(DataCentre::sortArray(QList<QVariantMap>(), "originY", true).isEmpty());

    const QList<QVariantMap> texts = {rec("Zeta", 0), rec("alpha", 0), rec("Beta", 0)};
    // Capitals sort before small letters, as the comparison goes by character code.
    EXPECT_EQ(names(DataCentre::sortArray(texts, "name", true)), "BetaZetaalpha");

    // Records with their own key access, held by shared pointer.
    QList<std::shared_ptr<Record>> shared = {std::make_shared<Record>(Record{"x", 5}),
                                             std::make_shared<Record>(Record{"y", 1}), nullptr};
    // The null pointer has no key to read and sorts first, like a record without the key.
    const auto sortedShared = DataCentre::sortArray(shared, "originY", true);
    EXPECT_EQ(sortedShared.at(0), nullptr);
    EXPECT_EQ(sortedShared.at(1)->name, "y");
    EXPECT_EQ(sortedShared.at(2)->name, "x");

    // QObjects by property.
    QObject one, two;
    one.setProperty("pageNumber", 2);
    two.setProperty("pageNumber", 1);
    const QList<QObject *> objects = {&one, &two};
    EXPECT_EQ(DataCentre::sortArray(objects, "pageNumber", true), (QList<QObject *>{&two, &one}));

    // A key function.
    const QList<int> numbers = {3, 1, 2};
    EXPECT_EQ(DataCentre::sortArrayBy(numbers, [](int n) { return n; }, false), (QList<int>{3, 2, 1}));
}

TEST(DataCentreFile, NetworkTestFollowsTheRoutingTable)
{
    // Set only for the copy started further down, which makes the one check and returns, so it
    // does not start another copy.
    const QByteArray expect = qgetenv("ZIB_EXPECT_REACHABLE");
    if (!expect.isEmpty()) {
        EXPECT_EQ(DataCentre::isInternetConnection(), expect == "1");
        return;
    }
    EXPECT_EQ(DataCentre::isInternetConnection(), Reachability::isInternetConnection());

    // Inside an empty network namespace there is no route at all.
    ZIB_REQUIRE_PROGRAM("unshare");
    // A trial run with a harmless command shows whether this system lets the user create
    // namespaces. If not, the test is skipped, but fails where CI is set.
    const auto probe = testsupport::run("unshare", {"-rn", "true"}, 10000);
    if (probe.exitCode != 0) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "cannot make a network namespace: " << probe.err.toStdString();
        GTEST_SKIP() << "network namespaces not permitted here: " << probe.err.toStdString();
    }
    // Must be set before the start, since the child inherits the environment. It is removed
    // afterwards so that this process does not take the child's branch if the test is repeated.
    qputenv("ZIB_EXPECT_REACHABLE", "0");
    const auto r = testsupport::run("unshare", {"-rn", QCoreApplication::applicationFilePath(),
                                                "--gtest_filter=DataCentreFile.NetworkTestFollowsTheRoutingTable"},
                                    60000);
    qunsetenv("ZIB_EXPECT_REACHABLE");
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    // The exit code alone is not enough: a filter that matches no test also ends with 0.
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}

namespace {
// Kept outside the handler because Qt takes a plain function pointer, which cannot carry captured
// state.
QStringList g_logged;
void captureMessages(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_logged << QString::fromLatin1(context.category) + "|" + message;
}
} // namespace

TEST(DataCentreFile, LogsTheTimeOfDay)
{
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    DataCentre::printCurrentTime();
    // The former handler returns before the checks, so an early exit cannot leave the capturing
    // one installed.
    qInstallMessageHandler(previous);
    // Stops the test on an empty list, where first() below would be invalid.
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(QRegularExpression("^zib\\.edition\\|\\d\\d:\\d\\d:\\d\\d$").match(g_logged.first()).hasMatch())
        << g_logged.first().toStdString();
}
