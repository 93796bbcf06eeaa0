#pragma once
// The plain fixed-layout edition window tests start from, and a document
// window shown on screen.
#include "edition/EditionSettings.h"
#include "window/SKTWindowController.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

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

} // namespace windowtest
