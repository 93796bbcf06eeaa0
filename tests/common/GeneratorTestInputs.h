#pragma once
// The generator inputs most page tests run with: online links, no background
// compression, a white page, and the page folder left as the test made it.
#include "htmlgen/ObjectWriters.h"

namespace testsupport {

inline GeneratorInputs localInputs(bool writeFiles = true)
{
    GeneratorInputs in;
    in.internetConnection = true;
    in.backgroundQualityPercentage = 0.0;
    in.pageColorHexString = QStringLiteral("FFFFFF");
    in.cleanUpPageFolder = false;
    in.writeFiles = writeFiles;
    return in;
}

} // namespace testsupport
