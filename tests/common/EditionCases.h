#pragma once
// One test case per edition: ctest runs each on its own and in parallel, and a
// failure names its edition. The names come from the static edition table, so
// they are known when gtest registers its cases (before the application starts).
#include "edition/DataCentre.h"

#include <gtest/gtest.h>
#include <QString>
#include <cctype>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> editionNames()
{
    std::vector<std::string> out;
    for (const QString &name : DataCentre::editionDisplayNames())
        out.push_back(name.toStdString());
    return out;
}

// "Brask 2" -> "Brask2": letters and digits only, as gtest wants.
struct EditionCaseName
{
    std::string operator()(const ::testing::TestParamInfo<std::string> &info) const
    {
        std::string out;
        for (char c : info.param)
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += c;
        return out.empty() ? "Unnamed" + std::to_string(info.index) : out;
    }
};

} // namespace testsupport
