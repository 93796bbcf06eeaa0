#pragma once
// The application fixture of the print editions: the real print stock
// catalogue in the test's resources, the application's commands installed
// and the edition chosen for each test.
#include "AppTestSupport.h"
#include "ZibBuildPaths.h"

#include "edition/DataCentre.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "edition/PrintGeometry.h"

namespace apptest {

class PrintAppTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        delegate->installApplicationCommands();
        QFile::copy(QStringLiteral(ZIB_SOURCE_RESOURCES) + QStringLiteral("/labels.csv"),
                    resources + QStringLiteral("/labels.csv"));
    }
    void TearDown() override
    {
        AppTest::TearDown();
    }

    // The print settings the edition's own configuration makes, over the
    // test edition's files and folders.
    void usePrintEdition(const QString &name)
    {
        EditionSettings kept = EditionSettings::shared();
        Bundle::setDisplayName(name);
        EditionSettings::shared().reset();
        DataCentre::runAppSpecificSetups();
        const EditionSettings real = EditionSettings::shared();
        EditionSettings::shared() = kept;
        EditionSettings &e = EditionSettings::shared();
        e.selectEdition(name);
        e.labelTemplatePages = real.labelTemplatePages;
        e.offeredLabelTemplates = real.offeredLabelTemplates;
        e.defaultLabelTemplate = real.defaultLabelTemplate;
        e.selectedPrintStock = real.selectedPrintStock;
        e.thumbnailWidth = real.thumbnailWidth;
        DataCentre::setEditionPrintStock(e.selectedPrintStock);
    }

private:
};

// An edition started as the application starts it: the display name put
// back and every alert answered by the test responder.
class PrintEditionAppTest : public PrintAppTest
{
protected:
    void SetUp() override
    {
        PrintAppTest::SetUp();
        m_displayName = Bundle::displayName();
        Alert::setResponder(Alert::defaultTestResponder());
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        PrintAppTest::TearDown();
        Bundle::setDisplayName(m_displayName);
    }

private:
    QString m_displayName;
};

} // namespace apptest
