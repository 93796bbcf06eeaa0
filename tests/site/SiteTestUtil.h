/*
 * Builds page sources and zip packages under a temporary folder and gives each test a SiteSession
 * pointed at them. fillPage describes a page with one text object, and pageText turns such a page
 * into source, which classicPackage and responsivePackage stage with images and pack. savedPackage
 * sends the filled document through PageFileSave instead, and makeStale alters a finished package.
 * The packing helpers need the paths that SetUp fills in, and those that stage files share one
 * counter that keeps their folders apart.
 */
#pragma once
// Helpers of the site tests: an edition set-up, page packages made with the
// real `zip`, and a temporary home per test.
#include "TestSupport.h"
#include "../pagefile/PageFileTestUtil.h"
#include "edition/EditionSettings.h"
#include "htmlgen/ObjectWriters.h"
#include "htmlgen/PageGenerator.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageMarkers.h"
#include "model/PageTextFile.h"
#include "platform/Alert.h"
#include "platform/UserDefaults.h"
#include "site/SiteSession.h"

#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace sitetest {

using pagefiletest::put;
using pagefiletest::runIn;

inline QImage pixels(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is what gives it defined content.
    img.fill(colour);
    return img;
}

inline QByteArray sha(const QString &path)
{
    // Hashes the whole file, so two equal strings mean that the file's bytes did not change.
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256).toHex();
}

// A page with one text object.
inline void fillPage(SKTDocument &doc, const QString &name, const QString &title, const QString &text,
                     int useBaseTemplate = 0, const QString &type = QStringLiteral("html"))
{
    // Works on the caller's document in place and adds to it, so pass a fresh one; a second call
    // would insert a second text object.
    doc.setUseBaseTemplateFlag(useBaseTemplate);
    doc.setPageFileExtension(type);
    doc.setPageName(name);
    doc.setPageOfficialName(title);
    auto t = std::make_shared<SKTText>();
    t->setTemplateName(name);
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    t->setBounds(QRectF(10, 10, 300, 30));
    t->setFontFamily(QStringLiteral("DejaVu Sans"));
    t->setFontSize(15);
    t->setTextHexColorString(QStringLiteral("333333"));
    t->setBackgroundHexColorString(QStringLiteral("CLEAR0"));
    t->setBorderHexColorString(QStringLiteral("000000"));
    t->setLinkType(QStringLiteral("text"));
    t->setTextLineBreakType(QStringLiteral("Add Line Breaks"));
    doc.insertGraphic(t, 0);
}

// A page text as the generator writes it.
inline QString pageText(const QString &name, const QString &title, const QString &text = QStringLiteral("Hello"),
                        int useBaseTemplate = 0, const QString &type = QStringLiteral("html"),
                        const QString &publishExt = QString())
{
    SKTDocument doc;
    fillPage(doc, name, title, text, useBaseTemplate, type);
    doc.setPublishExt(publishExt);
    // These inputs are fixed, so callers vary the page through the document and not through the
    // generator's settings.
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    in.cleanUpPageFolder = false;
    return PageGenerator::generateSourceCode(doc, name, false, false, in);
}

// googletest makes a new fixture object for each test, so session, paths and counter start afresh.
// A derived fixture that overrides SetUp or TearDown must call these too.
class SiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied before the edition helper below changes the settings; a later copy would make
        // TearDown restore the test's own values.
        m_saved = EditionSettings::shared();
        root = m_temp.path();
        m_home.use(root + QStringLiteral("/home"));
        // Read before the next line replaces it, because TearDown needs the earlier path.
        m_savedDefaults = UserDefaults::standard().storagePath();
        UserDefaults::standard().setStoragePath(root + QStringLiteral("/home/defaults"));
        EditionSettings &e = pagefiletest::usePageDocumentEdition(root + QStringLiteral("/work"));
        e.legacyPageDocumentExtension = QString();
        e.baseTemplateFileName = QStringLiteral("basetemplate.varudid");
        e.pageNamePrefix = QStringLiteral("page");
        // The large-site listing test switches this on itself before it writes its order.index.
        e.orderedPages = false;
        e.labelTemplatePages = false;
        e.regenerateAllPages = false;
        e.profilePopoverEnabled = false;
        e.dragAndDropEditor = false;
        e.noReceivedPagesFolder = false;
        e.templateFolderName = QStringLiteral("templates");
        // mkpath also makes missing parent folders, so this works whether or not the work folder
        // exists yet.
        QDir().mkpath(root + QStringLiteral("/work/0000Received_Pages"));
        // The space in the name makes zip and unzip handle such a path in the tests that pack into
        // the site.
        site = root + QStringLiteral("/My Site");
        QDir().mkpath(site);
        Alert::setResponder(Alert::defaultTestResponder());
        // The record outlives a single test, so alerts left by an earlier one must not count here.
        Alert::clearRecorded();
        session.openWebsiteFolderPath = site;
    }
    void TearDown() override
    {
        // Assigns into the shared object instead of replacing it, so references to it stay valid.
        EditionSettings::shared() = m_saved;
        // Later tests of this process keep their own home and settings.
        m_home.restore();
        UserDefaults::standard().setStoragePath(m_savedDefaults);
    }

    // A classic package `<docName>` in `folder` (the site by default)
    // holding the page `inner`.<type> with thumbnails of `colour` and one
    // picture, packed by the real `zip`.
    QString classicPackage(const QString &docName, const QString &inner, const QString &title, QColor colour,
                           const QString &folder = QString(), const QString &extraLines = QString(),
                           int useBaseTemplate = 0, const QString &publishExt = QString())
    {
        // A new folder per call matters because the whole folder is packed: files left by an
        // earlier package would end up in this one.
        const QString staging = root + QStringLiteral("/staging-%1").arg(++m_counter);
        QDir().mkpath(staging);
        // The document's extension picks the page type: "a.drovikforms" with inner "form" holds
        // form.php, while "a.varudid" would hold form.html.
        const QString type = docName.endsWith(QLatin1String(".drovikforms")) ? QStringLiteral("php") : QStringLiteral("html");
        EXPECT_TRUE(PageTextFile::writeNew(staging + u'/' + inner + u'.' + type, pageText(inner, title, QStringLiteral("Hello"), useBaseTemplate, type, publishExt) + extraLines));
        EXPECT_TRUE(pixels(100, 80, colour).save(staging + u'/' + inner + QStringLiteral(".png")));
        // Twice the 100 by 80 of the plain thumbnail in both directions.
        EXPECT_TRUE(pixels(200, 160, colour).save(staging + u'/' + inner + QStringLiteral("@2x.png")));
        EXPECT_TRUE(pixels(30, 20, colour).save(staging + QStringLiteral("/image1.PNG")));
        const QString archive = (folder.isEmpty() ? site : folder) + u'/' + docName;
        // zip adds to an archive that already exists, so old entries would survive without this.
        // When there is no such file, remove just returns false.
        QFile::remove(archive);
        // Run inside the staging folder with "." so that entry names are relative to it. Give
        // docName an extension, since zip appends .zip to a name without one and the returned path
        // would then be wrong.
        const auto r = runIn(staging, QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return archive;
    }

    // A responsive package: "<B>/..." entries beside B.html and B@2x.png.
    QString responsivePackage(const QString &docName, const QString &title)
    {
        // Cuts just the last extension, so "a.b.varudid" gives "a.b".
        const QString B = QFileInfo(docName).completeBaseName();
        const QString staging = root + QStringLiteral("/rstaging-%1").arg(++m_counter);
        const QString text = pageText(B, title);
        put(staging + u'/' + B + u'/' + B + QStringLiteral(".html"), text.toUtf8());
        put(staging + u'/' + B + u'/' + B + QStringLiteral("_body.txt"), "<p>" + B.toUtf8() + "</p>");
        put(staging + u'/' + B + QStringLiteral(".html"), text.toUtf8());
        // QImage::save does not create folders, so this has to follow the puts that write into
        // staging.
        EXPECT_TRUE(pixels(200, 160, Qt::gray).save(staging + u'/' + B + QStringLiteral("@2x.png")));
        const QString archive = site + u'/' + docName;
        // Use a docName that is not yet in the site, as zip would keep the other entries of an
        // existing archive.
        const auto r = runIn(staging, QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), archive, QStringLiteral(".")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return archive;
    }

    // A page document written by our own page save.
    QString savedPackage(const QString &name, const QString &title, int useBaseTemplate = 0)
    {
        SKTDocument doc;
        fillPage(doc, name, title, QStringLiteral("Hello ") + name, useBaseTemplate);
        const QString path = site + u'/' + name + QStringLiteral(".varudid");
        QString error;
        // A failed save is reported but does not stop the helper, so the path comes back either
        // way.
        EXPECT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
        return path;
    }

    // Replaces the page file inside a classic package by its text plus a
    // line our generator does not write, with the real `zip`.
    void makeStale(const QString &package, const QString &pageFileName)
    {
        // With -p, unzip writes the entry's bytes to standard output, where text.out picks them
        // up.
        const auto text = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package, pageFileName});
        // ASSERT returns from this helper only; the calling test goes on unless it checks for a
        // fatal failure.
        ASSERT_EQ(text.exitCode, 0);
        const QString staging = root + QStringLiteral("/stale-%1").arg(++m_counter);
        put(staging + u'/' + pageFileName, text.out + "<!-- written by an older version -->\n");
        // zip replaces the entry of the same name and leaves the others alone. Running in staging
        // keeps that name free of a folder prefix.
        const auto r = runIn(staging, QStringLiteral("zip"), {QStringLiteral("-q"), package, pageFileName});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    QStringList tileNames() const
    {
        // Keeps the order of siteIconArray, so comparing with a list checks the order too.
        QStringList out;
        for (const PageTileInfo &t : session.siteIconArray)
            out << t.pageName;
        return out;
    }

    // Declared first and therefore destroyed last, so the folder still exists while the session
    // and the home are torn down.
    QTemporaryDir m_temp;
    EditionSettings m_saved;
    testsupport::TemporaryHome m_home;
    QString m_savedDefaults;
    QString root;
    QString site;
    SiteSession session;
    int m_counter = 0;
};

} // namespace sitetest
