#pragma once
// The plain fixed-layout edition window tests start from, and a document
// window shown on screen.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "window/SKTWindowController.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace windowtest {

// Saves the shared edition settings and sets the plain fixed-layout ones;
// `restore` puts the saved settings back.
class PlainEdition
{
public:
    void apply()
    {
        m_saved = EditionSettings::shared();
        EditionSettings &e = EditionSettings::shared();
        e.responsiveMode = false;
        e.templateViewerMode = false;
        e.currentZoomFactor = 1.0f;
        e.defaultCanvasWidth = 800;
        e.defaultCanvasHeight = 600;
        for (int p = 5; p <= 90; p += 5)
            e.zoomFactorTitles << QStringLiteral("%1%").arg(p);
        for (int p : {100, 125, 150, 200, 300, 400, 500, 600})
            e.zoomFactorTitles << QStringLiteral("%1%").arg(p);
    }
    void restore() { EditionSettings::shared() = m_saved; }

private:
    EditionSettings m_saved;
};

// A new document window, shown and exposed.
inline std::unique_ptr<SKTWindowController> shownWindow()
{
    auto window = std::make_unique<SKTWindowController>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// Document windows of a chosen edition, with their own settings file and a
// folder for saved pages; the edition and the settings are put back after.
class EditionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = EditionSettings::shared();
        savedDefaultsPath = UserDefaults::standard().storagePath();
        UserDefaults::standard().setStoragePath(temp.path() + QStringLiteral("/settings/defaults.json"));
        docs = temp.path() + QStringLiteral("/docs");
        QDir().mkpath(docs);
        Alert::clearRecorded();
    }
    void TearDown() override
    {
        windows.clear();
        UserDefaults::standard().setStoragePath(savedDefaultsPath);
        Bundle::setDisplayName(QString::fromLatin1(Bundle::kDefaultDisplayName));
        EditionSettings::shared() = saved;
        Alert::clearRecorded();
    }
    EditionSettings &useEdition(const QString &name)
    {
        Bundle::setDisplayName(name);
        EditionSettings::shared().reset();
        DataCentre::initializeData();
        EditionSettings &e = EditionSettings::shared();
        e.tempWorkFolderPath = temp.path() + QStringLiteral("/work");
        QDir().mkpath(e.tempWorkFolderPath);
        return e;
    }
    SKTWindowController *makeWindow()
    {
        windows.push_back(shownWindow());
        return windows.back().get();
    }

    QTemporaryDir temp;
    QString docs;
    EditionSettings saved;
    QString savedDefaultsPath;
    std::vector<std::unique_ptr<SKTWindowController>> windows;
};

} // namespace windowtest
