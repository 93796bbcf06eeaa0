#pragma once
// Helpers shared by the page-file tests.
#include "TestSupport.h"
#include "edition/EditionSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace pagefiletest {

// The shared settings of a fixed-layout edition that keeps page documents,
// with its work folder at `workFolder` (created). The caller saves and
// restores the settings around the test.
inline EditionSettings &usePageDocumentEdition(const QString &workFolder)
{
    EditionSettings &e = EditionSettings::shared();
    e.selectEdition(QStringLiteral("HTML Zib Pro"));
    e.bundleVersion = QStringLiteral("1.0.0");
    e.pageDocumentExtension = QStringLiteral("varudid");
    e.legacyPageDocumentExtension = QStringLiteral("zib");
    e.tempWorkFolderPath = workFolder;
    e.receivedPagesFolderName = QStringLiteral("0000Received_Pages");
    e.responsiveMode = false;
    e.responsiveEmailCode = false;
    e.separateCSSFile = false;
    e.plainDocumentNaming = false;
    e.readOnlyDocuments = false;
    e.usesPageTitles = true;
    e.recordFieldNames.clear();
    QDir().mkpath(workFolder);
    return e;
}

// The same edition set up for saves: its save scratch folder, no print
// stock, picture-less tables, background files written.
inline EditionSettings &useSavingEdition(const QString &workFolder)
{
    EditionSettings &e = usePageDocumentEdition(workFolder);
    e.tempSavePath = e.tempWorkFolderPath + QStringLiteral("/0000Received_Pages/tempSave000000");
    e.selectedPrintStock.clear();
    e.tablesHoldImages = false;
    e.skipBackgroundImageSave = false;
    return e;
}

inline bool put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return testsupport::writeFile(path, data);
}

// Runs a program in a working folder.
inline testsupport::ProcessResult runIn(const QString &folder, const QString &program, const QStringList &args,
                                        int timeoutMs = 120000)
{
    return testsupport::runIn(folder, program, args, timeoutMs);
}

// File paths below a folder, relative to it, links included.
inline QSet<QString> treeOf(const QString &folder)
{
    QSet<QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(QDir(folder).relativeFilePath(it.next()));
    return out;
}

// Entry names as the real `unzip -Z1` lists them (one a line).
inline QSet<QString> unzipNames(const QString &archive)
{
    const auto r = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    QSet<QString> names;
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.trimmed().isEmpty())
            names.insert(QString::fromUtf8(line.trimmed()));
    return names;
}

// Entry names from the real `unzip -l` listing.
inline QSet<QString> unzipListNames(const QString &archive)
{
    const auto r = testsupport::run(QStringLiteral("unzip"), {QStringLiteral("-l"), archive});
    QSet<QString> names;
    bool inTable = false;
    for (const QByteArray &raw : r.out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("---------"))) {
            if (inTable)
                break;
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        // "  Length      Date    Time    Name": the name starts at column 30.
        if (line.size() > 30)
            names.insert(line.mid(30));
    }
    return names;
}

} // namespace pagefiletest
