// The shop's windows in the shop edition, reached from the shop window
// and the menu bar, driven with mouse and key events.
#include "ShopTestSupport.h"

#include "../common/ChromiumPages.h"
#include "../common/LoopbackPorts.h"
#include "../common/UrlRecorder.h"
#include "../publish/CutRenamePeer.h"
#include "../peers/HttpPeer.h"
#include "../publish/PublishPeers.h"
#include "app/SKTAppDelegate.h"
#include "platform/Alert.h"
#include "platform/AlertWindow.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "shop/ShopPages.h"
#include "widgets/ImageWell.h"
#include "window/shop/AboutShopWindowController.h"
#include "window/shop/AddCategoryWindowController.h"
#include "window/shop/AddProductWindowController.h"
#include "window/shop/CategoryListWindowController.h"
#include "window/shop/ProductListViewWindowController.h"
#include "window/dialogs/ProgressWindow.h"
#include "window/shop/ShopSettingsWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace shoptest;

namespace {

// The picture is 12 by 10 pixels of one colour, so the pixels the tests sample, (1, 1) and (2, 2),
// lie well inside it. Format_RGB32 has no transparency, and PNG keeps colours exactly, so a photo
// read back from the shop folder can be compared with the plain colour it was filled with.
QImage coloured(QColor c)
{
    QImage i(12, 10, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Sends key events to the field itself and adds to the text already there, at the cursor; callers
// clear the field or select its text first when they want to replace it. A line break in the text
// becomes a press of Return: "Soft\ncotton" is split in two and Return is pressed once, before
// "cotton". Empty text gives one empty line and so no key at all.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines[i]);
    }
}

// Presses a button as a user could: one that is missing, hidden or disabled fails the test instead
// of being clicked. The assertions leave just this helper, so the calling test goes on and must
// check for itself what it needs next. When the click opens a modal dialog, this call returns
// after that dialog has ended.
void click(QAbstractButton *b)
{
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    // Runs what the click posted to the event queue, so the caller sees windows and fields in
    // their new state.
    QCoreApplication::processEvents();
}

// Pastes a picture into a well as the user does: focus, then Ctrl+V.
void pasteInto(ImageWell *well, const QImage &image)
{
    // The clipboard takes ownership of the data in setMimeData, so it must be neither deleted here
    // nor placed on the stack.
    auto *data = new QMimeData;
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
    QTest::mouseClick(well, Qt::LeftButton, {}, well->rect().center());
    QTest::keyClick(well, Qt::Key_V, Qt::ControlModifier);
}

// Folder for screenshots, taken from the environment variable ZIB_SHOTS. An empty result, whether
// the variable is unset or empty, means that no pictures are wanted.
QString shotFolder()
{
    return qEnvironmentVariableIsSet("ZIB_SHOTS") ? qEnvironmentVariable("ZIB_SHOTS") : QString();
}

// Saves a picture of the window as name.png, creating the folder when needed, and does nothing
// when no folder is set. The result of the save is not checked, so a test's outcome does not hang
// on its screenshots.
void shoot(QWidget *w, const QString &name)
{
    const QString folder = shotFolder();
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }
}

} // namespace

// Runs the application delegate through its launch for each test, over the temporary shop folder
// that ShopTest sets up. Tests reach windows through the delegate, click their buttons, then look
// at the store, the files on disk and the recorded alerts and file choosers. Alerts, chooser
// answers and the display name are state of the whole process, so SetUp clears or saves them and
// TearDown puts the name back.
class ShopWindowsTest : public ShopTest
{
protected:
    // The order matters: the base class points ShopFolder at the temporary folder before a
    // delegate exists, so the launch works on the test's own store. The old display name is read
    // before it is replaced, and the new one is set before the two launch calls, which therefore
    // run under it.
    void SetUp() override
    {
        ShopTest::SetUp();
        m_savedName = Bundle::displayName();
        Alert::clearRecorded();
        FilePanel::clearRecorded();
        delegate = std::make_unique<SKTAppDelegate>();
        Bundle::setDisplayName(QStringLiteral("Thrisk"));
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }
    // Takes things down in the reverse order of their making: windows first, then the delegate,
    // then the name, and last the folder override. Were the override dropped sooner, a window
    // closing late could reach for a shop folder that is not the test's.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        // Widgets that asked for deleteLater wait for an event that processEvents does not deliver
        // here, because no event loop is running around the test. Sending these events by hand
        // deletes the closed windows while the delegate still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delegate.reset();
        Bundle::setDisplayName(m_savedName);
        ShopTest::TearDown();
    }
    // Asks the delegate each time instead of keeping a pointer, so a test sees the window the
    // delegate holds at that moment, or null.
    ShopSettingsWindowController *shopWindow() const { return delegate->shopSettingsWindowController(); }
    // Finds a button by its object name anywhere below the window. A wrong name gives null, which
    // click() reports as a failure.
    QPushButton *button(QWidget *w, const char *name) const { return w->findChild<QPushButton *>(QLatin1String(name)); }
    // The item of the shop window's own menu bar, validated as opening its menu does.
    QAction *barItem(const QString &title)
    {
        for (QAction *top : shopWindow()->menuBar()->actions())
            if (top->menu()) {
                // Emitting the signal by hand runs the slots that set the items' state, without a
                // popup on the screen. A caller that reads isEnabled() or isVisible() from the
                // returned item relies on this having happened first.
                Q_EMIT top->menu()->aboutToShow();
                for (QAction *a : top->menu()->actions())
                    if (a->text() == title && a->isVisible())
                        return a;
            }
        // No visible item has exactly this title; callers assert on the result before they use it.
        return nullptr;
    }

    // Reset in TearDown and not left to the fixture's destructor, so it is gone before the display
    // name and folder override are put back.
    std::unique_ptr<SKTAppDelegate> delegate;

private:
    // The display name before the test, held from SetUp to TearDown because the name outlives a
    // single test.
    QString m_savedName;
};

// Checks the way in: the launch shows the shop window and no welcome window, the menu item brings
// a hidden shop window back, Preview Shop writes the lookup file, and the window's buttons open
// their windows. The product stored halfway through also serves the end of the test, where
// publishing must write a page for it.
TEST_F(ShopWindowsTest, ShopEditionStartsWithTheShopWindowAndItsMenuRaisesIt)
{
    ASSERT_NE(shopWindow(), nullptr);
    EXPECT_TRUE(shopWindow()->isVisible());
    EXPECT_EQ(delegate->welcomeWindow(), nullptr);
    shoot(shopWindow(), "shop-window");
    QAction *settings = barItem(QStringLiteral("Shop Settings..."));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isEnabled());
    QAction *preview = barItem(QStringLiteral("Preview Shop"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isEnabled());
    // Hidden first, so that its being visible afterwards can only come from the menu item.
    shopWindow()->hide();
    settings->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shopWindow());
    EXPECT_TRUE(shopWindow()->isVisible());

    // Preview Shop writes the PHP lookup file of the store's products.
    SQLController store;
    // The code is what to look for afterwards: the PHP file compares the requested code with each
    // product's, so it must contain the text === 'M-01'.
    ShopProduct p = product(QStringLiteral("Mug"), QStringLiteral("M-01"));
    ASSERT_TRUE(store.addNewProduct(p));
    barItem(QStringLiteral("Preview Shop"))->trigger();
    EXPECT_TRUE(testsupport::readFile(ShopFolder::phpFilePath()).contains("=== 'M-01'"));

    // The six buttons each open their window.
    const struct { const char *button; std::function<QWidget *()> window; } rows[] = {
        {"showProfileButton", [&] { return (QWidget *)delegate->aboutShopWindowController(); }},
        {"productsButton", [&] { return (QWidget *)delegate->productListViewWindowController(); }},
        {"categoriesButton", [&] { return (QWidget *)delegate->categoryListWindowController(); }},
        {"addProductButton", [&] { return (QWidget *)delegate->addProductWindowController(); }},
        {"addCategoryButton", [&] { return (QWidget *)delegate->addCategoryWindowController(); }},
    };
    // Each row holds a function and not a window pointer, because the window is asked for after
    // its button was clicked. Before that the delegate may have none to give.
    for (const auto &r : rows) {
        click(button(shopWindow(), r.button));
        QWidget *w = r.window();
        ASSERT_TRUE(w) << r.button;
        EXPECT_TRUE(w->isVisible()) << r.button;
        shoot(w, QString::fromLatin1(r.button));
    }
    // Records the file addresses that the program opens while this object lives. With no server
    // set, Publish Shop ends by opening the home page it wrote on disk, so exactly one address is
    // expected and it must be that page.
    testsupport::UrlRecorder opened({QStringLiteral("file")});
    click(button(shopWindow(), "publishShopButton"));
    ASSERT_EQ(opened.urls.size(), 1) << Alert::recorded().size();
    EXPECT_EQ(opened.urls.first().toLocalFile(), shopWindow()->lastHomePage());
    // Pages are named after the product code, so the product M-01 becomes M-01.html.
    EXPECT_TRUE(QFile::exists(ShopFolder::customizedFolder() + QStringLiteral("/M-01.html")));
}

// Follows one product through its editor: created with photos and links, found by search, saved
// again untouched, then with one link and one photo less. Each part starts from the rows and files
// the part before it left, so they cannot be reordered. The last part checks that refused saves
// leave the number of products as it was.
TEST_F(ShopWindowsTest, ProductEditorStoresPhotosAndCategoryLinks)
{
    SQLController store;
    ShopCategory shirts = category(QStringLiteral("Shirts"));
    ShopCategory mugs = category(QStringLiteral("Mugs"));
    ShopCategory hidden = category(QStringLiteral("Hidden"));
    // The helper gives categories weight 100. With 50 this one must be missing from the editor,
    // which is why two check boxes are expected for three stored categories.
    hidden.Product_Category_Weight = 50;
    // The loop goes over pointers so that the store is handed these three objects themselves and
    // not copies of them.
    for (ShopCategory *c : {&shirts, &mugs, &hidden})
        ASSERT_TRUE(store.addNewProductCategory(*c));
    // Takes product ID 1 and the first row, so the product made in the editor becomes ID 2 and
    // stands in row 1 of the list.
    ShopProduct existing = product(QStringLiteral("Old"), QStringLiteral("old"));
    ASSERT_TRUE(store.addNewProduct(existing));

    click(button(shopWindow(), "addProductButton"));
    AddProductWindowController *editor = delegate->addProductWindowController();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->categoryCheckmarkArray.size(), 2) << "only weight 100 is offered";
    // A product not yet stored has nothing to delete. The same button is visible further down,
    // when the editor is opened on a stored product.
    EXPECT_FALSE(editor->deleteProductButton->isVisible());
    typeInto(editor->productNameTextField, QStringLiteral("Blue Shirt"));
    typeInto(editor->productCodeTextField, QStringLiteral("SHIRT-1"));
    typeInto(editor->productPriceField, QStringLiteral("123.5"));
    typeInto(editor->productDescriptionTextView, QStringLiteral("Soft\ncotton"));
    // Seven wells are shown first and then three, so both growing and shrinking are exercised. The
    // wells exist all the time and only their visibility follows the number: with 7 chosen,
    // indexes 0 to 6 are visible.
    ASSERT_TRUE(testsupport::chooseComboItem(editor->numberOfPhotosPopupButton, QStringLiteral("7")));
    for (int i = 0; i < AddProductWindowController::kWells; ++i)
        EXPECT_EQ(editor->imageViews[i]->isVisible(), i < 7) << i;
    ASSERT_TRUE(testsupport::chooseComboItem(editor->numberOfPhotosPopupButton, QStringLiteral("3")));
    pasteInto(editor->imageViews[0], coloured(Qt::red));
    pasteInto(editor->imageViews[1], coloured(Qt::green));
    pasteInto(editor->imageViews[2], coloured(Qt::blue));
    // A check box reacts on its mark and its label, not over its whole width, so a click in the
    // middle of a wide box could miss. Eight pixels from the left edge lands on the mark.
    for (QCheckBox *box : editor->categoryCheckmarkArray)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    shoot(editor, "product-editor");
    click(editor->saveProductButton);

    auto products = store.queryProducts();
    ASSERT_EQ(products->size(), 2);
    // A copy, so the checks below do not depend on the query result staying around.
    const ShopProduct made = products->last();
    EXPECT_EQ(made.Product_ID, 2);
    EXPECT_EQ(made.Product_Name, QStringLiteral("Blue Shirt"));
    EXPECT_EQ(made.Product_Description, QStringLiteral("Soft\ncotton"));
    EXPECT_EQ(made.Product_Photo_Count, 3);
    // Photos lie in a folder named by the product code, and the number in a file name is the
    // well's number counted from 1: the green picture pasted into imageViews[1] is image2.PNG.
    const QString photos = ShopFolder::photoFolder(QStringLiteral("SHIRT-1"));
    EXPECT_EQ(QDir(photos).entryList(QDir::Files, QDir::Name),
              QStringList({"image1.PNG", "image2.PNG", "image3.PNG"}));
    EXPECT_EQ(QImage(photos + QStringLiteral("/image2.PNG")).pixelColor(2, 2), QColor(Qt::green));
    // Read with the sqlite3 program and not through SQLController, so the check sees what is
    // really in the file. Shirts and Mugs were stored first and have IDs 1 and 2; Hidden, the
    // third, must not appear.
    EXPECT_EQ(sql("SELECT group_concat(Category_ID) FROM Product_Category_Relationship WHERE Product_ID=2 ORDER BY Category_ID"),
              QStringLiteral("1,2"));

    // Search: name and code, case and accents ignored.
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    // Stored behind the list's back, so the list shows it only after its refresh button is
    // clicked. The three rows are then Old, Blue Shirt and Crème.
    ShopProduct creme = product(QStringLiteral("Crème"), QStringLiteral("C-1"));
    ASSERT_TRUE(store.addNewProduct(creme));
    click(list->refreshListingButton);
    ASSERT_EQ(list->productListingView->rowCount(), 3);
    // Blue Shirt matches by name and by its code SHIRT-1, and must still be listed once.
    typeInto(list->searchField, QStringLiteral("shirt"));
    ASSERT_EQ(list->searchArray.size(), 1);
    list->searchField->clear();
    typeInto(list->searchField, QStringLiteral("creme"));
    ASSERT_EQ(list->searchArray.size(), 1);
    EXPECT_EQ(list->searchArray.first().Product_Name, QStringLiteral("Crème"));
    list->searchField->clear();
    typeInto(list->searchField, QStringLiteral("1"));
    EXPECT_EQ(list->searchArray.size(), 2) << "codes SHIRT-1 and C-1";
    // An empty search shows every product again, which makes row 1 Blue Shirt in the steps that
    // follow.
    list->searchField->clear();

    // Reopened from the list: untouched save keeps the photos; unticking removes one link.
    list->productListingView->selectRow(1);
    click(list->updateProductButton);
    // An editor opened from a row belongs to the list window and is read from the list's own
    // member. The editor for a new product is asked of the delegate instead.
    AddProductWindowController *again = list->addProductWindowController;
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->deleteProductButton->isVisible());
    // The third photo was loaded back from disk into its well. Without that, a save of the
    // untouched editor would look like a product whose photos had been taken out.
    EXPECT_TRUE(again->imageViews[2]->hasImage());
    ASSERT_EQ(again->categoryCheckmarkArray.size(), 2);
    EXPECT_TRUE(again->categoryCheckmarkArray[0]->isChecked());
    QCheckBox *first = again->categoryCheckmarkArray[0];
    // The box is ticked, so this click unticks it. The link to category 1 goes and the one to
    // category 2 must stay.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(8, first->height() / 2));
    click(again->saveProductButton);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files, QDir::Name), QStringList({"image1.PNG", "image2.PNG", "image3.PNG"}));
    EXPECT_EQ(sql("SELECT group_concat(Category_ID) FROM Product_Category_Relationship WHERE Product_ID=2"), QStringLiteral("2"));

    // Emptying well 2 removes just that photo.
    list->productListingView->selectRow(1);
    click(list->updateProductButton);
    // Read again after the click, because the editor of the previous save need not be the one that
    // is open now.
    again = list->addProductWindowController;
    ASSERT_TRUE(again);
    again->imageViews[1]->setFocus();
    QTest::mouseClick(again->imageViews[1], Qt::LeftButton, {}, again->imageViews[1]->rect().center());
    QTest::keyClick(again->imageViews[1], Qt::Key_Delete);
    click(again->saveProductButton);
    // The remaining photos keep their numbers: with the second well empty there is image1 and
    // image3, and image3 is not renamed to close the gap.
    EXPECT_EQ(QDir(photos).entryList(QDir::Files, QDir::Name), QStringList({"image1.PNG", "image3.PNG"}));

    // Unsafe codes are refused in the editor, and nothing is stored.
    click(list->addProductButton);
    // The list's button for a new product leads to the same delegate editor as the button in the
    // shop window.
    AddProductWindowController *bad = delegate->addProductWindowController();
    ASSERT_TRUE(bad);
    typeInto(bad->productNameTextField, QStringLiteral("Escaper"));
    // One code that climbs out of its folder, one that begins with a dot, one with a backslash and
    // an empty one. Codes become file and folder names, so these must not get through. The editor
    // stays open after a refusal, so one window serves all four, and setText replaces the code of
    // the round before.
    for (const QString &code : {QStringLiteral("../x"), QStringLiteral(".hidden"), QStringLiteral("a\\b"), QString()}) {
        bad->productCodeTextField->setText(code);
        // Cleared in each round, so a count of one means that this very save raised the alert.
        Alert::clearRecorded();
        click(bad->saveProductButton);
        EXPECT_EQ(Alert::recorded().size(), 1) << code.toStdString();
        EXPECT_TRUE(bad->isVisible());
    }
    EXPECT_EQ(store.queryProducts()->size(), 3);
    EXPECT_FALSE(QFile::exists(ShopFolder::customizedFolder() + QStringLiteral("/../x")));

    // A store that refuses the save shows an error and keeps no row.
    bad->productCodeTextField->setText(QStringLiteral("ok-code"));
    // With the database file read-only, SQLite can still read but not write, so this save fails in
    // the store and not in the editor's own checks, which the code ok-code passes.
    QFile::setPermissions(ShopFolder::databasePath(), QFileDevice::ReadOwner);
    Alert::clearRecorded();
    click(bad->saveProductButton);
    // Given back before the next assertion, which could leave the test, so the query below and the
    // clean-up find an ordinary file.
    QFile::setPermissions(ShopFolder::databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(Alert::recorded().first().title, QStringLiteral("The product could not be saved"));
    EXPECT_EQ(store.queryProducts()->size(), 3);
}

// A product photo is chosen from a file as in every other picture well: a
// double-click or Space on a well, or the editor's button, which fills the
// first empty well shown, or one more well.
TEST_F(ShopWindowsTest, ProductPhotosAreChosenFromFilesByDoubleClickKeyAndButton)
{
    const QString red = root + QStringLiteral("/red.png"), green = root + QStringLiteral("/green.png"),
                  blue = root + QStringLiteral("/blue.png"), notPicture = root + QStringLiteral("/notes.png");
    ASSERT_TRUE(coloured(Qt::red).save(red));
    ASSERT_TRUE(coloured(Qt::green).save(green));
    ASSERT_TRUE(coloured(Qt::blue).save(blue));
    // The name ends in .png but the content is plain text, so it passes any check by extension and
    // can be refused only when the picture is read.
    ASSERT_TRUE(testsupport::writeFile(notPicture, "not a picture"));

    click(button(shopWindow(), "addProductButton"));
    AddProductWindowController *editor = delegate->addProductWindowController();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    typeInto(editor->productNameTextField, QStringLiteral("Cup"));
    typeInto(editor->productCodeTextField, QStringLiteral("CUP-1"));
    typeInto(editor->productPriceField, QStringLiteral("4"));
    // Two wells are shown, so after two photos all shown wells are full and the button has to show
    // a third.
    ASSERT_TRUE(testsupport::chooseComboItem(editor->numberOfPhotosPopupButton, QStringLiteral("2")));
    ImageWell *first = editor->imageViews[0];
    ImageWell *second = editor->imageViews[1];

    // The wells go through these states: red in the first; unchanged twice; green in the second by
    // way of the button; blue in a third one, as both are full; then green replaces red in the
    // first, and red replaces green in the second. At the end they hold green, red and blue, which
    // the saved files must show.
    const struct {
        const char *how;
        QString answer;          // the chooser's answer; empty: cancelled
        std::function<void()> act;
        int well;                // the well that must hold it
        QColor colour;           // QColor(): the well stays as it was
        int shown;               // wells shown afterwards
    } cases[] = {
        {"double-click", red, [&] { QTest::mouseDClick(first, Qt::LeftButton, {}, first->rect().center()); }, 0, Qt::red, 2},
        {"cancelled", QString(), [&] { QTest::mouseDClick(first, Qt::LeftButton, {}, first->rect().center()); }, 0,
         QColor(), 2},
        {"not a picture", notPicture, [&] { QTest::mouseDClick(first, Qt::LeftButton, {}, first->rect().center()); }, 0,
         QColor(), 2},
        {"button: first empty well", green, [&] { click(editor->choosePhotoButton); }, 1, Qt::green, 2},
        {"button: all full, one more well", blue, [&] { click(editor->choosePhotoButton); }, 2, Qt::blue, 3},
        {"Space on a well", green, [&] { first->setFocus(); QTest::keyClick(first, Qt::Key_Space); }, 0, Qt::green, 3},
        {"double-click on a full well", red,
         [&] { QTest::mouseDClick(second, Qt::LeftButton, {}, second->rect().center()); }, 1, Qt::red, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Kept for the two cases that must leave the well alone; there the image afterwards has to
        // equal this one.
        const QImage before = editor->imageViews[c.well]->image();
        FilePanel::clearRecorded();
        Alert::clearRecorded();
        // Only the unreadable picture raises an alert, so only that case queues an answer. An
        // answer queued for the others would be left over with no alert to take it.
        if (c.answer == notPicture)
            Alert::queueResponse(Alert::FirstButton);
        // Queued before the action, as the chooser is answered while the action runs. An empty
        // path stands for a cancelled chooser.
        FilePanel::queueAnswer(c.answer);
        c.act();
        ASSERT_EQ(FilePanel::recorded().size(), 1) << "no file chooser";
        EXPECT_EQ(FilePanel::recorded().first().mode, FilePanel::OpenFile);
        EXPECT_TRUE(FilePanel::recorded().first().extensions.contains(QStringLiteral("png")));
        const QImage now = editor->imageViews[c.well]->image();
        // A default QColor is invalid and marks the cases in which nothing may change.
        if (c.colour.isValid()) {
            ASSERT_FALSE(now.isNull());
            // Compares the colours as text such as #ff0000, so only red, green and blue count and
            // not how each QColor stores them.
            EXPECT_EQ(now.pixelColor(2, 2).name(), c.colour.name());
        } else {
            EXPECT_EQ(now, before);
        }
        EXPECT_EQ(Alert::recorded().size(), c.answer == notPicture ? 1 : 0);
        // The entries of the popup start at 0 photos, so the index is also the number of photos: 3
        // means that the button added a well.
        EXPECT_EQ(editor->numberOfPhotosPopupButton->currentIndex(), c.shown);
    }
    shoot(editor, "product-editor-chosen-photos");

    // The chosen photos are stored as the product's photos.
    click(editor->saveProductButton);
    const QString photos = ShopFolder::photoFolder(QStringLiteral("CUP-1"));
    EXPECT_EQ(QDir(photos).entryList(QDir::Files, QDir::Name), QStringList({"image1.PNG", "image2.PNG", "image3.PNG"}));
    // The second photo is red, from the last case, and not the green that the button put there
    // first. The third is stored although the popup was set to 2 by hand, since the button raised
    // the number.
    EXPECT_EQ(QImage(photos + QStringLiteral("/image2.PNG")).pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(QImage(photos + QStringLiteral("/image3.PNG")).pixelColor(2, 2), QColor(Qt::blue));
}

// Checks links from the category's side: the ticks made before the category exists must be stored
// with the ID it gets on saving, and opening it again must show the same ticks. Unticking one
// product then removes just that link.
TEST_F(ShopWindowsTest, CategoryEditorLinksTicksToTheNewCategory)
{
    SQLController store;
    // The products get IDs 1, 2 and 3 in this order, with the codes one, two and three. The link
    // checks below count on these numbers.
    for (const char *n : {"One", "Two", "Three"}) {
        ShopProduct p = product(QLatin1String(n), QString::fromLatin1(n).toLower());
        ASSERT_TRUE(store.addNewProduct(p));
    }
    click(button(shopWindow(), "addCategoryButton"));
    AddCategoryWindowController *editor = delegate->addCategoryWindowController();
    ASSERT_TRUE(editor);
    // The apostrophe checks that a name with a quote mark reaches the store unharmed.
    typeInto(editor->categoryNameTextField, QStringLiteral("Men's"));
    typeInto(editor->categoryCodeTextField, QStringLiteral("MEN"));
    ASSERT_EQ(editor->productCheckmarkArray.size(), 3);
    // Ticks One and Three, so the links written as product:category are 1:1 and 3:1.
    for (int i : {0, 2})
        QTest::mouseClick(editor->productCheckmarkArray[i], Qt::LeftButton, {}, QPoint(8, 10));
    click(editor->addCategoryButton);
    const auto cats = store.queryProductCategories();
    ASSERT_EQ(cats->size(), 1);
    EXPECT_EQ(cats->first().Product_Category_Name, QStringLiteral("Men's"));
    // New categories get weight 100, the weight at which the product editor offers a category.
    EXPECT_EQ(cats->first().Product_Category_Weight, 100);
    EXPECT_EQ(sql("SELECT group_concat(Product_ID || ':' || Category_ID) FROM Product_Category_Relationship"),
              QStringLiteral("1:1,3:1"));

    click(button(shopWindow(), "categoriesButton"));
    CategoryListWindowController *list = delegate->categoryListWindowController();
    ASSERT_TRUE(list);
    // Typed in small letters against the stored "Men's", so the search has to ignore case.
    typeInto(list->searchField, QStringLiteral("men"));
    ASSERT_EQ(list->searchArray.size(), 1);
    list->categoryListingView->selectRow(0);
    click(list->updateCategoryButton);
    AddCategoryWindowController *again = list->addCategoryWindowController;
    ASSERT_TRUE(again);
    // The middle product must stay unticked too, or an editor that ticks everything would pass.
    EXPECT_TRUE(again->productCheckmarkArray[0]->isChecked());
    EXPECT_FALSE(again->productCheckmarkArray[1]->isChecked());
    // Unticks Three. The save that follows removes link 3:1 and leaves 1:1; the button saves
    // changes to a stored category as well as a new one.
    QTest::mouseClick(again->productCheckmarkArray[2], Qt::LeftButton, {}, QPoint(8, 10));
    click(again->addCategoryButton);
    EXPECT_EQ(sql("SELECT group_concat(Product_ID || ':' || Category_ID) FROM Product_Category_Relationship"),
              QStringLiteral("1:1"));
}

// Fills the profile window, picks a page template from a package, tries a package that must be
// refused, saves and opens the profile again. The second save, with nothing changed, proves that
// loading put every picture back into its own well.
TEST_F(ShopWindowsTest, ProfileSavesTwentyColumnsFeaturedPicturesAndTemplates)
{
    click(button(shopWindow(), "showProfileButton"));
    AboutShopWindowController *profile = delegate->aboutShopWindowController();
    ASSERT_TRUE(profile);
    typeInto(profile->shopNameTextField, QStringLiteral("Ann's Shop"));
    typeInto(profile->couponCodeTextField, QStringLiteral("SAVE"));
    typeInto(profile->couponPercentageTextField, QStringLiteral("15"));
    typeInto(profile->shopDescriptionTextView, QStringLiteral("Two\nlines"));
    // The first and third wells are filled and the second is left empty, so the files must be
    // featured1 and featured3, numbered by well and not by how many there are.
    pasteInto(profile->featuredImages[0], coloured(Qt::red));
    pasteInto(profile->featuredImages[2], coloured(Qt::blue));

    // A template page document named shop-item, packed as the editions pack them.
    const QString staging = root + QStringLiteral("/staging");
    QDir().mkpath(staging + QStringLiteral("/shop-item"));
    // A package holds three parts that share a name: the page, a folder with its files and a
    // picture ending in @2x.png. The choose button must have an icon once the package is chosen.
    testsupport::writeFile(staging + QStringLiteral("/shop-item.html"), "<html>[PRODUCT_NAME]</html>");
    testsupport::writeFile(staging + QStringLiteral("/shop-item/full.css"), "body{}");
    ASSERT_TRUE(coloured(Qt::yellow).save(staging + QStringLiteral("/shop-item@2x.png")));
    const QString package = root + QStringLiteral("/shop-item.qmt");
    // Zipped from within the staging folder, so the entries have relative names such as
    // shop-item.html, without the path of the temporary folder.
    ASSERT_EQ(testsupport::runIn(staging, "zip", {"-r", "-q", package, "."}).exitCode, 0);
    FilePanel::queueAnswer(package);
    click(profile->selectProductTemplateButton);
    // The field holds the path of the unpacked page below shopTemplates and not the path of the
    // package.
    EXPECT_TRUE(profile->shop.productPageTemplateFilePath.endsWith(QStringLiteral("shopTemplates/shop-item.html")))
        << profile->shop.productPageTemplateFilePath.toStdString();
    EXPECT_FALSE(profile->selectProductTemplateButton->icon().isNull());
    ASSERT_FALSE(FilePanel::recorded().isEmpty());
    EXPECT_EQ(FilePanel::recorded().last().extensions, QStringList({"vizoviro", "qmt"}));

    // An archive whose entry leaves the folder is refused.
    const QString hostile = root + QStringLiteral("/hostile.qmt");
    // Written with Python's zipfile because it stores the entry name ../escaped.html exactly as
    // given. The package also has an @2x picture of its own, so the refusal must come from the
    // entry that leaves the folder.
    ASSERT_EQ(testsupport::runIn(staging, testsupport::systemPython(),
                                 {"-c", "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                                        "z.writestr('../escaped.html','x'); z.writestr('evil@2x.png','x'); z.close()",
                                  hostile})
                  .exitCode,
              0);
    Alert::clearRecorded();
    FilePanel::queueAnswer(hostile);
    click(profile->selectShopHomePageTemplateButton);
    EXPECT_EQ(Alert::recorded().size(), 1);
    EXPECT_FALSE(QFile::exists(ShopFolder::path() + QStringLiteral("/escaped.html")));
    // A refused package must leave the home page choice empty, and the product page chosen before
    // it is still there to be saved.
    EXPECT_TRUE(profile->shop.homePageTemplateFilePath.isEmpty());
    shoot(profile, "shop-profile");

    click(profile->saveShopProfileButton);
    SQLController store;
    const auto shop = store.queryShopProfile();
    EXPECT_EQ(shop->shop_Name, QStringLiteral("Ann's Shop"));
    EXPECT_EQ(shop->shop_Coupon_Code, QStringLiteral("SAVE"));
    EXPECT_EQ(shop->shop_Coupon_Percentage, QStringLiteral("15"));
    EXPECT_EQ(shop->shop_Description, QStringLiteral("Two\nlines"));
    // Reads the coupon straight from its columns, whose names differ from the fields of the
    // profile object.
    EXPECT_EQ(sql("SELECT Shop_Coupon1_Code || '/' || Shop_Coupon1_Percentage FROM Shop_Profile"), QStringLiteral("SAVE/15"));
    EXPECT_TRUE(shop->productPageTemplateFilePath.endsWith(QStringLiteral("shop-item.html")));
    EXPECT_EQ(QDir(ShopFolder::profileFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"featured1.PNG", "featured3.PNG"}));

    // Opened again and saved untouched: the pictures stay.
    click(button(shopWindow(), "showProfileButton"));
    // Asked for again after the click, since the window that was saved need not be the one now
    // open.
    profile = delegate->aboutShopWindowController();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->shopNameTextField->text(), QStringLiteral("Ann's Shop"));
    EXPECT_TRUE(profile->featuredImages[2]->hasImage());
    EXPECT_FALSE(profile->selectProductTemplateButton->icon().isNull());
    click(profile->saveShopProfileButton);
    EXPECT_EQ(QDir(ShopFolder::profileFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"featured1.PNG", "featured3.PNG"}));
    // The third picture is still blue and still number 3, so the second save neither renumbered
    // the pictures nor mixed them up.
    EXPECT_EQ(QImage(ShopFolder::profileFolder() + QStringLiteral("/featured3.PNG")).pixelColor(1, 1), QColor(Qt::blue));
}

// Runs the import button both ways: the first answer to its question reads a product file, the
// second saves the sample file.
TEST_F(ShopWindowsTest, ImportFromTheProductListNamesSkippedLines)
{
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    const QString file = root + QStringLiteral("/products.txt");
    testsupport::writeFile(file, "Name|Code|Short|Long|Price\nMug|M-01|Short|Long text|9.50|extra\nbad|line\n");
    Alert::clearRecorded();
    // Both answers have to be waiting before the click, because the question and the chooser come
    // up while the click is still being handled.
    Alert::queueResponse(Alert::FirstButton);
    FilePanel::queueAnswer(file);
    click(list->importProductButton);
    ASSERT_EQ(list->productListingView->rowCount(), 1);
    EXPECT_EQ(list->productListingView->item(0, 0)->text(), QStringLiteral("Mug"));
    // The first alert is the question before the import and the second the report after it; the
    // report names the skipped line by its number.
    ASSERT_EQ(Alert::recorded().size(), 2);
    EXPECT_EQ(Alert::recorded()[0].title, QStringLiteral("Import Products"));
    EXPECT_TRUE(Alert::recorded()[1].text.contains(QStringLiteral("Line 3"))) << Alert::recorded()[1].text.toStdString();

    // The sample file, saved under the name chosen, with its extension added.
    Alert::queueResponse(Alert::SecondButton);
    FilePanel::queueAnswer(root + QStringLiteral("/sample"));
    click(list->importProductButton);
    // The name was chosen without an extension, so finding the bytes at sample.txt proves both the
    // added .txt and the copy itself.
    EXPECT_EQ(testsupport::readFile(root + QStringLiteral("/sample.txt")),
              testsupport::readFile(Bundle::resourcePath() + QStringLiteral("/sampleProductFile.txt")));
}

// Tries to take the code of a stored product in three ways: a new product, a renamed product and
// an import line. A snapshot of that product's page, photos and lookup entry is taken before and
// compared after everything was published again, so a refusal that had already touched a file
// would show.
TEST_F(ShopWindowsTest, ACodeAnotherProductHoldsIsRefusedAndItsPageAndPhotosStay)
{
    // "Mug" holds CUP-01 with two photos, a page and a lookup entry.
    click(button(shopWindow(), "addProductButton"));
    AddProductWindowController *editor = delegate->addProductWindowController();
    ASSERT_TRUE(editor);
    typeInto(editor->productNameTextField, QStringLiteral("Mug"));
    typeInto(editor->productCodeTextField, QStringLiteral("CUP-01"));
    typeInto(editor->productPriceField, QStringLiteral("4.90"));
    ASSERT_TRUE(testsupport::chooseComboItem(editor->numberOfPhotosPopupButton, QStringLiteral("2")));
    pasteInto(editor->imageViews[0], coloured(Qt::red));
    pasteInto(editor->imageViews[1], coloured(Qt::green));
    click(editor->saveProductButton);
    SQLController store;
    ASSERT_EQ(store.queryProducts()->size(), 1);
    // Publishing writes the page and prepProductDatabase the PHP lookup file; the snapshot needs
    // both to be there.
    ASSERT_TRUE(ShopPages::publishShop().messages.isEmpty());
    ASSERT_TRUE(ShopPages::prepProductDatabase());
    const QString photos = ShopFolder::photoFolder(QStringLiteral("CUP-01"));
    // Joins the page, each photo's name and bytes, and one entry of the lookup file into a single
    // byte string that can be compared at once. Photo names are included so that a renamed or
    // added photo shows as well.
    auto snapshot = [&] {
        QByteArray all = testsupport::readFile(ShopFolder::customizedFolder() + QStringLiteral("/CUP-01.html"));
        for (const QString &f : QDir(photos).entryList(QDir::Files, QDir::Name))
            all += f.toUtf8() + testsupport::readFile(photos + u'/' + f);
        const QString php = QString::fromUtf8(testsupport::readFile(ShopFolder::phpFilePath()));
        // Cuts out the text from the first "else if(" to the first closing brace after it. Entries
        // written later for other products do not change it, so the snapshot may stay the same
        // while the file grows.
        return all + php.section(QStringLiteral("else if("), 1, 1).section(u'}', 0, 0).toUtf8();
    };
    const QByteArray before = snapshot();
    // Makes sure the snapshot really holds the photos; two empty snapshots would be equal and
    // prove nothing.
    ASSERT_TRUE(before.contains("image2.PNG"));

    // A new product with that code: refused, naming the holder; the window stays.
    click(button(shopWindow(), "addProductButton"));
    AddProductWindowController *second = delegate->addProductWindowController();
    ASSERT_TRUE(second);
    typeInto(second->productNameTextField, QStringLiteral("Teacup"));
    typeInto(second->productCodeTextField, QStringLiteral("CUP-01"));
    typeInto(second->productPriceField, QStringLiteral("2"));
    ASSERT_TRUE(testsupport::chooseComboItem(second->numberOfPhotosPopupButton, QStringLiteral("1")));
    // Blue, where the holder's first photo is red: if the save wrote photos before checking the
    // code, image1.PNG would change.
    pasteInto(second->imageViews[0], coloured(Qt::blue));
    Alert::clearRecorded();
    click(second->saveProductButton);
    ASSERT_EQ(Alert::recorded().size(), 1);
    EXPECT_TRUE(Alert::recorded().first().text.contains(QStringLiteral("Mug"))) << Alert::recorded().first().text.toStdString();
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(store.queryProducts()->size(), 1);

    // Another product renamed to that code, with no photos: refused too.
    second->productCodeTextField->setText(QStringLiteral("TEA-01"));
    click(second->saveProductButton);
    ASSERT_EQ(store.queryProducts()->size(), 2);
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    // Row 1 is Teacup, the second product stored; Mug is in row 0.
    list->productListingView->selectRow(1);
    click(list->updateProductButton);
    AddProductWindowController *tea = list->addProductWindowController;
    ASSERT_TRUE(tea);
    // Typing adds to the field, so the old code is selected first and the first key replaces it.
    tea->productCodeTextField->selectAll();
    typeInto(tea->productCodeTextField, QStringLiteral("CUP-01"));
    // With no photos there is nothing to write into the photo folder, so the refusal has to come
    // from the code alone. A save let through here could also empty the folder that belongs to
    // Mug.
    ASSERT_TRUE(testsupport::chooseComboItem(tea->numberOfPhotosPopupButton, QStringLiteral("0")));
    Alert::clearRecorded();
    click(tea->saveProductButton);
    EXPECT_EQ(Alert::recorded().size(), 1);
    EXPECT_EQ(store.productWithCode(QStringLiteral("CUP-01"))->Product_Name, QStringLiteral("Mug"));

    // An import line with the code is listed as refused; the other line goes in.
    const QString file = root + QStringLiteral("/products.txt");
    testsupport::writeFile(file, "Name|Code|Short|Long|Price\nJug|CUP-01|s|l|9\nBowl|B-1|s|l|3\nPlate|B-1|s|l|3\n");
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton);
    FilePanel::queueAnswer(file);
    click(list->importProductButton);
    ASSERT_EQ(Alert::recorded().size(), 2);
    const QString report = Alert::recorded()[1].text;
    EXPECT_TRUE(report.contains(QStringLiteral("Line 2: The product code \u201cCUP-01\u201d is already used by the product \u201cMug\u201d")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Line 4"))) << report.toStdString();
    // Mug, Teacup and the imported Bowl.
    EXPECT_EQ(store.queryProducts()->size(), 3);

    // Published again before the comparison, so a wrong owner of the code would now show in the
    // page or in the lookup file.
    ASSERT_TRUE(ShopPages::publishShop().messages.isEmpty());
    ASSERT_TRUE(ShopPages::prepProductDatabase());
    EXPECT_TRUE(snapshot() == before) << "the page, photos or lookup entry of CUP-01 changed";
}

// A code is kept without the spaces around it, so " CUP-01" is CUP-01 and
// refused beside it; every lookup of a code (store, pages, photo folders,
// database.php) is exact, so "cup-01" is a product of its own.
TEST_F(ShopWindowsTest, CodesDifferingBySpacesAreOneCodeAndCaseKeepsThemApart)
{
    ZIB_REQUIRE_PROGRAM("php");
    ZIB_REQUIRE_PROGRAM("curl");
    // Fills in and saves a new product, and clears the recorded alerts just before the save so
    // that what is recorded afterwards belongs to it. It uses EXPECT because ASSERT cannot be used
    // in a function that returns a value. The returned editor is used by callers only after a
    // refusal, when the window is still open.
    auto addInEditor = [&](const QString &name, const QString &code, QColor photo) {
        click(button(shopWindow(), "addProductButton"));
        AddProductWindowController *editor = delegate->addProductWindowController();
        EXPECT_TRUE(editor);
        typeInto(editor->productNameTextField, name);
        typeInto(editor->productCodeTextField, code);
        typeInto(editor->productPriceField, QStringLiteral("4.90"));
        EXPECT_TRUE(testsupport::chooseComboItem(editor->numberOfPhotosPopupButton, QStringLiteral("1")));
        pasteInto(editor->imageViews[0], coloured(photo));
        Alert::clearRecorded();
        click(editor->saveProductButton);
        return editor;
    };
    addInEditor(QStringLiteral("Mug"), QStringLiteral("CUP-01"), Qt::red);
    // What follows << is evaluated only when the assertion fails, so first() is never called on an
    // empty list.
    ASSERT_TRUE(Alert::recorded().isEmpty()) << Alert::recorded().first().text.toStdString();
    SQLController store;
    const QString mugPhoto = ShopFolder::photoFolder(QStringLiteral("CUP-01")) + QStringLiteral("/image1.PNG");
    // The bytes of the photo as first saved. They are compared after the refused saves and again
    // after the import.
    const QByteArray mugPhotoBytes = testsupport::readFile(mugPhoto);
    ASSERT_FALSE(mugPhotoBytes.isEmpty());

    struct Typed { const char *code; const char *refusal; };
    const Typed refused[] = {
        {"CUP-01 ", "The product code \u201cCUP-01\u201d is already used by the product \u201cMug\u201d."},
        {" CUP-01", "The product code \u201cCUP-01\u201d is already used by the product \u201cMug\u201d."},
        {"\tCUP-01  ", "The product code \u201cCUP-01\u201d is already used by the product \u201cMug\u201d."},
        {"   ", "The product code is empty."},
    };
    // Spaces and tabs on either side lead to the same refusal, which quotes the code without them.
    // Three spaces leave nothing and are refused as an empty code instead.
    for (const Typed &t : refused) {
        SCOPED_TRACE(t.code);
        AddProductWindowController *editor = addInEditor(QStringLiteral("Teacup"), QString::fromUtf8(t.code), Qt::blue);
        ASSERT_EQ(Alert::recorded().size(), 1);
        EXPECT_EQ(Alert::recorded().first().text, QString::fromUtf8(t.refusal));
        EXPECT_TRUE(editor->isVisible());
        // A refused editor stays open with its text in it, so it is closed before the next round
        // asks for a new one.
        editor->close();
    }
    EXPECT_EQ(store.queryProducts()->size(), 1);
    EXPECT_EQ(testsupport::readFile(mugPhoto), mugPhotoBytes);
    // One folder means that no refused code, with or without its spaces, left a photo folder
    // behind.
    EXPECT_EQ(QDir(ShopFolder::customizedFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"CUP-01"});

    // Case makes another code.
    addInEditor(QStringLiteral("Teacup"), QStringLiteral("cup-01"), Qt::blue);
    ASSERT_TRUE(Alert::recorded().isEmpty()) << Alert::recorded().first().text.toStdString();

    // The import: the same for each line; a kept code loses its spaces.
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    const QString file = root + QStringLiteral("/products.txt");
    testsupport::writeFile(file, "Name|Code|Short|Long|Price\nJug| CUP-01 |s|l|9\nBowl|cup-01\t|s|l|3\n"
                                 "Vase|  V-1 |s|l|3\nBlank| |s|l|3\nLid|V-1|s|l|2\n");
    Alert::clearRecorded();
    Alert::queueResponse(Alert::FirstButton);
    FilePanel::queueAnswer(file);
    click(list->importProductButton);
    ASSERT_EQ(Alert::recorded().size(), 2);
    const QString report = Alert::recorded()[1].text;
    for (const QString &line : {QStringLiteral("Line 2: The product code \u201cCUP-01\u201d is already used by the product \u201cMug\u201d."),
                                QStringLiteral("Line 3: The product code \u201ccup-01\u201d is already used by the product \u201cTeacup\u201d."),
                                QStringLiteral("Line 5: The product code is empty."),
                                QStringLiteral("Line 6: the product code \u201cV-1\u201d is already used on line 4.")})
        EXPECT_TRUE(report.contains(line)) << report.toStdString();

    QStringList kept;
    const auto products = store.queryProducts();
    ASSERT_TRUE(products);
    for (const ShopProduct &p : *products)
        kept << p.Product_Name + u'=' + p.Product_Code;
    EXPECT_EQ(kept, (QStringList{"Mug=CUP-01", "Teacup=cup-01", "Vase=V-1"}));
    // Mug's photo is unchanged although cup-01 now has an image1.PNG too. This asks for a file
    // system that tells upper and lower case apart.
    EXPECT_EQ(testsupport::readFile(mugPhoto), mugPhotoBytes);
    EXPECT_EQ(QImage(ShopFolder::photoFolder(QStringLiteral("cup-01")) + QStringLiteral("/image1.PNG")).pixelColor(1, 1),
              QColor(Qt::blue));

    // Served as a web host serves it, each code shows its own product: its
    // page, and what database.php gives a page that asks for the code.
    ASSERT_TRUE(ShopPages::publishShop().messages.isEmpty());
    ASSERT_TRUE(ShopPages::prepProductDatabase());
    const QString www = ShopFolder::customizedFolder();
    // Stands in for a page that uses the lookup: it defines autolink, which hands its text back
    // unchanged, then includes database.php and prints the name found for the requested code.
    ASSERT_TRUE(testsupport::writeFile(www + QStringLiteral("/lookup.php"),
                                       "<?php function autolink($t) { return $t; } include 'database.php'; echo $PRODUCT_NAME;"));
    QProcess php;
    const int port = startPhpServer(php, www);
    ASSERT_GT(port, 0) << "php -S did not start";
    // Each row also names a product that must not be on the page, so a page mixing two products
    // fails.
    const struct { const char *code, *name, *other; } served[] = {
        {"CUP-01", "Mug", "Teacup"}, {"cup-01", "Teacup", "Mug"}, {"V-1", "Vase", "Mug"}};
    for (const auto &s : served) {
        SCOPED_TRACE(s.code);
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        // With -f curl ends with an error code when the server answers with an HTTP error, so a
        // missing page fails at the exit code and is not taken for a page.
        const auto page = testsupport::run("curl", {"-sS", "-f", base + QLatin1String(s.code) + QStringLiteral(".html")}, 30000);
        ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
        EXPECT_TRUE(page.out.contains(QByteArray("product_name=\"") + s.name + '"')) << page.out.toStdString();
        EXPECT_FALSE(page.out.contains(QByteArray("product_name=\"") + s.other + '"'));
        const auto lookup = testsupport::run("curl", {"-sS", "-f", base + QStringLiteral("lookup.php?product_code=") + QLatin1String(s.code)}, 30000);
        // The whole answer must be the name; a PHP warning printed before it would fail the test,
        // as the server runs with display_errors on.
        EXPECT_EQ(lookup.out, QByteArray(s.name)) << lookup.err.toStdString();
    }
    testsupport::stopProcess(php);
}

// Types each price under a German and an English locale and checks the result in the store, in the
// alert and on the page. A dot counts as the decimal mark in both; a comma does so only where the
// user's locale writes it that way.
TEST_F(ShopWindowsTest, PricesAreReadWithTheUsersSeparatorAndChargedAsShown)
{
    struct Row { const char *typed; const char *german; const char *english; };
    // Empty: refused with an alert.
    const Row rows[] = {
        {"4,90", "4.90", ""}, {"4.90", "4.90", "4.90"}, {"1.234,5", "", ""}, {"abc", "", ""}, {"3.333", "3.33", "3.33"},
        {" 12 ", "12.00", "12.00"}, {"-4", "", ""}, {"4.9.0", "", ""},
    };
    // A default-constructed QLocale copies the default in force now, which is put back at the end
    // because setDefault applies to the whole process.
    const QLocale saved;
    int code = 0;
    for (const char *localeName : {"de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QLatin1String(localeName)));
        for (const Row &r : rows) {
            const QString expected = QLatin1String(QByteArray(localeName) == "de_DE" ? r.german : r.english);
            SCOPED_TRACE(std::string(localeName) + " " + r.typed);
            click(button(shopWindow(), "addProductButton"));
            AddProductWindowController *editor = delegate->addProductWindowController();
            ASSERT_TRUE(editor);
            // Counts on through both locales, from P-1 to P-16, so no save can be refused because
            // an earlier round took its code.
            const QString productCode = QStringLiteral("P-%1").arg(++code);
            typeInto(editor->productNameTextField, QStringLiteral("Thing"));
            typeInto(editor->productCodeTextField, productCode);
            typeInto(editor->productPriceField, QString::fromUtf8(r.typed));
            Alert::clearRecorded();
            click(editor->saveProductButton);
            SQLController store;
            // Empty when no product has the code, which is what a refused price must leave.
            const auto stored = store.productWithCode(productCode);
            if (expected.isEmpty()) {
                EXPECT_FALSE(stored);
                ASSERT_EQ(Alert::recorded().size(), 1);
                const QString text = Alert::recorded().first().text;
                // The message quotes what was typed without the spaces around it.
                EXPECT_TRUE(text.contains(QString::fromUtf8(r.typed).trimmed()));
                // The user's mark named once, beside ".", and an amount written with it.
                const bool comma = QByteArray(localeName) == "de_DE";
                EXPECT_TRUE(text.contains(comma ? QStringLiteral("with \u201c,\u201d or \u201c.\u201d before the cents, for example 4,90.")
                                                : QStringLiteral("with \u201c.\u201d before the cents, for example 4.90.")))
                    << text.toStdString();
                // Where the user's own mark is the dot, it must not be offered twice as one mark
                // or the other; where it is the comma, the dot is named once beside it.
                EXPECT_EQ(text.count(QStringLiteral("\u201c.\u201d")), 1) << text.toStdString();
                // A percent sign left in the text would be a placeholder that was never filled in.
                EXPECT_FALSE(text.contains(u'%')) << text.toStdString();
                EXPECT_TRUE(editor->isVisible());
                editor->close();
                continue;
            }
            EXPECT_TRUE(Alert::recorded().isEmpty());
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->Product_Price, expected);
            // The page shows what the buy button charges.
            const QString page = ShopPages::productPage(QStringLiteral("<p>[PRODUCT_PRICE]</p>[BUY_BUTTON]"), *stored);
            EXPECT_TRUE(page.startsWith(QStringLiteral("<p>%1</p>").arg(expected))) << page.toStdString();
            EXPECT_TRUE(page.contains(QStringLiteral("product_price=\"%1\"").arg(expected))) << page.toStdString();
        }
    }
    QLocale::setDefault(saved);
}

// Sends a shop by FTP into a folder that PHP's web server serves, then opens the home page and
// each product page in Chromium. What the browser counts is compared with the products put into
// the store: links, photos, buy forms and amounts.
TEST_F(ShopWindowsTest, PublishedToFtpServedByPhpAndWalkedInChromium)
{
    ZIB_REQUIRE_PROGRAM("php");
    ZIB_REQUIRE_PROGRAM("chromium");
    // One folder is both the FTP server's root and the web server's, so a file can be fetched by
    // its web address as soon as it was sent.
    const QString served = root + QStringLiteral("/served");
    QDir().mkpath(served);
    publishpeer::PyFtpPeer ftp(served, QStringLiteral("shopkeeper"), QStringLiteral("s3cret"));
    ASSERT_TRUE(ftp.running());
    // The web server is up before the settings name its address.
    QProcess php;
    const int webPort = startPhpServer(php, served);
    ASSERT_GT(webPort, 0) << "php -S did not start";
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(webPort);
    // Later tests of this process publish to no server.
    struct ServerCleared { ~ServerCleared() { TransferSettings().setValue(TransferKeys::server, QString()); } } cleared;
    TransferSettings settings;
    // The web address is part of the settings because the closing alert builds the home page's
    // address from it.
    ASSERT_TRUE(publishpeer::useLoopbackFtp(settings, ftp.port(), QStringLiteral("shopkeeper"), QStringLiteral("s3cret"), base));

    // Two categories and five products, each with photos of its own colour.
    SQLController store;
    ShopCategory kitchen = category(QStringLiteral("Kitchen"));
    ShopCategory tea = category(QStringLiteral("Tea"));
    ASSERT_TRUE(store.addNewProductCategory(kitchen));
    ASSERT_TRUE(store.addNewProductCategory(tea));
    // Colour and number of photos differ between products, so a photo that ends up with the wrong
    // product can be recognised.
    struct Item { QString name, code, price; int photos; QColor colour; };
    const QList<Item> items = {
        {QStringLiteral("Thé & Café"), QStringLiteral("TEA-1"), QStringLiteral("4.90"), 2, Qt::red},
        {QStringLiteral("«Mug»"), QStringLiteral("MUG-2"), QStringLiteral("12.50"), 1, Qt::green},
        {QStringLiteral("茶碗"), QStringLiteral("BOWL-3"), QStringLiteral("8.00"), 2, Qt::blue},
        {QStringLiteral("Plate"), QStringLiteral("PLATE-4"), QStringLiteral("3.33"), 1, Qt::yellow},
        {QStringLiteral("Pot"), QStringLiteral("POT-5"), QStringLiteral("20.00"), 1, Qt::magenta},
    };
    for (const Item &it : items) {
        ShopProduct p = product(it.name, it.code, it.price);
        p.Product_Photo_Count = it.photos;
        // The category IDs are read after the categories were stored. TEA-1 is linked to Tea and
        // the other four products to Kitchen.
        ASSERT_TRUE(store.saveProductWithLinks(p, true, {it.code == "TEA-1" ? tea.Product_Category_ID : kitchen.Product_Category_ID}, {}));
        QDir().mkpath(ShopFolder::photoFolder(it.code));
        for (int n = 1; n <= it.photos; ++n) {
            // The width follows the photo's number, 41 pixels for the first and 42 for the second,
            // so two photos of one product are not the same picture.
            QImage image(40 + n, 30, QImage::Format_RGB32);
            image.fill(it.colour);
            ASSERT_TRUE(image.save(ShopFolder::photoFolder(it.code) + QStringLiteral("/image%1.PNG").arg(n), "PNG"));
        }
    }

    // The shop edition's window: Publish Shop sends it to the server.
    ShopSettingsWindowController *shop = delegate->shopSettingsWindowController();
    ASSERT_TRUE(shop);
    // Created before the click, so that an upload that ends while the click is still handled is
    // counted too.
    QSignalSpy ended(shop, &ShopSettingsWindowController::uploadEnded);
    Alert::clearRecorded();
    Alert::queueResponse(Alert::SecondButton);
    QTest::mouseClick(shop->publishShopButton, Qt::LeftButton);
    // wait() sees only signals that arrive after it is called and returns false when the signal
    // came earlier. The count beside it covers that case.
    ASSERT_TRUE(ended.wait(testsupport::scaledMs(60000)) || ended.size() == 1);
    ASSERT_EQ(ended.first().first().toBool(), true) << (Alert::recorded().isEmpty() ? std::string() : Alert::recorded().last().text.toStdString());
    ASSERT_FALSE(Alert::recorded().isEmpty());
    const QString told = Alert::recorded().last().text;
    const QString home = QFileInfo(shop->lastHomePage()).fileName();
    // The page name is percent-encoded because it can hold characters, such as a space, that a web
    // address cannot carry as they are.
    const QString homeUrl = base + QStringLiteral("/shop/") + QString::fromLatin1(QUrl::toPercentEncoding(home));
    EXPECT_TRUE(told.contains(homeUrl)) << told.toStdString();
    EXPECT_TRUE(told.contains(ShopFolder::customizedFolder())) << told.toStdString();
    EXPECT_TRUE(QFile::exists(served + QStringLiteral("/shop/database.php")));
    // Each product's photos go into a folder named by its code. Sent side by side into one folder,
    // every image1.PNG would replace the one before it.
    EXPECT_FALSE(QFile::exists(served + QStringLiteral("/shop/image1.PNG"))) << "photos landed flat";

    // The peer's folder, served as a web server serves it.

    QList<testsupport::ChromiumPage> pages;
    testsupport::ChromiumPage homePage;
    homePage.url = homeUrl;
    homePage.selectors = {"li a"};
    homePage.dom = true;
    // The home page is first in the list, so product i is found at index i + 1 of the results.
    pages << homePage;
    for (const Item &it : items) {
        testsupport::ChromiumPage page;
        page.url = base + QStringLiteral("/shop/") + it.code + QStringLiteral(".html");
        // The first selector finds photos below this product's folder and the second finds product
        // photos of any folder. When both counts equal the product's number of photos, no other
        // product's photo is on the page.
        page.selectors = {QStringLiteral("img[src^=\"%1/\"]").arg(it.code), "img[src*=\"/image\"]", "form.buy-button"};
        page.dom = true;
        pages << page;
    }
    QString why;
    const auto walked = testsupport::loadInChromium(pages, &why);
    // Stopped as soon as the pages are loaded and ahead of the assertions, because those can end
    // the test early.
    testsupport::stopProcess(php);
    ASSERT_EQ(walked.size(), pages.size()) << why.toStdString();
    EXPECT_EQ(walked[0].boxes["li a"].toArray().size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        const Item &it = items[i];
        const auto &page = walked[i + 1];
        SCOPED_TRACE(it.code.toStdString());
        ASSERT_TRUE(page.loaded);
        // Only the public libraries fail: nothing resolves but the loopback.
        EXPECT_TRUE(page.errors.filter(QStringLiteral("127.0.0.1")).isEmpty()) << page.errors.join(u'\n').toStdString();
        const QJsonArray own = page.boxes[QStringLiteral("img[src^=\"%1/\"]").arg(it.code)].toArray();
        EXPECT_EQ(own.size(), it.photos);
        EXPECT_EQ(page.boxes["img[src*=\"/image\"]"].toArray().size(), it.photos) << "another product's photo";
        // A photo that was found in the page but could not be loaded or laid out would have
        // nothing to show here, so being in the page is not enough.
        for (const QJsonValue &box : own)
            EXPECT_GT(box.toArray()[2].toDouble(), 0) << "a photo is not drawn";
        EXPECT_EQ(page.boxes["form.buy-button"].toArray().size(), 1);
        // The two attributes may stand in either order, so both are accepted.
        EXPECT_TRUE(page.dom.contains(QStringLiteral("name=\"amount\" value=\"%1\"").arg(it.price))
                    || page.dom.contains(QStringLiteral("value=\"%1\" name=\"amount\"").arg(it.price)))
            << "the buy request does not carry " << it.price.toStdString();
        // A name with an ampersand may appear escaped: "Thé & Café" is written with &amp; in the
        // page's markup, so either form counts as listed.
        EXPECT_TRUE(walked[0].dom.contains(it.name.toHtmlEscaped()) || walked[0].dom.contains(it.name)) << "not listed";
    }
    // Each product's photos are its own on the server.
    EXPECT_EQ(QImage(served + QStringLiteral("/shop/BOWL-3/image2.PNG")).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(QImage(served + QStringLiteral("/shop/TEA-1/image1.PNG")).pixelColor(1, 1), QColor(Qt::red));
}

// A product deleted from its editor (Products, a row, Edit, Delete) is
// asked about first, and once deleted the next Publish Shop takes its page
// and photos off the server, which then answers 404 for them. Only the
// shop's own files go up: never the template's copy of its page in
// "Shop Home", with its public links.
TEST_F(ShopWindowsTest, ADeletedProductIsAskedAboutAndLeavesTheServerAtTheNextPublish)
{
    const QString served = root + QStringLiteral("/served");
    QDir().mkpath(served);
    publishpeer::PyFtpPeer ftp(served, QStringLiteral("shopkeeper"), QStringLiteral("s3cret"));
    ASSERT_TRUE(ftp.running());
    testpeer::HttpPeer web(served);
    ASSERT_TRUE(web.running());
    struct ServerCleared { ~ServerCleared() { TransferSettings().setValue(TransferKeys::server, QString()); } } cleared;
    TransferSettings settings;
    // The address comes with a slash at its end, which is cut off because the settings take it
    // without one.
    ASSERT_TRUE(publishpeer::useLoopbackFtp(settings, ftp.port(), QStringLiteral("shopkeeper"), QStringLiteral("s3cret"),
                                            web.url(QString()).chopped(1)));
    SQLController store;
    for (const auto &[name, code] : {std::pair{QStringLiteral("Fern Pot"), QStringLiteral("PLT1")},
                                     std::pair{QStringLiteral("Cactus Pot"), QStringLiteral("PLT2")}}) {
        ShopProduct p = product(name, code, QStringLiteral("9.00"));
        p.Product_Photo_Count = 1;
        ASSERT_TRUE(store.saveProductWithLinks(p, true, {}, {}));
        QDir().mkpath(ShopFolder::photoFolder(code));
        ASSERT_TRUE(coloured(Qt::green).save(ShopFolder::photoFolder(code) + QStringLiteral("/image1.PNG"), "PNG"));
    }
    ShopSettingsWindowController *shop = shopWindow();
    ASSERT_TRUE(shop);
    // Each call is a full publish with its own signal spy and cleared alerts. The assertions
    // inside end only the lambda, so each call is followed by a check of HasFatalFailure.
    auto publish = [&] {
        QSignalSpy ended(shop, &ShopSettingsWindowController::uploadEnded);
        Alert::clearRecorded();
        Alert::queueResponse(Alert::SecondButton); // Upload Complete: OK
        click(shop->publishShopButton);
        ASSERT_TRUE(ended.wait(testsupport::scaledMs(60000)) || ended.size() == 1);
        ASSERT_TRUE(ended.first().first().toBool())
            << (Alert::recorded().isEmpty() ? std::string() : Alert::recorded().last().text.toStdString());
    };
    // The body is thrown away and curl prints just the status number, so the result is text such
    // as 200 or 404.
    auto status = [&](const QString &path) {
        return testsupport::run(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                         QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                                                         web.url(QStringLiteral("shop/") + path)})
            .out;
    };
    publish();
    ASSERT_FALSE(HasFatalFailure());
    // Shows that the page could be reached before the delete; without this a 404 later on would
    // prove nothing.
    ASSERT_EQ(status(QStringLiteral("PLT2.html")), "200");

    // Products, the second row, Edit, Delete: asked first; Cancel keeps it.
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    // Selects the row with a real click. The cells of a table take their mouse events through its
    // viewport, and the position is that of the cell in row 1, column 0.
    auto editSecond = [&]() -> AddProductWindowController * {
        QTableWidget *rows = list->productListingView;
        const QRect cell = rows->visualRect(rows->model()->index(1, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center());
        click(list->updateProductButton);
        return list->addProductWindowController;
    };
    // Cancel comes first and Delete second, since after a delete there would be no second row left
    // to open.
    for (const int answer : {int(Alert::SecondButton), int(Alert::FirstButton)}) {
        AddProductWindowController *editor = editSecond();
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->productCodeTextField->text(), QStringLiteral("PLT2"));
        Alert::clearRecorded();
        Alert::queueResponse(answer);
        click(editor->deleteProductButton);
        ASSERT_EQ(Alert::recorded().size(), 1);
        const Alert::Record asked = Alert::recorded().first();
        EXPECT_EQ(asked.title, QStringLiteral("Delete Product"));
        EXPECT_TRUE(asked.text.contains(QStringLiteral("\u201cCactus Pot\u201d (PLT2)"))) << asked.text.toStdString();
        EXPECT_EQ(asked.buttons, QStringList({QStringLiteral("Delete"), QStringLiteral("Cancel")}));
        // Buttons are counted from 0 here, so 1 is Cancel.
        EXPECT_EQ(asked.defaultButton, 1) << "Return deletes";
        EXPECT_EQ(store.queryProducts()->size(), answer == Alert::FirstButton ? 1 : 2);
        if (answer == Alert::SecondButton) {
            EXPECT_TRUE(editor->isVisible()) << "the editor stays with its product";
            // Closed by hand after Cancel, so that the next round opens the editor afresh from the
            // list.
            editor->close();
        }
    }
    // The list must drop the row by itself; nobody clicked its refresh button.
    EXPECT_EQ(list->productListingView->rowCount(), 1);

    publish();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(status(QStringLiteral("PLT2.html")), "404");
    EXPECT_EQ(status(QStringLiteral("PLT2/image1.PNG")), "404");
    // The other product's page and photo must still be answered, so the clean-up took away the
    // deleted product's files and not the whole folder.
    EXPECT_EQ(status(QStringLiteral("PLT1.html")), "200");
    EXPECT_EQ(status(QStringLiteral("PLT1/image1.PNG")), "200");
    const QString home = QFileInfo(shop->lastHomePage()).fileName();
    const QString listed = QString::fromUtf8(testsupport::readFile(served + QStringLiteral("/shop/") + home));
    EXPECT_TRUE(listed.contains(QStringLiteral("PLT1.html")));
    EXPECT_FALSE(listed.contains(QStringLiteral("PLT2"))) << listed.toStdString();
    // The server holds the shop's files and nothing of the template's folder.
    EXPECT_FALSE(QFileInfo::exists(served + QStringLiteral("/shop/") + QFileInfo(home).completeBaseName()))
        << QDir(served + QStringLiteral("/shop")).entryList().join(u',').toStdString();
    // The log is searched as well as the folder, because something sent and removed again would no
    // longer be seen in the folder.
    EXPECT_FALSE(ftp.logged(QByteArray("Shop Home/"))) << "the template's folder was sent";
}

// "Delete Product" says it cannot be undone: Return, in the real alert,
// keeps the product; Delete is a click of its own.
TEST_F(ShopWindowsTest, ReturnInTheDeleteQuestionKeepsTheProduct)
{
    SQLController store;
    ShopProduct p = product(QStringLiteral("Cactus Pot"), QStringLiteral("PLT2"));
    ASSERT_TRUE(store.saveProductWithLinks(p, true, {}, {}));
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    QTableWidget *rows = list->productListingView;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    click(list->updateProductButton);
    AddProductWindowController *editor = list->addProductWindowController;
    ASSERT_TRUE(editor);
    // From here on alerts open as real windows. The small struct below gives the scripted answers
    // back however the test ends, since the responder is shared by the tests that run after it.
    AlertWindow::install();
    struct ScriptedAgain { ~ScriptedAgain() { Alert::setResponder(Alert::defaultTestResponder()); } } scripted;
    QString asked;
    // Set up before the click because the message box holds the click until it is answered. Its
    // own event loop fires the timer, which finds the box as the active modal widget and presses
    // Return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Without a box nothing is pressed and the text stays empty, which the comparison after
        // the click reports.
        if (!box)
            return;
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    click(editor->deleteProductButton);
    EXPECT_EQ(asked, QStringLiteral("Delete Product"));
    EXPECT_EQ(store.queryProducts()->size(), 1);
}

// Publish Shop over a server that puts the shop's second file live and
// loses the answer. A Cancel while the program waits for it, or the lost
// connection itself, ends in an alert that counts what the server holds:
// the file as sent when the server, asked afterwards, shows it whole; as one
// that may be live when the server cannot be asked.
TEST_F(ShopWindowsTest, ACancelOrALostConnectionWhileAFileGoesLiveIsToldAsTheServerHoldsIt)
{
    ZIB_REQUIRE_PROGRAM(testsupport::systemPython());
    ZIB_REQUIRE_PROGRAM(QStringLiteral("openssl"));
    struct ServerCleared { ~ServerCleared() { TransferSettings().setValue(TransferKeys::server, QString()); } } cleared;
    SQLController store;
    ShopCategory kitchen = category(QStringLiteral("Kitchen"));
    ASSERT_TRUE(store.addNewProductCategory(kitchen));
    ShopProduct mug = product(QStringLiteral("Mug"), QStringLiteral("MUG-1"), QStringLiteral("6.00"));
    mug.Product_Photo_Count = 2;
    ASSERT_TRUE(store.saveProductWithLinks(mug, true, {kitchen.Product_Category_ID}, {}));
    QDir().mkpath(ShopFolder::photoFolder(mug.Product_Code));
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(coloured(n == 1 ? Qt::red : Qt::blue).save(ShopFolder::photoFolder(mug.Product_Code) + QStringLiteral("/image%1.PNG").arg(n), "PNG"));
    // The files Publish Shop sends, in its order: the second is cut.
    const ShopPages::Result published = ShopPages::publishShop();
    ASSERT_FALSE(published.homePagePath.isEmpty());
    const QString pages = ShopFolder::customizedFolder();
    const QStringList sent = published.files;
    // A third file is needed to show that nothing was sent after the cut.
    ASSERT_GE(sent.size(), 3);
    const QString cutRel = sent[1];
    const QString cutName = QFileInfo(cutRel).fileName();
    // The server is told to cut at a bare file name, whatever its folder. A second file of that
    // name would make the cut come at the wrong one.
    for (int i = 0; i < sent.size(); ++i)
        ASSERT_TRUE(i == 1 || QFileInfo(sent[i]).fileName() != cutName) << "the cut name must be the second file's alone";
    const QString total = QString::number(sent.size());

    using publishpeer::CutRenamePeer;
    // The FTP alerts name the file alone, while the SFTP ones name its path on the server.
    const QString sftpName = QStringLiteral("www/shop/") + cutRel;
    // Three outcomes per protocol: after a cancel with the server still there, it can be asked and
    // the second file counts as sent, 2 in all; after a cancel with the server gone, 1 is counted
    // and the second is named as being put in place; after a lost connection the second is said to
    // be possibly live.
    const struct
    {
        const char *protocol;
        CutRenamePeer::Cut cut; // Hold: the user cancels while waiting
        bool serverStays;
        QString alertSays;
    } cases[] = {
        {"FTPS", CutRenamePeer::Cut::Hold, true, QStringLiteral("2 of %1 files were sent.").arg(total)},
        {"FTPS", CutRenamePeer::Cut::Hold, false,
         QStringLiteral("1 of %1 files were sent. The server was putting %2 in place").arg(total, cutName)},
        {"FTPS", CutRenamePeer::Cut::HangUp, false, cutName + QStringLiteral(" may be live.")},
        {"FTP", CutRenamePeer::Cut::Hold, true, QStringLiteral("2 of %1 files were sent.").arg(total)},
        {"FTP", CutRenamePeer::Cut::Hold, false,
         QStringLiteral("1 of %1 files were sent. The server was putting %2 in place").arg(total, cutName)},
        {"FTP", CutRenamePeer::Cut::HangUp, false, cutName + QStringLiteral(" may be live.")},
        {"SFTP", CutRenamePeer::Cut::Hold, true, QStringLiteral("2 of %1 files were sent.").arg(total)},
        {"SFTP", CutRenamePeer::Cut::Hold, false,
         QStringLiteral("1 of %1 files were sent. The server was putting %2 in place").arg(total, sftpName)},
        {"SFTP", CutRenamePeer::Cut::HangUp, false, sftpName + QStringLiteral(" may be live.")},
    };
    ShopSettingsWindowController *shop = shopWindow();
    ASSERT_TRUE(shop);
    shop->show();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(CutRenamePeer::caseName(c.protocol, c.cut, c.serverStays));
        if (!CutRenamePeer::canRun(c.protocol))
            continue;
        const bool cancels = c.cut == CutRenamePeer::Cut::Hold;
        // A folder of its own for each case that runs, so files left by one case cannot pass for
        // those of the next.
        const QString ftpRoot = root + QStringLiteral("/served%1").arg(++n);
        CutRenamePeer peer(QLatin1String(c.protocol), c.cut, c.serverStays, cutName, ftpRoot, root);
        ASSERT_TRUE(peer.ready());
        // The user's own files beside the shop, owned as the server's user owns its files.
        const QStringList own{QStringLiteral("index.html"), QStringLiteral("shop/notes.txt")};
        for (const QString &rel : own) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(peer.served(rel)).absolutePath()));
            ASSERT_TRUE(testsupport::writeFile(peer.served(rel), "mine: " + rel.toUtf8()));
        }
        // The files were just written by the user who runs the test. The SFTP server works as
        // another user, so the whole folder is handed to that one.
        if (QByteArray(c.protocol) == "SFTP") {
            ASSERT_EQ(testsupport::run(QStringLiteral("chown"), {QStringLiteral("-R"), peer.user() + u':' + peer.user(),
                                                                 peer.servedRoot()})
                          .exitCode,
                      0);
        }

        QSignalSpy ended(shop, &ShopSettingsWindowController::uploadEnded);
        Alert::clearRecorded();
        Alert::queueResponse(Alert::SecondButton); // at the end: OK
        QTest::mouseClick(shop->publishShopButton, Qt::LeftButton);
        // The click returns while the upload goes on, which is what gives the test time to press
        // Cancel.
        ASSERT_TRUE(shop->isUploading());
        if (cancels) {
            // Waits for the moment between the server's rename and its answer. The wait also ends
            // when the upload does, so a failed upload is noticed at once; the assertion after it
            // tells the two apart.
            ASSERT_TRUE(QTest::qWaitFor([&] { return peer.renamedWithoutAnswer() || !shop->isUploading(); },
                                        testsupport::scaledMs(30000)));
            ASSERT_TRUE(shop->isUploading());
            ProgressIndicatorWindowController *progress = nullptr;
            // The progress window is looked for among all top-level windows, and only a visible
            // one counts, since hidden ones may be left from earlier cases.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<ProgressIndicatorWindowController *>(w); p && p->isVisible())
                    progress = p;
            ASSERT_TRUE(progress);
            click(progress->findChild<QPushButton *>(QStringLiteral("cancelButton")));
        }
        ASSERT_TRUE(ended.wait(testsupport::scaledMs(30000)) || ended.size() == 1);
        // The signal reports no success, also when the second file was found whole: the rest of
        // the shop was not sent.
        EXPECT_FALSE(ended.first().first().toBool());
        EXPECT_TRUE(peer.renamedWithoutAnswer());
        ASSERT_FALSE(Alert::recorded().isEmpty());
        // The last alert is the one that sums up, so anything raised before it does not matter
        // here.
        const Alert::Record told = Alert::recorded().last();
        EXPECT_EQ(told.title, cancels ? QStringLiteral("Upload Cancelled") : QStringLiteral("Uhoh!  We have a problem"));
        EXPECT_TRUE(told.text.contains(c.alertSays)) << told.text.toStdString();
        EXPECT_TRUE(told.text.contains(pages)) << told.text.toStdString();
        // The server holds the first two files whole and nothing after them.
        EXPECT_EQ(testsupport::readFile(peer.served(QStringLiteral("shop/") + cutRel)), testsupport::readFile(pages + u'/' + cutRel));
        EXPECT_EQ(testsupport::readFile(peer.served(QStringLiteral("shop/") + sent[0])), testsupport::readFile(pages + u'/' + sent[0]));
        // The third file in sending order; its absence shows that the upload stopped at the cut.
        EXPECT_FALSE(QFileInfo::exists(peer.served(QStringLiteral("shop/") + sent[2])));
        for (const QString &rel : own)
            EXPECT_EQ(testsupport::readFile(peer.served(rel)), "mine: " + rel.toUtf8()) << rel.toStdString();
    }
}

// A link to an endless device, a pipe nobody writes and a file too large:
// each refused at once with a word, nothing imported, the list still there.
TEST_F(ShopWindowsTest, ImportRefusesWhatIsNotAFileOrTooLargeAtOnce)
{
    click(button(shopWindow(), "productsButton"));
    ProductListViewWindowController *list = delegate->productListViewWindowController();
    ASSERT_TRUE(list);
    const QList<testsupport::RefusedImport> files = testsupport::makeRefusedImports(root, QStringLiteral("txt"));
    ASSERT_EQ(files.size(), 3);
    for (const auto &[path, why] : files) {
        SCOPED_TRACE(path.toStdString());
        Alert::clearRecorded();
        Alert::queueResponse(Alert::FirstButton);
        FilePanel::queueAnswer(path);
        QElapsedTimer t;
        t.start();
        click(list->importProductButton);
        // Reading an endless device or a pipe without a writer would never finish, so the limit of
        // two seconds shows that the file is looked at before it is read.
        EXPECT_LT(t.elapsed(), 2000);
        ASSERT_EQ(Alert::recorded().size(), 2);
        EXPECT_TRUE(Alert::recorded()[1].text.contains(why)) << Alert::recorded()[1].text.toStdString();
        EXPECT_EQ(list->productListingView->rowCount(), 0);
        EXPECT_TRUE(list->isVisible());
    }
}

// Checks that category and product names with an ampersand keep it when used as check box labels,
// and that the template chooser opens in the folder that holds the shop templates.
TEST_F(ShopWindowsTest, AmpersandsShowAsTextAndTemplatesAreChosenFromTheShopTemplates)
{
    SQLController store;
    ShopCategory tea = category(QStringLiteral("Th\u00e9 & Caf\u00e9"));
    ASSERT_TRUE(store.addNewProductCategory(tea));
    ShopProduct pot = product(QStringLiteral("Pot & Lid"), QStringLiteral("POT"));
    ASSERT_TRUE(store.addNewProduct(pot));
    click(button(shopWindow(), "addProductButton"));
    AddProductWindowController *editor = delegate->addProductWindowController();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->categoryCheckmarkArray.size(), 1);
    // "&&" draws one "&" and makes no keyboard mnemonic.
    EXPECT_EQ(editor->categoryCheckmarkArray[0]->text(), QStringLiteral("Th\u00e9 && Caf\u00e9"));
    // In a button label a single "&" marks a shortcut letter and is not drawn. An empty mnemonic
    // shows that the name gave the box no shortcut.
    EXPECT_TRUE(QKeySequence::mnemonic(editor->categoryCheckmarkArray[0]->text()).isEmpty());
    editor->close();
    click(button(shopWindow(), "addCategoryButton"));
    AddCategoryWindowController *categoryEditor = delegate->addCategoryWindowController();
    ASSERT_TRUE(categoryEditor);
    ASSERT_EQ(categoryEditor->productCheckmarkArray.size(), 1);
    EXPECT_TRUE(QKeySequence::mnemonic(categoryEditor->productCheckmarkArray[0]->text()).isEmpty());
    EXPECT_EQ(categoryEditor->productCheckmarkArray[0]->text(), QStringLiteral("Pot && Lid"));
    categoryEditor->close();

    click(button(shopWindow(), "showProfileButton"));
    AboutShopWindowController *profile = delegate->aboutShopWindowController();
    ASSERT_TRUE(profile);
    FilePanel::clearRecorded();
    // The chooser is cancelled, because only the folder it was opened in is of interest here.
    FilePanel::queueAnswer(QString());
    click(profile->selectShopHomePageTemplateButton);
    ASSERT_EQ(FilePanel::recorded().size(), 1);
    const QString folder = FilePanel::recorded().first().directory;
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Shop Home.qmt"))) << folder.toStdString();
}

namespace {

// A server for Publish Shop, FTP (pyftpdlib) or SFTP (sshd with a throwaway
// user), with the publishing settings pointed at it; `root` is its login
// folder, the remote path "/".
class ShopServerPeer
{
public:
    // Writes the settings both protocols share and then starts the one server asked for. When that
    // server does not start, the constructor returns early and ready() stays false, so a test must
    // check it before doing anything else.
    ShopServerPeer(const QString &protocol, const QString &scratch) : m_protocol(protocol)
    {
        TransferSettings settings;
        settings.setValue(TransferKeys::server, QStringLiteral("127.0.0.1"));
        settings.setValue(TransferKeys::remotepath, QStringLiteral("/"));
        settings.setValue(TransferKeys::connectiontype, protocol);
        settings.setValue(TransferKeys::baseurl, QString());
        if (protocol == QLatin1String("SFTP")) {
            m_sshd = std::make_unique<publishpeer::SystemPeer>(QStringLiteral("sshd_peer.sh"), QStringList{});
            if (!m_sshd->running())
                return;
            m_root = m_sshd->home();
            m_user = m_sshd->user();
            settings.setValue(TransferKeys::portnumber, QString::number(m_sshd->port()));
            settings.setValue(TransferKeys::username, m_user);
            // A public key file holds the key type, the key itself and a comment, separated by
            // spaces. The first two parts go into the known hosts lines.
            const QList<QByteArray> key =
                testsupport::readFile(m_sshd->dir() + QStringLiteral("/hostkey_ed25519.pub")).split(' ');
            const QString known = TransferClient::defaultKnownHostsFile();
            QDir().mkpath(QFileInfo(known).absolutePath());
            QByteArray lines;
            // A server on a port of its own is listed as [host]:port. Both names get a line
            // because useHost() later reaches the same server as localhost, where its key has to
            // be known too.
            for (const char *host : {"127.0.0.1", "localhost"})
                lines += QStringLiteral("[%1]:%2 ").arg(QLatin1String(host)).arg(m_sshd->port()).toUtf8() + key.value(0)
                         + ' ' + key.value(1) + '\n';
            testsupport::writeFile(known, lines);
            m_password = m_sshd->password();
            // The password comes last, when server, port and user name are in place. The result
            // decides whether the peer counts as ready.
            m_ready = settings.setPassword(m_password);
            return;
        }
        // For FTP the server's folder lies in the test's temporary folder and belongs to the user
        // running the test.
        m_root = scratch + QStringLiteral("/served");
        QDir().mkpath(m_root);
        m_ftp = std::make_unique<publishpeer::PyFtpPeer>(m_root, QStringLiteral("shopkeeper"), QStringLiteral("s3cret"));
        if (!m_ftp->running())
            return;
        settings.setValue(TransferKeys::portnumber, QString::number(m_ftp->port()));
        settings.setValue(TransferKeys::username, QStringLiteral("shopkeeper"));
        m_password = QStringLiteral("s3cret");
        m_ready = settings.setPassword(m_password);
    }
    // True once the server runs and the password is stored.
    bool ready() const { return m_ready; }
    // Points the settings at the server under another host name.
    bool useHost(const QString &host) const
    {
        // Only the name changes; port, user and files stay the same. The password is set again
        // after the change of host, and the result tells whether that worked.
        TransferSettings settings;
        settings.setValue(TransferKeys::server, host);
        return settings.setPassword(m_password);
    }
    // The path on this machine of the folder that the server shows as "/", so tests can look at
    // the files directly.
    QString root() const { return m_root; }
    // Writes a file of the user's own on the server, owned as the server's user owns its files.
    bool putOwn(const QString &rel, const QByteArray &bytes) const
    {
        // Missing folders on the way are created, so a name such as site2/shop/BC2.html works on
        // an empty server.
        const QString path = m_root + u'/' + rel;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !testsupport::writeFile(path, bytes))
            return false;
        // The user name is set only for SFTP. With FTP the file already has the right owner and
        // nothing more is needed.
        if (m_user.isEmpty())
            return true;
        return testsupport::run(QStringLiteral("chown"), {QStringLiteral("-R"), m_user + u':' + m_user, m_root}).exitCode == 0;
    }

private:
    QString m_protocol;
    QString m_root;
    QString m_user;
    QString m_password;
    // Stays false on every early return of the constructor.
    bool m_ready = false;
    // One of these two is set, depending on the protocol; it lives as long as this object, so the
    // peer must outlast the publishes made to it.
    std::unique_ptr<publishpeer::PyFtpPeer> m_ftp;
    std::unique_ptr<publishpeer::SystemPeer> m_sshd;
};

// Adds to ShopWindowsTest a server protocol as the parameter and helpers that publish and change
// products without going through the editors. Tests built on it run once for FTP and once for
// SFTP.
class ShopServerFilesTest : public ShopWindowsTest, public ::testing::WithParamInterface<const char *>
{
protected:
    // The server name is taken out of the settings first, so nothing in the rest of the clean-up,
    // or in a later test, is pointed at a server that has gone.
    void TearDown() override
    {
        TransferSettings().setValue(TransferKeys::server, QString());
        ShopWindowsTest::TearDown();
    }
    // Publish Shop, its questions answered in order; the alerts it raised.
    QList<Alert::Record> publish(const QList<int> &answers = {}, bool *success = nullptr)
    {
        ShopSettingsWindowController *shop = shopWindow();
        QSignalSpy ended(shop, &ShopSettingsWindowController::uploadEnded);
        Alert::clearRecorded();
        // Answers are used in the order in which alerts appear, so those for questions about files
        // come before the one for the closing alert.
        for (int a : answers)
            Alert::queueResponse(a);
        Alert::queueResponse(Alert::SecondButton); // the closing alert: OK
        click(shop->publishShopButton);
        // The count is looked at first, so an upload that ended during the click costs no waiting.
        // EXPECT is used because this function returns a value.
        EXPECT_TRUE(ended.size() == 1 || ended.wait(testsupport::scaledMs(20000)));
        // No signal at all counts as failure, so a caller never reads an old value of the flag.
        if (success)
            *success = !ended.isEmpty() && ended.first().first().toBool();
        return Alert::recorded();
    }
    // Only the titles, in the order raised, so a test can compare a whole conversation with one
    // list.
    static QStringList titles(const QList<Alert::Record> &alerts)
    {
        QStringList out;
        for (const Alert::Record &a : alerts)
            out << a.title;
        return out;
    }
    // Stores the product and puts its one photo where publishing looks for it. A failed assertion
    // ends just this helper, which is why callers check HasFatalFailure afterwards.
    void addProduct(const QString &name, const QString &code)
    {
        SQLController store;
        ShopProduct p = product(name, code, QStringLiteral("5.00"));
        p.Product_Photo_Count = 1;
        ASSERT_TRUE(store.saveProductWithLinks(p, true, {}, {}));
        QDir().mkpath(ShopFolder::photoFolder(code));
        ASSERT_TRUE(coloured(Qt::red).save(ShopFolder::photoFolder(code) + QStringLiteral("/image1.PNG"), "PNG"));
    }
    // Deletes from the store directly and so raises no question. When the query fails the empty
    // list is used and nothing is deleted.
    void deleteProduct(const QString &code)
    {
        SQLController store;
        for (const ShopProduct &p : store.queryProducts().value_or(QList<ShopProduct>())) {
            if (p.Product_Code == code) {
                ASSERT_TRUE(store.deleteProduct(p));
            }
        }
    }
};

// The user's own files beside the shop, on one server over the roads a
// shop keeper takes: publish, delete a product, publish to another remote
// path, add a product whose page name the server already holds, change the
// user name. A file the program did not put there is never removed, and
// replaced only when the user says so.
TEST_P(ShopServerFilesTest, TheUsersOwnFilesBesideTheShopSurviveEveryPublish)
{
    const QString protocol = QString::fromLatin1(GetParam());
    if (!publishpeer::CutRenamePeer::canRun(GetParam()))
        GTEST_SKIP() << "no SFTP peer here";
    ShopServerPeer server(protocol, root);
    ASSERT_TRUE(server.ready());
    // Two of these names are chosen to clash later on: PLT9 becomes a product code further down,
    // and BC2 is a product that is deleted before the shop is sent to site2, where the page of
    // that name must survive.
    const QMap<QString, QByteArray> own = {
        {QStringLiteral("index.html"), "<p>my own home page</p>"},
        {QStringLiteral("shop/notes.txt"), "my notes"},
        {QStringLiteral("shop/PLT9.html"), "<p>my own PLT9 page</p>"},
        {QStringLiteral("site2/shop/BC2.html"), "<p>my own BC2 page in site2</p>"},
    };
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        ASSERT_TRUE(server.putOwn(it.key(), it.value()));
    // Returns a result and not just true or false, so a failure names the first file that changed
    // and the step after which it was noticed.
    const auto ownFilesStand = [&](const char *step) {
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (testsupport::readFile(server.root() + u'/' + it.key()) != it.value())
                return ::testing::AssertionFailure() << it.key().toStdString() << " is gone or changed after " << step;
        return ::testing::AssertionSuccess();
    };
    const auto served = [&](const QString &rel) { return QFileInfo::exists(server.root() + u'/' + rel); };
    for (const auto &[name, code] : {std::pair{QStringLiteral("Fern Pot"), QStringLiteral("PLT1")},
                                     std::pair{QStringLiteral("Cactus Pot"), QStringLiteral("PLT2")},
                                     std::pair{QStringLiteral("Bowl"), QStringLiteral("BC2")}}) {
        addProduct(name, code);
        ASSERT_FALSE(HasFatalFailure());
    }
    bool ok = false;
    // No question is expected: the products are PLT1, PLT2 and BC2, and none of their files is on
    // the server yet.
    ASSERT_EQ(titles(publish({}, &ok)), QStringList{QStringLiteral("Upload Complete!")});
    ASSERT_TRUE(ok);
    ASSERT_TRUE(served(QStringLiteral("shop/BC2.html")));
    EXPECT_TRUE(ownFilesStand("the first publish"));

    // A deleted product's page leaves the server it was sent to.
    deleteProduct(QStringLiteral("BC2"));
    publish({}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(served(QStringLiteral("shop/BC2.html")));
    EXPECT_FALSE(served(QStringLiteral("shop/BC2/image1.PNG")));
    EXPECT_TRUE(ownFilesStand("a publish after a delete"));

    // Another remote path: the shop has sent nothing there, so nothing there is its own.
    TransferSettings().setValue(TransferKeys::remotepath, QStringLiteral("/site2"));
    // BC2 was deleted, yet the page of that name in site2 was not sent by the shop, so this
    // publish must leave it alone.
    publish({}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(served(QStringLiteral("site2/shop/PLT1.html")));
    EXPECT_TRUE(ownFilesStand("a publish to another remote path"));

    // A new product named like the user's page: asked first; Skip leaves
    // it, and deleting the product later leaves it too.
    TransferSettings().setValue(TransferKeys::remotepath, QStringLiteral("/"));
    addProduct(QStringLiteral("Palm"), QStringLiteral("PLT9"));
    ASSERT_FALSE(HasFatalFailure());
    // The second button is Skip. The upload goes on without the page and still ends as a success.
    QList<Alert::Record> alerts = publish({Alert::SecondButton}, &ok);
    ASSERT_EQ(titles(alerts), (QStringList{QStringLiteral("Replace Files on the Server?"), QStringLiteral("Upload Complete!")}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(alerts.first().buttons, (QStringList{QStringLiteral("Replace"), QStringLiteral("Skip"), QStringLiteral("Cancel")}));
    EXPECT_EQ(alerts.first().defaultButton, 1) << "Return replaces";
    EXPECT_TRUE(alerts.first().text.contains(QStringLiteral("shop/PLT9.html"))) << alerts.first().text.toStdString();
    EXPECT_FALSE(alerts.first().text.contains(QStringLiteral("PLT1"))) << "the shop's own page asked about";
    // Only the page clashed with a file of the user's. The photo had a free name and was sent,
    // which makes it the shop's.
    EXPECT_TRUE(served(QStringLiteral("shop/PLT9/image1.PNG")));
    EXPECT_TRUE(ownFilesStand("Skip"));
    // Asked again at the next publish: a skipped name is not the shop's.
    alerts = publish({Alert::ThirdButton}, &ok);
    EXPECT_EQ(titles(alerts), QStringList{QStringLiteral("Replace Files on the Server?")});
    EXPECT_FALSE(ok);
    deleteProduct(QStringLiteral("PLT9"));
    publish({}, &ok);
    ASSERT_TRUE(ok);
    // The photo was sent by the shop and is removed; the page of the same product was skipped and
    // stays.
    EXPECT_FALSE(served(QStringLiteral("shop/PLT9/image1.PNG")));
    EXPECT_TRUE(ownFilesStand("a delete of the product named like the user's page"));

    // The same server under another host name: nothing there is known to
    // be the shop's, so every name it holds is asked about, and Skip leaves
    // the earlier publish's files and the user's alike.
    ASSERT_TRUE(server.useHost(QStringLiteral("localhost")));
    // What was sent is remembered by host name as well as by path, so even pages the shop sent
    // itself, such as PLT1.html, are asked about under the new name.
    alerts = publish({Alert::SecondButton}, &ok);
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.first().title, QStringLiteral("Replace Files on the Server?"));
    EXPECT_TRUE(alerts.first().text.contains(QStringLiteral("shop/PLT1.html"))) << alerts.first().text.toStdString();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ownFilesStand("a publish under another host name"));
    ASSERT_TRUE(server.useHost(QStringLiteral("127.0.0.1")));

    // Replace, asked, makes the page the shop's: a later delete takes it off.
    addProduct(QStringLiteral("Palm"), QStringLiteral("PLT9"));
    ASSERT_FALSE(HasFatalFailure());
    // Replace is the first button. The page now holds the shop's own content, which the check for
    // "Palm" confirms.
    alerts = publish({Alert::FirstButton}, &ok);
    ASSERT_EQ(titles(alerts).value(0), QStringLiteral("Replace Files on the Server?"));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(testsupport::readFile(server.root() + QStringLiteral("/shop/PLT9.html")).contains("Palm"));
    deleteProduct(QStringLiteral("PLT9"));
    publish({}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(served(QStringLiteral("shop/PLT9.html")));
    // Looked at one by one, because PLT9.html was replaced and then removed with consent, so the
    // helper that compares all the user's files no longer applies.
    EXPECT_TRUE(served(QStringLiteral("shop/notes.txt")));
    EXPECT_TRUE(served(QStringLiteral("index.html")));
    EXPECT_TRUE(served(QStringLiteral("site2/shop/BC2.html")));
}

// A list of the shop's files on the server holding lines that name no
// shop file (from a damaged home folder or a hand edit): each is left out
// with a note in the connection log, the publish succeeds, and the
// deleted product's page leaves the server.
TEST_P(ShopServerFilesTest, LinesOfTheServerListThatNameNoShopFileAreLeftOut)
{
    if (!publishpeer::CutRenamePeer::canRun(GetParam()))
        GTEST_SKIP() << "no SFTP peer here";
    ShopServerPeer server(QString::fromLatin1(GetParam()), root);
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.putOwn(QStringLiteral("index.html"), "mine"));
    ASSERT_TRUE(server.putOwn(QStringLiteral("notes.txt"), "mine too"));
    addProduct(QStringLiteral("Fern Pot"), QStringLiteral("PLT1"));
    addProduct(QStringLiteral("Cactus Pot"), QStringLiteral("PLT2"));
    ASSERT_FALSE(HasFatalFailure());
    bool ok = false;
    publish({}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(QFileInfo::exists(server.root() + QStringLiteral("/shop/PLT2.html")));
    // One server and one remote path were used, so there is exactly one list.
    const QStringList lists = QDir(ShopFolder::path()).entryList({QStringLiteral("sent-*.txt")}, QDir::Files);
    ASSERT_EQ(lists.size(), 1);
    const QString list = ShopFolder::path() + u'/' + lists.first();
    // The lines cover steps upwards, a path from the root, the dot names, a backslash, a doubled
    // slash, a leading "./" and a carriage return at the end. Seen from the shop folder, some of
    // them would reach the user's index.html and notes.txt, whose contents are checked below.
    const QByteArray hostile = "../index.html\n/index.html\nPLT1/../../notes.txt\n..\n.\n..\\index.html\n"
                               "PLT1//image1.PNG\n./PLT1.html\nPLT1.html\r\n";
    // Put in front of the real entries, so those are reached only if the lines before them do not
    // stop the reading.
    ASSERT_TRUE(testsupport::writeFile(list, hostile + testsupport::readFile(list)));
    // Gives the next publish something to remove, so the list is really used and not just read.
    deleteProduct(QStringLiteral("PLT2"));
    const QList<Alert::Record> alerts = publish({}, &ok);
    EXPECT_TRUE(ok) << (alerts.isEmpty() ? std::string() : alerts.last().text.toStdString());
    EXPECT_FALSE(QFileInfo::exists(server.root() + QStringLiteral("/shop/PLT2.html")));
    EXPECT_FALSE(QFileInfo::exists(server.root() + QStringLiteral("/shop/PLT2/image1.PNG")));
    EXPECT_TRUE(QFileInfo::exists(server.root() + QStringLiteral("/shop/PLT1.html")));
    EXPECT_EQ(testsupport::readFile(server.root() + QStringLiteral("/index.html")), "mine");
    EXPECT_EQ(testsupport::readFile(server.root() + QStringLiteral("/notes.txt")), "mine too");
    // The list is the shop's own again.
    const QString kept = QString::fromUtf8(testsupport::readFile(list));
    // The list was written anew by the publish: the bad lines are gone, and PLT1.html is there
    // with a plain line end.
    EXPECT_FALSE(kept.contains(QStringLiteral(".."))) << kept.toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("PLT1.html\n"))) << kept.toStdString();
}

// The parameter becomes the end of each test's name, so a failure shows at once which protocol it
// belongs to.
INSTANTIATE_TEST_SUITE_P(Protocols, ShopServerFilesTest, ::testing::Values("FTP", "SFTP"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
