// Forty camera photos of 4000 x 3000 inserted into one page by a script over
// the session bus and saved, in the web designer and in an edition that
// skips the background image save: the running program's peak resident
// memory stays within what a laptop spares, and the saved page holds every
// photo when it is opened again.
#include "AppTestSupport.h"
#include "MadePhoto.h"
#include "SessionBusPeer.h"
#include "../e2e/PeakMemory.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "pagefile/PageFileRead.h"
#include "platform/Bundle.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>

namespace {

constexpr int kPhotos = 40;
constexpr int kDistinct = 4;
// 600 MB.
constexpr double kPeakLimitMiB = 600e6 / (1 << 20);

struct Edition
{
    const char *name;
    const char *extension;
};

std::string editionTestName(const ::testing::TestParamInfo<Edition> &info)
{
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

class ScriptedPhotoMemory : public apptest::AppTest, public ::testing::WithParamInterface<Edition>
{
protected:
    void TearDown() override
    {
        for (QProcess *p : {&app, &busPeer.process}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(testsupport::scaledMs(10000));
            }
        }
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        AppTest::TearDown();
    }

    using Reply = apptest::SessionBusPeer::Reply;
    Reply call(const QString &path, const QString &method, const QStringList &arguments = {})
    {
        return apptest::SessionBusPeer::call(env, destination, path, method, arguments);
    }
    QString page(const QString &method, const QStringList &arguments = {})
    {
        const Reply r = call(QStringLiteral("/documents/1"), QStringLiteral("org.zib.Document.") + method, arguments);
        EXPECT_EQ(r.exitCode, 0) << method.toStdString() << ": " << r.err.toStdString();
        return r.out;
    }

    // Starts the program on `file` and waits until it answers on the bus;
    // empty, or why not.
    QString start(const QString &file)
    {
        app.setProcessEnvironment(env);
        app.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zib"),
                  {QStringLiteral("--edition"), QString::fromLatin1(GetParam().name), file});
        return apptest::SessionBusPeer::waitForFirstPage(env, destination, app);
    }

    void stop()
    {
        app.terminate();
        if (!app.waitForFinished(testsupport::scaledMs(20000)))
            app.kill();
        app.waitForFinished(testsupport::scaledMs(5000));
    }

    apptest::SessionBusPeer busPeer;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString destination;
};

TEST_P(ScriptedPhotoMemory, FortyCameraPhotosInsertedAndSavedStayWithinSixHundredMegabytes)
{
    ZIB_REQUIRE_PROGRAM("dbus-daemon");
    ZIB_REQUIRE_PROGRAM("gdbus");
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString edition = QString::fromLatin1(GetParam().name);
    Bundle::setDisplayName(edition);
    destination = Bundle::identifier();
    const QString photos = root + QStringLiteral("/Camera");
    QDir().mkpath(photos);
    // A few distinct photos, copied: each insert reads its own file.
    QStringList paths;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = photos + QStringLiteral("/IMG_%1.jpg").arg(5000 + i);
        if (i < kDistinct)
            ASSERT_TRUE(writeCameraPhoto(path, i + 1));
        else
            ASSERT_TRUE(QFile::copy(paths.at(i % kDistinct), path));
        paths << path;
    }
    ASSERT_GT(QFileInfo(paths.first()).size(), 500 * 1000) << "photos of a camera's grain";

    const QString address = busPeer.start(root);
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString file = templatePackage(root + QStringLiteral("/docs"), QStringLiteral("Photos"), {200, 150}, Qt::white,
                                         QString::fromLatin1(GetParam().extension));
    QString why = start(file);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    QElapsedTimer phase;
    phase.start();
    // Each at 400 x 300 points, in rows of four.
    for (int i = 0; i < kPhotos; ++i)
        ASSERT_EQ(page(QStringLiteral("Insert"),
                       {QStringLiteral("images"), QString::number(i),
                        QStringLiteral("{'bounds': <[%1.0, %2.0, 400.0, 300.0]>, 'imageName': <'%3'>}")
                            .arg(i % 4 * 410)
                            .arg(i / 4 * 310)
                            .arg(paths.at(i))}),
                  QStringLiteral("(%1,)").arg(i))
            << i;
    const qint64 inserted = phase.restart();
    page(QStringLiteral("Save"));
    const qint64 saved = phase.restart();
    const double peak = e2e::peakResidentMiB(app.processId());
    stop();
    RecordProperty("peak_resident_MiB", QString::number(peak, 'f', 1).toStdString());
    std::printf("%s: peak resident memory of 40 scripted photos and a save: %.1f MiB (inserts %lld ms, save %lld ms)\n",
                GetParam().name, peak, inserted, saved);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, kPeakLimitMiB);

    // Opened again by a fresh program: every photo on the page.
    why = start(file);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    EXPECT_EQ(page(QStringLiteral("Count"), {QStringLiteral("images")}), QStringLiteral("(%1,)").arg(kPhotos));
    stop();

    // The package holds each photo's file as it was, also where the edition
    // writes no other copies of its pictures, and the page reads every one.
    DataCentre::initializeEditionData();
    const auto listing = sitetest::runIn(root, QStringLiteral("unzip"), {QStringLiteral("-l"), file});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.constData();
    EXPECT_EQ(QString::fromUtf8(listing.out).count(QRegularExpression(QStringLiteral("image\\d+o\\.JPG"))), kPhotos)
        << listing.out.constData();
    SKTDocument reread;
    QString error;
    ASSERT_TRUE(PageFileRead(reread).readFromURL(file, &error)) << error.toStdString();
    const SKTGraphicList images = reread.images();
    ASSERT_EQ(images.size(), kPhotos);
    for (const SKTGraphicPtr &g : images) {
        const auto image = std::dynamic_pointer_cast<SKTImage>(g);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bounds().size(), QSizeF(400, 300));
        EXPECT_FALSE(image->contents().isNull()) << image->imageName().toStdString();
        EXPECT_EQ(image->fullPictureSize(), QSize(4000, 3000)) << image->imageName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ScriptedPhotoMemory,
                         ::testing::Values(Edition{"HTML Zib Pro", "varudid"}, Edition{"Hierra Pro", "pressvane"}),
                         editionTestName);

} // namespace
