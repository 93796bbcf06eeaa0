// A site regenerated with its pages spread over several threads gives the
// same files, byte for byte, as one thread working through them in order.
#include "SiteTestUtil.h"

#include "../htmlgen/ResponsiveTestSupport.h"
#include "model/BaseTemplate.h"
#include "model/FreeObjectDefaults.h"
#include "model/PageContext.h"
#include "model/SKTImage.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PageRename.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/ZipArchive.h"
#include "site/SiteDocumentOpener.h"

#include <QDirIterator>

using namespace sitetest;

namespace {

// Every file under `folder` (relative path -> bytes); page documents are
// unpacked, as their archives carry the times they were written.
QMap<QString, QByteArray> contentsOf(const QString &folder, const QString &unpackInto)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (path.endsWith(QLatin1String(".varudid"))) {
            const QString into = unpackInto + u'/' + rel;
            QDir(into).removeRecursively();
            EXPECT_GE(ZipArchive::unzip(path, into), 0) << rel.toStdString();
            QDirIterator inner(into, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (inner.hasNext()) {
                const QString entry = inner.next();
                out.insert(rel + u'!' + QDir(into).relativeFilePath(entry), testsupport::readFile(entry));
            }
        } else {
            out.insert(rel, testsupport::readFile(path));
        }
    }
    return out;
}

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    const auto r = testsupport::run("cp", {"-a", from, to});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// The differing paths of two snapshots.
QStringList differences(const QMap<QString, QByteArray> &a, const QMap<QString, QByteArray> &b)
{
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!b.contains(it.key()) || b.value(it.key()) != it.value())
            out << it.key();
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            out << it.key();
    return out;
}

} // namespace

class SiteParallelRegenerationTest : public SiteTest
{
protected:
    // A picture of `width` x 40 in one colour at (350, 60) on the page `templateName`.
    static std::shared_ptr<SKTImage> picture(const QString &templateName, int width, const QColor &colour,
                                             const QString &name, const QString &type)
    {
        auto image = std::make_shared<SKTImage>();
        giveFreeObjectDefaults(*image, templateName);
        QImage px(width, 40, QImage::Format_ARGB32);
        px.fill(colour);
        image->setInputImage(px);
        image->set_contents(px);
        image->setBounds(QRectF(350, 60, width, 40));
        image->setImageName(name);
        image->setImageType(type);
        image->setBorderHexColorString(QStringLiteral("000000"));
        return image;
    }

    // Page i of a mixed site: text in every page, a table, a picture, a
    // non-ASCII text, the base template beneath, in turn.
    void addPage(int i)
    {
        SKTDocument doc;
        const QString name = QStringLiteral("page%1").arg(i, 2, 10, QLatin1Char('0'));
        fillPage(doc, name, QStringLiteral("Page %1").arg(i), QStringLiteral("Text of page %1").arg(i), i % 3 == 0);
        if (i % 4 == 1) {
            auto table = responsivetest::grid(QStringLiteral("table"), QPointF(20, 80), {90, 120, 60}, {30, 40},
                                              {QStringLiteral("a%1").arg(i), "b & c", "<d>", "e\nf", "g", "h"});
            table->setTemplateName(name);
            doc.insertGraphic(table, 0);
        }
        if (i % 4 == 2) {
            doc.insertGraphic(picture(name, 60 + i, QColor::fromHsv((i * 37) % 360, 200, 220), QStringLiteral("image%1").arg(i),
                                      i % 8 == 2 ? QStringLiteral("JPG") : QStringLiteral("PNG")),
                              0);
        }
        if (i % 4 == 3) {
            auto text = responsivetest::textBox(QRectF(20, 200, 280, 60), QStringLiteral("Grüße, Zoë — № %1").arg(i));
            text->setTemplateName(name);
            doc.insertGraphic(text, 0);
        }
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(site + u'/' + name + QStringLiteral(".varudid"), false, &error)) << error.toStdString();
    }

    // Regenerates every page of the site with `threads` at once; answers
    // the site's files and the SiteWorkFolder's, and the pages rewritten.
    QMap<QString, QByteArray> regenerate(int threads, QStringList *written)
    {
        SiteSession run;
        run.openWebsiteFolderPath = site;
        run.regenerationThreads = threads;
        run.listsOnManyThreads = true;
        run.refreshWebsite();
        {
            SiteDocumentOpener opener(run);
            run.loopThroughPages(1, opener);
            EXPECT_TRUE(opener.failedPages().isEmpty()) << opener.failedPages().join(' ').toStdString();
            *written = opener.writtenPages();
        }
        QMap<QString, QByteArray> files = contentsOf(site, root + QStringLiteral("/unpacked"));
        const QMap<QString, QByteArray> work = contentsOf(run.openWebsiteFolderTempPath, root + QStringLiteral("/unpacked-work"));
        for (auto it = work.cbegin(); it != work.cend(); ++it)
            files.insert(QStringLiteral("work/") + it.key(), it.value());
        return files;
    }
};

TEST_F(SiteParallelRegenerationTest, ClassicPagesOnManyThreadsMatchOneThreadByteForByte)
{
    savedPackage("basetemplate", "Base");
    for (int i = 0; i < 52; ++i)
        addPage(i);
    const QString pristine = root + QStringLiteral("/pristine");
    copyFolder(site, pristine);

    QStringList writtenByOne, writtenByMany;
    const QMap<QString, QByteArray> one = regenerate(1, &writtenByOne);
    // Pages that use the base template take its objects: the run changes them.
    ASSERT_FALSE(writtenByOne.isEmpty());
    copyFolder(pristine, site);
    const QMap<QString, QByteArray> many = regenerate(4, &writtenByMany);

    EXPECT_EQ(writtenByMany, writtenByOne);
    EXPECT_GT(one.size(), 53 * 3);
    EXPECT_EQ(differences(one, many), QStringList());
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

namespace {

// Packs the files of the page document `from` into `to`, each entry with
// the note `notes` gives it (none when missing).
void repackWithNotes(const QString &from, const QString &to, const QString &scratch,
                     const QHash<QString, QByteArray> &notes, const QHash<QString, QByteArray> &replaced = {})
{
    QDir(scratch).removeRecursively();
    ASSERT_GE(ZipArchive::unzip(from, scratch), 0);
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
        put(scratch + u'/' + it.key(), it.value());
    ZipArchive zip;
    ASSERT_TRUE(zip.createNew(to));
    ASSERT_TRUE(zip.appendFolder(scratch));
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        zip.setEntryNote(it.key(), it.value());
    ASSERT_TRUE(zip.writeAndClose()) << zip.lastError().toStdString();
}

} // namespace

// A site of copies of a shipped theme's page: the picture copies its page
// documents were packed with are kept, not made again, and the site comes
// out byte for byte as it does when every copy is made again from its
// picture, on one thread or several.
namespace {

// The page a window in front shows, as the graphics could ask it.
struct FrontWindowPage : PageContext
{
    std::optional<QString> page;
    std::optional<QString> getDocumentPageName() override { return page; }
};

struct FrontWindowCase
{
    const char *front;
    std::optional<QString> page; // none: no window
};

} // namespace

// Pages read on the pool take their base template's objects as objects of
// the page they are read into, whatever page a window in front shows: the
// site comes out the same, the base template's pictures left its own.
TEST_F(SiteParallelRegenerationTest, BaseTemplatePagesOnManyThreadsAreAlikeWhicheverWindowIsInFront)
{
    {
        SKTDocument base;
        fillPage(base, QStringLiteral("basetemplate"), QStringLiteral("Base"), QStringLiteral("Base text"));
        // Masked: the mask is a file of the base template's too.
        const auto logo = picture(QStringLiteral("basetemplate"), 70, QColor(20, 140, 200), QStringLiteral("image10000"),
                                  QStringLiteral("PNG"));
        QImage mask(70, 40, QImage::Format_ARGB32);
        mask.fill(Qt::white);
        logo->setMaskImage(mask);
        base.insertGraphic(logo, 0);
        QString error;
        ASSERT_TRUE(PageFileSave(base).saveThisPage(site + QStringLiteral("/basetemplate.varudid"), false, &error))
            << error.toStdString();
    }
    for (int i : {0, 2, 3, 6})
        addPage(i);
    // As a user gives page02 (which has a picture of its own) the base
    // template: Use Base Template, then a save with the base template's
    // objects beneath. Page03 holds a pasted copy of the base template's
    // picture, its own now.
    {
        SiteSession open;
        open.openWebsiteFolderPath = site;
        open.refreshWebsite();
        for (const char *name : {"page02", "page03"}) {
            SCOPED_TRACE(name);
            SKTDocument page;
            page.setFileURL(site + u'/' + QLatin1String(name) + QStringLiteral(".varudid"));
            QString error;
            ASSERT_TRUE(PageFileRead(page, open.pageReadOptions()).refreshDocument(&error)) << error.toStdString();
            if (page.useBaseTemplateFlag() == 0)
                PageRename::switchBaseTemplate(page, open.pageReadOptions(), {});
            ASSERT_EQ(page.useBaseTemplateFlag(), 1);
            const SKTGraphicList images = page.images();
            const auto logo = std::find_if(images.cbegin(), images.cend(), [](const SKTGraphicPtr &g) {
                return g->templateName() == kBaseTemplateName;
            });
            ASSERT_NE(logo, images.cend());
            if (page.pageName() == QLatin1String("page03")) {
                const auto data = SKTGraphic::pasteboardDataWithGraphics({*logo});
                ASSERT_TRUE(data);
                const auto pasted = SKTGraphic::graphicsWithPasteboardData(*data, nullptr, page.pageName());
                ASSERT_TRUE(pasted && pasted->size() == 1);
                // The paste gives the copy a name of the page's.
                std::static_pointer_cast<SKTImage>(pasted->front())->setImageName(QStringLiteral("image1"));
                page.insertGraphic(pasted->front(), 0);
            }
            page.setDocumentChangedCounter(page.documentChangedCounter() + 1);
            ASSERT_EQ(PageFileSave(page).saveDocument(&error), PageFileSave::SaveOutcome::Saved) << error.toStdString();
        }
    }
    const QString pristine = root + QStringLiteral("/pristine");
    copyFolder(site, pristine);

    const std::vector<FrontWindowCase> cases = {{"no window", std::nullopt},
                                                {"another page", QStringLiteral("page03")},
                                                {"the base template", QStringLiteral("basetemplate")}};
    std::optional<QMap<QString, QByteArray>> first;
    for (const FrontWindowCase &c : cases) {
        SCOPED_TRACE(c.front);
        copyFolder(pristine, site);
        FrontWindowPage front;
        front.page = c.page;
        SKTDocument shown;
        if (c.page)
            shown.attachPageContext(&front);
        QStringList written;
        const QMap<QString, QByteArray> files = regenerate(4, &written);
        ASSERT_FALSE(written.isEmpty());
        if (!first) {
            first = files;
            // The base template's pictures stay the base template's: none is
            // copied into the folder of a page it lies beneath.
            EXPECT_TRUE(files.contains(QStringLiteral("work/basetemplate/image10000o.PNG")));
            EXPECT_TRUE(files.contains(QStringLiteral("work/basetemplate/image10000_mask.png")));
            for (auto it = files.cbegin(); it != files.cend(); ++it) {
                const QString file = it.key().section(u'/', -1).section(u'!', -1);
                EXPECT_FALSE(it.key().startsWith(QLatin1String("work/page00/"))) << it.key().toStdString();
                const bool baseTemplates = it.key().startsWith(QLatin1String("work/basetemplate/"))
                                           || it.key().startsWith(QLatin1String("basetemplate.varudid!"));
                EXPECT_FALSE(!baseTemplates && file.startsWith(QLatin1String("image10000"))) << it.key().toStdString();
            }
            // The pages' own pictures, the pasted copy among them, are in
            // their folders and packages.
            for (const char *own : {"work/page02/image2@2x.JPG", "work/page02/image2o.JPG", "page02.varudid!image2o.JPG",
                                    "work/page03/image1@2x.PNG", "work/page03/image1o.PNG", "page03.varudid!image1o.PNG"})
                EXPECT_TRUE(files.contains(QLatin1String(own))) << own;
        }
        const QStringList differing = differences(*first, files);
        EXPECT_TRUE(differing.isEmpty()) << differing.join(u' ').toStdString();
    }
}

TEST_F(SiteParallelRegenerationTest, ThemePagesKeepTheirPictureCopiesAndMatchCopiesMadeAgain)
{
    const QString theme = Bundle::resourcePath() + QStringLiteral("/templates/websiteLevel/Meadow/index.varudid");
    ASSERT_TRUE(QFileInfo(theme).isFile()) << theme.toStdString();
    // The theme's faces, as the program has them.
    FontActivation::activateBundleFonts();
    const QByteArray note = ZipArchive::entryFacts(theme).value(QStringLiteral("image0@2x.PNG")).note;
    ASSERT_TRUE(note.startsWith("r1:")) << "the theme's picture copy carries no note";
    const QString made = root + QStringLiteral("/made-again"), kept = root + QStringLiteral("/kept");
    QDir().mkpath(made);
    QDir().mkpath(kept);
    // Page 7's packed copy is not what its picture gives: kept as packed
    // when its note says it is, made again when nothing says so.
    const QByteArray odd("\x89PNG odd copy");
    for (int i = 0; i < 50; ++i) {
        const QString name = QStringLiteral("/page%1.varudid").arg(i, 2, 10, QLatin1Char('0'));
        const QHash<QString, QByteArray> replaced =
            i == 7 ? QHash<QString, QByteArray>{{QStringLiteral("image0@2x.PNG"), odd}} : QHash<QString, QByteArray>{};
        repackWithNotes(theme, made + name, root + QStringLiteral("/scratch"), {}, replaced);
        repackWithNotes(theme, kept + name, root + QStringLiteral("/scratch"), {{QStringLiteral("image0@2x.PNG"), note}},
                        replaced);
    }

    QStringList writtenMade, writtenKept, writtenMany;
    copyFolder(made, site);
    const QMap<QString, QByteArray> madeAgain = regenerate(1, &writtenMade);
    copyFolder(kept, site);
    const QMap<QString, QByteArray> keptCopies = regenerate(1, &writtenKept);
    EXPECT_EQ(writtenMade.size(), 50);
    EXPECT_EQ(writtenKept, writtenMade);
    EXPECT_GT(keptCopies.size(), 50 * 5);
    // Only page 7's copy differs: as packed, against the one made again.
    QStringList differing = differences(madeAgain, keptCopies);
    std::sort(differing.begin(), differing.end());
    EXPECT_EQ(differing, QStringList({QStringLiteral("page07.varudid!image0@2x.PNG"),
                                      QStringLiteral("work/page07/image0@2x.PNG")}));
    EXPECT_EQ(keptCopies.value(QStringLiteral("page07.varudid!image0@2x.PNG")), odd);
    EXPECT_EQ(madeAgain.value(QStringLiteral("page07.varudid!image0@2x.PNG")),
              madeAgain.value(QStringLiteral("page07.varudid!image0o.PNG")));
    // Every rewritten document carries the note for its next regeneration.
    EXPECT_EQ(ZipArchive::entryFacts(site + QStringLiteral("/page21.varudid")).value(QStringLiteral("image0@2x.PNG")).note,
              note);

    copyFolder(kept, site);
    const QMap<QString, QByteArray> many = regenerate(4, &writtenMany);
    EXPECT_EQ(writtenMany, writtenKept);
    EXPECT_EQ(differences(keptCopies, many), QStringList());
    for (const Alert::Record &alert : Alert::recorded())
        ADD_FAILURE() << alert.title.toStdString() << ": " << alert.text.toStdString();
}

// A listing on several threads names the pages in the working copy as one
// thread does, also where their names meet, and makes the same tiles.
TEST_F(SiteParallelRegenerationTest, AListingOnManyThreadsMakesTheTilesAndWorkingCopyOfOneThread)
{
    ZIB_REQUIRE_PROGRAM("zip");
    // "a" is taken by the form page, "a4" by a.varudid, so a4.varudid is "a44".
    classicPackage("a.drovikforms", "a", "A form", Qt::blue);
    classicPackage("a.varudid", "a", "A page", Qt::red);
    classicPackage("a4.varudid", "a4", "Page a4", Qt::green);
    put(site + "/broken.varudid", "not an archive");
    for (int i = 0; i < 16; ++i)
        savedPackage(QStringLiteral("p%1").arg(i), QStringLiteral("P %1").arg(i));
    auto listing = [&](bool many) {
        SiteSession s;
        s.openWebsiteFolderPath = site;
        s.regenerationThreads = 4;
        s.listsOnManyThreads = many;
        s.refreshWebsite();
        const QDir W(s.openWebsiteFolderTempPath);
        QStringList tiles;
        for (const PageTileInfo &t : s.siteIconArray)
            tiles << QStringList{t.pageName, t.imagePath.isEmpty() ? QString() : W.relativeFilePath(t.imagePath),
                                 t.pageTitle, t.pageWidth, t.pagePublishFileName, t.pageLocalFileName}
                         .join(u'|');
        return std::make_pair(tiles, contentsOf(W.path(), root + (many ? "/unpacked-many" : "/unpacked-one")));
    };
    const auto one = listing(false);
    const auto many = listing(true);
    EXPECT_EQ(one.first.size(), 20);
    EXPECT_EQ(many.first, one.first);
    for (const char *file : {"a.php", "a4.html", "a44.html", "a44.png", "p15.html"})
        EXPECT_TRUE(one.second.contains(QLatin1String(file))) << file;
    EXPECT_EQ(differences(one.second, many.second), QStringList());
}

TEST_F(SiteParallelRegenerationTest, ResponsivePagesOnManyThreadsMatchOneThreadByteForByte)
{
    EditionSettings::shared().responsiveMode = true;
    const QString W = root + QStringLiteral("/work/0000Received_Pages/Site_1");
    for (const QString &shared : {SiteSession::kSharedHeaderName, SiteSession::kSharedFooterName}) {
        put(W + u'/' + shared + u'/' + shared + QStringLiteral("_body.txt"), "<div>" + shared.toUtf8() + "</div>");
        put(W + u'/' + shared + u'/' + shared + QStringLiteral("_header.txt"), "#" + shared.toUtf8() + "{color:red;}");
    }
    auto tiles = [&] {
        QList<PageTileInfo> out;
        for (int i = 0; i < 60; ++i) {
            const QString B = QStringLiteral("r%1").arg(i);
            const QString type = i % 5 == 4 ? QStringLiteral("php") : QStringLiteral("html");
            PageTileInfo t;
            t.pageName = B + QStringLiteral(".qmt");
            t.documentName = t.pageName;
            t.pageTitle = QStringLiteral("Seite %1 <ü>").arg(i);
            t.pageLocalFileName = B + u'.' + type;
            t.pagePublishFileName = t.pageLocalFileName;
            out << t;
        }
        return out;
    }();
    for (const PageTileInfo &t : tiles) {
        const QString B = t.baseName();
        QDir().mkpath(W + u'/' + B);
        EXPECT_TRUE(PageTextFile::writeNew(W + u'/' + B + u'/' + B + QStringLiteral("_body.txt"),
                                           QStringLiteral("<p>Body of %1 — ½</p>").arg(B)));
        put(W + u'/' + B + u'/' + B + QStringLiteral("_font.txt"), "<!-- font " + B.toUtf8() + " -->");
    }
    auto run = [&](int threads) {
        for (const PageTileInfo &t : tiles)
            QFile::remove(W + u'/' + t.pageLocalFileName);
        SiteSession s;
        s.openWebsiteFolderTempPath = W;
        s.siteIconArray = tiles;
        s.regenerationThreads = threads;
        SiteError error;
        const QStringList rebuilt = s.loopThroughPagesResponsive(&error);
        EXPECT_TRUE(error.isEmpty()) << error.text.toStdString();
        QMap<QString, QByteArray> files;
        for (const PageTileInfo &t : tiles)
            files.insert(t.pageLocalFileName, testsupport::readFile(W + u'/' + t.pageLocalFileName));
        return std::make_pair(rebuilt, files);
    };
    const auto one = run(1);
    const auto many = run(4);
    EXPECT_EQ(one.first.size(), tiles.size());
    EXPECT_EQ(many.first, one.first);
    EXPECT_EQ(differences(one.second, many.second), QStringList());
    EXPECT_TRUE(one.second.value(QStringLiteral("r4.php")).contains("<form name=r4 action=r4.php"));
}
