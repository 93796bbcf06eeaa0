// resgen: builds the application's resource folder. It merges resources/
// with the third-party files (npm, Debian) and the files it makes itself.
//   resgen --source DIR --tools DIR --node-modules DIR --cache DIR --out DIR
#include "ResgenSupport.h"
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHashFunctions>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's hash order decides, for one, the order of fonts in a PDF: fixed,
    // so two runs write the same bytes.
    QHashSeed::setDeterministicGlobalSeed();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption source(QStringLiteral("source"), QStringLiteral("resources folder"), QStringLiteral("dir"));
    const QCommandLineOption tools(QStringLiteral("tools"), QStringLiteral("resgen sources"), QStringLiteral("dir"));
    const QCommandLineOption node(QStringLiteral("node-modules"), QStringLiteral("npm packages"), QStringLiteral("dir"));
    const QCommandLineOption cache(QStringLiteral("cache"), QStringLiteral("cache folder"), QStringLiteral("dir"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("bundle folder"), QStringLiteral("dir"));
    // Internal: a worker process that builds only these template folders.
    const QCommandLineOption only(QStringLiteral("template-folders"), QStringLiteral("template folders"), QStringLiteral("list"));
    parser.addOptions({source, tools, node, cache, out, only});
    parser.process(app);
    resgen::Options o{parser.value(source), parser.value(tools), parser.value(node), parser.value(cache), parser.value(out)};
    if (o.sourceDir.isEmpty() || o.toolDir.isEmpty() || o.nodeModules.isEmpty() || o.cacheDir.isEmpty() || o.outDir.isEmpty()) {
        std::fprintf(stderr, "resgen: --source, --tools, --node-modules, --cache and --out are required\n");
        return 2;
    }
    if (parser.isSet(only))
        o.templateFolders = parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts);
    try {
        if (!o.templateFolders.isEmpty()) {
            resgen::buildTemplates(o);
            return 0;
        }
        resgen::copySourceTree(o);
        resgen::copyThirdParty(o);
        resgen::prepareFonts(o);
        resgen::fitWelcomeTitles(o);
        resgen::checkRecipes(o);
        resgen::copyOwnScripts(o);
        resgen::renderImages(o);
        resgen::buildDatabase(o);
        resgen::buildTemplates(o);
        resgen::writeGuides(o);
    } catch (const resgen::Failure &e) {
        std::fprintf(stderr, "resgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
