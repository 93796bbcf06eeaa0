// Settings of the whole application: the preferences window, where new
// objects go, the sample document and the text category titles.
#include "app/AppPreferencesWindowController.h"
#include "app/CustomizeCategoriesWindowController.h"
#include "app/SKTAppDelegate.h"

#include "edition/EditionSettings.h"
#include "model/SKTDocument.h"
#include "edition/ShapeSelectionView.h"
#include "pagefile/PagePackage.h"
#include "platform/Bundle.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"
#include "window/SKTWindowController.h"

#include "widgets/FlippedNSView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// The work folders themselves, and every folder that holds them, are never
// removed to make room for a copy.
bool isRootWorkFolder(const QString &path)
{
    // Both sides are made absolute and cleaned, so that "work/." and "work" compare equal as plain
    // text.
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const QString &root : {PagePackage::tempWorkFolder(), PagePackage::receivedPagesFolder()}) {
        const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
        // The added slash keeps the match to whole folder names: "/a/wo" does not count as holding
        // "/a/work", while "/a" does. The root is tested by itself because "/" plus a slash would
        // give "//", which no cleaned path starts with.
        if (target == r || r.startsWith(target + u'/') || target == QLatin1String("/"))
            return true;
    }
    return false;
}

} // namespace

AppPreferencesWindowController *SKTAppDelegate::showAppPreferencesWindow()
{
    // Each call builds a fresh window; an earlier one is hidden at once and deleted when control
    // returns to the event loop.
    if (m_preferences) {
        m_preferences->hide();
        m_preferences->deleteLater();
    }
    m_preferences = new AppPreferencesWindowController;
    m_preferences->setAttribute(Qt::WA_DeleteOnClose);
    m_preferences->show();
    m_preferences->raise();
    return m_preferences;
}

void SKTAppDelegate::dismissAppPreferencesWindow()
{
    // Hiding is not closing, so WA_DeleteOnClose does not act here; the window lives on until the
    // next showAppPreferencesWindow replaces it.
    if (m_preferences)
        m_preferences->hide();
}

// Stores the choice and nothing else; validateMenuItem reads the same flag to tick one of the two
// menu items when their menu opens.
void SKTAppDelegate::switchAddNewLayout_Current()
{
    UserDefaults::standard().setBool(false, QStringLiteral("InsertNewAtEndFlag"));
}

void SKTAppDelegate::switchAddNewLayout_End()
{
    UserDefaults::standard().setBool(true, QStringLiteral("InsertNewAtEndFlag"));
}

SKTWindowController *SKTAppDelegate::openSample()
{
    const EditionSettings &e = EditionSettings::shared();
    // Without a sample there is nothing to copy, and the copy's path would
    // be the work folder itself.
    if (e.sampleDocumentName.trimmed().isEmpty() || QFileInfo(e.sampleDocumentName).fileName() != e.sampleDocumentName)
        return nullptr;
    const QString folder = e.templateFolderName.isEmpty() ? QStringLiteral("templates") : e.templateFolderName;
    const QString source = Bundle::resourcePath() + u'/' + folder + u'/' + e.sampleDocumentName;
    const QString copy = PagePackage::tempWorkFolder() + u'/' + e.sampleDocumentName;
    // A name such as ".." equals its own file name and so passes the first check, but here it
    // cleans to the parent of the work folder and is refused before anything is removed.
    if (isRootWorkFolder(copy)) {
        qCWarning(lcPlatform) << "refusing to replace a work folder with the sample:" << copy;
        return nullptr;
    }
    // Tested before the removal below, so a missing sample leaves an earlier copy in place.
    if (!QFileInfo::exists(source))
        return nullptr;
    // QFile::copy does not overwrite, so an earlier copy has to go first. exists() follows links
    // and is false for a dangling one, hence the separate link test.
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        PagePackage::removePath(copy);
    QFile::copy(source, copy);
    SKTWindowController *window = newDocumentWindow();
    QString error;
    if (!window->openPage(copy, &error)) {
        qCWarning(lcPlatform) << "sample could not be opened:" << copy << error;
        window->close();
        return nullptr;
    }
    // Untitled: the first save asks for a place; the bundle's sample stays.
    window->document()->setFileURL(QString());
    // Shown after the page has opened, so a failed sample never flashes an empty window and the
    // welcome window stays.
    window->show();
    orderOutWelcome();
    return window;
}

CustomizeCategoriesWindowController *SKTAppDelegate::showCustomizeCategoriesWindowController()
{
    // The window is built once and then reused, since saving and resetting just hide it.
    // Connecting inside this branch keeps one save request from running saveCategories twice.
    if (!m_categoriesWindow) {
        m_categoriesWindow = new CustomizeCategoriesWindowController;
        connect(m_categoriesWindow, &CustomizeCategoriesWindowController::saveRequested, this,
                &SKTAppDelegate::saveCategories);
        connect(m_categoriesWindow, &CustomizeCategoriesWindowController::resetRequested, this,
                &SKTAppDelegate::resetCategories);
    }
    m_categoriesWindow->show();
    m_categoriesWindow->raise();
    return m_categoriesWindow;
}

void SKTAppDelegate::saveCategories()
{
    if (!m_categoriesWindow)
        return;
    EditionSettings &e = EditionSettings::shared();
    const QList<QLineEdit *> &fields = m_categoriesWindow->categoryTextFieldMutableArray();
    QVariantList titles;
    // The views set the count, not the fields: with five views and three fields, five titles are
    // stored and the last two are empty.
    for (int i = 0; i < e.defaultTextViews.size(); ++i) {
        const QString title = i < fields.size() ? fields.at(i)->text() : QString();
        if (e.defaultTextViews.at(i))
            e.defaultTextViews.at(i)->setTextString(title);
        // Appended even where the view is null, so a title's position in the stored list stays
        // equal to its category's index.
        titles.append(title);
    }
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(true, QStringLiteral("TextCategoryOverRide"));
    defaults.setArray(titles, QStringLiteral("CustomTextCategoryDescriptions"));
    m_categoriesWindow->hide();
}

void SKTAppDelegate::resetCategories()
{
    EditionSettings &e = EditionSettings::shared();
    // The saved titles stay stored; the cleared flag stops their use.
    UserDefaults::standard().setBool(false, QStringLiteral("TextCategoryOverRide"));
    // Stops at the shorter list: four descriptions and six views reset the first four views and
    // leave the other two as they are.
    for (int i = 0; i < e.textCategoryDescriptions.size() && i < e.defaultTextViews.size(); ++i) {
        if (e.defaultTextViews.at(i))
            e.defaultTextViews.at(i)->setTextString(e.textCategoryDescriptions.at(i));
        // Comes after the view has its default text again, and runs for a null view too.
        if (m_categoriesWindow)
            m_categoriesWindow->refreshField(i);
    }
    if (m_categoriesWindow)
        m_categoriesWindow->hide();
}

void SKTAppDelegate::showOrHideGridInspector(SKTWindowController *requester)
{
    if (!m_gridPanel) {
        m_gridPanel = new GridPanel;
        // The panel follows the document window in use. When another kind of window is active, the
        // cast gives null and the last grid stays. With the panel as context object, the
        // connection ends when the panel is destroyed.
        connect(qApp, &QApplication::focusChanged, m_gridPanel, [this] {
            if (auto *w = qobject_cast<SKTWindowController *>(QApplication::activeWindow()); w && m_gridPanel)
                m_gridPanel->setGrid(w->grid());
        });
    }
    if (!requester)
        requester = qobject_cast<SKTWindowController *>(QApplication::activeWindow());
    // The last document window is a fallback for a panel that has no grid yet; a panel that has
    // one keeps it when no document window asks or is active.
    if (!requester && !m_gridPanel->grid()) {
        const QList<SKTWindowController *> windows = documentWindows();
        requester = windows.isEmpty() ? nullptr : windows.last();
    }
    if (requester)
        m_gridPanel->setGrid(requester->grid());
    // The grid is set before the toggle, so a panel that appears already shows the chosen window's
    // grid.
    showOrHideWindow(m_gridPanel);
}
