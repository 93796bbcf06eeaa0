// The document window: edition toolbars, menu rules, rulers, canvas presets
// and mail widths, the inspector collapse, saving on leaving the window,
// canvas forwarders and the side bar's highlight.
#include "window/WindowPrintStock.h"
#include "TestSupport.h"
#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "canvas/SKTGrid.h"
#include "canvas/SKTRulerView.h"
#include "canvas/SKTSelection.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/DataCentre.h"
#include "edition/EditionTables.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/PageContext.h"
#include "model/PageGraphicsContext.h"
#include "model/SKTDocument.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "window/EditionChrome.h"
#include "window/FormatIconView.h"
#include "window/SKTWindowController.h"
#include "window/choosers/MultiplyViewController.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include "UrlRecorder.h"
#include <QUrl>
#include <QLineEdit>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include "WindowTestSupport.h"
#include "EditionCases.h"
#include <unistd.h>

namespace {

// Opens real document windows under a chosen edition and checks what they show, save and undo,
// through widget events as well as the window's own methods. The fixture starts in "HTML Zib Pro";
// a test that needs other settings changes them before making its window, so that the window is
// built under them. The helpers save a page into the docs folder, insert a text box as a change of
// its own and count object rules in the saved package, which tells whether a save took place.
// Questions to the user are answered from a queue and recorded by Alert.
class DocumentWindow : public windowtest::EditionWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, and the edition is then chosen on top of what it prepared.
        EditionWindowTest::SetUp();
        useEdition(QStringLiteral("HTML Zib Pro"));
    }
    void TearDown() override
    {
        EditionWindowTest::TearDown();
    }
    // Clicks the toolbar button of an action or a segment of a control.
    static void click(QWidget *widget)
    {
        // An ASSERT in a helper leaves only the helper. The calling test goes on after a null
        // widget, with the failure recorded.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Finds a button by its action's object name. It returns null when the window has no toolbar
    // or the toolbar lacks the action, and click() then reports that.
    static QWidget *toolbarButton(SKTWindowController *w, const QString &actionName)
    {
        QToolBar *bar = w->currentToolbar();
        if (!bar)
            return nullptr;
        for (QAction *a : bar->actions())
            if (a->objectName() == actionName)
                return bar->widgetForAction(a);
        return nullptr;
    }
    // Names the page and saves it under the edition's own extension, so "Mail" in the mail edition
    // becomes Mail.krandelmails. The path is returned even if the save failed, which is recorded
    // as a test failure.
    QString savePage(SKTWindowController *w, const QString &name)
    {
        const QString path = docs + QLatin1Char('/') + name + QLatin1Char('.')
                           + EditionSettings::shared().pageDocumentExtension;
        w->document()->setPageName(name);
        QString error;
        EXPECT_TRUE(w->pageSave().saveThisPage(path, false, &error)) << error.toStdString();
        return path;
    }
    // Counts the positioned text objects in a saved page. With -p, unzip writes the contents of
    // all the package's files to its output, where each rule such as ".text3{position" counts
    // once, so a saved text box raises the number by one.
    static int objectRules(const QString &package)
    {
        const auto r = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-p"), package});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return int(QString::fromUtf8(r.out).count(QRegularExpression(QStringLiteral("\\.text\\d+\\{position"))));
    }
    void insertTextBox(SKTWindowController *w)
    {
        QAction *text = w->action(QStringLiteral("Text Box"));
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->isEnabled());
        text->trigger();
        // Ends the undo group, so the insertion is a step of its own and does not merge with what
        // the test does next.
        w->document()->undoManager()->closeEventGroup();
    }
    // Closes `w`, answering the one question it asks about its changes
    // with `answer`; true when the window closed.
    static bool closeAnswering(SKTWindowController *w, int answer)
    {
        // The record is cleared so that the count below covers this close alone, and the answer is
        // queued beforehand because the question is asked inside close().
        Alert::clearRecorded();
        Alert::queueResponse(answer);
        const bool closed = w->close();
        EXPECT_EQ(Alert::recorded().size(), 1);
        // Reading the first entry of an empty list is not allowed, and the failed count above does
        // not stop the helper.
        if (!Alert::recorded().isEmpty()) {
            EXPECT_EQ(Alert::recorded().first().title, "This file has changed");
        }
        return closed;
    }
    static void activate(SKTWindowController *w)
    {
        w->activateWindow();
        w->raise();
        // The window system activates windows in its own time. The tests on saving depend on one
        // window really losing its active state to another, so nothing may go on before that has
        // happened.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

};

} // namespace

// ------------------------------------------------------------ edition chrome

namespace {
// Adds an edition name as the parameter, so the toolbar test runs once for each edition in the
// list and once for an unknown name.
class EditionToolbar : public DocumentWindow, public ::testing::WithParamInterface<std::string>
{
};
} // namespace

// The number is fixed here, so adding or removing an edition means changing it as well.
TEST_F(DocumentWindow, ThereAreFortyThreeEditions)
{
    EXPECT_EQ(DataCentre::editionDisplayNames().size(), 43);
}

TEST_P(EditionToolbar, ShowsItsToolbarAndHidesItsPageLink)
{
    const QString name = QString::fromStdString(GetParam());
    // The edition is switched before the window is constructed, because the toolbar checked below
    // is the one the window starts with.
    useEdition(name);
    auto window = std::make_unique<SKTWindowController>();
    window->show();
    const int edition = EditionTables::editionForName(name);
    // An edition with an entry of its own names its toolbar there; one without takes the toolbar
    // of its layout. The unknown name goes through the same choice.
    const auto choice = EditionChrome::choiceForEdition(edition);
    const QString expected = choice ? choice->toolbar
                                    : EditionChrome::layoutToolbar(EditionChrome::layoutForEdition(edition));
    ASSERT_NE(window->currentToolbar(), nullptr) << name.toStdString();
    EXPECT_EQ(window->currentToolbar()->objectName(), expected) << name.toStdString();
    EXPECT_TRUE(window->currentToolbar()->isVisible()) << name.toStdString();
    // Only one toolbar is on the window.
    EXPECT_EQ(window->findChildren<QToolBar *>().size(), 1) << name.toStdString();
    QAction *grab = window->findChild<QAction *>(QStringLiteral("grabPageLinkMenuItem"));
    ASSERT_NE(grab, nullptr);
    // The rules for hiding commands are applied by this call, so visibility is read only after it.
    window->validateActions();
    const bool hiddenBySet = choice && choice->hidden.contains(QStringLiteral("grabPageLinkMenuItem"));
    // Either source is enough to hide the command: the edition's own list of hidden items or the
    // general setting.
    const bool hidden = hiddenBySet || EditionSettings::shared().hidePageLinkCommand;
    EXPECT_EQ(grab->isVisible(), !hidden) << name.toStdString();
    // "Brask 2" shares the toolbar of "Brask".
    if (name == QLatin1String("Brask 2")) {
        EXPECT_EQ(window->currentToolbar()->objectName(), "pelorinToolbar");
    }
}

// Every edition, and a name that is none of them.
INSTANTIATE_TEST_SUITE_P(Editions, EditionToolbar,
                         ::testing::ValuesIn([] {
                             // This list is made while the test cases are being registered, before
                             // any fixture has run, so it cannot rely on anything SetUp prepares.
                             std::vector<std::string> names = testsupport::editionNames();
                             names.push_back("Some Other Name");
                             return names;
                         }()),
                         testsupport::EditionCaseName());

TEST_F(DocumentWindow, TemplatePopupsListTheEditionsLabelTemplates)
{
    EditionSettings &e = useEdition(QStringLiteral("Tolvane Envelope Designer"));
    ASSERT_FALSE(e.offeredLabelTemplates.isEmpty());
    // Put in front before the window is made, so every pop-up is filled with it as item 0. The tab
    // must not reach the title: "T1" and "No brand\t" show as "T1 No brand".
    e.offeredLabelTemplates.prepend({QString(), QStringLiteral("T1"), QStringLiteral("No brand\t"), QString()});
    SKTWindowController *w = makeWindow();
    for (const QString &name : EditionChrome::templatePopupNames()) {
        QComboBox *popup = w->printStock().templatePopup(name);
        ASSERT_NE(popup, nullptr);
        // Every template pop-up lists the same templates, the added one included.
        EXPECT_EQ(popup->count(), e.offeredLabelTemplates.size());
        EXPECT_EQ(popup->itemText(0), "T1 No brand");
    }
    // The envelope toolbar carries its pop-up.
    QComboBox *envelope = w->printStock().templatePopup(QStringLiteral("tolvaneEnvelopePopupButton"));
    EXPECT_EQ(envelope->parentWidget(), w->currentToolbar());
    EXPECT_TRUE(envelope->isVisible());
}

TEST_F(DocumentWindow, MenuRulesApplyWhenMenusOpen)
{
    SKTWindowController *w = makeWindow();
    QAction *newWindow = w->actionForSelector(QStringLiteral("newDocumentWindow:"));
    ASSERT_NE(newWindow, nullptr);
    // The title takes the page's name when the actions are validated, so each change of name is
    // followed by a validation before the title is read.
    w->document()->setPageName(QStringLiteral("Alpha"));
    w->validateActions();
    EXPECT_EQ(newWindow->text(), "New window for 'Alpha'");
    w->document()->setPageName(QStringLiteral("Beta"));
    w->validateActions();
    EXPECT_EQ(newWindow->text(), "New window for 'Beta'");

    QAction *showGrid = w->actionForSelector(QStringLiteral("toggleGridShowing:"));
    QAction *snap = w->actionForSelector(QStringLiteral("toggleGridConstraining:"));
    ASSERT_TRUE(showGrid && snap);
    w->validateActions();
    EXPECT_TRUE(showGrid->isEnabled());
    // Triggered twice to see the check mark come and go, which leaves the grid as it was.
    showGrid->trigger();
    EXPECT_TRUE(showGrid->isChecked());
    showGrid->trigger();
    EXPECT_FALSE(showGrid->isChecked());
    // A spacing of 0 gives no grid to draw or snap to, so both commands must be disabled.
    w->grid()->setSpacing(0);
    w->validateActions();
    EXPECT_FALSE(showGrid->isEnabled());
    EXPECT_FALSE(snap->isEnabled());

    // A site command: hidden with no page tiles, back with three.
    QAction refresh(QStringLiteral("Refresh Website"));
    // The rule is looked up by the selector property, so an action that sits in no menu can be
    // validated by itself.
    refresh.setProperty("selector", QStringLiteral("refreshWebsite:"));
    w->setSiteIconArray({});
    w->validateMenuItem(&refresh);
    EXPECT_FALSE(refresh.isVisible());
    EXPECT_FALSE(refresh.isEnabled());
    PageTileInfo tile;
    tile.pageName = QStringLiteral("Home.varudid");
    w->setSiteIconArray({tile, tile, tile});
    // Enabled by hand because the validation before left it disabled. The checks that follow show
    // that the rule lets the command stay enabled with pages present, not that it enables it.
    refresh.setEnabled(true);
    w->validateMenuItem(&refresh);
    EXPECT_TRUE(refresh.isVisible());
    EXPECT_TRUE(refresh.isEnabled());
    // The same tile given three times must produce three widgets: equal entries are not merged.
    EXPECT_EQ(w->pageListingView()->widget()->findChildren<QWidget *>(QStringLiteral("pageTile")).size(), 3);
}

TEST_F(DocumentWindow, SearchFieldFiltersThePageListingAtEveryKeystroke)
{
    SKTWindowController *w = makeWindow();
    // The listing belongs to an open website, so a folder is set before the tiles are handed over.
    w->setOpenWebsiteFolder(temp.path());
    QList<PageTileInfo> tiles;
    for (const char *name : {"Home", "About", "Contact", "Abstract"}) {
        PageTileInfo tile;
        tile.pageName = QStringLiteral("%1.varudid").arg(QString::fromLatin1(name));
        tile.pageTitle = QString::fromLatin1(name);
        tiles << tile;
    }
    w->setSiteIconArray(tiles);
    // Tiles of pages the search leaves out are kept for later, in hidden cells.
    auto shown = [w] {
        // Counts the tiles that would be seen if the listing itself were on screen. isVisibleTo
        // ignores whether the window around it is showing, so only tiles hidden by the search drop
        // out.
        QWidget *listing = w->pageListingView()->widget();
        int n = 0;
        for (QWidget *t : listing->findChildren<QWidget *>(QStringLiteral("pageTile")))
            n += t->isVisibleTo(listing) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown(), 4);
    // The counter is compared with its value from before typing, since filling the listing may
    // already have laid it out.
    const int layouts = w->pageListingLayoutCount();
    QTest::keyClicks(w->searchField(), QStringLiteral("ab"));
    // Two keystrokes, two lay-outs: the listing is filtered at once for each letter and not after
    // a pause.
    EXPECT_EQ(w->pageListingLayoutCount(), layouts + 2);
    // "ab" is found in About and Abstract, whatever the case, but not in Home or Contact.
    EXPECT_EQ(shown(), 2);
    // Two presses empty the field again, and an empty search shows all four tiles.
    QTest::keyClick(w->searchField(), Qt::Key_Backspace);
    QTest::keyClick(w->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(shown(), 4);
}

// Both windows share one document object, not two copies of the page, and that is how the second
// one is found.
TEST_F(DocumentWindow, NewWindowShowsTheSamePage)
{
    SKTWindowController *w = makeWindow();
    insertTextBox(w);
    QAction *newWindow = w->actionForSelector(QStringLiteral("newDocumentWindow:"));
    ASSERT_NE(newWindow, nullptr);
    newWindow->trigger();
    SKTWindowController *other = nullptr;
    // The new window is not handed back by the command, so the top-level widgets are searched for
    // another window on the same document.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<SKTWindowController *>(top); c && c != w && c->document() == w->document())
            other = c;
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->editor()->graphics().size(), w->document()->graphics().size());
    // Closing one of two windows on a page does not ask.
    Alert::clearRecorded();
    // The page holds an unsaved text box, yet no question may come: the first window still shows
    // the page, so nothing is lost.
    EXPECT_TRUE(other->close());
    EXPECT_TRUE(Alert::recorded().isEmpty());
    // Gives the event loop a turn, so that work the closing window posted is done before the test
    // ends.
    QTest::qWait(0);
}

// A start with a page opens it before its window shows: the pictures read
// ahead while the page is read are those of all the canvas the window then
// shows, not of the panes' size before they were laid out.
TEST_F(DocumentWindow, APageOpenedBeforeItsWindowShowsReadsAheadWhatTheWindowShows)
{
    SKTWindowController *a = makeWindow();
    insertTextBox(a);
    const QString path = savePage(a, QStringLiteral("Ahead"));
    // Constructed but deliberately not shown yet, so the page is read while the panes have no
    // final size.
    auto w = std::make_unique<SKTWindowController>();
    QString error;
    ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
    // Taken before show(), so it is the area that was used for reading ahead and not one worked
    // out from the laid-out window.
    const QRectF ahead = w->document()->firstShownArea();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QWidget *viewport = w->scrollView()->viewport();
    SKTGraphicView *view = w->graphicView();
    // Falls back to 1 if the factor is not positive, since the lines below divide by it.
    const double zoom = view->zoomFactor() > 0 ? view->zoomFactor() : 1.0;
    const QRectF canvas(QPointF(0, 0), view->canvasSize());
    // Turns the visible part of the view into canvas units and clips it to the canvas. At zoom 2,
    // an 800 by 600 viewport whose corner lies at view pixel (100, 40) shows the canvas from (50,
    // 20), 400 by 300 in size.
    const QRectF shown =
        QRectF(QPointF(view->mapFrom(viewport, QPoint(0, 0))) / zoom, QSizeF(viewport->size()) / zoom).intersected(canvas);
    // An empty area would make the comparison below meaningless, so the test stops here instead.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(ahead.contains(shown)) << "read ahead " << ahead.width() << "x" << ahead.height() << " of "
                                       << shown.width() << "x" << shown.height() << " shown";
    // Handed to the fixture's list, which keeps the window like those that makeWindow returns.
    windows.push_back(std::move(w));
}

// ------------------------------------------------------------ rulers

TEST_F(DocumentWindow, ChosenRulerUnitShowsAndPersistsIntoASecondProcess)
{
    SKTWindowController *w = makeWindow();
    EXPECT_EQ(w->scrollView()->horizontalRuler()->unitName(), "Points");
    QAction *inches = w->actionForSelector(QStringLiteral("updateRulers_inches:"));
    ASSERT_NE(inches, nullptr);
    inches->trigger();
    EXPECT_EQ(w->scrollView()->horizontalRuler()->unitName(), "Inches");
    EXPECT_EQ(w->scrollView()->verticalRuler()->unitName(), "Inches");
    // One inch is 72 points, so this checks the scale of the ruler and not only its name.
    EXPECT_DOUBLE_EQ(w->scrollView()->horizontalRuler()->pointsPerUnit(), 72.0);
    // The choice is in the user defaults at once, and that stored value is what the child process
    // reads.
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("RulerUnits")), "Inches");

    // Another process reading the same settings file starts with inches.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the path of this test's settings file and the unit to expect through its
    // environment, because it shares no memory with this process.
    env.insert(QStringLiteral("ZIB_CHILD_SETTINGS"), UserDefaults::standard().storagePath());
    env.insert(QStringLiteral("ZIB_CHILD_EXPECT_RULER"), QStringLiteral("Inches"));
    child.setProcessEnvironment(env);
    // Starts this same test program again, limited to the one child test. The extra flag is needed
    // because a test whose name begins with DISABLED_ is otherwise left out.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DocumentWindowChild.DISABLED_StartsWithTheStoredRulerUnit")});
    ASSERT_TRUE(child.waitForFinished(testsupport::scaledMs(60000)))
        << "the child process did not end: " << child.readAllStandardOutput().toStdString();
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is also 0 when the filter matches no test, for instance after a rename, so the
    // output must say that one test passed.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// Disabled on purpose: DocumentWindow.ChosenRulerUnitShowsAndPersistsIntoASecondProcess
// runs it in a process of its own (ctest lists it as not run).
TEST(DocumentWindowChild, DISABLED_StartsWithTheStoredRulerUnit)
{
    const QString settings = qEnvironmentVariable("ZIB_CHILD_SETTINGS");
    // Stops at once when the test is started by hand without the parent's environment, before the
    // storage path is changed.
    ASSERT_FALSE(settings.isEmpty());
    // The storage path is set before the edition's set-up runs and the window is built, so that
    // both work from the parent's settings and not from the default ones.
    UserDefaults::standard().setStoragePath(settings);
    Bundle::setDisplayName(QStringLiteral("HTML Zib Pro"));
    EditionSettings::shared().reset();
    DataCentre::runAppSpecificSetups();
    // Never shown: the rulers must have the stored unit as soon as the window is constructed.
    SKTWindowController w;
    EXPECT_EQ(w.scrollView()->horizontalRuler()->unitName(), qEnvironmentVariable("ZIB_CHILD_EXPECT_RULER"));
    EXPECT_EQ(w.scrollView()->verticalRuler()->unitName(), qEnvironmentVariable("ZIB_CHILD_EXPECT_RULER"));
}

// Two sources compete for the ruler unit: the edition's default, here inches, and the user's
// stored choice. The default counts only until a choice is stored.
TEST_F(DocumentWindow, EnvelopeEditionStartsInInchesAndKeepsChosenPoints)
{
    EditionSettings &e = useEdition(QStringLiteral("Tolvane Envelope Designer"));
    EXPECT_EQ(e.measurementUnitName, "Inches");
    SKTWindowController *w = makeWindow();
    EXPECT_EQ(w->scrollView()->horizontalRuler()->unitName(), "Inches");
    w->actionForSelector(QStringLiteral("updateRulers_points:"))->trigger();
    EXPECT_EQ(w->scrollView()->verticalRuler()->unitName(), "Points");
    UserDefaults::standard().setStoragePath(UserDefaults::standard().storagePath()); // reread from disk
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("RulerUnits")), "Points");
    // A new window in the same inch edition must start in points, because the stored choice comes
    // before the edition's unit.
    SKTWindowController *next = makeWindow();
    EXPECT_EQ(next->scrollView()->horizontalRuler()->unitName(), "Points");
}

// ------------------------------------------------------------ canvas presets and mail widths

TEST_F(DocumentWindow, CanvasPresetsFromTheToolbar)
{
    SKTWindowController *w = makeWindow();
    SegmentedControl *sizes = w->canvasSizeToolbarItem();
    ASSERT_NE(sizes, nullptr);
    const struct
    {
        // The segment to press and the canvas size it must give, smallest first.
        int segment;
        QSizeF size;
    } cases[] = {{0, {450, 5000}}, {1, {1250, 10000}}, {2, {2500, 50000}}};
    for (const auto &c : cases) {
        click(sizes->segment(c.segment));
        // The preset changes the view's canvas only. The mail widths in the next test change the
        // document as well.
        EXPECT_EQ(w->graphicView()->canvasSize(), c.size) << c.segment;
    }
    // The page keeps its own size.
    EXPECT_EQ(w->document()->canvasSize(), QSizeF(EditionSettings::shared().defaultCanvasWidth,
                                                  EditionSettings::shared().defaultCanvasHeight));
}

TEST_F(DocumentWindow, MailWidthsStayWithTheirPage)
{
    EditionSettings &e = useEdition(QStringLiteral("Krandel Mails Pro 2"));
    // Kept to show at the end that choosing a width for one page leaves the setting shared by all
    // pages untouched.
    const int editionWidth = e.defaultCanvasWidth;
    const double height = e.defaultCanvasHeight;
    SKTWindowController *a = makeWindow();
    SegmentedControl *mail = a->mailCanvasSizeControl();
    ASSERT_NE(mail, nullptr);
    const struct
    {
        // "Extra Wide" and "Flex" are both 900 wide, so the width alone does not tell them apart
        // and the type name is checked too.
        int segment;
        double width;
        const char *type;
    } cases[] = {{0, 700, "Standard"}, {1, 900, "Extra Wide"}, {2, 900, "Flex"}};
    for (const auto &c : cases) {
        click(mail->segment(c.segment));
        EXPECT_EQ(a->graphicView()->canvasSize(), QSizeF(c.width, height)) << c.type;
        EXPECT_EQ(a->document()->mailCanvasSizeType(), c.type);
        // Unlike the canvas presets, a mail width becomes part of the page itself.
        EXPECT_EQ(a->document()->canvasSize().width(), c.width);
    }
    // Segments run from 0 to 2, so 3 matches none of them and the page must keep the "Flex" set
    // just before.
    a->setMailCanvasSize(3);
    EXPECT_EQ(a->document()->mailCanvasSizeType(), "Flex");
    EXPECT_EQ(e.defaultCanvasWidth, editionWidth);

    // "Flex" is saved with the page and comes back.
    insertTextBox(a);
    const QString path = savePage(a, QStringLiteral("Mail"));
    SKTWindowController *b = makeWindow();
    // A second page is set to 700 before the saved one is opened, so the width that comes in with
    // the file has another open page it could wrongly change.
    click(b->mailCanvasSizeControl()->segment(0));
    EXPECT_EQ(b->graphicView()->canvasSize().width(), 700);
    SKTWindowController *c = makeWindow();
    QString error;
    ASSERT_TRUE(c->openPage(path, &error)) << error.toStdString();
    EXPECT_EQ(c->document()->mailCanvasSizeType(), "Flex");
    EXPECT_TRUE(c->windowTitle().contains(QStringLiteral("Mail.krandelmails"))) << c->windowTitle().toStdString();
    EXPECT_EQ(c->graphicView()->canvasSize().width(), 900);
    // Since 900 fits two types, the selected segment must come from the saved type: 2 for "Flex",
    // not 1.
    EXPECT_EQ(c->mailCanvasSizeControl()->selectedSegment(), 2);
    // The other open mail page keeps its width.
    EXPECT_EQ(b->document()->canvasSize().width(), 700);
    EXPECT_EQ(b->graphicView()->canvasSize().width(), 700);
    EXPECT_EQ(e.defaultCanvasWidth, editionWidth);
}

// ------------------------------------------------------------ inspector and split view

TEST_F(DocumentWindow, InspectorToggleGivesTheCanvasTheRoom)
{
    // Set before the window is made, so that the inspector is open from the start and has a width
    // to give away.
    EditionSettings::shared().showInspectorAtStart = true;
    SKTWindowController *w = makeWindow();
    w->setOpenWebsiteFolder(temp.path());
    w->resize(1400, 800);
    QTest::qWait(0);
    // The pane widths below add up to exactly 1400. In a window of another width the splitter
    // would scale them, and the numbers checked later would not hold.
    ASSERT_EQ(w->splitView()->width(), 1400);
    w->splitView()->setSizes({220, 920, 260});
    w->setFullCanvasSize();
    QTest::qWait(0);
    EXPECT_EQ(w->scrollView()->width(), 920);

    QWidget *toggle = toolbarButton(w, QStringLiteral("toggleInspector"));
    click(toggle);
    QTest::qWait(0);
    EXPECT_TRUE(w->inspectorView()->isHidden());
    // The canvas takes over the inspector's whole width: 920 + 260 = 1180. The side bar keeps its
    // 220.
    EXPECT_EQ(w->scrollView()->width(), 1180);
    click(toggle);
    QTest::qWait(0);
    EXPECT_FALSE(w->inspectorView()->isHidden());
    // Showing the inspector again gives back the exact width it had, not a default one.
    EXPECT_EQ(w->scrollView()->width(), 920);

    // A page narrower than the room still gets all of it around it.
    w->setMobileCanvasSize();
    QTest::qWait(0);
    // The page is only 450 wide, but the area around it keeps the pane's full 920, and below it
    // still grows to 1180 when the inspector goes.
    EXPECT_EQ(w->graphicView()->width(), 450);
    EXPECT_EQ(w->scrollView()->width(), 920);
    click(toggle);
    QTest::qWait(0);
    EXPECT_EQ(w->scrollView()->width(), 1180);

    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shots.isEmpty()) {
        // The inspector was hidden by the last toggle, so it is brought back for the picture.
        click(toggle);
        w->setFullCanvasSize();
        QTest::qWait(0);
        w->grab().save(shots + QStringLiteral("/document-window.png"));
    }
}

// The flags are changed between windows, and each window is measured against the settings in force
// when it was made. The first one, with its inspector open, is the yardstick for the other two.
TEST_F(DocumentWindow, ViewersStartWithoutTheInspectorsRoom)
{
    EditionSettings &e = EditionSettings::shared();
    e.showInspectorAtStart = true;
    e.templateViewerMode = true;
    SKTWindowController *full = makeWindow();
    EXPECT_FALSE(full->inspectorView()->isHidden());
    e.showInspectorAtStart = false;
    SKTWindowController *viewer = makeWindow();
    EXPECT_TRUE(viewer->inspectorView()->isHidden());
    // In viewer mode the window itself shrinks by the inspector's width instead of giving that
    // room to the canvas.
    EXPECT_EQ(viewer->width(), full->width() - full->inspectorView()->width());
    // Without the viewer mode the window keeps its width.
    e.templateViewerMode = false;
    SKTWindowController *collapsed = makeWindow();
    EXPECT_TRUE(collapsed->inspectorView()->isHidden());
    EXPECT_EQ(collapsed->width(), full->width());
}

TEST_F(DocumentWindow, PageListingIsLaidOutOnceAfterTheSideBarStopsResizing)
{
    SKTWindowController *w = makeWindow();
    w->setOpenWebsiteFolder(temp.path());
    // The lay-out that opening the side bar asks for is done.
    const QTimer *relayout = w->findChild<QTimer *>(QStringLiteral("pageListingRefreshTimer"));
    // Found by its object name, so renaming the timer in the window breaks this test.
    ASSERT_NE(relayout, nullptr);
    // Pending events are handled first, so that a lay-out already asked for has started its timer.
    // Only then does an idle timer mean that nothing is waiting.
    const auto relaidOut = [relayout] {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([relayout] { return !relayout->isActive(); }, testsupport::scaledMs(5000));
    };
    ASSERT_TRUE(relaidOut()) << "the listing was never laid out after the side bar opened";
    // Read after the opening lay-out has finished; otherwise that one would be counted as caused
    // by the resizing.
    const int before = w->pageListingLayoutCount();
    // Six widths 20 ms apart: longer in all than the 0.1 s the listing
    // waits, each step shorter. On a busy machine a step may outlast it.
    QElapsedTimer clock;
    clock.start();
    // The real length of the steps is measured, because a 20 ms wait can take much longer on a
    // loaded machine.
    qint64 longestStep = 0;
    for (int width = 200; width < 260; width += 10) {
        const qint64 at = clock.elapsed();
        w->splitView()->setSizes({width, 900, 270});
        QTest::qWait(20);
        longestStep = std::max(longestStep, clock.elapsed() - at);
    }
    // 90 ms leaves a little room below the listing's 100 ms wait. If a step took longer, the timer
    // may have run out between two widths, and an early lay-out would be correct.
    const bool quick = longestStep < 90;
    if (quick) {
        EXPECT_EQ(w->pageListingLayoutCount(), before);
    }
    // Holds on slow machines too: whatever the steps took, at least one lay-out must follow the
    // last width.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pageListingLayoutCount() > before; }, testsupport::scaledMs(2000)))
        << "no layout after the side bar stopped";
    // No further lay-out is on its way.
    ASSERT_TRUE(relaidOut());
    // Six changes of width must end in a single lay-out, but that can be demanded only if no step
    // was slow enough to allow one in between.
    if (quick) {
        EXPECT_EQ(w->pageListingLayoutCount(), before + 1);
    }
}

// ------------------------------------------------------------ saving on leaving the window

TEST_F(DocumentWindow, LeavingAWebsiteWindowSavesItsPage)
{
    // objectRules needs unzip to look into the saved page.
    ZIB_REQUIRE_PROGRAM("unzip");
    EditionSettings &e = EditionSettings::shared();
    ASSERT_FALSE(e.singleDocumentMode);
    SKTWindowController *a = makeWindow();
    // The page has to have a file already: only then can leaving the window save it without asking
    // for a place.
    const QString pathA = savePage(a, QStringLiteral("PageA"));
    SKTWindowController *b = makeWindow();
    savePage(b, QStringLiteral("PageB"));
    // Counted before the change and compared afterwards, so the test does not depend on how many
    // rules an untouched page holds.
    const int rulesBefore = objectRules(pathA);
    activate(a);
    insertTextBox(a);
    EXPECT_TRUE(a->document()->isDocumentEdited());
    // Making the other window active is the only trigger; the test itself calls no save.
    activate(b);
    // One more rule in the file on disk proves that the inserted text box was written, which the
    // cleared edited mark alone would not.
    EXPECT_EQ(objectRules(pathA), rulesBefore + 1);
    EXPECT_FALSE(a->document()->isDocumentEdited());
    EXPECT_TRUE(Alert::recorded().isEmpty());
}

// The same steps as in the website test above, with singleDocumentMode on: now the file must stay
// as it was, and the change waits for the question on closing.
TEST_F(DocumentWindow, SingleDocumentsAreNotSavedOnLeavingButAskOnClosing)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    EditionSettings::shared().singleDocumentMode = true;
    SKTWindowController *a = makeWindow();
    const QString pathA = savePage(a, QStringLiteral("Design"));
    SKTWindowController *b = makeWindow();
    const int rulesBefore = objectRules(pathA);
    activate(a);
    insertTextBox(a);
    activate(b);
    // The file still has its old count after the window was left, and the page is still marked as
    // edited.
    EXPECT_EQ(objectRules(pathA), rulesBefore);
    EXPECT_TRUE(a->document()->isDocumentEdited());
    // Closing asks; "Cancel" keeps the window, "No" closes it.
    EXPECT_FALSE(closeAnswering(a, Alert::ThirdButton));
    // The window survived the first question, so it can be closed a second time with another
    // answer.
    EXPECT_TRUE(closeAnswering(a, Alert::SecondButton));
    // Closing with "No" discards the text box: the file is the one saved before the change.
    EXPECT_EQ(objectRules(pathA), rulesBefore);
}

TEST_F(DocumentWindow, UntitledPageOpensNoSavePanelAndAFailedSaveIsShown)
{
    SKTWindowController *untitled = makeWindow();
    int panels = 0;
    // Stands in for the save panel. It counts how often it is opened and returns no path, which
    // means cancelled.
    untitled->setSavePanel([&panels] {
        ++panels;
        return QString();
    });
    SKTWindowController *other = makeWindow();
    activate(untitled);
    insertTextBox(untitled);
    activate(other);
    // A page without a file is left alone when its window loses focus: no panel, no alert, and it
    // stays marked as edited.
    EXPECT_EQ(panels, 0);
    EXPECT_TRUE(untitled->document()->isDocumentEdited());
    EXPECT_TRUE(Alert::recorded().isEmpty());

    // A page whose folder cannot be written: the save's alert, the page stays changed.
    SKTWindowController *page = makeWindow();
    const QString folder = docs + QStringLiteral("/readonly");
    QDir().mkpath(folder);
    savePage(page, QStringLiteral("Locked"));
    QString locked = folder + QStringLiteral("/Locked.varudid");
    // The copy must be made while the folder can still be written to, so the permissions change
    // only afterwards.
    QFile::copy(page->document()->fileURL(), locked);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permissions do not stop root: a folder no one can create files in does.
    if (geteuid() == 0)
        locked = QStringLiteral("/proc/1/Locked.varudid");
    // Points the page at the file that cannot be replaced, so the next save on leaving is bound to
    // fail.
    page->document()->setFileURL(locked);
    activate(page);
    insertTextBox(page);
    // Cleared after the set-up, so the one alert counted below comes from the failed save.
    Alert::clearRecorded();
    activate(other);
    EXPECT_EQ(Alert::recorded().size(), 1);
    // The failure must not clear the edited mark, or the change could be lost without a question
    // later.
    EXPECT_TRUE(page->document()->isDocumentEdited());
    // Write permission is given back so that the temporary folder can be removed after the test.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(DocumentWindow, ClosingAnEditedPageNeverSavedAsksTheSavePanelOfItsOwnWindow)
{
    ZIB_REQUIRE_PROGRAM("unzip");
    SKTWindowController *other = makeWindow();
    SKTWindowController *untitled = makeWindow();
    // Records whose panel was opened, in order, so that a panel of the wrong window shows up by
    // name.
    QStringList asked;
    QString answer;
    const QString target = docs + QStringLiteral("/Closed.") + EditionSettings::shared().pageDocumentExtension;
    // The panel reads the answer by reference each time: empty at first, which cancels it, and the
    // target path once the test has set it.
    untitled->setSavePanel([&] {
        asked << QStringLiteral("untitled");
        return answer;
    });
    // This panel would hand out a valid path, so if the close asked the wrong window, the file
    // would appear and the name would be recorded.
    other->setSavePanel([&] {
        asked << QStringLiteral("other");
        return target;
    });
    activate(untitled);
    insertTextBox(untitled);
    ASSERT_TRUE(untitled->document()->isDocumentEdited());
    // "Yes", then the panel is cancelled: nothing is written and the window stays.
    EXPECT_FALSE(closeAnswering(untitled, Alert::FirstButton));
    // Asked once, in the window being closed, although another window of the program is open.
    EXPECT_EQ(asked, QStringList({QStringLiteral("untitled")}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(untitled->document()->isDocumentEdited());
    // "Yes" with a place chosen in this window's panel: saved there, then closed.
    answer = target;
    EXPECT_TRUE(closeAnswering(untitled, Alert::FirstButton));
    EXPECT_EQ(asked, QStringList({QStringLiteral("untitled"), QStringLiteral("untitled")}));
    EXPECT_TRUE(QFileInfo(target).isFile());
    // The new file holds the page's one text box, so the save wrote the page's contents and not
    // just an empty package.
    EXPECT_EQ(objectRules(target), 1);
}

// ------------------------------------------------------------ forwarders and notifications

TEST_F(DocumentWindow, TheWindowsCanvasAnswersItsPageQuestions)
{
    useEdition(QStringLiteral("Brask"));
    ASSERT_TRUE(EditionSettings::shared().responsiveMode);
    SKTWindowController *w = makeWindow();
    std::shared_ptr<SKTTable> section = w->inserter()->addSection({QStringLiteral("4"), QStringLiteral("8")}, 1,
                                                                  QPointF(0, 100));
    ASSERT_TRUE(section);
    // The section is drawn before its cells are asked for, here and in the two-page tests below;
    // keep that order.
    section->drawBoxModel();
    // 130 across and 15 down from the section's corner, a point inside one of its cells, as the
    // checks below confirm.
    const QPointF point = section->bounds().topLeft() + QPointF(130, 15);
    PageGraphicsContext *canvas = w->graphicsContext();
    ASSERT_NE(canvas, nullptr);
    // The window and its editor must share one context object, so that both answer from the same
    // page.
    EXPECT_EQ(canvas, w->editor()->pageContext());

    const QRectF found = canvas->grabOverLappingSectionCell(point);
    EXPECT_FALSE(found.isEmpty());
    EXPECT_TRUE(found.contains(point));
    const QRectF placed = canvas->grabSectionRect(point, QRectF(0, 0, 120, 50.8));
    // The rectangle is fitted to the cell with 2 to spare at each side. A cell starting at x 10
    // with width 200 gives x 12 and width 196, and the asked height of 50.8 comes back as 46.
    EXPECT_EQ(placed, QRectF(found.x() + 2, point.y() + 2, found.width() - 4, 46));
    // The section starts at y 100, so (5, 5) hits no cell and the rectangle comes back unchanged.
    EXPECT_EQ(canvas->grabSectionRect(QPointF(5, 5), QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    EXPECT_EQ(canvas->sortSectionObjects().size(), 1);
    EXPECT_EQ(canvas->grabMySection(section->sectionNumber()), section);

    // The window's canvas answers the page questions of its page's graphics,
    // the image names of its own page among them.
    ASSERT_EQ(section->pageContext(), static_cast<PageContext *>(canvas));
    // The name comes from the window's own document, so asking the canvas or the page gives the
    // same answer.
    EXPECT_EQ(canvas->grabNextImageName(), w->document()->getNextImageName({}));
    EXPECT_FALSE(canvas->grabNextImageName().isEmpty());

    // Detached: no page, so the canvas answers nothing and the page's
    // graphics ask no canvas.
    w->detachDocument();
    EXPECT_EQ(w->graphicsContext(), nullptr);
    EXPECT_EQ(section->pageContext(), nullptr);
    // The editor still has a context after detaching, so callers need no null check there. It
    // answers with an empty name, no section and no page name.
    PageContext *detached = w->editor()->pageContext();
    EXPECT_TRUE(detached->grabNextImageName().isEmpty());
    EXPECT_EQ(detached->grabMySection(section->sectionNumber()), nullptr);
    EXPECT_FALSE(detached->getDocumentPageName().has_value());
}

// Two responsive pages open, A in front: what the user does to a section
// of B moves B's section with its members and leaves A's page as it was,
// though both pages number their sections alike.
namespace {
// The ways a user can move a section. StepperUndone makes the same move as Stepper and then takes
// it back.
enum class SectionRoad { Nudge, Stepper, StepperUndone, Drag };
// One window with the two sections on its page and a text box that belongs to the first. The test
// makes one of these for each window; the window pointer is borrowed from the fixture.
struct TwoPages
{
    SKTWindowController *window = nullptr;
    std::shared_ptr<SKTTable> first, second;
    SKTGraphicPtr firstMember;
};
// Lists the rectangles in the page's own order, so comparing two lists also notices a graphic that
// was added, removed or moved to another layer.
QList<QRectF> boundsOf(const SKTDocument &doc)
{
    QList<QRectF> out;
    for (const SKTGraphicPtr &g : doc.graphics())
        out << g->bounds();
    return out;
}
} // namespace

// Builds the same small page in any number of windows, so that the only difference between them is
// which one the user acts on.
class SectionRoads : public DocumentWindow, public ::testing::WithParamInterface<SectionRoad>
{
protected:
    TwoPages page()
    {
        TwoPages p;
        p.window = makeWindow();
        ObjectInserter *ins = p.window->inserter();
        p.first = ins->addSection({QStringLiteral("12")}, 1, QPointF(0, 100));
        EXPECT_TRUE(p.first);
        // The function returns a value, so it cannot use ASSERT. It hands back a half-filled
        // result instead, and the test checks the pointers before using them.
        if (!p.first)
            return p;
        p.first->drawBoxModel();
        const QRectF cell = p.first->grabSelectedCellRect(0, 0);
        TextBoxRequest box;
        box.text = QStringLiteral("member");
        // Placed 2 inside the first cell, so that the box lands within the section and becomes its
        // member.
        box.frame = QRectF(cell.x() + 2, cell.y() + 2, 80, 20);
        p.firstMember = ins->addTextBox(box);
        // 200 below the first section, which leaves a gap between the two before anything is
        // moved.
        p.second = ins->addSection({QStringLiteral("12")}, 1,
                                   QPointF(0, p.first->bounds().bottom() + 200));
        EXPECT_TRUE(p.firstMember && p.second);
        p.window->deSelectAllObjects();
        // Closes the set-up's undo group, so that a later Undo takes back the move and not the
        // building of the page as well.
        p.window->document()->undoManager()->closeEventGroup();
        return p;
    }
};

TEST_P(SectionRoads, AnEditOfTheWindowBehindLandsOnItsOwnPage)
{
    useEdition(QStringLiteral("Brask"));
    ASSERT_TRUE(EditionSettings::shared().responsiveMode);
    // B is made first and A second; A is then activated, so B is the window behind when it is
    // edited.
    const TwoPages b = page();
    const TwoPages a = page();
    ASSERT_TRUE(a.first && a.second && a.firstMember && b.first && b.second && b.firstMember);
    // The test means something only if the numbers are the same on both pages: then a search by
    // number that looked at the front window would find A's section.
    ASSERT_EQ(a.first->sectionNumber(), b.first->sectionNumber());
    ASSERT_EQ(a.firstMember->sectionNumber(), b.firstMember->sectionNumber());
    activate(a.window);
    // Taken just before the edit, to be compared with the whole of A's page at the end.
    const QList<QRectF> aBefore = boundsOf(*a.window->document());
    const QRectF sectionBefore = b.first->bounds();
    // Members are refitted across their cells after a move: their height
    // in the section is what travels with it.
    const double memberOffset = b.firstMember->bounds().top() - sectionBefore.top();
    SKTGraphicView *view = b.window->graphicView();
    // Works the zoom out from the view itself: if widget x 100 is canvas x 50, the zoom is 100 /
    // 50 = 2. The result turns canvas points into the widget positions that mouse events need.
    const double zoom = 100.0 / view->canvasPointFromWidget(QPointF(100, 0)).x();
    auto onView = [&](const QPointF &canvas) { return (canvas * zoom).toPoint(); };

    switch (GetParam()) {
    case SectionRoad::Nudge:
        // Selected through the editor and not by a click, so that the arrow keys are the only
        // input the window behind receives.
        b.window->editor()->changeSelectionIndexes({b.window->document()->indexOfGraphic(b.first.get())});
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        break;
    case SectionRoad::Stepper:
    case SectionRoad::StepperUndone: {
        // The section's lower stepper: one step down, past the section below.
        std::optional<QPointF> stepper;
        // The stepper's place is not published, so it is searched for: from the lower right corner
        // upwards in steps of 2, across the last 80 of the width, until sectionStepperAt answers
        // 2. The first hit ends both loops.
        const QRectF s = b.first->bounds();
        for (double y = s.bottom() - 1; y > s.top() && !stepper; y -= 2)
            for (double x = s.right() - 1; x > s.right() - 80 && !stepper; x -= 2)
                if (b.first->sectionStepperAt(QPointF(x, y)) == 2)
                    stepper = QPointF(x, y);
        // Without a hit there is nothing to click, and reading the empty optional would be
        // undefined.
        ASSERT_TRUE(stepper);
        QTest::mouseClick(view, Qt::LeftButton, {}, onView(*stepper));
        break;
    }
    case SectionRoad::Drag: {
        // By its handle strip, from inside the section's top edge.
        const QPoint from = onView(QPointF(sectionBefore.center().x(), sectionBefore.top() + 3));
        // A press, two moves and a release at the last position. The first, shorter move lets the
        // view see a drag begin before the larger one carries the section to 40 pixels below the
        // start.
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(0, 10));
        QTest::mouseMove(view, from + QPoint(0, 40));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(0, 40));
        break;
    }
    }
    // The overlap check that follows a move runs too.
    for (const SKTGraphicPtr &g : b.window->document()->graphics())
        EXPECT_TRUE(QTest::qWaitFor([&] { return !SKTGraphic::hasPendingOverlapCheck(*g); }, 5000));

    // Only the fact of a move is checked, not its distance, which differs between the ways of
    // moving.
    EXPECT_NE(b.first->bounds().top(), sectionBefore.top()) << "the section of B did not move";
    // The member must keep its height within the section to within 1, so a section that moved
    // alone fails here.
    EXPECT_NEAR(b.firstMember->bounds().top() - b.first->bounds().top(), memberOffset, 1.0)
        << "B's member was not carried with its section";
    if (GetParam() == SectionRoad::StepperUndone) {
        // The move's undo group is closed first, so that the single Undo below covers the whole
        // move.
        b.window->document()->undoManager()->closeEventGroup();
        QAction *undo = b.window->action(QStringLiteral("Undo"));
        ASSERT_NE(undo, nullptr);
        // Brings the enabled state of Undo up to date, as opening the menu would.
        b.window->validateActions();
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        // One Undo has to put back the section exactly and its member along with it.
        EXPECT_EQ(b.first->bounds(), sectionBefore);
        EXPECT_NEAR(b.firstMember->bounds().top() - b.first->bounds().top(), memberOffset, 1.0);
    }
    // The main check, made for every way of moving: no graphic on the front page has changed its
    // place.
    EXPECT_EQ(boundsOf(*a.window->document()), aBefore) << "A's page changed";
}

INSTANTIATE_TEST_SUITE_P(DocumentWindow, SectionRoads,
                         ::testing::Values(SectionRoad::Nudge, SectionRoad::Stepper, SectionRoad::StepperUndone,
                                           SectionRoad::Drag),
                         [](const auto &info) {
                             // These names become part of the test names, so they may hold only
                             // letters, digits and underscores.
                             switch (info.param) {
                             case SectionRoad::Nudge: return std::string("Nudge");
                             case SectionRoad::Stepper: return std::string("Stepper");
                             case SectionRoad::StepperUndone: return std::string("StepperUndone");
                             case SectionRoad::Drag: return std::string("Drag");
                             }
                             // Reached only by a value outside the enum; the function still has to
                             // return something.
                             return std::string();
                         });

TEST_F(DocumentWindow, EachWindowKeepsItsOwnBranchPopover)
{
    // Set before the windows are made, since both must offer the branch command.
    EditionSettings::shared().showAddBranchCommand = true;
    SKTWindowController *a = makeWindow();
    SKTWindowController *b = makeWindow();
    insertTextBox(a);
    insertTextBox(b);
    // The popover belongs to a graphic just inserted, so each window must be offering its branch
    // command before one is opened.
    ASSERT_TRUE(a->inserter()->addBranchShown());
    ASSERT_TRUE(b->inserter()->addBranchShown());

    // Held in a QPointer because a popover may be deleted when it closes, and a plain pointer
    // could not be tested afterwards.
    QPointer<MultiplyViewController> first =
        MultiplyViewController::showMultipleNewShapeWindow(*a->inserter(), QRect(40, 40, 80, 30), a);
    ASSERT_TRUE(first);
    QPointer<MultiplyViewController> other =
        MultiplyViewController::showMultipleNewShapeWindow(*b->inserter(), QRect(40, 40, 80, 30), b);
    ASSERT_TRUE(other);
    // Lets a close or deletion set off by the second popover take effect before the first is
    // examined.
    QApplication::processEvents();
    // Another window's popover leaves this window's open.
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // Each popover is a child of the window it was opened for, which is what keeps the two apart.
    EXPECT_EQ(first->parentWidget(), a);
    EXPECT_EQ(other->parentWidget(), b);

    // In one window a new popover takes the place of the one it shows.
    QPointer<MultiplyViewController> again =
        MultiplyViewController::showMultipleNewShapeWindow(*a->inserter(), QRect(40, 40, 80, 30), a);
    ASSERT_TRUE(again);
    QApplication::processEvents();
    // Either outcome will do: the old popover may be deleted already or only hidden.
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_TRUE(again->isVisible());
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isVisible());
    // Closed here so that neither is still open when the fixture takes the windows down.
    for (MultiplyViewController *p : {again.data(), other.data()})
        if (p)
            p->close();
}

TEST_F(DocumentWindow, AClosedWindowRunsNoObservers)
{
    SKTWindowController *w = makeWindow();
    // Counted with the window open, so its own observers are included and the number must fall
    // when it closes.
    const int observers = NotificationCenter::defaultCenter().observerCount();
    w->showLayers();
    auto *row = new FormatIconView(QRect(0, 0, 200, 50), w->inspectorView());
    // The flag is set before the row's parts are built, as in the side bar test below.
    row->supportsHightlightFlag = true;
    row->setupSubViews();
    w->addLayerIconView(row);
    row->setHighlightFlag(true);
    ASSERT_TRUE(w->close());
    EXPECT_LT(NotificationCenter::defaultCenter().observerCount(), observers);
    // Both notices are sent after the close. A window that was still listening would act on them
    // and clear the highlight, so a row that keeps it shows that the observer is gone.
    NotificationCenter::defaultCenter().post(QStringLiteral("clearLayerListingIcons"), row);
    NotificationCenter::defaultCenter().post(QStringLiteral("displayToolbars"));
    EXPECT_TRUE(row->highlightFlag());
}

// ------------------------------------------------------------ side bar

TEST_F(DocumentWindow, PressingALayerRowHighlightsOnlyItInItsWindow)
{
    EditionSettings &e = useEdition(QStringLiteral("Brask"));
    ASSERT_TRUE(e.dragAndDropEditor);
    SKTWindowController *a = makeWindow();
    SKTWindowController *b = makeWindow();
    for (SKTWindowController *w : {a, b}) {
        // Each page gets two selectable text boxes, one graphic for each of the two rows made
        // below.
        auto t = std::make_shared<SKTText>();
        t->setBounds(QRectF(10, 10, 100, 30));
        t->setSelectable(true);
        w->document()->addInGraphics(t);
        auto u = std::make_shared<SKTText>();
        u->setBounds(QRectF(10, 60, 100, 30));
        u->setSelectable(true);
        w->document()->addInGraphics(u);
    }
    // Fills the layers tab of a window with two rows and returns them in order. showLayers must
    // come first, because it builds the scroll area the rows are put into.
    auto addRows = [](SKTWindowController *w) {
        w->showLayers();
        auto *list = w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("layersScrollView"));
        EXPECT_NE(list, nullptr);
        QWidget *clip = list->widget();
        // Two rows of 60 need 120, so at 200 high both lie fully inside and can be clicked.
        clip->resize(250, 200);
        QList<FormatIconView *> rows;
        for (int i = 0; i < 2; ++i) {
            auto *row = new FormatIconView(QRect(0, i * 60, 250, 60), clip);
            row->supportsHightlightFlag = true;
            // This index ties the row to the graphic at the same place on its window's page.
            row->objectIndex = i;
            row->iconLabelString = QStringLiteral("Layer %1").arg(i + 1);
            row->setupSubViews();
            row->show();
            w->addLayerIconView(row);
            rows << row;
        }
        return rows;
    };
    const QList<FormatIconView *> rowsA = addRows(a);
    const QList<FormatIconView *> rowsB = addRows(b);
    // B's row is highlighted before anything happens in A, so that the clicks there have something
    // they could wrongly clear.
    QTest::mouseClick(rowsB[0], Qt::LeftButton, {}, QPoint(100, 30));
    ASSERT_TRUE(rowsB[0]->highlightFlag());

    // Starts with graphic 0 alone selected, which gives the count of selected graphics below a
    // known beginning.
    a->editor()->changeSelectionIndexes({0});
    // Three presses on different parts of the rows. A press on a label or icon must count for the
    // row it lies in, and the last press decides which row stays highlighted.
    QTest::mouseClick(rowsA[1], Qt::LeftButton, {}, QPoint(120, 30)); // on the label
    QTest::mouseClick(rowsA[0], Qt::LeftButton, {}, QPoint(20, 20));  // on the icon
    QTest::mouseClick(rowsA[1], Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_TRUE(rowsA[1]->highlightFlag());
    EXPECT_FALSE(rowsA[0]->highlightFlag());
    // The press adds the row's graphic to the selection.
    EXPECT_EQ(a->selection()->count(), 2);
    const QImage picture = rowsA[1]->grab().toImage();
    // Read from the drawn row, since the flag alone would not show that the background was
    // painted.
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(0xF5, 0xF5, 0xF5));
    EXPECT_NE(rowsA[0]->grab().toImage().pixelColor(5, 5), QColor(0xF5, 0xF5, 0xF5));
    // The other window's row keeps its highlight.
    EXPECT_TRUE(rowsB[0]->highlightFlag());
    // Checked in the flag and in the picture, so a clearing notice that crossed over from A would
    // be noticed in either.
    EXPECT_EQ(rowsB[0]->grab().toImage().pixelColor(5, 5), QColor(0xF5, 0xF5, 0xF5));

    // A formatting section takes no highlight.
    auto *section = new FormatIconView(QRect(0, 0, 250, 60), a->inspectorView());
    section->setupSubViews();
    a->sideBarEntries().addFormatIconView(section);
    section->setHighlightFlag(true);
    QTest::mouseClick(section, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(section->grab().toImage().pixelColor(5, 5), QColor(0xF5, 0xF5, 0xF5));
}

TEST_F(DocumentWindow, SideBarSwitchComesBackWithObjectsSelected)
{
    EditionSettings &e = useEdition(QStringLiteral("Brask"));
    ASSERT_TRUE(e.dragAndDropEditor);
    SKTWindowController *w = makeWindow();
    SegmentedControl *sw = w->sidebarSwitchSegmentedControl();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->selectedSegment(), 0);
    // Each tab is recognised by the name of its scroll area: objects to drag for segment 0,
    // formatting for 1, layers for 2.
    EXPECT_NE(w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("dragObjectsScrollView")), nullptr);
    click(sw->segment(2));
    EXPECT_NE(w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("layersScrollView")), nullptr);
    // Switching replaces the tab: the area of the one before must be gone and not just covered.
    EXPECT_EQ(w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("dragObjectsScrollView")), nullptr);
    click(sw->segment(1));
    EXPECT_EQ(sw->selectedSegment(), 1);
    EXPECT_NE(w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("formatScrollView")), nullptr);

    // Another piece of code removes the switch: the next tab built makes it again.
    delete sw;
    // The switch was deleted from outside, so the window must not go on using its old pointer.
    // Building a tab has to notice this and make a new one.
    w->showLayers();
    SegmentedControl *again = w->sidebarSwitchSegmentedControl();
    ASSERT_NE(again, nullptr);
    // The new switch starts at segment 0 and not where the deleted one stood, although it was the
    // layers tab that was asked for.
    EXPECT_EQ(again->selectedSegment(), 0);
    EXPECT_EQ(again->parentWidget(), w->inspectorView());
    // A page read rebuilds the selected tab in every window.
    NotificationCenter::defaultCenter().post(QStringLiteral("refreshInspectorPanel"));
    // The notice rebuilds the tab the switch has selected, now segment 0, so the objects area
    // replaces the layers.
    EXPECT_NE(w->inspectorView()->findChild<QScrollArea *>(QStringLiteral("dragObjectsScrollView")), nullptr);

    const QString shots = qEnvironmentVariable("ZIB_SHOT_DIR");
    if (!shots.isEmpty()) {
        w->setOpenWebsiteFolder(temp.path());
        PageTileInfo tile;
        tile.pageName = QStringLiteral("Home.varudid");
        tile.pageTitle = QStringLiteral("Home");
        w->setSiteIconArray({tile});
        QTest::qWait(0);
        w->grab().save(shots + QStringLiteral("/document-window-sidebar.png"));
    }
}

// ------------------------------------------------------------ shared header without a site

TEST_F(DocumentWindow, SharedHeaderWithoutASiteExplainsAndShowMeHowOpensTheTutorials)
{
    EditionSettings &e = useEdition(QStringLiteral("Brask"));
    e.videoTutorialsLink = QStringLiteral("https://tutorials.example.org/open-website");
    SKTWindowController *w = makeWindow();
    // Collects the https addresses the program opens while it exists, so the test can count them.
    testsupport::UrlRecorder recorder({QStringLiteral("https")});
    // A command to trigger, the button that answers its alert, and how many addresses must have
    // been opened in total by then.
    struct Row { const char *selector; int answer; int urls; };
    // Buttons count from the first: "Show Me How" is the first and opens the tutorials, "OK" is
    // the second and opens nothing. The row that opens nothing comes first, so the total goes 0,
    // then 1.
    for (const Row &row : {Row{"directlyAddHeader:", Alert::SecondButton, 0}, Row{"directlyAddFooter:", Alert::FirstButton, 1}}) {
        QAction *item = w->actionForSelector(QString::fromLatin1(row.selector));
        ASSERT_NE(item, nullptr) << row.selector;
        Alert::clearRecorded();
        // Queued before the command runs, because the alert asks for its answer while the command
        // is being carried out.
        Alert::queueResponse(row.answer);
        item->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(Alert::recorded().size(), 1) << row.selector;
        const Alert::Record alert = Alert::recorded().first();
        EXPECT_EQ(alert.title, QStringLiteral("Currently running in single document mode"));
        EXPECT_TRUE(alert.text.startsWith(QStringLiteral("Please open website in multi-doc editor mode")));
        EXPECT_EQ(alert.buttons, QStringList({QStringLiteral("Show Me How"), QStringLiteral("OK")}));
        EXPECT_EQ(recorder.urls.size(), row.urls) << row.selector;
    }
    ASSERT_EQ(recorder.urls.size(), 1);
    // The address opened must be the edition's own setting, replaced above so that it can be
    // recognised.
    EXPECT_EQ(recorder.urls.first(), QUrl(e.videoTutorialsLink));
    // No page was made from the command.
    EXPECT_TRUE(QDir(e.tempWorkFolderPath).entryList({QStringLiteral("website_shared_*")}, QDir::Files).isEmpty());

    // Classic editions have no shared header.
    useEdition(QStringLiteral("HTML Zib Pro"));
    // The command is missing from the window altogether, not hidden or disabled. A new window is
    // made because the actions follow the edition in force at that time.
    EXPECT_EQ(makeWindow()->actionForSelector(QStringLiteral("directlyAddHeader:")), nullptr);
}
