#pragma once
#include <QString>
#include <QStringList>

// The application's identity and resources. The display name selects the
// edition: `--edition "NAME"` on the command line, else the executable's own
// name when it names an edition, else the default edition.
class Bundle
{
public:
    static constexpr const char *kDefaultDisplayName = "HTML Zib Pro";

    // Chooses the edition: `chosen` (the edition the command line names, as
    // its parser read it), else the name of `executable` when it is one of
    // `editionNames`, else the default.
    static void chooseEdition(const QString &chosen, const QString &executable,
                              const QStringList &editionNames = {});

    static QString displayName();
    static void setDisplayName(const QString &name);
    // Identifier derived from the display name, e.g. "org.zib.htmlzibpro".
    static QString identifier();
    static QString version();

    // The folder that holds the application's resources: $ZIB_RESOURCES,
    // else "resources" (or "../share/zib/resources") beside the executable,
    // else the source tree's resources folder.
    static QString resourcePath();
    static void setResourcePath(const QString &path);
    // Path of resource `name`.`type` (type may be empty) inside `subdirectory`,
    // or an empty string when it does not exist.
    static QString pathForResource(const QString &name, const QString &type = {}, const QString &subdirectory = {});

private:
    // The edition's display name: set by chooseEdition and setDisplayName; made
    // on first use, so that it is there for any static initialiser. One edition
    // and one resource folder a run, chosen before any window or thread.
    static QString &displayNameRef();
    // The resource folder: set by setResourcePath, else found on first use.
    static QString &resourcePathRef();
};
