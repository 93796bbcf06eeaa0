// The shop's bulk work: importing 5,000 product lines into the store, and
// publishing 1,000 products from a template with three photo lines each.
#include "BenchSupport.h"
#include "ZibBuildPaths.h"
#include "platform/Bundle.h"
#include "shop/SQLController.h"
#include "shop/ShopFolder.h"
#include "shop/ShopImport.h"
#include "shop/ShopPages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Row 137 becomes "Product 137 O'Neil|P-137|...|37.50", because the price is i % 100. The
// two-argument arg() fills every %1 and %2 in one pass. The apostrophe gives each name a quote
// character that the import has to carry through.
QString importText(int lines)
{
    QString text = QStringLiteral("Name|Code|Short|Long|Price\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("Product %1 O'Neil|P-%1|Short text %1|A longer description of product %1.|%2.50\n")
                    .arg(QString::number(i), QString::number(i % 100));
    return text;
}

// The input file is written once, before the loop, and each round imports it into a folder of its
// own, so no round meets products left by the one before. Making the store is outside the clock;
// destroying it, at the end of the round's scope, is inside.
void BM_ImportLines(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/products.txt");
    ShopPages::writeUtf8(file, importText(int(state.range(0))));
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The folder is switched before the store is constructed: shop1 in the first round, shop2
        // in the second.
        ShopFolder::setPathOverride(dir.path() + QStringLiteral("/shop%1").arg(++run));
        SQLController store;
        store.bringOverDB();
        state.ResumeTiming();
        ShopImport::Result r;
        // The size is checked too, since an import that dropped lines would only look faster.
        // SkipWithError does not leave the loop by itself, hence the return.
        if (!ShopImport::importFile(file, store, &r) || r.products.size() != state.range(0)) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.counters["lines"] = double(state.range(0));
}

// Templates and products are built once. Each round publishes to the same folder, so from the
// second round on the target already holds the earlier output.
void BM_PublishProducts(benchmark::State &state)
{
    QTemporaryDir dir;
    ShopFolder::setPathOverride(dir.path() + QStringLiteral("/shop"));
    QString tpl = QStringLiteral("<html><body><h1>[PRODUCT_NAME]</h1>\n");
    for (int i = 0; i < 3; ++i)
        tpl += QStringLiteral("<img src=\"p/image0o.PNG\" class=\"img-responsive\" alt=\"[SHOP_PHOTO]\">\n");
    tpl += QStringLiteral("<p>[PRODUCT_DESCRIPTION]</p><p>[PRODUCT_PRICE]</p>[BUY_BUTTON]\n</body></html>\n");
    ShopPages::writeUtf8(dir.path() + QStringLiteral("/product.html"), tpl);
    ShopPages::writeUtf8(dir.path() + QStringLiteral("/home.html"),
                         QStringLiteral("<html><body><h1>[SHOP_NAME]</h1>[PRODUCT_LISTING]</body></html>\n"));
    Shop shop;
    shop.shop_Name = QStringLiteral("Bench");
    shop.homePageTemplateFilePath = dir.path() + QStringLiteral("/home.html");
    shop.productPageTemplateFilePath = dir.path() + QStringLiteral("/product.html");
    QList<ShopProduct> products;
    for (int i = 0; i < state.range(0); ++i) {
        ShopProduct p;
        p.Product_ID = i + 1;
        p.Product_Name = QStringLiteral("Product <%1>").arg(i);
        p.Product_Code = QStringLiteral("P-%1").arg(i);
        p.Product_Price = QStringLiteral("%1.5").arg(i % 100);
        p.Product_Description = QStringLiteral("Line one\nLine two of %1").arg(i);
        // Agrees with the three image lines put into the product template above.
        p.Product_Photo_Count = 3;
        products << p;
    }
    const QString out = dir.path() + QStringLiteral("/out");
    for (auto _ : state) {
        const ShopPages::Result r = ShopPages::publish(shop, products, out);
        // A single message ends the run, even if the home page was written.
        if (r.homePagePath.isEmpty() || !r.messages.isEmpty()) {
            state.SkipWithError("publish failed");
            return;
        }
    }
    state.counters["products"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_ImportLines)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PublishProducts)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    // Declared before the application object, so the folder is removed only after that object is
    // destroyed.
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QCoreApplication app(argc, argv);
    // The bundled store is made by the build, beside the plug-ins.
    if (qEnvironmentVariableIsEmpty("ZIB_RESOURCES"))
        Bundle::setResourcePath(QStringLiteral(ZIB_BUILD_PLUGINS "/../resources"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
