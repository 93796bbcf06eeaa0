#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

// Makes font files available to this process only (not to other programs).
class FontActivation
{
public:
    // Activates every .ttf/.otf/.ttc/.woff2 file of `folder` and its subfolders, in
    // name order; returns the family names that became available (each once),
    // including the plain family of a file named after its weight ("Raleway"
    // for "Raleway Thin"), which is then drawn in that face.
    // A missing folder or a file that is no font activates nothing.
    static QStringList activateFontsInFolder(const QString &folder);
    // Begins that activation and returns while Qt reads the font list on a
    // thread of its own; activateFontsInFolder(folder) then finishes it.
    // Until it does, nothing may ask for a font, lay out or draw text.
    // With `afterFirstWindow`, Qt reads the system's font list alone on that
    // thread, which is all the first window needs; activateFontsInFolder
    // then has Qt read the list again with the folder's fonts (where the
    // build wrote their faces down; else they are activated as without it).
    static void beginActivatingFontsInFolder(const QString &folder, bool afterFirstWindow = false);
    // Whether the activation begun for `folder` waits for after the first window.
    static bool isActivationLater(const QString &folder);
    // Until Qt has read the system's list, for an activation begun for
    // after the first window; at once otherwise.
    static void waitForSystemFontList();
    // Whether a file activated in this process gave `family` (any case): the
    // font database has it, and asking it costs a fontconfig substitution.
    static bool isActivated(const QString &family);
    // The family text asking for `family` is drawn in: `family` itself when
    // installed, else its first installed substitute, else the family
    // fontconfig matches to the name. Asking Qt for a family it does not have
    // makes it sort every system font twice (a few milliseconds) before it
    // draws in that same family.
    static QString drawnFamily(const QString &family);
    // Asks fontconfig now what drawnFamily(family) asks it (the slow part):
    // a start does it while Qt reads the font list, between
    // beginActivatingFontsInFolder and its finish.
    static void prepareDrawnFamily(const QString &family);
    // `family` at `pointSize` (the default size when not positive), asked for
    // by its drawn family.
    static QFont font(const QString &family, int pointSize = -1);
    // The file activated for `file`: for a WOFF2 file its unpacked form,
    // `prepared` when that is a whole font, else kept in the user cache
    // folder (made when missing or cut short); any other file, or when no
    // copy can be kept, the file itself.
    static QString activationFile(const QString &file, const QString &prepared = {});
    // Where the build puts the unpacked form of the WOFF2 file `file` of the
    // font folder `folder`: "<folder>-unpacked/<its path in folder>.ttf".
    // Empty for other files.
    static QString preparedFile(const QString &folder, const QString &file);
    // The font files of `folder` and its subfolders, in name order.
    static QStringList fontFilesInFolder(const QString &folder);
    // The file activated for each of `files` of `folder` (see activationFile).
    static QStringList activationFiles(const QString &folder, const QStringList &files);
    // Where the build writes down what fontconfig reads from the files
    // activated for the fonts of `folder`: "<folder>-faces.txt". Activating
    // the folder then reads no font while the files are as written down.
    static QString preparedFacesFile(const QString &folder);
    // The font FreeType unpacks from the WOFF2 file `file`: an sfnt (TrueType,
    // OpenType or a collection); empty when it is none.
    static QByteArray unpackedWebFont(const QString &file);

    // The family a single-weight font named after its weight stands for:
    // "Raleway" for "Raleway Thin"; `family` itself otherwise.
    static QString plainFamily(const QString &family);
    // Every family name the faces of a font file give (a WOFF2 file too),
    // each followed by its plain family; empty for a file that is no font.
    static QStringList familiesOfFile(const QString &file);

    // fontconfig reads the system's configuration and font list (the longest
    // step of a start) on a thread of its own, begun before the application
    // object is made; activating a folder waits for it first.
    static void readSystemFontsInBackground();
    static void waitForSystemFonts();

    // The application's own fonts: the folder "fonts" of the resource folder.
    static QStringList activateBundleFonts();

    // Font names that are not on this system (macOS faces, short names) drawn
    // in other families: a JSON object {"name": ["family", ...]}. Returns the
    // names installed.
    static QStringList installSubstitutions(const QString &file);
    // The resource folder's "fontSubstitutions.json".
    static QStringList installBundleSubstitutions();
};
