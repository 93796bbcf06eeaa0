#pragma once
// A website of pages with pictures, saved by our own page code and opened
// in a real document window, with the publishing settings pointed at
// loopback peers.
#include "../publish/PublishPeers.h"
#include "../sitewindow/SiteWindowTestSupport.h"
#include "../peers/HttpPeer.h"

#include "model/SKTImage.h"
#include "pagefile/PageFileSave.h"
#include "platform/FilePanel.h"
#include "platform/SecretStore.h"
#include "publish/TransferSettings.h"
#include "window/site/PublishCommands.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

namespace exporttest {

inline QImage noisy(int w, int h, quint32 start)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(start);
    for (int y = 0; y < h; ++y)
        rng.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), w);
    return image;
}

inline std::shared_ptr<SKTImage> picture(const QString &name, const QImage &pixels, const QRectF &bounds)
{
    auto image = std::make_shared<SKTImage>();
    image->setInputImage(pixels);
    image->set_contents(pixels);
    image->setBounds(bounds);
    image->setImageName(name);
    image->setImageType(QStringLiteral("PNG"));
    image->setSelectable(true);
    image->setSlideShowNumber(-99);
    image->setGalleryNumber(-99);
    return image;
}

// Runs the helper chromium with the flags a root, offline machine needs.
inline testsupport::ProcessResult chromiumDom(const QString &url, const QString &scratch)
{
    const QString profile = scratch + QStringLiteral("/chromium-profile");
    QDir(profile).removeRecursively();
    QDir().mkpath(profile);
    return testsupport::run(QStringLiteral("chromium"),
                            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                             QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + profile,
                             QStringLiteral("--virtual-time-budget=3000"), QStringLiteral("--dump-dom"), url},
                            90000);
}

class ExportWindowTest : public sitewindowtest::SiteWindowTest
{
protected:
    void SetUp() override
    {
        SiteWindowTest::SetUp();
        SecretStore::standard().setStoragePath(root + QStringLiteral("/secrets/secrets.json"));
        ftpRoot = root + QStringLiteral("/ftproot");
        QDir().mkpath(ftpRoot + QStringLiteral("/www"));
        FilePanel::clearRecorded();
    }

    // A page document of the site with one picture and a line of text.
    QString picturePage(const QString &name, const QString &text, quint32 noiseBase, const QString &encoding = {},
                        bool background = false)
    {
        SKTDocument doc;
        sitetest::fillPage(doc, name, name, text);
        if (background) {
            doc.setBackgroundImage(noisy(32, 32, noiseBase + 100));
            doc.setBackgroundImageType(QStringLiteral("PNG"));
            doc.setBackgroundImageFlag(1);
        }
        // Larger than twice its box, so the page's retina copy stays smaller than the original and is kept.
        doc.insertGraphic(picture(QStringLiteral("image1"), noisy(180, 120, noiseBase), QRectF(20, 60, 60, 40)), 0);
        if (!encoding.isEmpty())
            doc.setEncodingType(encoding);
        const QString path = site + u'/' + name + QStringLiteral(".varudid");
        QString error;
        EXPECT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
        return path;
    }

    void useFtp(int port, const QString &baseUrl)
    {
        TransferSettings s;
        s.setValue(TransferKeys::connectiontype, QStringLiteral("FTP"));
        s.setValue(TransferKeys::server, QStringLiteral("127.0.0.1"));
        s.setValue(TransferKeys::portnumber, QString::number(port));
        s.setValue(TransferKeys::username, QStringLiteral("pub"));
        s.setValue(TransferKeys::remotepath, QStringLiteral("www"));
        s.setValue(TransferKeys::connectionmode, QStringLiteral("Passive"));
        s.setValue(TransferKeys::baseurl, baseUrl);
        ASSERT_TRUE(s.setPassword(QStringLiteral("secret pw")));
    }

    PublishCommands *commands() const { return window->publishCommands(); }

    // Triggers a command by its action name, as its menu item does.
    void trigger(const char *selector)
    {
        QAction *a = window->actionForSelector(QString::fromLatin1(selector));
        ASSERT_TRUE(a) << selector;
        window->validateActions();
        ASSERT_TRUE(a->isEnabled()) << selector;
        a->trigger();
    }

    // Upload Documents with `files` chosen and the upload confirmed;
    // `atTheEnd` answers the alert the run ends with.
    void uploadChosenFiles(const QStringList &files, int atTheEnd)
    {
        Alert::clearRecorded();
        FilePanel::queueAnswer(files);
        Alert::queueResponse(Alert::FirstButton); // Confirm Upload: Proceed
        Alert::queueResponse(atTheEnd);
        trigger("selectDocumentsToUpload:");
    }

    // Waits for the end of the run that the last command started.
    bool waitForUpload(bool *success, int timeoutMs = 120000)
    {
        bool ended = false;
        QEventLoop loop;
        auto c = QObject::connect(commands(), &PublishCommands::uploadEnded, &loop, [&](bool ok) {
            ended = true;
            *success = ok;
            loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (commands()->isUploading())
            loop.exec();
        QObject::disconnect(c);
        return ended;
    }

    QStringList alertTitles() const
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }

    QString ftpRoot;
};

} // namespace exporttest
