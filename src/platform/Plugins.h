#pragma once
// Our own plugins: parts that bring large libraries (the web engine, the PDF
// libraries) load the first time they are needed, not at every start.
#include <QString>
#include <QStringList>

class QObject;

namespace Plugins {

// Where plugins are looked for, in order: the folders of ZIB_PLUGIN_PATH
// (separated by ':') alone when it is set; else beside the executable, one
// folder up (benchmarks, installed layouts) and this build's own plugin folder.
QStringList folders();

// The root object of the first plugin file named `fileName` in folders()
// that loads; null, with `error` saying what is missing, when none does.
// Load once and keep the result: a plugin stays loaded.
QObject *load(const QString &fileName, QString *error = nullptr);

} // namespace Plugins
