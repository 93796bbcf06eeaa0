/*
 * Checks a key-value settings store that is kept in a file. The usual pattern is to change values
 * through one instance and then open another on the same path, so that the answer comes from the
 * file and not from memory. Other tests watch the file's inode, the valueChanged signal or the
 * files left in the folder to tell whether a write took place. Stores work in temporary folders;
 * the test that moves the shared standard store puts its path back, because that store outlives
 * the test. The last tests let threads, two open stores and separate processes write to one file.
 */
#include <gtest/gtest.h>
#include "platform/UserDefaults.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QSize>
#include <cmath>
#include <sys/stat.h>
#include <limits>

namespace {
// Picks values that a careless text format would change. 0.1 + 0.2 needs 17 significant digits,
// 5e-324 is the smallest double above zero, 2.0 would come back as an integer if written as 2, and
// 1 << 40 does not fit in 32 bits. The byte array is given its length because it begins with a
// zero byte; the 11 also takes in the literal's closing zero.
QVariantMap sampleValues()
{
    QVariantMap nested{{"title", "Home"}, {"@odd", 1}, {"list", QVariantList{1, "two", 3.5}}};
    return {
        {"TandelImageType", "PNG"},
        {"unicode", QString::fromUtf8("Grüße \"quoted\" \n ✓")},
        {"TandelMaxImageSize", 5000},
        {"big", qlonglong(1) << 40},
        {"negative", -17},
        {"ratio", 0.1 + 0.2},
        {"wholeDouble", 2.0},
        {"tiny", 5e-324},
        {"InsertNewAtEndFlag", true},
        {"off", false},
        {"savedTextArray", QVariantList{QVariantMap{{"title", "a"}, {"textContent", "<b>x</b>"}}}},
        {"names", QStringList{"one", "", "three"}},
        {"emptyList", QVariantList{}},
        {"dict", nested},
        {"emptyDict", QVariantMap{}},
        {"bytes", QByteArray("\x00\x01\xff binary", 11)},
        {"emptyString", QString("")},
        {"when", QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 678), Qt::UTC)},
    };
}
} // namespace

TEST(UserDefaults, EveryTypeRoundTripsExactlyAcrossARestart)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/settings.json";
    const QVariantMap values = sampleValues();
    {
        // The inner scope destroys this store before the next one opens the file, which stands for
        // the restart. Setters take the value first and the key second; with two strings a swap
        // would still compile.
        UserDefaults d(path);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            ASSERT_TRUE(d.setObject(it.value(), it.key())) << it.key().toStdString();
    }
    UserDefaults again(path);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QVariant got = again.objectForKey(it.key());
        if (it.value().typeId() == QMetaType::QStringList) // arrays read back as QVariantList
            EXPECT_EQ(got.toStringList(), it.value().toStringList());
        else
            EXPECT_EQ(got, it.value()) << it.key().toStdString() << " got " << got.toString().toStdString();
    }
    // Types are kept, not only values that compare equal.
    EXPECT_EQ(again.objectForKey("ratio").typeId(), QMetaType::Double);
    // A QVariant holding the int 2 compares equal to one holding 2.0, so the loop above would not
    // notice a double that came back as an integer.
    EXPECT_EQ(again.objectForKey("wholeDouble").typeId(), QMetaType::Double);
    EXPECT_EQ(again.objectForKey("TandelMaxImageSize").typeId(), QMetaType::Int);
    EXPECT_EQ(again.objectForKey("big").typeId(), QMetaType::LongLong);
    EXPECT_EQ(again.objectForKey("InsertNewAtEndFlag").typeId(), QMetaType::Bool);
    EXPECT_EQ(again.objectForKey("bytes").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(again.objectForKey("emptyString").typeId(), QMetaType::QString);
    EXPECT_EQ(again.dictionaryForKey("dict").value("@odd"), 1);
    EXPECT_EQ(again.stringArrayForKey("names"), (QStringList{"one", "", "three"}));
    // Equal sizes show that the store put no entries of its own among the values.
    EXPECT_EQ(again.dictionaryRepresentation().size(), values.size());
}

TEST(UserDefaults, SpecialDoublesSurvive)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    {
        UserDefaults d(path);
        // JSON has no number for infinity or NaN, so these two need a form of their own in the
        // file.
        d.setDouble(std::numeric_limits<double>::infinity(), "inf");
        d.setDouble(std::numeric_limits<double>::quiet_NaN(), "nan");
    }
    UserDefaults d(path);
    EXPECT_TRUE(std::isinf(d.doubleForKey("inf")));
    // NaN is not equal even to itself, so it can only be recognised with isnan.
    EXPECT_TRUE(std::isnan(d.doubleForKey("nan")));
}

TEST(UserDefaults, RegisteredDefaultsAnswerButAreNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    UserDefaults d(path);
    d.registerDefaults({{"imageCompression", 80}, {"TandelImageType", "PNG"}});
    EXPECT_EQ(d.integerForKey("imageCompression"), 80);
    // The registered value answers the reader, but it does not count as stored.
    EXPECT_FALSE(d.hasStoredValue("imageCompression"));
    d.setString("JPG", "TandelImageType");
    EXPECT_EQ(d.stringForKey("TandelImageType"), "JPG");
    // Removing the stored value uncovers the registered one again: JPG goes and PNG answers.
    d.removeObjectForKey("TandelImageType");
    EXPECT_EQ(d.stringForKey("TandelImageType"), "PNG");
    // A write made while defaults are registered would carry them into the file if the store mixed
    // them with its stored values.
    d.setBool(true, "x");
    // Nothing is registered with this instance, so whatever it answers was read from the file.
    UserDefaults fresh(path);
    EXPECT_FALSE(fresh.objectForKey("imageCompression").isValid());
    EXPECT_FALSE(fresh.hasStoredValue("TandelImageType"));
    EXPECT_TRUE(fresh.boolForKey("x"));
    const QByteArray file = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_FALSE(file.contains("imageCompression"));
}

TEST(UserDefaults, TypedReadersConvertLikeTheSettingsReaders)
{
    QTemporaryDir dir;
    UserDefaults d(dir.path() + "/s.json");
    // One stored value with what each typed reader must make of it. Text is read as far as it is a
    // number, so "12px" gives 12, and fractions are cut towards zero: "-3.75" gives -3 and 2.9
    // gives 2. "YES" is true although its integer is 0. A missing value or a list gives the empty
    // answer of each type.
    struct Case { QVariant value; QString str; qint64 integer; double dbl; bool flag; };
    const QList<Case> cases = {
        {QVariant(), "", 0, 0.0, false},
        {"12px", "12px", 12, 12.0, true},
        {"YES", "YES", 0, 0.0, true},
        {"no", "no", 0, 0.0, false},
        {"0", "0", 0, 0.0, false},
        {"-3.75", "-3.75", -3, -3.75, true},
        {42, "42", 42, 42.0, true},
        {2.9, "2.9", 2, 2.9, true},
        {true, "1", 1, 1.0, true},
        {QVariantList{1}, "", 0, 0.0, false},
    };
    for (const Case &c : cases) {
        d.setObject(c.value, "k");
        // Used only in failure messages; it is blank for the missing value and for the list.
        const std::string label = c.value.toString().toStdString();
        EXPECT_EQ(d.stringForKey("k"), c.str) << label;
        EXPECT_EQ(d.integerForKey("k"), c.integer) << label;
        EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.dbl) << label;
        EXPECT_EQ(d.boolForKey("k"), c.flag) << label;
    }
    d.setString("text", "s");
    // Text read as another kind gives an empty result; it is not wrapped in a list or turned into
    // bytes.
    EXPECT_TRUE(d.arrayForKey("s").isEmpty());
    EXPECT_TRUE(d.dictionaryForKey("s").isEmpty());
    EXPECT_TRUE(d.dataForKey("s").isEmpty());
    d.setArray({1, "x"}, "mixed");
    // One element that is not a string empties the whole string array, while arrayForKey still
    // returns both elements.
    EXPECT_TRUE(d.stringArrayForKey("mixed").isEmpty());
    EXPECT_EQ(d.arrayForKey("mixed").size(), 2);
}

TEST(UserDefaults, UnstorableValueIsRefusedAndNothingChanges)
{
    QTemporaryDir dir;
    UserDefaults d(dir.path() + "/s.json");
    d.setInteger(1, "k");
    // QVariant can hold a QSize, but the store has no form for it. The refusal must leave the
    // earlier 1 in place.
    EXPECT_FALSE(d.setObject(QVariant::fromValue(QSize(1, 2)), "k"));
    EXPECT_EQ(d.integerForKey("k"), 1);
    // The check reaches into containers: one unstorable element refuses the whole list.
    EXPECT_FALSE(d.setObject(QVariantList{QVariant::fromValue(QSize(1, 2))}, "list"));
    EXPECT_FALSE(d.hasStoredValue("list"));
}

TEST(UserDefaults, UnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut off in the middle of an object. The scope then closes the file, so the text is on
        // disk before the store opens it.
        f.write("{\"half\": ");
    }
    UserDefaults d(path);
    // A damaged file does not stop the store from opening: it reports an error and starts with no
    // values.
    EXPECT_FALSE(d.lastError().isEmpty());
    EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
    d.setInteger(3, "n");
    // The pattern leaves the ending of the name open. Exactly one such file may appear, holding
    // the old bytes unchanged.
    const QStringList aside = QDir(dir.path()).entryList({"s.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.path() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"half\": "));
    EXPECT_EQ(UserDefaults(path).integerForKey("n"), 3);
}

TEST(UserDefaults, WriteFailureIsReportedAndValueKeptForLaterWrite)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ro";
    QDir().mkpath(folder);
    const QString path = folder + "/s.json";
    UserDefaults d(path);
    // A file in place of the folder makes writing impossible even for root.
    d.setStoragePath(dir.path() + "/blocker/s.json");
    // The path was set while nothing had this name. The plain file now takes the place where the
    // store would need a folder.
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The result says whether the value reached the file, not whether it was accepted: the store
    // answers 7 from memory although the call returned false.
    EXPECT_FALSE(d.setInteger(7, "n"));
    EXPECT_FALSE(d.lastError().isEmpty());
    EXPECT_EQ(d.integerForKey("n"), 7);
    EXPECT_FALSE(d.synchronize());
    QFile::remove(dir.path() + "/blocker");
    // With the obstacle gone, synchronize creates the folder and writes the value still waiting in
    // memory.
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(dir.path() + "/blocker/s.json").integerForKey("n"), 7);
}

// Every write replaces the file, so a new inode says it was written.
static ino_t fileInode(const QString &path)
{
    // Zero stands for a file that cannot be examined, so callers check that their first number is
    // not zero before they compare.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
}

// Setting what the file already holds writes nothing; any change, or a value
// that has not reached the file yet, is written.
TEST(UserDefaults, TheSameValueAgainLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    auto inode = [&path] { return fileInode(path); };
    UserDefaults d(path);
    ASSERT_TRUE(d.setInteger(2, "RetinaFlag"));
    ASSERT_TRUE(d.setString("PNG", "ImageType"));
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    int changes = 0;
    // Connected after the first two sets, so only the later ones are counted.
    QObject::connect(&d, &UserDefaults::valueChanged, [&changes] { ++changes; });
    EXPECT_TRUE(d.setInteger(2, "RetinaFlag"));
    EXPECT_TRUE(d.setString("PNG", "ImageType"));
    EXPECT_TRUE(UserDefaults(path).setInteger(2, "RetinaFlag"));
    EXPECT_EQ(inode(), written);
    // The signal tells of a set, not of a write: both repeated sets through d emit it although the
    // file was left alone. The temporary store is another object, so its set is not counted.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(d.setInteger(3, "RetinaFlag"));
    EXPECT_NE(inode(), written);
    EXPECT_EQ(UserDefaults(path).integerForKey("RetinaFlag"), 3);
    EXPECT_EQ(UserDefaults(path).stringForKey("ImageType"), "PNG");

    // A value that failed to reach the file is written with the next set,
    // even the same one.
    const QString blocked = dir.path() + "/blocker/s.json";
    d.setStoragePath(blocked);
    QFile blocker(dir.path() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(d.setInteger(4, "RetinaFlag"));
    QFile::remove(dir.path() + "/blocker");
    // The store already holds 4 in memory from the failed set, so comparing with memory alone
    // would skip this write and leave the file without it.
    EXPECT_TRUE(d.setInteger(4, "RetinaFlag"));
    EXPECT_EQ(UserDefaults(blocked).integerForKey("RetinaFlag"), 4);
}

// A start stores its defaults together: one write of the file holds them
// all, the same values again write nothing, and a value that cannot be
// stored changes nothing at all.
TEST(UserDefaults, SeveralValuesAreStoredInOneWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    auto inode = [&path] { return fileInode(path); };
    UserDefaults d(path);
    // Gives the invalid QVariant in the batch below a stored value to remove.
    ASSERT_TRUE(d.setString("old", "Gone"));
    QStringList changed;
    QObject::connect(&d, &UserDefaults::valueChanged, [&changed](const QString &key) { changed << key; });
    const QVariantMap values{{"TandelMaxImageSize", 5000}, {"TandelImageType", "PNG"}, {"TandelRetinaFlag", 1},
                             {"Gone", QVariant()}};
    ASSERT_TRUE(d.setObjects(values));
    // Sorted because the test does not depend on the order in which the signals arrive.
    changed.sort();
    // One signal for each key, the removed one included.
    EXPECT_EQ(changed, (QStringList{"Gone", "TandelImageType", "TandelMaxImageSize", "TandelRetinaFlag"}));
    const UserDefaults reread(path);
    EXPECT_EQ(reread.integerForKey("TandelMaxImageSize"), 5000);
    EXPECT_EQ(reread.stringForKey("TandelImageType"), "PNG");
    EXPECT_EQ(reread.integerForKey("TandelRetinaFlag"), 1);
    EXPECT_FALSE(reread.hasStoredValue("Gone"));

    const ino_t written = inode();
    // The batch still asks for the removal of Gone, and removing what is already absent is no
    // change either.
    EXPECT_TRUE(d.setObjects(values));
    EXPECT_EQ(inode(), written);

    // The map is ordered by key and "TandelImageType" sorts before "odd", so a store that applied
    // values one by one would have taken JPG before it met the refused one. All values must be
    // checked before the first is applied.
    EXPECT_FALSE(d.setObjects({{"TandelImageType", "JPG"}, {"odd", QVariant::fromValue(QSize(1, 2))}}));
    EXPECT_EQ(d.stringForKey("TandelImageType"), "PNG");
    EXPECT_EQ(inode(), written);
}

TEST(UserDefaults, StandardStoreLivesUnderTheConfigFolderAndCanBeRedirected)
{
    const QString def = UserDefaults::defaultStoragePath();
    // Needs XDG_CONFIG_HOME to be set for the test run, as the expected folder is built from it.
    EXPECT_TRUE(def.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zib/")) << def.toStdString();
    EXPECT_TRUE(def.endsWith(".json"));
    QTemporaryDir dir;
    // The local name does not get in the way of the namespace, because lookup of a name before ::
    // skips variables.
    UserDefaults &std = UserDefaults::standard();
    const QString saved = std.storagePath();
    std.setStoragePath(dir.path() + "/std.json");
    std.setString("v", "k");
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/std.json"));
    std.setStoragePath(saved);
    // Back on its former file, the store must not bring along the value that was set while it
    // pointed elsewhere.
    EXPECT_NE(std.stringForKey("k"), "v");
}

TEST(UserDefaults, ConcurrentWritersLoseNothing)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    UserDefaults d(path);
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The store is
        // captured by reference and outlives the threads, which are all waited for below.
        threads.append(QThread::create([&d, t] {
            for (int i = 0; i < 25; ++i)
                d.setInteger(i, QString("t%1_%2").arg(t).arg(i));
        }));
        threads.last()->start();
    }
    for (QThread *t : threads) {
        // A QThread must have finished before it is deleted.
        t->wait();
        delete t;
    }
    UserDefaults again(path);
    // Four threads with 25 keys each, none shared, make 100 entries, from t0_0 to t3_24. A write
    // that dropped another thread's key would leave fewer in the file.
    EXPECT_EQ(again.dictionaryRepresentation().size(), 100);
    EXPECT_EQ(again.integerForKey("t3_24"), 24);
}

// Two stores of one file, as two instances of an edition keep it: each
// writes only what it changed over what the file holds now, so neither
// undoes the other's change, and each then has the other's values.
TEST(UserDefaults, TwoStoresOfOneFileKeepEachOthersChanges)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    ASSERT_TRUE(UserDefaults(path).setObjects({{"mailName", "Ann"}, {"mailSMTPServer", ""}, {"gone", 1}, {"kept", 2}}));
    // Both stores read the file before either changes it, so a still remembers Ann and gone while
    // b writes. When a then sets Ann again, that equals what it had read, and only the mail server
    // counts as its change. The file ends with b's name and a's server.
    UserDefaults a(path);
    UserDefaults b(path);
    ASSERT_TRUE(b.setString("BeeSender", "mailName"));
    ASSERT_TRUE(b.removeObjectForKey("gone"));
    // A never saw them; what it sets again as it knows it is no change of its own.
    ASSERT_TRUE(a.setObjects({{"mailName", "Ann"}, {"mailSMTPServer", "smtp.x.test"}}));
    ASSERT_TRUE(a.setInteger(2, "kept"));
    UserDefaults file(path);
    EXPECT_EQ(file.stringForKey("mailName"), "BeeSender");
    EXPECT_EQ(file.stringForKey("mailSMTPServer"), "smtp.x.test");
    EXPECT_FALSE(file.hasStoredValue("gone"));
    EXPECT_EQ(file.integerForKey("kept"), 2);
    EXPECT_EQ(a.stringForKey("mailName"), "BeeSender") << "the store did not take the file's values";
    // B's next change keeps A's.
    ASSERT_TRUE(b.setString("b@x.test", "mailAddress"));
    EXPECT_EQ(UserDefaults(path).stringForKey("mailSMTPServer"), "smtp.x.test");
    // A value set later wins, from either store.
    ASSERT_TRUE(b.setString("Bee Two", "mailName"));
    // Differs from the name that a took over with its last write, so unlike the repeated Ann above
    // it counts as a change and replaces Bee Two.
    ASSERT_TRUE(a.setString("Ann Again", "mailName"));
    EXPECT_EQ(UserDefaults(path).stringForKey("mailName"), "Ann Again");
}

// A file damaged while the store is open (by another program, a full
// disk): the next change keeps it aside as it was and writes the store's
// own values, never a file of that change alone.
TEST(UserDefaults, AFileDamagedWhileOpenIsKeptAsideAndTheStoresValuesStay)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    ASSERT_TRUE(UserDefaults(path).setObjects({{"x", 1}, {"y", "two"}}));
    // Loads x and y into memory before the file is damaged; they are what the store can write
    // back.
    UserDefaults d(path);
    {
        QFile f(path);
        // Opening for writing empties the file, so only the broken text below is left in it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"x\": ");
    }
    ASSERT_TRUE(d.setInteger(3, "z"));
    const QStringList aside = QDir(dir.path()).entryList({"s.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.path() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"x\": "));
    const UserDefaults again(path);
    EXPECT_EQ(again.integerForKey("x"), 1);
    EXPECT_EQ(again.stringForKey("y"), "two");
    EXPECT_EQ(again.integerForKey("z"), 3);
}

// Processes writing one file at the same moment, each its own keys: the
// file's lock lets one write at a time, and every key is there afterwards.
TEST(UserDefaults, ProcessesWritingOneFileAtOnceLoseNoKey)
{
    const QByteArray child = qgetenv("ZIB_TEST_SETTINGS_WRITER");
    // The test starts its own program again as the writers. A set variable marks such a child,
    // which writes its keys and returns before it could start children of its own. The value holds
    // the path and the key prefix, separated by a newline.
    if (!child.isEmpty()) {
        const QList<QByteArray> parts = child.split('\n');
        UserDefaults d(QString::fromUtf8(parts.value(0)));
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(d.setInteger(i, QStringLiteral("%1_%2").arg(QString::fromUtf8(parts.value(1))).arg(i)));
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.json";
    QList<std::shared_ptr<QProcess>> writers;
    for (const char *name : {"a", "b", "c"}) {
        auto p = std::make_shared<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZIB_TEST_SETTINGS_WRITER", path + "\n" + name);
        p->setProcessEnvironment(env);
        // The filter repeats this test's name and must change with it, or the children would run
        // no test and write nothing. All three are started before the first wait, so that their
        // writes overlap.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=UserDefaults.ProcessesWritingOneFileAtOnceLoseNoKey"});
        writers << p;
    }
    for (const auto &p : writers) {
        ASSERT_TRUE(p->waitForFinished(20000));
        // A failed assertion in a child makes its test run exit with a code other than 0, and its
        // output is then shown here.
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    const QVariantMap all = UserDefaults(path).dictionaryRepresentation();
    // Three writers with 40 keys each, from a_0 to c_39.
    EXPECT_EQ(all.size(), 120);
    for (const char *name : {"a", "b", "c"})
        EXPECT_EQ(all.value(QStringLiteral("%1_39").arg(QLatin1String(name))).toInt(), 39) << name;
}
