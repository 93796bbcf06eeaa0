#pragma once
// The application fixture of the print editions: the real print stock
// catalogue in the test's resources, the application's commands installed
// and the process-wide print geometry fresh for each test and put back.
#include "AppTestSupport.h"
#include "ZibBuildPaths.h"

#include "print/PrintGeometry.h"

namespace apptest {

class PrintAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_geometry = PrintGeometry::shared();
        PrintGeometry::shared() = PrintGeometry{};
        delegate->installApplicationCommands();
        QFile::copy(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/labels.csv"),
                    resources + QStringLiteral("/labels.csv"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        PrintGeometry::shared() = m_geometry;
    }

private:
    PrintGeometry m_geometry;
};

} // namespace apptest
