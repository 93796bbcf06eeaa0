// One project folder, two windows: opening a folder or a page that a window
// has open already brings that window to the front, and where two windows
// still hold one page (a page opened by itself, then its folder), a save in
// one is never written over by the older copy of the other: the other window
// takes the saved page when it has no changes of its own, and asks before it
// writes over the save when it has.
#include "PrintAppTestSupport.h"

#include "edition/DataCentre.h"
#include "edition/LabelHelper.h"
#include "model/SKTText.h"
#include "pagefile/PageFileRead.h"
#include "pagefile/PageFileSave.h"
#include "print/TemplateSelection.h"
#include "window/PageFileAnswers.h"
#include "window/WindowPrintStock.h"

#include <QComboBox>
#include <QToolBar>

namespace {

const char *const kLabels = "Pelorin Label Maker";
const char *const kZib = "HTML Zib Pro";
const char *const kChart = "Hierra Pro";

const QString kFirstWindowsBox = QStringLiteral("Saved in the first window");
const QString kSecondWindowsBox = QStringLiteral("Made in the second window");

std::string lettersOf(const char *text)
{
    std::string out;
    for (const char *c = text; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            out += *c;
    return out;
}

class OneFolderTwoWindows : public apptest::PrintEditionAppTest
{
protected:
    void TearDown() override
    {
        // Whatever a row left unsaved goes without a question.
        for (SKTWindowController *w : delegate->documentWindows())
            delete w;
        PrintEditionAppTest::TearDown();
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
    }

    void useEdition(const char *edition)
    {
        usePrintEdition(QString::fromLatin1(edition));
        DataCentre::loadPrintLabels();
    }

    // A project of the pages "1" and "2", saved by the page code.
    QString project(const QString &name = QStringLiteral("Project"))
    {
        const QString folder = root + u'/' + name;
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        QDir().mkpath(folder);
        for (const QString &name : {QStringLiteral("1"), QStringLiteral("2")}) {
            SKTDocument doc;
            sitetest::fillPage(doc, name, QStringLiteral("Page ") + name, QStringLiteral("Text ") + name);
            QString error;
            EXPECT_TRUE(PageFileSave(doc).saveThisPage(folder + u'/' + name + u'.' + ext, false, &error))
                << error.toStdString();
        }
        return folder;
    }
    static QString page(const QString &folder, const QString &name)
    {
        return folder + u'/' + name + u'.' + EditionSettings::shared().pageDocumentExtension;
    }

    QList<SKTWindowController *> shownWindows() const
    {
        QList<SKTWindowController *> out;
        for (SKTWindowController *w : delegate->documentWindows())
            if (w->isVisible())
                out << w;
        return out;
    }
    SKTWindowController *onlyNew(const QList<SKTWindowController *> &before) const
    {
        for (SKTWindowController *w : shownWindows())
            if (!before.contains(w))
                return w;
        return nullptr;
    }

    // The page opened by itself, as the command line hands it over.
    SKTWindowController *openLoose(const QString &path)
    {
        const QList<SKTWindowController *> before = shownWindows();
        delegate->openHandedOverAll({QFile::encodeName(path)}, {});
        QCoreApplication::processEvents();
        return onlyNew(before);
    }

    // The boxes' texts of the page document as a fresh read finds them.
    static QStringList savedTexts(const QString &path)
    {
        SKTDocument doc;
        QString error;
        EXPECT_TRUE(PageFileRead(doc).readFromURL(path, &error)) << error.toStdString();
        QStringList texts;
        for (const SKTGraphicPtr &g : doc.graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                texts << t->textString();
        return texts;
    }
    static QStringList shownTexts(SKTWindowController *w)
    {
        QStringList texts;
        for (const SKTGraphicPtr &g : w->document()->graphics())
            if (auto t = std::dynamic_pointer_cast<SKTText>(g))
                texts << t->textString();
        return texts;
    }

    static void addBox(SKTWindowController *w, const QString &text)
    {
        w->addGraphicViewTextBox(text, QString(), 0, QRectF(20, 60, 200, 30));
        ASSERT_TRUE(w->document()->isDocumentEdited());
    }
    void save(SKTWindowController *w)
    {
        ASSERT_TRUE(delegate->performAction(QStringLiteral("saveDocument:"), w));
        // The other windows hear of the save between events.
        QCoreApplication::processEvents();
    }

    QStringList titles() const
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }
};

// ------------------------------------------------------------ opening again

enum class OpenRoad { OpenWebsitePanel, OpenLastSaved, FolderOnTheCommandLine, OpenPagePanel, PageOnTheCommandLine };

struct OpeningRow
{
    const char *edition;
    OpenRoad road;
};

std::string openRoadName(OpenRoad road)
{
    switch (road) {
    case OpenRoad::OpenWebsitePanel: return "OpenWebsitePanel";
    case OpenRoad::OpenLastSaved: return "OpenLastSaved";
    case OpenRoad::FolderOnTheCommandLine: return "FolderOnTheCommandLine";
    case OpenRoad::OpenPagePanel: return "OpenPagePanel";
    case OpenRoad::PageOnTheCommandLine: return "PageOnTheCommandLine";
    }
    return {};
}

class OpeningAgain : public OneFolderTwoWindows, public ::testing::WithParamInterface<OpeningRow>
{
};

// The folder, or its second page, opened again while a window has the
// folder open: no second window; that window comes to the front, showing
// the page asked for.
TEST_P(OpeningAgain, ComesToTheWindowThatHasTheFolder)
{
    useEdition(GetParam().edition);
    const QString folder = project();
    SKTWindowController *first = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(first, nullptr) << titles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    ASSERT_EQ(QFileInfo(first->document()->fileURL()).fileName(), QFileInfo(page(folder, "1")).fileName());
    // Another window in front meanwhile: the one asked for must come back.
    const QString other = project(QStringLiteral("Other"));
    SKTWindowController *behind = delegate->launchSelectedWebsite(other, false);
    ASSERT_NE(behind, nullptr);
    behind->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(behind));

    // A page put into the folder meanwhile, beside the program.
    ASSERT_TRUE(QFile::copy(page(folder, "2"), page(folder, "3")));

    bool pageAsked = false;
    switch (GetParam().road) {
    case OpenRoad::OpenWebsitePanel:
        FilePanel::queueAnswer(folder);
        ASSERT_TRUE(delegate->performAction(QStringLiteral("openWebsite:"), behind));
        break;
    case OpenRoad::OpenLastSaved:
        UserDefaults::standard().setString(folder, QStringLiteral("lastSavedWebsite"));
        delegate->launchOpenPanelForLastSavedWebsite();
        break;
    case OpenRoad::FolderOnTheCommandLine:
        delegate->openHandedOverAll({QFile::encodeName(folder)}, {});
        break;
    case OpenRoad::OpenPagePanel:
        FilePanel::queueAnswer(page(folder, "2"));
        ASSERT_TRUE(delegate->performAction(QStringLiteral("openNewDoc:"), behind));
        pageAsked = true;
        break;
    case OpenRoad::PageOnTheCommandLine:
        delegate->openHandedOverAll({QFile::encodeName(page(folder, "2"))}, {});
        pageAsked = true;
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(shownWindows().size(), 2) << "a second window on the folder";
    EXPECT_TRUE(QTest::qWaitForWindowActive(first)) << "the folder's window is not in front";
    EXPECT_EQ(QFileInfo(first->document()->fileURL()).fileName(),
              QFileInfo(page(folder, pageAsked ? "2" : "1")).fileName());
    EXPECT_EQ(QFileInfo(behind->document()->fileURL()).absolutePath(), QFileInfo(other).absoluteFilePath());
    // The folder opened again is listed again, as a window of its own would list it.
    if (!pageAsked) {
        EXPECT_NE(first->grabZibButtonWithPageName(QFileInfo(page(folder, "3")).fileName()), nullptr)
            << "the page put into the folder is not listed";
    }
}

const OpeningRow kOpeningRows[] = {
    {kZib, OpenRoad::OpenWebsitePanel},       {kZib, OpenRoad::OpenLastSaved},
    {kZib, OpenRoad::FolderOnTheCommandLine}, {kZib, OpenRoad::OpenPagePanel},
    {kZib, OpenRoad::PageOnTheCommandLine},   {kLabels, OpenRoad::OpenWebsitePanel},
    {kLabels, OpenRoad::OpenPagePanel},       {kLabels, OpenRoad::FolderOnTheCommandLine},
    {kChart, OpenRoad::OpenLastSaved},        {kChart, OpenRoad::PageOnTheCommandLine},
};

INSTANTIATE_TEST_SUITE_P(Roads, OpeningAgain, ::testing::ValuesIn(kOpeningRows),
                         [](const ::testing::TestParamInfo<OpeningRow> &info) {
                             return lettersOf(info.param.edition) + openRoadName(info.param.road);
                         });

// ------------------------------------------------------------ two windows on one page

// How the two windows come to hold page "1".
enum class Pair {
    FolderTwice,     // the folder opened twice: the first window saves, the second acts
    PageWindowSaves, // the page alone, then its folder: the page's window saves, the folder's acts
    FolderWindowSaves, // the same two windows: the folder's window saves, the page's acts
};

// What the second window does after the first one's save.
enum class Act { Save, SaveAsItsOwnFile, StockChange, RegenerateAllPages, CloseAndSave, Rename };

struct PairRow
{
    const char *name;
    const char *edition;
    Pair pair;
    Act act;
    // The second window has a change of its own before the first one saves.
    bool changedFirst;
};

class TwoWindowsOnOnePage : public OneFolderTwoWindows, public ::testing::WithParamInterface<PairRow>
{
protected:
    // A stock the page is not on, by its pop-up title.
    static QString otherStockTitle(SKTWindowController *w)
    {
        for (const LabelTemplateHelper &t : EditionSettings::shared().offeredLabelTemplates)
            if (t.templateDescription != w->printStock().pageStock())
                return TemplateSelection::title(t);
        return {};
    }
    static QComboBox *stockPopup(SKTWindowController *w)
    {
        for (QComboBox *box : w->currentToolbar()->findChildren<QComboBox *>())
            if (TemplateSelection::memberForPopup(box->objectName()) && box->isVisible())
                return box;
        return nullptr;
    }

    // The act of the row in `w`; queued answers go to the questions it asks
    // before the one of the other window's save.
    void act(SKTWindowController *w, Act what, const QString &folder)
    {
        switch (what) {
        case Act::Save:
            save(w);
            break;
        case Act::SaveAsItsOwnFile:
            FilePanel::queueAnswer(w->document()->fileURL());
            ASSERT_TRUE(delegate->performAction(QStringLiteral("saveDocumentAs:"), w));
            break;
        case Act::StockChange: {
            QComboBox *box = stockPopup(w);
            ASSERT_TRUE(box) << "no stock pop-up";
            // "Change"; the page is saved on its new stock.
            Alert::queueResponse(Alert::FirstButton);
            QString why;
            ASSERT_TRUE(testsupport::chooseComboItem(box, otherStockTitle(w), &why)) << why.toStdString();
            break;
        }
        case Act::RegenerateAllPages:
            w->forceRefreshWebsite();
            break;
        case Act::CloseAndSave:
            // "Yes" to saving the changes.
            Alert::queueResponse(Alert::FirstButton);
            w->close();
            break;
        case Act::Rename:
            PageFileAnswers::renamePageFile(*w->document(), QStringLiteral("Renamed"));
            break;
        }
        Q_UNUSED(folder);
        QCoreApplication::processEvents();
    }
};

// The first window's save survives whatever the second window does next.
// A second window with no change of its own shows the saved page and keeps
// it in what it writes; one with changes asks before writing over the save,
// and on the safe answer writes nothing and keeps its changes.
TEST_P(TwoWindowsOnOnePage, NeitherUndoesTheOthersSave)
{
    const PairRow row = GetParam();
    useEdition(row.edition);
    const QString folder = project();
    const QString shared = page(folder, "1");
    SKTWindowController *saver = nullptr;
    SKTWindowController *other = nullptr;
    switch (row.pair) {
    case Pair::FolderTwice:
        saver = delegate->launchSelectedWebsite(folder, false);
        other = delegate->launchSelectedWebsite(folder, false);
        break;
    case Pair::PageWindowSaves:
    case Pair::FolderWindowSaves: {
        SKTWindowController *alone = openLoose(shared);
        SKTWindowController *site = delegate->launchSelectedWebsite(folder, false);
        ASSERT_TRUE(alone && site && alone != site);
        saver = row.pair == Pair::PageWindowSaves ? alone : site;
        other = row.pair == Pair::PageWindowSaves ? site : alone;
        break;
    }
    }
    ASSERT_TRUE(saver && other);
    ASSERT_EQ(saver->document()->fileURL(), shared);
    ASSERT_EQ(other->document()->fileURL(), shared);
    // With the folder opened twice there is one window: it saves and acts.
    EXPECT_EQ(saver == other, row.pair == Pair::FolderTwice);

    if (row.changedFirst)
        addBox(other, kSecondWindowsBox);
    addBox(saver, kFirstWindowsBox);
    save(saver);
    ASSERT_TRUE(savedTexts(shared).contains(kFirstWindowsBox)) << "the first save wrote nothing";
    if (!row.changedFirst) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownTexts(other).contains(kFirstWindowsBox); }, 10000))
            << "the other window shows its older copy";
        if (row.act != Act::StockChange && row.act != Act::RegenerateAllPages)
            addBox(other, kSecondWindowsBox);
    }
    Alert::clearRecorded();
    act(other, row.act, folder);

    const QString renamed = page(folder, "Renamed");
    const QString onDisk = QFileInfo::exists(shared) ? shared : renamed;
    const QStringList saved = savedTexts(onDisk);
    EXPECT_TRUE(saved.contains(kFirstWindowsBox)) << "the first window's save was written over: "
                                                  << saved.join(u'|').toStdString();
    const QString question = QStringLiteral("The page \"%1\" was changed in another window").arg(QFileInfo(shared).fileName());
    if (row.changedFirst) {
        EXPECT_TRUE(titles().contains(question)) << titles().join(u';').toStdString();
        EXPECT_FALSE(saved.contains(kSecondWindowsBox));
        // Nothing of the second window's is lost either: it keeps its change.
        ASSERT_TRUE(delegate->documentWindows().contains(other));
        EXPECT_TRUE(shownTexts(other).contains(kSecondWindowsBox));
        EXPECT_TRUE(other->document()->isDocumentEdited());
    } else {
        EXPECT_FALSE(titles().contains(question)) << titles().join(u';').toStdString();
        if (row.act != Act::StockChange && row.act != Act::RegenerateAllPages) {
            EXPECT_TRUE(saved.contains(kSecondWindowsBox)) << saved.join(u'|').toStdString();
        }
        if (row.act == Act::Rename) {
            EXPECT_FALSE(QFileInfo::exists(shared));
        }
    }
}

const PairRow kPairRows[] = {
    {"LabelsFolderTwiceStockChange", kLabels, Pair::FolderTwice, Act::StockChange, false},
    {"LabelsPageWindowSavesStockChange", kLabels, Pair::PageWindowSaves, Act::StockChange, false},
    {"LabelsPageWindowSavesRegenerate", kLabels, Pair::PageWindowSaves, Act::RegenerateAllPages, false},
    {"LabelsPageWindowSavesChangedFirstClose", kLabels, Pair::PageWindowSaves, Act::CloseAndSave, true},
    {"LabelsFolderWindowSavesChangedFirstStockChange", kLabels, Pair::FolderWindowSaves, Act::StockChange, true},
    {"ZibFolderTwiceRegenerate", kZib, Pair::FolderTwice, Act::RegenerateAllPages, false},
    {"ZibPageWindowSavesSave", kZib, Pair::PageWindowSaves, Act::Save, false},
    {"ZibFolderWindowSavesSave", kZib, Pair::FolderWindowSaves, Act::Save, false},
    {"ZibFolderWindowSavesSaveAs", kZib, Pair::FolderWindowSaves, Act::SaveAsItsOwnFile, false},
    {"ZibPageWindowSavesClose", kZib, Pair::PageWindowSaves, Act::CloseAndSave, false},
    {"ZibFolderWindowSavesRename", kZib, Pair::FolderWindowSaves, Act::Rename, false},
    {"ZibPageWindowSavesChangedFirstSave", kZib, Pair::PageWindowSaves, Act::Save, true},
    {"ZibFolderWindowSavesChangedFirstSaveAs", kZib, Pair::FolderWindowSaves, Act::SaveAsItsOwnFile, true},
    {"ZibFolderWindowSavesChangedFirstRename", kZib, Pair::FolderWindowSaves, Act::Rename, true},
    {"ChartPageWindowSavesChangedFirstRegenerate", kChart, Pair::PageWindowSaves, Act::RegenerateAllPages, true},
    {"ChartFolderTwiceSave", kChart, Pair::FolderTwice, Act::Save, false},
};

INSTANTIATE_TEST_SUITE_P(Roads, TwoWindowsOnOnePage, ::testing::ValuesIn(kPairRows),
                         [](const ::testing::TestParamInfo<PairRow> &info) { return std::string(info.param.name); });

// A window whose changed copy is older than the other window's save asks on
// its first focus change; after Don't Save, focus changes write nothing and
// ask no more, while a save asks again.
TEST_F(OneFolderTwoWindows, AFocusChangeAsksOnceAfterDontSave)
{
    useEdition(kZib);
    const QString folder = project();
    const QString shared = page(folder, "1");
    SKTWindowController *alone = openLoose(shared);
    SKTWindowController *site = delegate->launchSelectedWebsite(folder, false);
    ASSERT_TRUE(alone && site && alone != site);
    addBox(alone, kSecondWindowsBox);
    addBox(site, kFirstWindowsBox);
    Alert::clearRecorded();
    save(site);
    site->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(site));
    const QString question = QStringLiteral("The page \"%1\" was changed in another window").arg(QFileInfo(shared).fileName());
    for (int i = 0; i < 3; ++i) {
        QEvent leaving(QEvent::ActivationChange);
        QCoreApplication::sendEvent(alone, &leaving);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(titles().count(question), 1) << titles().join(u';').toStdString();
    EXPECT_TRUE(alone->document()->isDocumentEdited());
    const QStringList saved = savedTexts(shared);
    EXPECT_TRUE(saved.contains(kFirstWindowsBox) && !saved.contains(kSecondWindowsBox)) << saved.join(u'|').toStdString();
    save(alone);
    EXPECT_EQ(titles().count(question), 2) << "a save asks again";
}

// ------------------------------------------------------------ listed again by another window

// What the other window does that lists every site window again.
enum class Relister { SaveAsNewName };

struct RelistRow
{
    const char *name;
    const char *edition;
    Relister road;
    bool sameFolder; // the acting window holds a page of the edited window's folder
};

class RelistFromAnotherWindow : public OneFolderTwoWindows, public ::testing::WithParamInterface<RelistRow>
{
};

// A site window with unsaved changes, which never lost the focus, is listed
// again because another window changed a site: its changes are saved as a
// page switch saves them, and it still shows them; the listing is new.
TEST_P(RelistFromAnotherWindow, KeepsTheShownPagesChanges)
{
    const RelistRow row = GetParam();
    useEdition(row.edition);
    const QString folder = project();
    const QString other = row.sameFolder ? folder : project(QStringLiteral("Other"));
    // In the same folder the acting window holds the second page by itself,
    // opened before the folder.
    SKTWindowController *actor = row.sameFolder ? openLoose(page(folder, "2")) : nullptr;
    SKTWindowController *edited = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(edited, nullptr) << titles().join(u';').toStdString();
    ASSERT_EQ(edited->document()->fileURL(), page(folder, "1"));
    if (!row.sameFolder)
        actor = delegate->launchSelectedWebsite(other, false);
    ASSERT_TRUE(actor && actor != edited);
    edited->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(edited));
    addBox(edited, kSecondWindowsBox);

    Alert::clearRecorded();
    const QString made = page(other, "Made");
    switch (row.road) {
    case Relister::SaveAsNewName:
        FilePanel::queueAnswer(made);
        ASSERT_TRUE(delegate->performAction(QStringLiteral("saveDocumentAs:"), actor));
        break;
    }
    ASSERT_TRUE(QFileInfo::exists(made)) << titles().join(u';').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edited->document()->isDocumentEdited(); }, 10000))
        << "the changes were not saved";
    EXPECT_TRUE(savedTexts(page(folder, "1")).contains(kSecondWindowsBox));
    EXPECT_TRUE(shownTexts(edited).contains(kSecondWindowsBox)) << shownTexts(edited).join(u'|').toStdString();
    EXPECT_EQ(edited->document()->fileURL(), page(folder, "1"));
    // The window was listed again all the same.
    const QString madeName = QFileInfo(made).fileName();
    EXPECT_EQ(edited->siteSession().existInSiteIconArray(madeName), row.sameFolder);
}

const RelistRow kRelistRows[] = {
    {"ZibSaveAsSameFolder", kZib, Relister::SaveAsNewName, true},
    {"ZibSaveAsOtherFolder", kZib, Relister::SaveAsNewName, false},
    {"ChartSaveAsSameFolder", kChart, Relister::SaveAsNewName, true},
    {"ChartSaveAsOtherFolder", kChart, Relister::SaveAsNewName, false},
};

INSTANTIATE_TEST_SUITE_P(Roads, RelistFromAnotherWindow, ::testing::ValuesIn(kRelistRows),
                         [](const ::testing::TestParamInfo<RelistRow> &info) { return std::string(info.param.name); });

} // namespace
