/*
 * Test fixture that launches a named edition in process, writes page documents for it through the
 * application's own save code, clicks through its menus and unpacks saved pages to read them back.
 * siteWith takes the file extension from the shared EditionSettings as they stand at the call, so
 * startEdition belongs before it. Sites and unpacked pages are plain folders on disk, the unpacked
 * ones under the fixture's root. Menu failures come back as text through a pointer, while failed
 * saves and unpacks are recorded as test failures and the helper carries on.
 */
#pragma once
// An edition started as the application starts it (merged menus), a site
// of pages in it, and menu items chosen with the mouse on the real menus.
#include "TestSupport.h"
#include "../app/AppTestSupport.h"
#include "../site/SiteTestUtil.h"

#include "app/SKTAppDelegate.h"
#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/PagePackage.h"
#include "platform/Alert.h"

#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace recordstest {

// Qt marks a menu item's shortcut letter with an ampersand, so "&File" has to match "File". Each
// ampersand goes, also a doubled one that stands for a real "&": "A && B" becomes "A  B" with two
// spaces.
inline QString plain(QString s)
{
    return s.remove(u'&');
}

class RecordsAppTest : public apptest::AppTest
{
protected:
    void startEdition(const QString &edition)
    {
        // Destroys the old delegate first; assigning the new one directly would build it while the
        // old one still existed.
        delegate.reset();
        delegate = std::make_unique<SKTAppDelegate>();
        // The name has to be set before the launch steps below, which then run under the wanted
        // edition.
        Bundle::setDisplayName(edition);
        delegate->applicationWillFinishLaunching();
        delegate->installApplicationCommands();
        delegate->applicationDidFinishLaunching();
        // Drops alerts raised while starting, so alertTitles reports just what the test itself
        // caused.
        Alert::clearRecorded();
    }

    // Pages of the edition's extension in `folder`, each with one text box
    // ("Text of <page>" unless `text` is given).
    QString siteWith(const QString &folder, const QStringList &pages, const QString &text = QString())
    {
        const QString ext = EditionSettings::shared().pageDocumentExtension;
        // Saving is done with the read-only setting off; exchange keeps the old value, which is
        // put back after the loop. A failed save doesn't leave the loop, so the setting is
        // restored then too.
        const bool readOnly = std::exchange(EditionSettings::shared().readOnlyDocuments, false);
        QDir().mkpath(folder);
        for (const QString &name : pages) {
            SKTDocument doc;
            sitetest::fillPage(doc, name, name, text.isEmpty() ? QStringLiteral("Text of ") + name : text);
            QString error;
            EXPECT_TRUE(PageFileSave(doc).saveThisPage(folder + u'/' + name + u'.' + ext, false, &error)) << error.toStdString();
        }
        EditionSettings::shared().readOnlyDocuments = readOnly;
        return folder;
    }

    // Opens the menus along `path` (top menu first) and clicks the last
    // item; false with the reason when an item is missing, hidden or disabled.
    static bool choose(QMainWindow *window, const QStringList &path, QString *why)
    {
        // Stores the reason and returns false, so each exit is one statement. The pointer is
        // written without a check and must not be null.
        auto fail = [why](const QString &text) {
            *why = text;
            return false;
        };
        QMenu *menu = nullptr;
        // There is no break, so the last visible menu with this title wins. The path must hold at
        // least one entry.
        for (QAction *top : window->menuBar()->actions())
            if (top->menu() && top->isVisible() && plain(top->text()) == path.first())
                menu = top->menu();
        if (!menu)
            return fail(QStringLiteral("no menu ") + path.first());
        for (int i = 1; i < path.size(); ++i) {
            // The menus on the way are walked without being opened, so the signal is sent by hand
            // to let connected handlers update the items before they are searched.
            Q_EMIT menu->aboutToShow();
            QAction *found = nullptr;
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && plain(a->text()) == path.at(i))
                    found = a;
            if (!found || !found->isVisible())
                return fail(QStringLiteral("\"%1\" is not shown").arg(path.at(i)));
            if (i + 1 < path.size()) {
                if (!found->menu())
                    return fail(path.at(i) + QStringLiteral(" is no submenu"));
                menu = found->menu();
                continue;
            }
            if (!found->isEnabled())
                return fail(QStringLiteral("\"%1\" is disabled").arg(path.at(i)));
            // The last menu really is opened, because the click below needs a visible widget and
            // laid out items.
            menu->popup(window->mapToGlobal(QPoint(10, 10)));
            if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, testsupport::scaledMs(5000)))
                return fail(QStringLiteral("the menu did not open"));
            bool triggered = false;
            // The lambda refers to a local variable, so the connection is cut before the function
            // returns.
            const auto c = QObject::connect(found, &QAction::triggered, [&triggered] { triggered = true; });
            const QPoint at = menu->actionGeometry(found).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            QObject::disconnect(c);
            menu->hide();
            QCoreApplication::processEvents();
            return triggered || fail(QStringLiteral("clicking did nothing"));
        }
        // Reached when the path names just a top menu, since the loop starts at the second entry.
        return fail(QStringLiteral("no item"));
    }

    static QStringList alertTitles()
    {
        QStringList out;
        for (const Alert::Record &r : Alert::recorded())
            out << r.title;
        return out;
    }

    // The design page file inside a page document.
    QString pageFileText(const QString &document)
    {
        // A new number for each call keeps one document's files from mixing with those of an
        // earlier one: the first call uses unpacked-1, the next unpacked-2.
        const QString into = root + QStringLiteral("/unpacked-%1").arg(++m_unpacks);
        QDir().mkpath(into);
        EXPECT_TRUE(PagePackage::unzipDocument(document, into)) << document.toStdString();
        // Takes the first .html file the iterator meets, at any depth; a document without one
        // gives an empty string.
        QDirIterator it(into, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext())
            return QString();
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private:
    int m_unpacks = 0;
};

} // namespace recordstest
