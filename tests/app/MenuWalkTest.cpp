// Every edition, started as the application starts: the merged menu bar of
// the welcome window and of document windows (a page of a three-page site
// and an untitled page), their toolbars and the canvas's context menu. A
// visible item answers a command, no visible submenu is empty, no title
// shows twice in one menu, no shortcut sits on two items, every item the
// edition's menu table shows is there and none that it hides shows.
#include "canvas/SKTGraphicView.h"
#include "AppTestSupport.h"

#include "canvas/ContextMenuValidation.h"
#include "canvas/SKTCanvasEditor.h"
#include "edition/DataCentre.h"
#include "edition/EditionTables.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "model/SKTText.h"
#include "pagefile/PageFileSave.h"
#include "window/page/AddNewPageViewController.h"
#include "app/ImportPageWindowController.h"
#include "window/site/PublishCommands.h"
#include "window/listing/ZibNSButton.h"
#include "window/SKTCanvasContextMenu.h"
#include "window/site/ShareWindowController.h"
#include "window/page/GridPanel.h"
#include "CupsPeer.h"
#include "platform/Printer.h"
#include "window/WindowPrintStock.h"
#include "window/print/PrintCommands.h"
#include "window/print/LabelTemplateSelectionWindowController.h"
#include "UrlRecorder.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "XvfbChild.h"

#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QMenuBar>
#include <QCheckBox>
#include <QImageReader>
#include <QListWidget>
#include <QStyle>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <QToolBar>
#include <QToolButton>
#include <cctype>
#include <utility>
#include <set>

namespace {

QString plain(QString title)
{
    return title.remove(u'&');
}

struct Walk
{
    QString edition;
    QString where;
    QStringList faults;
    void fault(const QString &text) { faults << QStringLiteral("%1 [%2] %3").arg(edition, where, text); }
};

bool shownInBar(QAction *a, int depth = 0)
{
    // Visible itself and through every menu above it, up to a bar.
    if (!a->isVisible() || depth > 8)
        return false;
    for (QObject *o : a->associatedObjects()) {
        if (qobject_cast<QMenuBar *>(o))
            return true;
        if (auto *menu = qobject_cast<QMenu *>(o); menu && shownInBar(menu->menuAction(), depth + 1))
            return true;
    }
    return false;
}

// A document window's own items and menus that belong with an item of the
// table: they show exactly where that item shows.
struct FamilyMember
{
    const char *family;
    const char *title;
    bool menuOfTheBar;
};
const FamilyMember kFamilyMembers[] = {
    {"addNewZibLinkMenuItem", "Product Badge 2", false},
    {"addNewZibLinkMenuItem", "Product Badge 3", false},
    {"addNewZibLinkMenuItem", "Product Badge 4", false},
    {"addNewSnippetMenuItem", "Video Snippet", false},
    {"addNewSnippetMenuItem", "Payment Button Snippet", false},
    {"addNewSnippetMenuItem", "Snippet", true},
    {"addNewFormObjectMenuItem", "Form", true},
};

class MenuWalkTest : public apptest::AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_displayName = Bundle::displayName();
    }
    void TearDown() override
    {
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }
    QString m_displayName;

    // Whether a visible item of a window's bar reaches a command there.
    bool answered(QAction *a, SKTWindowController *window, const std::set<QString> &documentSelectors) const
    {
        const QString outlet = a->property("outlet").toString();
        const bool shared = !outlet.isEmpty() && delegate->menuItem(outlet) == a;
        if (!shared)
            return true; // a window's own item runs its own function
        const QString selector = a->property("selector").toString();
        if (SKTAppDelegate::answersAction(selector))
            return true;
        if (window)
            return window->actionForSelector(selector) != nullptr;
        return documentSelectors.count(selector) > 0;
    }

    void walkMenu(QMenu *menu, Walk &walk, SKTWindowController *window, const std::set<QString> &documentSelectors,
                  QList<QAction *> &shown)
    {
        Q_EMIT menu->aboutToShow();
        std::set<QString> titles;
        int visible = 0;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            ++visible;
            const QString title = plain(a->text());
            if (!titles.insert(title).second)
                walk.fault(QStringLiteral("\"%1\" shows twice in \"%2\"").arg(title, plain(menu->title())));
            shown << a;
            if (a->menu()) {
                walkMenu(a->menu(), walk, window, documentSelectors, shown);
                continue;
            }
            const QString selector = a->property("selector").toString();
            if (!answered(a, window, documentSelectors))
                walk.fault(QStringLiteral("\"%1\" (%2) answers no command").arg(title, selector));
        }
        if (visible == 0)
            walk.fault(QStringLiteral("submenu \"%1\" is empty").arg(plain(menu->title())));
        Q_EMIT menu->aboutToHide();
    }

    static void checkShortcuts(const QList<QAction *> &actions, Walk &walk)
    {
        QHash<QString, QAction *> byKey;
        for (QAction *a : actions) {
            if (a->shortcut().isEmpty())
                continue;
            const QString key = a->shortcut().toString(QKeySequence::PortableText);
            if (QAction *other = byKey.value(key); other && other != a)
                walk.fault(QStringLiteral("%1 on \"%2\" and \"%3\"").arg(key, plain(other->text()), plain(a->text())));
            byKey.insert(key, a);
        }
    }

    // The leaves the edition's table shows (with every menu above them).
    QList<QString> tableShownLeaves() const
    {
        QList<QString> out;
        std::function<void(const QList<MainMenuTable::Node> &)> visit = [&](const QList<MainMenuTable::Node> &nodes) {
            for (const MainMenuTable::Node &n : nodes) {
                if (n.separator || n.hidden)
                    continue;
                if (n.hasSubmenu())
                    visit(n.children);
                else
                    out << n.outlet;
            }
        };
        visit(delegate->mainMenu().bar());
        return out;
    }

    // The leaves the edition's table hides, itself or with a menu above.
    QSet<QString> tableHiddenLeaves() const
    {
        QSet<QString> out;
        std::function<void(const QList<MainMenuTable::Node> &, bool)> visit =
            [&](const QList<MainMenuTable::Node> &nodes, bool hiddenAbove) {
                for (const MainMenuTable::Node &n : nodes) {
                    if (n.separator)
                        continue;
                    if (n.hasSubmenu())
                        visit(n.children, hiddenAbove || n.hidden);
                    else if (hiddenAbove || n.hidden)
                        out.insert(n.outlet);
                }
            };
        visit(delegate->mainMenu().bar(), false);
        return out;
    }

    void walkBar(QMenuBar *bar, QWidget *window, Walk &walk, const std::set<QString> &documentSelectors)
    {
        auto *document = qobject_cast<SKTWindowController *>(window);
        QList<QAction *> shown;
        std::set<QString> tops;
        for (QAction *top : bar->actions()) {
            if (!top->isVisible() || !top->menu())
                continue;
            if (!tops.insert(plain(top->text())).second)
                walk.fault(QStringLiteral("menu \"%1\" shows twice").arg(plain(top->text())));
            walkMenu(top->menu(), walk, document, documentSelectors, shown);
        }
        // Toolbars: every visible button runs something.
        for (QToolBar *toolbar : window->findChildren<QToolBar *>()) {
            if (!toolbar->isVisible())
                continue;
            for (QAction *a : toolbar->actions())
                if (a->isVisible() && !a->isSeparator())
                    shown << a;
        }
        checkShortcuts(shown, walk);
        // What the table shows is in the bar, visible: only the page's own
        // state (no site, not a form page) may hide a window's item.
        QHash<QString, QAction *> byOutlet;
        std::function<void(QMenu *)> collect = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                if (!a->property("outlet").toString().isEmpty())
                    byOutlet.insert(a->property("outlet").toString(), a);
                if (a->menu())
                    collect(a->menu());
            }
        };
        for (QAction *top : bar->actions())
            if (top->menu())
                collect(top->menu());
        // What the table hides stays hidden: no item of the bar or of a
        // visible toolbar shows it, the bar's own or a window's in its place.
        const QSet<QString> hidden = tableHiddenLeaves();
        QList<QAction *> everyItem;
        std::function<void(QMenu *)> gather = [&](QMenu *menu) {
            for (QAction *a : menu->actions()) {
                everyItem << a;
                if (a->menu())
                    gather(a->menu());
            }
        };
        for (QAction *top : bar->actions())
            if (top->menu())
                gather(top->menu());
        for (QAction *a : std::as_const(everyItem)) {
            const QString outlet = a->property("outlet").toString();
            if (hidden.contains(outlet) && shownInBar(a))
                walk.fault(QStringLiteral("%1 (\"%2\") shows though the table hides it").arg(outlet, plain(a->text())));
        }
        for (QToolBar *toolbar : window->findChildren<QToolBar *>()) {
            if (!toolbar->isVisible())
                continue;
            for (QAction *a : toolbar->actions())
                if (a->isVisible() && hidden.contains(a->property("outlet").toString()))
                    walk.fault(QStringLiteral("%1 (\"%2\") shows in the toolbar though the table hides it")
                                   .arg(a->property("outlet").toString(), plain(a->text())));
        }
        // Whether the menu that holds the item shows in the bar.
        auto menuShown = [](QAction *item) {
            for (QObject *o : item->associatedObjects())
                if (auto *m = qobject_cast<QMenu *>(o); m && shownInBar(m->menuAction()))
                    return true;
            return false;
        };
        // A canvas command the edition's flags leave out is not in the bar,
        // even with a selection its rule would show it for; one they keep
        // shows there where its menu shows. (Bring To Front and Send To
        // Back are hidden by the arrange flag, whatever the menu table.)
        if (document) {
            using E = EditionSettings;
            const std::pair<const char *, bool E::*> leftOut[] = {
                {"Duplicate", &E::hideDuplicateCommand},
                {"Group", &E::hideGroupCommands},
                {"Ungroup", &E::hideGroupCommands},
                {"Lock", &E::hideLockCommands},
                {"Unlock", &E::hideLockCommands},
                {"Scroll Lock", &E::hidePositionAndScrollCommands},
                {"Align Left Edges", &E::hideAlignLeftEdges},
                {"Align Right Edges", &E::hideAlignRightEdges},
                {"Align Horizontal Centers", &E::hideAlignHorizontalCenters},
                {"Align Vertical Centers", &E::hideAlignVerticalCenters},
                {"Distribute Horizontally", &E::hideAlignHorizontalSpacing},
                {"Make Same Width", &E::hideMakeSameWidth},
                {"Make Same Size", &E::hideMakeSameSize},
                {"Center Group", &E::hideCenterGroupCommand},
                {"Center Within Group", &E::hideCenterGroupCommand},
                {"Bring To Front", &E::hideArrangeCommands},
                {"Send To Back", &E::hideArrangeCommands},
            };
            const QList<int> before = document->editor()->selectionIndexes();
            selectTwoBoxesEveryRuleShowsFor(document);
            for (QAction *top : bar->actions())
                if (top->menu())
                    Q_EMIT top->menu()->aboutToShow();
            for (const auto &[english, flag] : leftOut) {
                const QString title = StringTables::localized(QString::fromLatin1(english));
                QAction *item = nullptr;
                for (QAction *a : std::as_const(everyItem))
                    if (!a->menu() && plain(a->text()) == title)
                        item = a;
                if (!item)
                    walk.fault(QStringLiteral("\"%1\" is not in the bar").arg(title));
                else if (EditionSettings::shared().*flag && shownInBar(item))
                    walk.fault(QStringLiteral("\"%1\" shows though the edition leaves it out").arg(title));
                else if (!(EditionSettings::shared().*flag) && !item->property("editionHidden").toBool()
                         && !shownInBar(item) && menuShown(item))
                    walk.fault(QStringLiteral("\"%1\" is hidden though its menu shows").arg(title));
            }
            document->editor()->changeSelectionIndexes(before);
        }
        // The window's items of a family follow the family's row, both ways.
        if (document)
            for (const FamilyMember &m : kFamilyMembers) {
                const QString title = QString::fromLatin1(m.title);
                QAction *member = nullptr;
                if (m.menuOfTheBar) {
                    for (QAction *top : bar->actions())
                        if (top->menu() && plain(top->text()) == title)
                            member = top;
                } else {
                    for (QAction *a : std::as_const(everyItem))
                        if (!a->menu() && plain(a->text()) == title && a->property("outlet").toString().isEmpty())
                            member = a;
                }
                const bool familyShown = !hidden.contains(QString::fromLatin1(m.family));
                if (!familyShown && member && shownInBar(member))
                    walk.fault(QStringLiteral("\"%1\" shows though %2 is hidden").arg(title, QLatin1String(m.family)));
                if (familyShown && (!member || !shownInBar(member)))
                    walk.fault(QStringLiteral("\"%1\" is not shown though %2 shows").arg(title, QLatin1String(m.family)));
            }
        for (const QString &outlet : tableShownLeaves()) {
            QAction *a = byOutlet.value(outlet);
            const QString title = delegate->mainMenu().find(outlet)->title;
            if (!a) {
                walk.fault(QStringLiteral("%1 (\"%2\") is not in the bar").arg(outlet, title));
                continue;
            }
            const bool shared = delegate->menuItem(outlet) == a;
            if (!a->isVisible() && !shared && !a->property("editionHidden").toBool())
                continue;
            // The canvas's own flags hide a few of the table's items (checked above).
            if (ContextMenuValidation::hiddenByEdition(a->property("canvasAction").toString()))
                continue;
            if (!shownInBar(a))
                walk.fault(QStringLiteral("%1 (\"%2\") is hidden by the merge").arg(outlet, title));
        }
    }

    // Two text boxes on top of the page, one grouped and locked: the rule of
    // every command of the walk's list shows it for them.
    static void selectTwoBoxesEveryRuleShowsFor(SKTWindowController *window)
    {
        SKTDocument *doc = window->document();
        QList<int> picked;
        for (int i = 0; i < 2; ++i) {
            auto box = std::make_shared<SKTText>();
            box->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Walked %1").arg(i)}});
            box->setBounds(QRectF(40 + 200 * i, 40, 150, 40));
            box->setSelectable(true);
            if (i == 1) {
                box->setGroupNumber(7);
                box->setMoveLock(1);
            }
            doc->addInGraphics(box);
        }
        for (int i = 0; i < int(doc->graphics().size()); ++i)
            if (auto t = std::dynamic_pointer_cast<SKTText>(doc->graphics().at(i));
                t && t->textString().startsWith(QLatin1String("Walked ")))
                picked << i;
        window->editor()->changeSelectionIndexes(picked);
    }

    void walkContextMenu(SKTWindowController *window, Walk &walk)
    {
        SKTCanvasContextMenu *canvas = window->canvasMenu();
        ASSERT_TRUE(canvas);
        ObjectInserter *ins = window->inserter();
        const QString where = walk.where;
        auto check = [&](const QString &what) {
            walk.where = where + QStringLiteral(" context menu, ") + what;
            canvas->validate();
            QList<QAction *> shown;
            std::function<void(QMenu *)> visit = [&](QMenu *menu) {
                std::set<QString> titles;
                int visible = 0;
                for (QAction *a : menu->actions()) {
                    if (a->isSeparator() || !a->isVisible())
                        continue;
                    ++visible;
                    if (!titles.insert(plain(a->text())).second)
                        walk.fault(QStringLiteral("\"%1\" shows twice").arg(plain(a->text())));
                    shown << a;
                    if (a->menu())
                        visit(a->menu());
                }
                if (visible == 0)
                    walk.fault(QStringLiteral("submenu \"%1\" is empty").arg(plain(menu->title())));
            };
            visit(canvas->menu());
            checkShortcuts(shown, walk);
        };
        SKTCanvasEditor *editor = window->editor();
        auto selectLast = [&] {
            const int n = int(window->document()->graphics().size());
            editor->changeSelectionIndexes({n - 1});
        };
        ins->addNewSelectedTextView(0);
        selectLast();
        check(QStringLiteral("text box"));
        ImageRequest picture;
        picture.image = QImage(40, 30, QImage::Format_ARGB32);
        picture.image.fill(Qt::darkGreen);
        picture.point = QPointF(50, 200);
        ins->addImageIntoArray(picture);
        selectLast();
        check(QStringLiteral("image"));
        ins->addTable();
        selectLast();
        check(QStringLiteral("table"));
        ins->addSection({QStringLiteral("12")}, 1, QPointF(0, 400));
        selectLast();
        check(QStringLiteral("section"));
        editor->deselectAll();
        walk.where = where;
    }

    // Starts the edition as the application does.
    void startAs(const QString &edition, bool withImportCommand)
    {
        delegate.reset();
        delegate = std::make_unique<SKTAppDelegate>();
        Bundle::setDisplayName(edition);
        delegate->applicationWillFinishLaunching();
        delegate->installApplicationCommands();
        if (withImportCommand)
            ImportPageWindowController::installApplicationCommand();
        delegate->applicationDidFinishLaunching();
    }

    QString threePageSite(const QString &folder)
    {
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        // A viewer edition saves nothing: its user opens sites made elsewhere.
        const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
        QDir().mkpath(folder);
        for (int i = 1; i <= 3; ++i) {
            SKTDocument doc;
            // A form document holds a PHP page.
            sitetest::fillPage(doc, QStringLiteral("page%1").arg(i), QStringLiteral("Page %1").arg(i),
                               QStringLiteral("Text %1").arg(i), 0,
                               ext == QLatin1String("drovikforms") ? QStringLiteral("php") : QStringLiteral("html"));
            QString error;
            EXPECT_TRUE(PageFileSave(doc).saveThisPage(folder + QStringLiteral("/page%1.").arg(i) + ext, false, &error))
                << error.toStdString();
        }
        EditionSettings::shared().readOnlyDocuments = readOnly;
        return folder;
    }
};

} // namespace

namespace {

std::vector<std::string> editionNames()
{
    std::vector<std::string> names;
    for (const QString &name : DataCentre::editionDisplayNames())
        names.push_back(name.toStdString());
    return names;
}

std::string caseName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string out;
    for (char c : info.param)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

// One process per edition, so CTest runs the editions side by side.
class MenuWalkEditionTest : public MenuWalkTest, public ::testing::WithParamInterface<std::string>
{
protected:
    QString edition() const { return QString::fromStdString(GetParam()); }

    void startEdition(bool withImportCommand) { startAs(edition(), withImportCommand); }
};

} // namespace

TEST(MenuWalkEditions, ThereAreFortyThreeAndEveryExportIsShownSomewhere)
{
    const QStringList editions = DataCentre::editionDisplayNames();
    EXPECT_EQ(editions.size(), 43);
    std::set<QString> shown;
    for (const QString &edition : editions) {
        MainMenuTable table = MainMenuTable::load(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/menus/mainMenu.json"));
        ASSERT_FALSE(table.isEmpty());
        table.applyEdition(EditionTables::editionForName(edition), true);
        for (const char *outlet : {"exportToPDFMenuItem", "exportToPNGMenuItem", "exportToJPGMenuItem",
                                   "exportDesignFileMenuItem", "shareMenuItem"}) {
            const MainMenuTable::Node *node = table.find(QString::fromLatin1(outlet));
            ASSERT_TRUE(node) << outlet;
            if (!node->hidden)
                shown.insert(QString::fromLatin1(outlet));
        }
    }
    EXPECT_EQ(shown.size(), 5u);
}

TEST_P(MenuWalkEditionTest, MenusAnswerAndShowWhatTheTableShows)
{
    startEdition(true);
    Walk walk{edition(), {}, {}};

    // A page of a three-page site.
    const QString folder = threePageSite(root + QStringLiteral("/walk/site"));
    SKTWindowController *siteWindow = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(siteWindow, nullptr) << "the site did not open: " << alertTitles().join(u';').toStdString()
                                   << " " << QDir(folder).entryList(QDir::Files).join(u',').toStdString() << " ext "
                                   << EditionSettings::shared().pageDocumentExtension.toStdString();
    // What a document window answers of the table's commands: the items it
    // put in the table's places.
    std::set<QString> documentSelectors;
    for (QAction *a : siteWindow->findChildren<QAction *>()) {
        const QString outlet = a->property("outlet").toString();
        if (outlet.isEmpty() || delegate->menuItem(outlet) == a)
            continue;
        if (const MainMenuTable::Node *node = delegate->mainMenu().find(outlet))
            documentSelectors.insert(node->action);
    }

    if (WelcomeWindowController *welcome = delegate->welcomeWindow()) {
        walk.where = QStringLiteral("welcome");
        if (auto *bar = welcome->findChild<QMenuBar *>(QStringLiteral("mainMenuBar")))
            walkBar(bar, welcome, walk, documentSelectors);
        else
            walk.fault(QStringLiteral("no menu bar"));
    }
    walk.where = QStringLiteral("site page");
    walkBar(siteWindow->menuBar(), siteWindow, walk, documentSelectors);
    walkContextMenu(siteWindow, walk);

    // An untitled page.
    auto *untitled = new SKTWindowController;
    untitled->setAttribute(Qt::WA_DeleteOnClose);
    untitled->show();
    walk.where = QStringLiteral("untitled page");
    walkBar(untitled->menuBar(), untitled, walk, documentSelectors);
    untitled->close();
    siteWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.size() << " faults:\n" << walk.faults.join(u'\n').toStdString();
}

// The exports and the share panel, chosen from the merged bar where the
// edition's table shows them, write their files.
TEST_P(MenuWalkEditionTest, ExportsAndShareWriteTheirFiles)
{
    const QList<std::pair<QString, QString>> exports = {{QStringLiteral("exportToPDFMenuItem"), QStringLiteral("pdf")},
                                                        {QStringLiteral("exportToPNGMenuItem"), QStringLiteral("png")},
                                                        {QStringLiteral("exportToJPGMenuItem"), QStringLiteral("jpg")},
                                                        {QStringLiteral("exportDesignFileMenuItem"), QString()}};
    startEdition(false);
    const QString folder = threePageSite(root + QStringLiteral("/exports/site"));
    SKTWindowController *w = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(w, nullptr) << "the site did not open: " << alertTitles().join(u';').toStdString();
    const QList<QString> shown = tableShownLeaves();
    // The bar's item of an outlet, validated as its menu opening does.
    auto barItem = [&](const QString &outlet) -> QAction * {
        QList<QAction *> all;
        std::function<void(QMenu *)> visit = [&](QMenu *menu) {
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                all << a;
                if (a->menu())
                    visit(a->menu());
            }
        };
        for (QAction *top : w->menuBar()->actions())
            if (top->menu())
                visit(top->menu());
        for (QAction *a : all)
            if (a->property("outlet").toString() == outlet && shownInBar(a))
                return a;
        return nullptr;
    };
    QStringList faults;
    QStringList pdfs, images, designs;
    const QString out = root + QStringLiteral("/exports");
    for (const auto &[outlet, ext] : exports) {
        if (!shown.contains(outlet))
            continue;
        QAction *item = barItem(outlet);
        if (!item || !item->isEnabled()) {
            faults << QStringLiteral("%1 %2").arg(outlet, item ? QStringLiteral("disabled") : QStringLiteral("missing"));
            continue;
        }
        // The command gives the file its extension.
        const QString base = QStringLiteral("out-%1").arg(outlet);
        FilePanel::queueAnswer(out + u'/' + base + (ext.isEmpty() ? QString() : u'.' + ext));
        Alert::clearRecorded();
        item->trigger();
        QCoreApplication::processEvents();
        const QFileInfoList written = QDir(out).entryInfoList({base + u'*'}, QDir::Files);
        if (written.isEmpty() || written.first().size() == 0) {
            faults << QStringLiteral("%1 wrote nothing (%2)").arg(outlet, alertTitles().join(u';'));
            continue;
        }
        const QString target = written.first().absoluteFilePath();
        (ext == QLatin1String("pdf") ? pdfs : ext.isEmpty() ? designs : images) << target;
    }
    if (shown.contains(QStringLiteral("shareMenuItem"))) {
        QAction *share = barItem(QStringLiteral("shareMenuItem"));
        if (!share || !share->isEnabled()) {
            faults << QStringLiteral("Share not reachable");
        } else {
            share->trigger();
            ShareWindowController *panel = w->publishCommands()->shareWindow();
            if (!panel || !panel->isVisible() || panel->shareButtonArray().isEmpty()) {
                faults << QStringLiteral("Share shows no panel");
            } else if (QAbstractButton *png = panel->button(QStringLiteral("saveAsPNGButton"))) {
                const QString target = out + QStringLiteral("/share.png");
                FilePanel::queueAnswer(target);
                png->click();
                QCoreApplication::processEvents();
                if (QFileInfo(target).isFile())
                    images << target;
                else
                    faults << QStringLiteral("the share panel's PNG wrote nothing");
            } else {
                faults << QStringLiteral("the share panel has no PNG button");
            }
        }
    }
    w->close();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    for (const QString &pdf : pdfs) {
        const auto info = testsupport::run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_EQ(info.exitCode, 0) << pdf.toStdString();
        EXPECT_TRUE(info.out.contains("Pages:")) << pdf.toStdString();
    }
    // ImageMagick's policy refuses pictures over 16000 pixels high (an
    // e-mail page is 20000): those are decoded here instead.
    QStringList identifiable;
    for (const QString &image : images) {
        QImageReader reader(image);
        ASSERT_TRUE(reader.canRead()) << image.toStdString();
        if (reader.size().height() > 16000)
            EXPECT_FALSE(reader.read().isNull()) << image.toStdString();
        else
            identifiable << image;
    }
    if (!identifiable.isEmpty()) {
        const auto identify = testsupport::run(QStringLiteral("identify"), identifiable);
        EXPECT_EQ(identify.exitCode, 0) << identify.err.toStdString();
        EXPECT_EQ(int(identify.out.count('\n')), int(identifiable.size())) << identify.out.toStdString();
    }
    for (const QString &design : designs) {
        const auto list = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), design});
        EXPECT_EQ(list.exitCode, 0) << design.toStdString();
    }
}

namespace {

// What choosing a command shows for its user.
enum class Effect {
    Window,  // a window, sheet, panel or drawer shows or hides
    Object,  // the page gains an object
    Panel,   // a file or folder panel asks
    Canvas,  // the canvas turns or changes its size
    Address, // an address or file opens outside
    Print,   // the print panel asks
    Pages,   // the site folder gains a page
    Question, // an alert asks what to do
};

Effect effectOf(const QString &selector)
{
    static const QHash<QString, Effect> effects = {
        {QStringLiteral("addFormObjects:"), Effect::Window},
        {QStringLiteral("addNewGallery:"), Effect::Object},
        {QStringLiteral("addNewLine:"), Effect::Object},
        {QStringLiteral("addPersonalizationCompanyName:"), Effect::Object},
        {QStringLiteral("addNewSlideshow:"), Effect::Object},
        {QStringLiteral("addNewSnippet:"), Effect::Object},
        {QStringLiteral("addNewZibLink:"), Effect::Object},
        {QStringLiteral("addTableOfSitemapHorizontal:"), Effect::Object},
        {QStringLiteral("addTableOfSitemapVertical:"), Effect::Object},
        {QStringLiteral("directlyAddBlankPage:"), Effect::Pages},
        {QStringLiteral("openWebsite:"), Effect::Panel},
        {QStringLiteral("openNewDoc:"), Effect::Panel},
        {QStringLiteral("openForm:"), Effect::Panel},
        {QStringLiteral("exportAllFileTo:"), Effect::Panel},
        {QStringLiteral("exportDifferentLabels:"), Effect::Panel},
        {QStringLiteral("exportPDFSheetCopy:"), Effect::Panel},
        {QStringLiteral("exportSingleLabel:"), Effect::Window},
        {QStringLiteral("exportSingleLabelRepeat:"), Effect::Panel},
        {QStringLiteral("exportJPEGPage:"), Effect::Panel},
        {QStringLiteral("exportPNGPage:"), Effect::Panel},
        {QStringLiteral("exportZip:"), Effect::Panel},
        {QStringLiteral("exportEmailTemplate:"), Effect::Panel},
        {QStringLiteral("exportWebTemplate:"), Effect::Panel},
        {QStringLiteral("selectPhotosInputFolder:"), Effect::Panel},
        {QStringLiteral("launchUserGuide:"), Effect::Address},
        {QStringLiteral("printDocument:"), Effect::Print},
        {QStringLiteral("printCard:"), Effect::Question},
        {QStringLiteral("printManual:"), Effect::Print},
        {QStringLiteral("printBusinessCard:"), Effect::Question},
        {QStringLiteral("printSheetWithSameLabels:"), Effect::Print},
        {QStringLiteral("printSheetWithDifferentLabels:"), Effect::Print},
        {QStringLiteral("startPrinting:"), Effect::Print},
        {QStringLiteral("putTogetherPDFFiles:"), Effect::Panel},
        {QStringLiteral("rotateCanvas:"), Effect::Canvas},
    };
    return effects.value(selector, Effect::Window);
}

const char *effectName(Effect e)
{
    switch (e) {
    case Effect::Window: return "a window";
    case Effect::Object: return "a new object on the page";
    case Effect::Panel: return "a file panel";
    case Effect::Canvas: return "a canvas of another size";
    case Effect::Address: return "an address opened";
    case Effect::Print: return "the print panel";
    case Effect::Pages: return "a new page in the site";
    case Effect::Question: return "a question";
    }
    return "";
}

struct Snapshot
{
    QSet<QWidget *> shown;
    int graphics = 0, panels = 0, addresses = 0, prints = 0, alerts = 0;
    QStringList pages;
    QSizeF canvas;
};

} // namespace

// Every item the edition's tables name, chosen from the merged bar of a
// site's window, is there, enabled, and opens its window or does its work.
TEST_P(MenuWalkEditionTest, EveryItemTheTablesNameOpensItsWindowOrDoesItsWork)
{
    // The print commands reach the print system, and a process keeps the
    // first server it reaches: the private one, as the print tests use.
    testpeer::startSuitePeer();
    // The application's own resources: label stocks, templates, user guides.
    const QString bundle = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    ASSERT_TRUE(QFileInfo(bundle + QStringLiteral("/labels.csv")).isFile()) << bundle.toStdString();
    Bundle::setResourcePath(bundle);
    startEdition(true);
    const QString folder = threePageSite(root + QStringLiteral("/named/site"));
    QPointer<SKTWindowController> w = delegate->launchSelectedWebsite(folder, false);
    ASSERT_FALSE(w.isNull()) << "the site did not open: " << alertTitles().join(u';').toStdString();
    testsupport::UrlRecorder addresses;
    int prints = 0;
    Printer::setPanelResponder([&prints](QPrinter &) {
        ++prints;
        return false;
    });
    const QString ext = EditionSettings::shared().pageDocumentExtension;
    auto snapshot = [&] {
        Snapshot s;
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->isVisible())
                s.shown.insert(widget);
        s.graphics = w ? int(w->document()->graphics().size()) : 0;
        s.panels = int(FilePanel::recorded().size());
        s.addresses = int(addresses.urls.size());
        s.prints = prints;
        s.alerts = int(Alert::recorded().size());
        s.pages = QDir(folder).entryList({QStringLiteral("*.") + ext}, QDir::Files);
        s.canvas = w ? w->graphicView()->canvasSize() : QSizeF();
        return s;
    };
    const QSet<QWidget *> windowsBefore = [] {
        QSet<QWidget *> out;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible())
                out.insert(t);
        return out;
    }();
    auto barItem = [&](const QString &outlet) -> QAction * {
        QAction *found = nullptr;
        std::function<void(QMenu *)> visit = [&](QMenu *menu) {
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->property("outlet").toString() == outlet && shownInBar(a))
                    found = a;
                if (a->menu())
                    visit(a->menu());
            }
            Q_EMIT menu->aboutToHide();
        };
        for (QAction *top : w->menuBar()->actions()) {
            if (!top->menu() || !top->isVisible())
                continue;
            if (top->property("outlet").toString() == outlet)
                found = top;
            visit(top->menu());
        }
        return found;
    };
    // A text box chosen, as the commands on a selection need one; chosen
    // again before each item, since an item that adds an object selects it.
    auto chooseTextBox = [&] {
        for (int i = 0; i < int(w->document()->graphics().size()); ++i)
            if (std::dynamic_pointer_cast<SKTText>(w->document()->graphics().at(i))) {
                if (w->editor()->selectionIndexes() != QList<int>{i})
                    w->editor()->changeSelectionIndexes({i});
                break;
            }
    };
    QStringList faults;
    const MainMenuTable &table = delegate->mainMenu();
    const QStringList named = table.namedFor(EditionTables::editionForName(edition()));
    for (const QString &outlet : named) {
        ASSERT_FALSE(w.isNull()) << "the site's window closed before " << outlet.toStdString();
        const MainMenuTable::Node *node = table.find(outlet);
        const QString row = QStringLiteral("%1: %2 (\"%3\")").arg(edition(), outlet, plain(node->title));
        // A submenu whose items the edition all hides has nothing to show.
        if (node->hasSubmenu() && std::none_of(node->children.begin(), node->children.end(),
                                               [](const MainMenuTable::Node &n) { return !n.separator && !n.hidden; }))
            continue;
        QAction *item = barItem(outlet);
        if (!item) {
            // Shown for what the page is (a form page's items on a web page).
            QAction *own = nullptr;
            for (QAction *a : w->findChildren<QAction *>())
                if (a->property("outlet").toString() == outlet)
                    own = a;
            if (own && delegate->menuItem(outlet) != own && !own->property("editionHidden").toBool())
                continue;
            faults << row + QStringLiteral(" is not in the merged menus");
            continue;
        }
        if (node->hasSubmenu())
            continue; // shown in the bar; its items are checked on their own
        chooseTextBox();

        // Shown for what the page is: the preview opens a browser, which
        // this walk does not start.
        if (node->action == QLatin1String("showWebPreview:"))
            continue;
        // The record badge is the popover of the editions that show it.
        if (node->action == QLatin1String("showProfilePopOver:") && !EditionSettings::shared().profilePopoverEnabled)
            continue;
        if (!item->isEnabled()) {
            faults << row + QStringLiteral(" is disabled");
            continue;
        }
        Alert::clearRecorded();
        const Snapshot before = snapshot();
        // As the menu sends it: the window whose bar holds it receives it.
        Q_EMIT qobject_cast<QMenu *>(item->associatedObjects().value(0))->aboutToShow();
        item->trigger();
        // Where the pages carry no print stock a sheet first asks for its
        // label stock: the one the window selects is taken.
        if (LabelTemplateSelectionWindowController *stock = PrintCommands::of(*w)->sheetStockChooser();
            stock && stock->isVisible())
            QTest::mouseClick(stock->selectLabelTemplateButton, Qt::LeftButton);
        // A card edition without a card stock prints its page at once.
        Effect expected = node->action == QLatin1String("printCard:") && !w->printStock().pageStockRow()
                              ? Effect::Print
                              : effectOf(node->action);
        // A card's sheet export first asks which side, as its print does;
        // without a card stock it exports the page as its print prints it.
        if (node->action == QLatin1String("exportPDFSheetCopy:") && w->printStock().pageStockRow()
            && (edition() == QLatin1String("Pelorin Greeting Card Designer")
                || edition() == QLatin1String("Pirrow Image Notes")))
            expected = Effect::Question;
        auto done = [&] {
            const Snapshot after = snapshot();
            switch (expected) {
            case Effect::Window: return after.shown != before.shown;
            case Effect::Object: return after.graphics > before.graphics;
            case Effect::Panel: return after.panels > before.panels;
            case Effect::Canvas: return after.canvas != before.canvas;
            case Effect::Address: return after.addresses > before.addresses;
            case Effect::Print: return after.prints > before.prints;
            case Effect::Pages: return after.pages.size() > before.pages.size();
            case Effect::Question: return after.alerts > before.alerts;
            }
            return false;
        };
        // Sheets are drawn on a worker before their panel asks.
        const bool worked = QTest::qWaitFor(done, 5000);
        // Only lets a started print or upload end before the next item; the
        // verdict is `worked`.
        (void)QTest::qWaitFor(
            [&] { return !w || (!PrintCommands::of(*w)->isRunning() && !w->publishCommands()->isUploading()); }, 10000);
        if (!worked)
            faults << row + QStringLiteral(" showed no %1 (alerts: %2)")
                                .arg(QString::fromLatin1(effectName(expected)), alertTitles().join(u';'));
        // What it opened goes again, so the next item starts from the site's window.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible() && !windowsBefore.contains(t) && t != w.data())
                t->close();
        QCoreApplication::processEvents();
        if (w)
            w->activateWindow();
    }
    Printer::setPanelResponder({});
    if (w)
        w->close();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << named.size() << " items:\n"
                                  << faults.join(u'\n').toStdString();
}

namespace {

// Whether the bar shows the item at `path` (titles joined by " › "), each
// menu validated as it opens; `why` says where the walk stopped.
bool barShowsPath(QMenuBar *bar, const QString &path, QString *why)
{
    for (QAction *top : bar->actions())
        if (top->menu())
            Q_EMIT top->menu()->aboutToShow();
    const QStringList titles = path.split(QStringLiteral(" \u203A "));
    QList<QAction *> actions = bar->actions();
    for (qsizetype k = 0; k < titles.size(); ++k) {
        QAction *found = nullptr;
        for (QAction *a : actions)
            if (!a->isSeparator() && a->isVisible() && plain(a->text()) == titles.at(k))
                found = a;
        if (!found) {
            *why = QStringLiteral("no visible \"%1\"").arg(titles.at(k));
            return false;
        }
        if (k + 1 == titles.size())
            return true;
        if (!found->menu()) {
            *why = QStringLiteral("\"%1\" is no menu").arg(titles.at(k));
            return false;
        }
        Q_EMIT found->menu()->aboutToShow();
        actions = found->menu()->actions();
    }
    *why = QStringLiteral("an empty path");
    return false;
}

// A message whose place names a menu, and where in its text the place is.
struct NamedPlace
{
    const char *title;
    const char *place; // a pattern whose first group is the place
};
const NamedPlace kNamedPlaces[] = {
    {"Check Form Response Email", "(?:available under|Response Email under) (.+?)(?:\\)| on each of them)"},
    {"Confirm Upload", "can be updated under (.+?)\\)"},
    {"Form Not Published", "single address under (.+)\\.$"},
    {"Currently running in single document mode", "\\n\\n(.+)$"},
    {"The design holds no merge tags", "\\(or add them from (.+?)\\)"},
    {"Please define contact list", "Choose the people under (.+)\\.$"},
};

} // namespace

// Every message that sends the user to a menu, shown in this edition, names
// the path of it that the window's merged bar shows, and names none where
// the bar does not hold it. The form messages are shown where the edition's
// windows make or open form pages.
TEST_P(MenuWalkEditionTest, MessagesNameMenusThisEditionsBarShows)
{
    startEdition(true);
    const QString folder = threePageSite(root + QStringLiteral("/paths/site"));
    {
        // A form page beside them.
        const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
        SKTDocument form;
        sitetest::fillPage(form, QStringLiteral("contact"), QStringLiteral("Contact"), QStringLiteral("Write to us"), 0,
                           QStringLiteral("php"));
        QString error;
        ASSERT_TRUE(PageFileSave(form).saveThisPage(folder + QStringLiteral("/contact.drovikforms"), false, &error)) << error.toStdString();
        EditionSettings::shared().readOnlyDocuments = readOnly;
    }
    QPointer<SKTWindowController> w = delegate->launchSelectedWebsite(folder, false);
    ASSERT_FALSE(w.isNull()) << "the site did not open: " << alertTitles().join(u';').toStdString();
    QStringList faults, shown;
    // Every alert is answered with its second button (Cancel, or OK).
    QList<Alert::Record> alerts;
    Alert::setResponder([&alerts](const Alert::Record &r) {
        alerts.append(r);
        return int(Alert::SecondButton);
    });
    const auto restore = qScopeGuard([] { Alert::setResponder(Alert::defaultTestResponder()); });
    // `menuExpected`: the bar holds the place, so the message must name it;
    // without it the message names no menu, and a form message's alert
    // offers its Form Settings button (`buttonExpected`) instead.
    auto check = [&](bool menuExpected, bool buttonExpected) {
        for (const Alert::Record &r : std::exchange(alerts, {})) {
            for (const NamedPlace &p : kNamedPlaces) {
                if (r.title != QLatin1String(p.title))
                    continue;
                const auto m = QRegularExpression(QString::fromUtf8(p.place), QRegularExpression::DotMatchesEverythingOption)
                                   .match(r.text);
                const QString place = m.captured(1);
                const bool namesMenu = m.hasMatch() && place.contains(QStringLiteral(" \u203A "));
                shown << r.title;
                QString why;
                if (namesMenu && !barShowsPath(w->menuBar(), place, &why))
                    faults << QStringLiteral("\"%1\" names %2, which the bar does not show (%3)").arg(r.title, place, why);
                if (menuExpected && !namesMenu)
                    faults << QStringLiteral("\"%1\" names no menu: %2").arg(r.title, r.text);
                if (!menuExpected && r.text.contains(QStringLiteral(" \u203A ")))
                    faults << QStringLiteral("\"%1\" names a menu the bar does not hold: %2").arg(r.title, r.text);
                if (!menuExpected && buttonExpected && r.title != QLatin1String("Confirm Upload")
                    && !r.buttons.contains(QStringLiteral("Form Settings")))
                    faults << QStringLiteral("\"%1\" offers no Form Settings button: %2").arg(r.title, r.buttons.join(u','));
            }
        }
    };
    // Whether the bar shows the item of a command or menu, every menu on
    // its way validated as it opens.
    std::function<bool(const QList<QAction *> &, const QString &)> shows = [&](const QList<QAction *> &actions,
                                                                              const QString &wanted) {
        for (QAction *a : actions) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            if (a->property("selector").toString() == wanted || a->property("outlet").toString() == wanted)
                return true;
            if (a->menu()) {
                Q_EMIT a->menu()->aboutToShow();
                if (shows(a->menu()->actions(), wanted))
                    return true;
            }
        }
        return false;
    };
    auto menuHolds = [&](const QString &selector) {
        for (QAction *top : w->menuBar()->actions())
            if (top->menu())
                Q_EMIT top->menu()->aboutToShow();
        return shows(w->menuBar()->actions(), selector);
    };

    // The page's commands that lead to menus.
    w->showMultiDocEditorAlert();
    check(menuHolds(QStringLiteral("openWebsite:")), false);
    if (PrintCommands *print = PrintCommands::of(*w)) {
        print->populatePersonalizedDocuments();
        check(menuHolds(QStringLiteral("addNewPersonalizationMenuItem")), false);
        auto tagged = std::make_shared<SKTText>();
        tagged->setTextType(QStringLiteral("Text"));
        tagged->setTextString(QStringLiteral("[FIRST_NAME]"));
        tagged->setBounds(QRectF(20, 300, 200, 30));
        w->document()->insertGraphic(tagged, 0);
        print->populatePersonalizedDocuments();
        check(menuHolds(QStringLiteral("showContacts:")), false);
    }

    // The form page's publishing messages, where the edition has form pages.
    const bool forms = EditionSettings::shared().pageDocumentExtension == QLatin1String("drovikforms")
        || menuHolds(QStringLiteral("showAddNewFormWindow:")) || menuHolds(QStringLiteral("openForm:"));
    if (forms) {
        ZibNSButton *contact = nullptr;
        for (ZibNSButton *t : w->pageTiles())
            if (QFileInfo(t->pageName()).completeBaseName() == QLatin1String("contact"))
                contact = t;
        ASSERT_NE(contact, nullptr);
        ASSERT_TRUE(w->launchSelected(contact));
        SKTDocument &d = *w->document();
        ASSERT_EQ(d.pageFileExtension(), QStringLiteral("php"));
        PublishCommands *publish = w->publishCommands();
        const bool formMenu = menuHolds(QStringLiteral("showFormPreferences:"));
        for (const QString &address : {QString(), QStringLiteral("owner@example.test"), QStringLiteral("a@example.test b@example.test")}) {
            d.setSiteFeedbackEmail(address);
            publish->publishSinglePageWithImages();
            check(formMenu, true);
        }
        d.setSiteFeedbackEmail(QString());
        publish->publishWebsiteWithImages();
        check(formMenu, true);
        for (const char *title : {"Check Form Response Email", "Confirm Upload", "Form Not Published"})
            if (!shown.contains(QLatin1String(title)))
                faults << QStringLiteral("\"%1\" was not shown").arg(QLatin1String(title));
    }
    w->close();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString() << "\nshown: " << shown.join(u", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, MenuWalkEditionTest, ::testing::ValuesIn(editionNames()), caseName);

// Windows > Grid Panel shows the panel over the document window it was
// chosen in; its controls set that window's grid, and choosing it again
// hides it.
TEST_F(MenuWalkTest, GridPanelSetsTheGridOfItsWindow)
{
    Bundle::setDisplayName(QStringLiteral("HTML Zib Pro"));
    delegate->applicationWillFinishLaunching();
    auto *window = new SKTWindowController;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QAction *item = nullptr;
    for (QAction *top : window->menuBar()->actions())
        if (top->menu())
            for (QAction *a : top->menu()->actions())
                if (a->property("outlet").toString() == QLatin1String("gridPanelMenuItem")) {
                    Q_EMIT top->menu()->aboutToShow();
                    item = a;
                }
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    GridPanel *panel = delegate->gridPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    EXPECT_EQ(panel->grid(), window->grid());

    SKTGrid *grid = window->grid();
    grid->setAlwaysShown(false);
    grid->setConstraining(false);
    EXPECT_FALSE(panel->spacingField()->isEnabled()) << "spacing waits for the grid to show or snap";
    QTest::mouseClick(panel->showGridCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(grid->isAlwaysShown());
    ASSERT_TRUE(panel->spacingField()->isEnabled());
    panel->spacingField()->setValue(24);
    EXPECT_EQ(grid->spacing(), 24.0);
    EXPECT_EQ(UserDefaults::standard().doubleForKey(QStringLiteral("gridSpacing")), 24.0);
    QTest::mouseClick(panel->snapGridCheckbox(), Qt::LeftButton);
    EXPECT_TRUE(grid->isConstraining());
    EXPECT_EQ(grid->constrainedPoint(QPointF(37, 13)), QPointF(48, 24));
    // The window's own View items follow the panel, and the panel them.
    window->toggleGridShowing();
    EXPECT_FALSE(panel->showGridCheckbox()->isChecked());
    apptest::saveShot(panel, root, QStringLiteral("gridPanel"));

    Q_EMIT qobject_cast<QMenu *>(item->associatedObjects().first())->aboutToShow();
    item->trigger();
    EXPECT_FALSE(panel->isVisible());
    window->close();
}

// "Brask": File > Add Page > Add Form Page... makes a form page (its page file
// is PHP) in a responsive site, opens it, and the Form menu fills it.
TEST_F(MenuWalkTest, BraskAddsAFormPageAndFillsIt)
{
    Bundle::setDisplayName(QStringLiteral("Brask"));
    delegate->applicationWillFinishLaunching();
    delegate->installApplicationCommands();
    const EditionSettings &e = EditionSettings::shared();
    ASSERT_TRUE(e.responsiveMode);
    {
        // The edition's blank form template, written by our own page save.
        const QString work = root + QStringLiteral("/formTemplate");
        QDir().mkpath(work + QStringLiteral("/Blank"));
        SKTDocument doc;
        doc.setTempSavePathLocal(work);
        doc.setPageName(QStringLiteral("Blank"));
        doc.setPageFileType(QStringLiteral("drovikforms"));
        doc.setPageFileExtension(QStringLiteral("php"));
        doc.setPagePath(work + QStringLiteral("/Blank.php"));
        doc.setPageOfficialName(QStringLiteral("Blank"));
        doc.setEncodingType(QStringLiteral("UTF-8"));
        const QString folder = resources + u'/' + e.templateFolderName + QStringLiteral("/forms");
        QDir().mkpath(folder);
        QString error;
        ASSERT_TRUE(PageFileSave(doc).saveThisPage(folder + QStringLiteral("/Blank.drovikforms"), false, &error)) << error.toStdString();
    }
    const QString folder = threePageSite(root + QStringLiteral("/braskSite"));
    SKTWindowController *w = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(w, nullptr);
    QAction *add = nullptr;
    std::function<void(QMenu *)> visit = [&](QMenu *menu) {
        Q_EMIT menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->property("outlet").toString() == QLatin1String("addInNewBlankForm"))
                add = a;
            if (a->menu())
                visit(a->menu());
        }
    };
    for (QAction *top : w->menuBar()->actions())
        if (top->menu())
            visit(top->menu());
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(shownInBar(add));
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    AddNewPageViewController *dialog = w->addNewPageViewController();
    ASSERT_TRUE(dialog && dialog->isVisible());
    Alert::clearRecorded();
    QTest::mouseClick(dialog->addNewPageButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(Alert::recorded().isEmpty()) << alertTitles().join(u';').toStdString()
                                             << (Alert::recorded().isEmpty() ? "" : Alert::recorded().first().text.toStdString());
    const QStringList forms = QDir(folder).entryList({QStringLiteral("*.drovikforms")}, QDir::Files);
    ASSERT_EQ(forms.size(), 1) << QDir(folder).entryList(QDir::Files).join(u',').toStdString();
    EXPECT_EQ(w->document()->pageFileExtension(), QStringLiteral("php"));
    ASSERT_TRUE(w->showAddFormObjects());

    const int before = int(w->document()->graphics().size());
    for (const char *item : {"Text Field", "Email Address Field", "Submit Button"}) {
        QAction *a = w->action(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        w->validateActions();
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Each field comes with its label; the button has none.
    QStringList kinds;
    for (const SKTGraphicPtr &g : w->document()->graphics())
        if (!g->formType().isEmpty())
            kinds << g->formType() + u'/' + QString::number(g->formOptionTag());
    kinds.sort();
    EXPECT_EQ(int(w->document()->graphics().size()), before + 5) << kinds.join(u',').toStdString();
    EXPECT_EQ(kinds.filter(QStringLiteral("textLabel/")).size(), 2) << kinds.join(u',').toStdString();
    EXPECT_EQ(kinds.filter(QStringLiteral("text/")).size(), 2) << kinds.join(u',').toStdString();
    EXPECT_EQ(kinds.filter(QStringLiteral("submit")).size(), 1) << kinds.join(u',').toStdString();
    apptest::saveShot(w, root, QStringLiteral("braskFormPage"));
}

namespace {

// Opens a menu of the window's bar, or an item's submenu, with the pointer
// and gives the menu that shows.
QMenu *clickOpen(QWidget *holder, QAction *item)
{
    QRect place;
    if (auto *bar = qobject_cast<QMenuBar *>(holder))
        place = bar->actionGeometry(item);
    else if (auto *menu = qobject_cast<QMenu *>(holder))
        place = menu->actionGeometry(item);
    if (place.isEmpty())
        return nullptr;
    QTest::mouseClick(holder, Qt::LeftButton, {}, place.center());
    QMenu *opened = item->menu();
    return opened && QTest::qWaitFor([opened] { return opened->isVisible(); }, 3000) ? opened : nullptr;
}

QAction *itemTitled(const QList<QAction *> &items, const QString &title)
{
    for (QAction *a : items)
        if (a->isVisible() && plain(a->text()) == title)
            return a;
    return nullptr;
}

} // namespace

// The e-mail editions place a personalisation tag from Add New ›
// Personalization, chosen with the pointer in the window's merged bar.
TEST_F(MenuWalkTest, MailEditionsPlaceTheFirstNameTagFromTheMenus)
{
    for (const char *edition : {"Krandel Mails Pro 2", "Krandel Mails Express"}) {
        SCOPED_TRACE(edition);
        startAs(QString::fromLatin1(edition), false);
        const QString folder =
            threePageSite(root + QStringLiteral("/tags/") + QString::fromLatin1(edition).remove(u' ') + QStringLiteral("/site"));
        QPointer<SKTWindowController> w = delegate->launchSelectedWebsite(folder, false);
        ASSERT_FALSE(w.isNull()) << alertTitles().join(u';').toStdString();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QMenuBar *bar = w->menuBar();
        QMenu *addNew = clickOpen(bar, itemTitled(bar->actions(), QStringLiteral("Add New")));
        ASSERT_TRUE(addNew) << "no Add New menu opens";
        QAction *personalization = itemTitled(addNew->actions(), QStringLiteral("Personalization"));
        ASSERT_TRUE(personalization) << "Add New has no Personalization";
        QMenu *tags = clickOpen(addNew, personalization);
        ASSERT_TRUE(tags) << "Personalization opens no menu";
        QAction *firstName = itemTitled(tags->actions(), QStringLiteral("First Name"));
        ASSERT_TRUE(firstName);
        ASSERT_TRUE(firstName->isEnabled());
        apptest::saveShot(tags, root, QString::fromLatin1(edition).remove(u' ') + QStringLiteral("-personalization"));
        const auto before = w->document()->graphics().size();
        QTest::mouseClick(tags, Qt::LeftButton, {}, tags->actionGeometry(firstName).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(w->document()->graphics().size(), before + 1);
        const auto &graphics = w->document()->graphics();
        EXPECT_TRUE(std::any_of(graphics.begin(), graphics.end(), [](const SKTGraphicPtr &g) {
            const auto text = std::dynamic_pointer_cast<SKTText>(g);
            return text && text->textString() == QLatin1String("[FIRST_NAME]");
        })) << "no text box holds the tag";
        w->close();
        QCoreApplication::processEvents();
    }
}

// Every edition on a 1280 x 800 screen, in one process: each window that
// carries the main menu (the welcome window, the shop's window, a site's
// document window) shows its whole bar, with no menus folded behind the
// bar's overflow button, and the welcome window shows each row's whole
// text. Pictures of the windows go to $ZIB_SHOTS when it is set.
TEST_F(MenuWalkTest, DISABLED_EveryEditionOnASmallScreen)
{
    const QString bundle = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    ASSERT_TRUE(QFileInfo(bundle + QStringLiteral("/labels.csv")).isFile()) << bundle.toStdString();
    Bundle::setResourcePath(bundle);
    QStringList faults;
    auto checkBar = [&faults](QWidget *window, const QString &where) {
        QMenuBar *bar = window->findChild<QMenuBar *>();
        if (!bar || !bar->isVisible())
            return;
        auto *overflow = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        QStringList cut;
        for (QAction *top : bar->actions())
            if (top->isVisible() && !bar->rect().contains(bar->actionGeometry(top)))
                cut << plain(top->text());
        if ((overflow && overflow->isVisible()) || !cut.isEmpty())
            faults << QStringLiteral("%1: the bar %2 px wide folds %3").arg(where).arg(bar->width()).arg(cut.join(u','));
    };
    auto checkRows = [&faults](QWidget *welcome, const QString &where) {
        auto *list = welcome->findChild<QListWidget *>(QStringLiteral("tableView"));
        if (!list)
            return;
        const QFontMetrics metrics(list->font());
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            // The row less its picture, as the list lays a row out.
            const QRect textArea =
                list->visualItemRect(item).adjusted(list->iconSize().width() + 2 * margin, 0, 0, 0);
            const int width = textArea.width() - 2 * margin;
            // Laid out as the list lays it out: wrapped at the text's width
            // when the list wraps, else line by line.
            const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000),
                                                      list->wordWrap() ? int(Qt::TextWordWrap) : 0, item->text());
            if (needed.width() > width || needed.height() > textArea.height())
                faults << QStringLiteral("%1: row \"%2\" needs %3 x %4 px, has %5 x %6")
                              .arg(where, item->text().section(u'\n', 0, 0))
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(width)
                              .arg(textArea.height());
        }
    };
    auto shot = [this](QWidget *window, const QString &name) {
        if (qEnvironmentVariableIsSet("ZIB_SHOTS"))
            apptest::saveShot(window, root, QString(name).remove(u' '));
    };
    for (const QString &edition : DataCentre::editionDisplayNames()) {
        startAs(edition, false);
        // What the edition shows as it starts.
        QList<QWidget *> first;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->findChild<QMenuBar *>()) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(t)) << edition.toStdString();
                first << t;
            }
        EXPECT_FALSE(first.isEmpty()) << edition.toStdString() << " shows no window with menus";
        for (QWidget *t : std::as_const(first)) {
            const QString where = edition + u' ' + t->objectName();
            checkBar(t, where);
            checkRows(t, where);
            shot(t, edition + u'-' + t->objectName());
        }
        const QString folder = threePageSite(root + QStringLiteral("/screen/") + QString(edition).remove(u' '));
        QPointer<SKTWindowController> w = delegate->launchSelectedWebsite(folder, false);
        if (w.isNull()) {
            faults << edition + QStringLiteral(": the site did not open");
            continue;
        }
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w)) << edition.toStdString();
        QCoreApplication::processEvents();
        checkBar(w, edition + QStringLiteral(" document window"));
        shot(w, edition + QStringLiteral("-document"));
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->isVisible())
                t->close();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST(MenuWalkOnScreen, EveryEditionShowsItsWholeBarAndWelcomeRows)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("Xvfb"));
    const testsupport::XvfbChildResult r = testsupport::runOnOwnXvfb(
        QStringLiteral("MenuWalkTest.DISABLED_EveryEditionOnASmallScreen"), QStringLiteral("1280x800x24"), 300000);
    ASSERT_TRUE(r.finished) << "the child process did not end: " << r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << r.output.toStdString();
}
