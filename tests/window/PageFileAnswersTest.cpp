// The window's side of saving and reading a page: the page file layer
// answers with what came of it, and the user is told or asked here.
#include "WindowTestSupport.h"

#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "TestSupport.h"
#include "TextBoxes.h"
#include "window/PageClosePrompt.h"
#include "window/PageFileAnswers.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class PageFileAnswersTest : public windowtest::EditionWindowTest
{
protected:
    void SetUp() override
    {
        EditionWindowTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
        work = EditionSettings::shared().tempWorkFolderPath + QStringLiteral("/page");
        QDir().mkpath(work);
    }

    // A page with one text box, in a work folder of its own.
    void buildPage(SKTDocument &doc, const QString &name = QStringLiteral("Home"))
    {
        doc.setTempSavePathLocal(work);
        doc.setPageName(name);
        doc.setPageFileExtension(QStringLiteral("html"));
        doc.insertGraphic(testsupport::plainTextBox(QStringLiteral("Welcome"), QRectF(10, 10, 200, 30)), 0);
        doc.updateChangeCount(SKTDocument::ChangeType::Done);
    }

    static QStringList titles()
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }

    QString package(const QString &name = QStringLiteral("Home")) const
    {
        return docs + u'/' + name + QStringLiteral(".varudid");
    }

    QString work;
};

// Every road of the window that saves a page tells a save that did not
// write, in the save's own words, and leaves the page changed.
struct FailedSaveRoad {
    const char *name;
    bool (*save)(SKTDocument &doc, const QString &path);
    bool toPath; // the road saves to the path given, not to the page's file
    const char *question; // what the road asks before it saves, if anything
};

void PrintTo(const FailedSaveRoad &road, std::ostream *os)
{
    *os << road.name;
}

class FailedSaveRoadTest : public PageFileAnswersTest, public ::testing::WithParamInterface<FailedSaveRoad>
{
};

TEST_P(FailedSaveRoadTest, TheFailureIsToldAndThePageStaysChanged)
{
    const FailedSaveRoad road = GetParam();
    SKTDocument doc;
    buildPage(doc);
    // A page name that cannot be a file name: no save can write it.
    doc.setPageName(QStringLiteral("../escape"));
    const QString path = package(QStringLiteral("Escape"));
    if (!road.toPath)
        doc.setFileURL(path);
    Alert::clearRecorded();
    EXPECT_FALSE(road.save(doc, path));
    QStringList told({"The page could not be saved"});
    if (road.question)
        told.prepend(QString::fromUtf8(road.question));
    ASSERT_EQ(titles(), told);
    EXPECT_EQ(Alert::recorded().last().text, QStringLiteral("The page name \"../escape\" cannot be a file name."));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(doc.hasUnsavedChanges());
    EXPECT_GT(doc.documentChangedCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FailedSaveRoadTest,
    ::testing::Values(
        FailedSaveRoad{"SaveAs", [](SKTDocument &d, const QString &p) { return PageFileAnswers::savePageTo(d, p); }, true,
                       nullptr},
        FailedSaveRoad{"Save", [](SKTDocument &d, const QString &) { return PageFileAnswers::savePage(d); }, false, nullptr},
        FailedSaveRoad{"CloseAnsweredYes",
                       [](SKTDocument &d, const QString &) {
                           Alert::queueResponse(Alert::FirstButton);
                           PageClosePrompt prompt;
                           return prompt.canCloseDocument(d);
                       },
                       false, "This file has changed"}),
    [](const auto &info) { return std::string(info.param.name); });

// A pack the system refuses is told with the system's reason, and names a
// previous version only where there is one.
class PackRefusedTest : public PageFileAnswersTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PackRefusedTest, TheAlertGivesTheSystemsReason)
{
    const bool previousVersion = GetParam();
    SKTDocument doc;
    buildPage(doc);
    // A name the file system takes, though not the temporary name the pack
    // writes beside it first.
    const QString path = docs + u'/' + QString(246, u'x') + QStringLiteral(".varudid");
    if (previousVersion) {
        ASSERT_TRUE(testsupport::writeFile(path, "the previous version"));
    }
    Alert::clearRecorded();
    QString error;
    EXPECT_FALSE(PageFileAnswers::savePageTo(doc, path, &error));
    ASSERT_EQ(titles(), QStringList({"The page could not be saved"}));
    const QString told = Alert::recorded().last().text;
    // The reason the archive gives for that file, in the system's words.
    const QString folder = work + QStringLiteral("/probe");
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("/a.txt"), "a"));
    QString reason;
    ASSERT_FALSE(PagePackage::zipDocument(folder, path, {}, &reason));
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(told.contains(reason)) << told.toStdString();
    // The reason ends its own sentence before anything follows it.
    const QString sentence = reason.endsWith(u'.') ? reason : reason + u'.';
    EXPECT_TRUE(told.endsWith(sentence) || told.contains(sentence + u' ')) << told.toStdString();
    EXPECT_EQ(told.contains(QLatin1String("previous version")), previousVersion) << told.toStdString();
    if (previousVersion) {
        EXPECT_EQ(testsupport::readFile(path), "the previous version");
    } else {
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_GT(doc.documentChangedCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, PackRefusedTest, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "OverAPreviousVersion" : "ToANewName"); });

TEST_F(PageFileAnswersTest, ASaveCancelledInItsPanelTellsNothing)
{
    SKTDocument doc;
    buildPage(doc);
    EXPECT_FALSE(PageFileAnswers::savePage(doc, [] { return QString(); }));
    EXPECT_TRUE(Alert::recorded().isEmpty());
    EXPECT_TRUE(doc.hasUnsavedChanges());
}

TEST_F(PageFileAnswersTest, EmptyPictureFilesAreAskedAbout)
{
    SKTDocument doc;
    buildPage(doc);
    // Every picture file of the page folder came out empty.
    QDir().mkpath(work + QStringLiteral("/Home"));
    QFile empty(work + QStringLiteral("/Home/photo.PNG"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // "Try again": not saved, told so, and the page stays changed.
    Alert::queueResponse(Alert::FirstButton);
    QString error;
    EXPECT_FALSE(PageFileAnswers::savePageTo(doc, package(), &error));
    EXPECT_EQ(titles(), QStringList({"Could not save image", "The page could not be saved"}));
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"Try again", "Ignore"}));
    EXPECT_EQ(Alert::recorded().first().text,
              QStringLiteral("Sorry, images may not have saved properly, please review and try saving this file again."));
    EXPECT_EQ(error, QStringLiteral("The pictures of the page were not saved."));
    EXPECT_GT(doc.documentChangedCounter(), 0);
    EXPECT_FALSE(QFileInfo::exists(package()));

    // "Ignore": saved, and the question is not asked again for this page.
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton);
    EXPECT_TRUE(PageFileAnswers::savePageTo(doc, package(), &error)) << error.toStdString();
    EXPECT_EQ(titles(), QStringList({"Could not save image"}));
    EXPECT_TRUE(QFileInfo(package()).isFile());
    EXPECT_EQ(doc.documentChangedCounter(), 0);
    Alert::clearRecorded();
    doc.setDocumentChangedCounter(1);
    EXPECT_TRUE(PageFileAnswers::savePageTo(doc, package(), &error));
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// A page naming a font family that is not installed, opened in a window:
// each family is told once, and not again when the window reads it anew.
TEST_F(PageFileAnswersTest, APageWithAFontThatIsNotInstalledIsToldWhenOpened)
{
    ZIB_REQUIRE_PROGRAM("zip");
    ZIB_REQUIRE_PROGRAM("unzip");
    const QString path = package();
    {
        SKTDocument doc;
        buildPage(doc);
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(path, false, &error)) << error.toStdString();
    }
    // The text box's rule names a family no system has.
    const QString staging = temp.path() + QStringLiteral("/staging");
    QDir().mkpath(staging);
    const auto unpacked = testsupport::runIn(staging, QStringLiteral("unzip"), {QStringLiteral("-q"), path});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
    QFile page(staging + QStringLiteral("/Home.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(page.readAll());
    page.close();
    const QRegularExpression family(QStringLiteral("(\\.text\\d+\\{[^}]*font-family:)[^;]*;"));
    ASSERT_TRUE(family.match(text).hasMatch()) << text.left(2000).toStdString();
    text.replace(family, QStringLiteral("\\1\"NoSuchFamilyZib\";"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    page.write(text.toLatin1());
    page.close();
    const auto zipped = testsupport::runIn(staging, QStringLiteral("zip"), {QStringLiteral("-q"), path, QStringLiteral("Home.html")});
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err.toStdString();

    SKTWindowController *w = makeWindow();
    Alert::clearRecorded();
    QString error;
    ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
    ASSERT_EQ(titles(), QStringList({"Font Not Supported"}));
    EXPECT_EQ(Alert::recorded().first().text,
              QStringLiteral("Font NoSuchFamilyZib is not installed on this Mac, it will be replaced with font Helvetica Neue"));
    EXPECT_EQ(Alert::recorded().first().buttons, QStringList({"OK"}));

    // Told and forgotten: a window that takes the page up again without
    // reading it tells nothing more.
    Alert::clearRecorded();
    PageFileAnswers::tellFontsNotSupported(*w->document());
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

} // namespace
