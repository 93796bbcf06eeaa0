#pragma once
// The files an edition needs from the resource folder, derived from the
// edition's values (template folder, logo) and the fixed resource names.
#include <QString>
#include <QStringList>

namespace ResourceManifest {

// Paths relative to the resource folder, sorted, for edition 0..kDefaultEdition.
QStringList requiredPaths(int edition);
// The required paths of `edition` that `resourceFolder` lacks.
QStringList missingPaths(const QString &resourceFolder, int edition);

} // namespace ResourceManifest
