// The File menu's own roads in the edition's real menus: Ctrl+W closes the
// window as its close button does, and a command that needs a site is not
// offered outside one.
#include "AppTestSupport.h"

#include "model/SKTText.h"
#include "platform/UndoManager.h"

#include <QMenuBar>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>

using apptest::AppTest;

namespace {

class FileMenuRoads : public AppTest, public ::testing::WithParamInterface<std::string>
{
protected:
    void TearDown() override
    {
        for (SKTWindowController *w : delegate->documentWindows()) {
            w->setChangesAnswered(true);
            w->close();
        }
        Bundle::setDisplayName(m_displayName);
        AppTest::TearDown();
    }

    SKTWindowController *pageWindow()
    {
        m_displayName = Bundle::displayName();
        launchEdition(QString::fromStdString(GetParam()));
        if (QWidget *welcome = delegate->welcomeWindow())
            welcome->hide();
        auto *w = new SKTWindowController;
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, testsupport::scaledMs(5000)));
        return w;
    }

    // The bar's item of `outlet`, after its menu validated it as opening does.
    static QAction *barItem(SKTWindowController *w, const QString &outlet)
    {
        QAction *found = nullptr;
        std::function<void(QMenu *)> visit = [&](QMenu *menu) {
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->property("outlet").toString() == outlet && !found)
                    found = a;
                if (a->menu())
                    visit(a->menu());
            }
            Q_EMIT menu->aboutToHide();
        };
        for (QAction *top : w->menuBar()->actions())
            if (top->menu())
                visit(top->menu());
        return found;
    }

    static void edit(SKTWindowController *w)
    {
        auto t = std::make_shared<SKTText>();
        t->initWithProperties({{QStringLiteral("textString"), QStringLiteral("Edited")}});
        t->setBounds(QRectF(40, 40, 160, 40));
        w->document()->addInGraphics(t);
        w->document()->undoManager()->closeEventGroup();
    }

    QString m_displayName;
};

} // namespace

TEST_P(FileMenuRoads, CtrlWClosesTheWindowAndAChangedPageAsksFirst)
{
    QPointer<SKTWindowController> w = pageWindow();
    ASSERT_TRUE(w);
    QAction *close = barItem(w, QStringLiteral("closeMenuItem"));
    ASSERT_NE(close, nullptr) << "no Close item";
    EXPECT_TRUE(close->isVisible());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_EQ(close->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));

    // A changed page asks; Cancel keeps the window.
    edit(w);
    ASSERT_TRUE(w->document()->hasUnsavedChanges());
    Alert::clearRecorded();
    Alert::queueResponse(Alert::ThirdButton);
    QTest::keyClick(w->graphicView(), Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, "This file has changed");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());

    // No: the window closes without saving.
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton);
    QTest::keyClick(w->graphicView(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull() || !w->isVisible(); }, testsupport::scaledMs(5000)));
    EXPECT_EQ(Alert::recorded().size(), 1);
}

TEST_P(FileMenuRoads, NewBlankPageIsOfferedOnlyInASite)
{
    QPointer<SKTWindowController> w = pageWindow();
    ASSERT_TRUE(w);
    QAction *blank = barItem(w, QStringLiteral("addInNewBlankPage"));
    ASSERT_NE(blank, nullptr);
    // Outside a site there is no listing to add the page to.
    EXPECT_FALSE(blank->isVisible() && blank->isEnabled()) << blank->text().toStdString();

    // In a site it adds a page.
    const QString ext = EditionSettings::shared().pageDocumentExtension;
    const QString folder = root + QStringLiteral("/blankSite");
    templatePackage(folder, QStringLiteral("first"), {200, 150}, Qt::white, ext);
    SKTWindowController *inSite = delegate->launchSelectedWebsite(folder, false);
    ASSERT_NE(inSite, nullptr) << alertTitles().join(u';').toStdString();
    blank = barItem(inSite, QStringLiteral("addInNewBlankPage"));
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(blank->isVisible());
    ASSERT_TRUE(blank->isEnabled());
    // The editions whose item adds the page at once: one more page.
    if (blank->property("selector").toString() != QLatin1String("directlyAddBlankPage:"))
        return;
    const int before = int(QDir(folder).entryList({QStringLiteral("*.") + ext}, QDir::Files).size());
    blank->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(int(QDir(folder).entryList({QStringLiteral("*.") + ext}, QDir::Files).size()), before + 1);
}

// The web designer, and the PDF author and label maker, whose "New Blank"
// items add a page straight away.
INSTANTIATE_TEST_SUITE_P(Editions, FileMenuRoads,
                         ::testing::Values("HTML Zib Pro", "Pelorin PDF Author", "Pelorin Label Maker"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

namespace {

// Editions whose pages are documents a user opens and saves.
class LongFileNameSave : public FileMenuRoads
{
};

} // namespace

// A page document whose file name is 244 characters, edited and saved with
// Ctrl+S: where it opened under a page name longer than a page keeps, the
// save tells that the name is too long, in the system's words, and writes
// nothing.
TEST_P(LongFileNameSave, CtrlSTellsTheNameIsTooLongAndLeavesTheFile)
{
    QPointer<SKTWindowController> w = pageWindow();
    ASSERT_TRUE(w);
    // The page keeps its edit: it goes without another save, which the
    // window would try as it loses the focus to the next test's windows.
    const auto closeUnsaved = qScopeGuard([&w] {
        if (w) {
            w->setChangesAnswered(true);
            w->close();
        }
    });
    const QString extension = EditionSettings::shared().pageDocumentExtension;
    const QString docs = root + QStringLiteral("/longNames");
    const QString longName = QString(244 - 1 - int(extension.size()), u'n') + u'.' + extension;
    ASSERT_EQ(longName.size(), 244);
    const QString path = docs + u'/' + longName;
    ASSERT_TRUE(QFile::rename(templatePackage(docs, QStringLiteral("Home"), {200, 150}, Qt::white, extension), path));
    const QByteArray before = testsupport::readFile(path);
    QString error;
    ASSERT_TRUE(w->openPage(path, &error)) << error.toStdString();
    edit(w);
    ASSERT_TRUE(w->document()->hasUnsavedChanges());
    Alert::clearRecorded();
    w->graphicView()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w->graphicView(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return !Alert::recorded().isEmpty() || !w->document()->hasUnsavedChanges(); },
                                testsupport::scaledMs(10000)))
        << "nothing told, nothing saved";
    ASSERT_TRUE(w);
    // An edition that shortens the page's name on opening saves it.
    if (!w->document()->hasUnsavedChanges()) {
        EXPECT_LE(w->document()->pageName().size(), 200);
        EXPECT_TRUE(alertTitles().isEmpty()) << alertTitles().join(u';').toStdString();
        EXPECT_NE(testsupport::readFile(path), before);
        return;
    }
    ASSERT_EQ(alertTitles(), QStringList({QStringLiteral("The page could not be saved")}));
    const QString told = Alert::recorded().last().text;
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))) << told.toStdString();
    EXPECT_EQ(testsupport::readFile(path), before);
    EXPECT_EQ(QDir(docs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({longName}));
}

INSTANTIATE_TEST_SUITE_P(Editions, LongFileNameSave,
                         ::testing::Values("HTML Zib Pro", "Brask Express", "Drovik Forms Pro", "Pelorin Label Maker"),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });
