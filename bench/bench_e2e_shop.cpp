// The shop road of "Thrisk", timed from start to the published shop:
// the shop window at start, the profile with the shipped shop pages as
// templates, two categories, a product typed with two pasted photos, two
// imported from a file, the lookup file and the published pages, checked on
// disk. Reports the whole figure and each step a user waits for.
#include "../bench/BenchRoad.h"
#include "../bench/BenchSupport.h"
#include "../tests/e2e/Road.h"
#include "TestSupport.h"

#include "app/ImportPageWindowController.h"
#include "app/SKTAppDelegate.h"
#include "edition/EditionSettings.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "shop/ShopFolder.h"
#include "widgets/ImageWell.h"
#include "window/shop/AboutShopWindowController.h"
#include "window/shop/AddCategoryWindowController.h"
#include "window/shop/AddProductWindowController.h"
#include "window/shop/ProductListViewWindowController.h"
#include "window/shop/ShopSettingsWindowController.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using e2e::Road;

namespace {

using ShopStep = benchroad::Step;

// Walks one shop from first start to published pages by clicking and typing in the real windows,
// timing each step as it goes. The steps are chained with "ok && step(...)", so the first one that
// fails stops the later ones and leaves its name in why, while the closing and resetting at the
// end run either way. Each step builds on what the earlier ones left in the delegate and in the
// shop folder under root. The benchmark below calls it with a new root for each run, prints the
// step times and reports the whole time.
bool runShopRoad(const QString &root, QList<ShopStep> &steps, QString *why)
{
    // One clock serves all the steps, since start() sets it back to zero and steps never nest.
    QElapsedTimer clock;
    auto step = [&](const QString &name, const std::function<bool()> &body) {
        clock.start();
        const bool ok = body();
        // The time is stored before the result is looked at, so a failing step is in the list too.
        // Nanoseconds divided by 1e9 give seconds.
        steps.append({name, clock.nsecsElapsed() / 1e9});
        if (!ok)
            *why = name;
        return ok;
    };
    // Done before the delegate exists, so that everything from the launch on works in this run's
    // own folder.
    ShopFolder::setPathOverride(root + QStringLiteral("/shop"));
    std::unique_ptr<SKTAppDelegate> delegate;
    ShopSettingsWindowController *shop = nullptr;
    // The home page goes to a hidden text browser in place of the user's
    // browser: its source is the address the publish opened.
    QTextBrowser opened;
    // Needed before the publish step, which reads the opened address back from this browser. The
    // handler is removed again at the end, while the browser still exists.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "setSource");
    // A null, hidden or disabled button gives false, which makes the calling step fail instead of
    // clicking on nothing. The state is read before the click, because the click itself may hide
    // or disable the button.
    auto click = [](QPushButton *b) {
        const bool usable = b && b->isVisible() && b->isEnabled();
        if (usable)
            Road::click(b);
        return usable;
    };

    bool ok = step(QStringLiteral("start"), [&] {
        Bundle::setDisplayName(QStringLiteral("Thrisk"));
        EditionSettings::shared().reset();
        delegate = std::make_unique<SKTAppDelegate>();
        delegate->applicationWillFinishLaunching();
        ImportPageWindowController::installApplicationCommand();
        delegate->installApplicationCommands();
        delegate->applicationDidFinishLaunching();
        shop = delegate->shopSettingsWindowController();
        // The wait returns as soon as the window is exposed and gives false when its time runs
        // out, so the step measures the time until the user can see the window. The null check
        // must come first.
        return shop && QTest::qWaitForWindowExposed(shop);
    });
    ok = ok && step(QStringLiteral("profile"), [&] {
        // The controller is asked for only after the click, which is what brings up the profile
        // window. The other steps that open a window follow the same order.
        if (!click(shop->showProfileButton) || !delegate->aboutShopWindowController())
            return false;
        AboutShopWindowController *p = delegate->aboutShopWindowController();
        Road::type(p->shopNameTextField, QStringLiteral("Anna's Crafts"));
        Road::type(p->paypalEmailTextField, QStringLiteral("anna@crafts.example"));
        Road::type(p->couponCodeTextField, QStringLiteral("ANNA10"));
        Road::type(p->couponPercentageTextField, QStringLiteral("10"));
        const QString shipped = Bundle::resourcePath() + QStringLiteral("/thrisk_templates/templates/");
        // The answer is queued before the click, so that the file panel opened by the click finds
        // it waiting. Each of the two template buttons gets its own answer just before its click.
        FilePanel::queueAnswer(shipped + QStringLiteral("Shop Home.qmt"));
        Road::click(p->selectShopHomePageTemplateButton);
        FilePanel::queueAnswer(shipped + QStringLiteral("Shop Product.qmt"));
        Road::click(p->selectProductTemplateButton);
        // Both paths must be filled in before the profile is saved. Stopping here names the folder
        // that was searched, rather than letting the run fail later at the publishing.
        if (p->shop.productPageTemplateFilePath.isEmpty() || p->shop.homePageTemplateFilePath.isEmpty()) {
            std::printf("a shipped template was not taken from %s\n", qPrintable(shipped));
            return false;
        }
        return click(p->saveShopProfileButton);
    });
    ok = ok && step(QStringLiteral("two categories"), [&] {
        // The window is opened afresh for each category and its controller fetched again, so no
        // pointer from the first round is used in the second.
        for (const QString &name : {QStringLiteral("Kitchen"), QStringLiteral("Clothing")}) {
            if (!click(shop->addCategoryButton) || !delegate->addCategoryWindowController())
                return false;
            AddCategoryWindowController *c = delegate->addCategoryWindowController();
            Road::type(c->categoryNameTextField, name);
            // The code is the first three letters in capitals: "Kitchen" gives KIT and "Clothing"
            // gives CLO.
            Road::type(c->categoryCodeTextField, name.left(3).toUpper());
            if (!click(c->addCategoryButton))
                return false;
        }
        return true;
    });
    ok = ok && step(QStringLiteral("product with two photos"), [&] {
        if (!click(shop->addProductButton) || !delegate->addProductWindowController())
            return false;
        AddProductWindowController *e = delegate->addProductWindowController();
        // The name holds markup and quotes, characters that mean something in HTML. The later
        // checks go by the product code, MUG-XL, and not by this name.
        Road::type(e->productNameTextField, QStringLiteral("<b>Mug</b> \"XL\""));
        Road::type(e->productCodeTextField, QStringLiteral("MUG-XL"));
        Road::type(e->productPriceField, QStringLiteral("12.5"));
        // Must come before the loop, which uses the image wells 0 and 1.
        if (!testsupport::chooseComboItem(e->numberOfPhotosPopupButton, QStringLiteral("2")))
            return false;
        // Pastes a red picture into the first well and a blue one into the second, so the two
        // photos differ.
        for (int i = 0; i < 2; ++i) {
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(i ? Qt::blue : Qt::red);
            auto *data = new QMimeData;
            data->setImageData(image);
            // The clipboard takes ownership of the data, so it is not deleted here and each round
            // makes a new object.
            QApplication::clipboard()->setMimeData(data);
            // The click comes first so that the well has the focus when Ctrl+V arrives.
            Road::click(e->imageViews[i]);
            QTest::keyClick(e->imageViews[i], Qt::Key_V, Qt::ControlModifier);
        }
        if (e->categoryCheckmarkArray.isEmpty())
            return false;
        // Clicks 8 pixels from the left edge at half height, where the box itself is drawn,
        // because a click in the empty space beyond a check box's label does not toggle it. The
        // test after it confirms that the tick was set.
        Road::click(e->categoryCheckmarkArray.first(), QPoint(8, e->categoryCheckmarkArray.first()->height() / 2));
        if (!e->categoryCheckmarkArray.first()->isChecked())
            return false;
        return click(e->saveProductButton);
    });
    ok = ok && step(QStringLiteral("import two products"), [&] {
        const QString file = root + QStringLiteral("/crafts.txt");
        // One heading line and two products, with the fields parted by bars.
        testsupport::writeFile(file, "Product Name|Product Code|Short Description|Description|Price\n"
                                     "Linen Apron|APRON1|Natural linen|A linen apron.|24.00\n"
                                     "Wool Scarf|SCARF2|Hand knitted|A long scarf.|31.5\n");
        if (!click(shop->productsButton) || !delegate->productListViewWindowController())
            return false;
        ProductListViewWindowController *list = delegate->productListViewWindowController();
        FilePanel::queueAnswer(file);
        Road::click(list->importProductButton);
        // The rows are counted right after the click without waiting, so the import has to be
        // finished when the click returns. Three are expected: the mug typed before and the two
        // from the file.
        const int rows = list->productListingView->rowCount();
        if (rows != 3)
            std::printf("products listed after the import: %d\n", rows);
        return rows == 3;
    });
    ok = ok && step(QStringLiteral("Preview Shop"), [&] {
        // The lookup file is looked for only when the menu item could be chosen. If the step
        // fails, the step's name replaces whatever was written to why here.
        return Road::chooseMenuItem(shop, QStringLiteral("Shop"), QStringLiteral("Preview Shop"), why)
               && QFile::exists(ShopFolder::phpFilePath());
    });
    ok = ok && step(QStringLiteral("Publish Shop"), [&] {
        // The address is read straight after the click, so the publish must have opened the home
        // page by then. With no page opened the source is no local file and the step fails.
        if (!click(shop->publishShopButton) || !opened.source().isLocalFile())
            return false;
        const QString home = QString::fromUtf8(testsupport::readFile(opened.source().toLocalFile()));
        // Each product must be linked from the home page and have its own page on disk. For APRON1
        // that means href="APRON1.html" in the text and a file APRON1.html in the customized
        // folder.
        for (const char *code : {"MUG-XL", "APRON1", "SCARF2"})
            if (!home.contains(QStringLiteral("href=\"%1.html\"").arg(QLatin1String(code)))
                || !QFile::exists(ShopFolder::customizedFolder() + u'/' + QLatin1String(code) + QStringLiteral(".html")))
                return false;
        // Two photos were pasted for the mug, so its photo folder must also hold the file numbered
        // 2.
        return QFile::exists(ShopFolder::photoFolder(QStringLiteral("MUG-XL")) + QStringLiteral("/image2.PNG"));
    });

    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // Windows that asked to be deleted later are deleted now, while the delegate still exists, and
    // not at some moment in the next run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delegate.reset();
    Road::settle();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ShopFolder::setPathOverride({});
    return ok;
}

// Each pass gets its own folder, run1 to run3, inside one temporary folder that is removed at the
// end, so no run finds the shop of the one before.
void BM_ShopRoadToPublishedShop(benchmark::State &state)
{
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/zibshopbench-XXXXXX"));
    int run = 0;
    for (auto _ : state) {
        const QString root = work.path() + QStringLiteral("/run%1").arg(++run);
        QDir().mkpath(root);
        QList<ShopStep> steps;
        QString why;
        QElapsedTimer total;
        total.start();
        const bool ok = runShopRoad(root, steps, &why);
        // This also covers the closing of the windows at the end of the road, so it is larger than
        // the sum of the steps.
        const double seconds = total.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (!ok) {
            // SkipWithError does not leave the loop by itself, hence the return. The message
            // reads, for example, "the shop road stopped at: profile".
            state.SkipWithError(qPrintable(QStringLiteral("the shop road stopped at: ") + why));
            return;
        }
        std::printf("\nshop road, start to published shop: %.2f s\n", seconds);
        for (const ShopStep &s : steps)
            std::printf("  %-28s %7.3f s\n", qPrintable(s.name), s.seconds);
        // Sorting changes the list itself, so it has to follow the printing in road order above
        // and precede the lines that take the slowest from the front.
        std::sort(steps.begin(), steps.end(), [](const ShopStep &a, const ShopStep &b) { return a.seconds > b.seconds; });
        std::printf("three slowest steps:");
        for (int i = 0; i < 3 && i < steps.size(); ++i)
            std::printf(" %s (%.2f s)%s", qPrintable(steps.at(i).name), steps.at(i).seconds, i < 2 ? "," : "\n");
        // Set anew in each pass, so the counter reported at the end is that of the last run.
        state.counters["slowest_step_s"] = steps.isEmpty() ? 0.0 : steps.first().seconds;
    }
}
BENCHMARK(BM_ShopRoadToPublishedShop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
