#pragma once
// Shared helpers of the resource generator: every step writes through
// writeIfChanged so an unchanged run leaves the files (and their times) alone.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace resgen {

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &message);

// Writes `data` to `path` (creating folders) unless the file holds it already.
void writeIfChanged(const QString &path, const QByteArray &data);
QByteArray readAll(const QString &path);
void copyIfChanged(const QString &from, const QString &to);

// Every distinct template folder name of the editions, sorted.
QStringList templateFolders();

struct Options
{
    QString sourceDir;     // resources/ of the repository
    QString toolDir;       // tools/resgen/
    QString nodeModules;   // node_modules/ of the repository
    QString cacheDir;      // kept between runs (minified files)
    QString outDir;        // the bundle
    QStringList templateFolders{}; // set in a template worker: only these folders
};

// Stops on a slip in the template recipes before anything is drawn (after
// the copies: it reads the bundle's fonts).
void checkRecipes(const Options &o);
void copySourceTree(const Options &o);
void copyThirdParty(const Options &o);
// Unpacks each WOFF2 font of the bundle's "fonts" into "fonts-unpacked" and writes
// down what fontconfig reads from the fonts a start activates ("fonts-faces.txt").
void prepareFonts(const Options &o);
// The welcome window's title size for each edition, fitted with the bundled
// fonts (after prepareFonts).
void fitWelcomeTitles(const Options &o);
void copyOwnScripts(const Options &o);
void renderImages(const Options &o);
void buildDatabase(const Options &o);
void buildTemplates(const Options &o);
void writeGuides(const Options &o);

} // namespace resgen
