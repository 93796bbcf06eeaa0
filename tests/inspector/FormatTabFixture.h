/*
 * Drives the Format tab the way a user does and compares what it shows with the catalogue. The
 * edition is configured with a known palette, and SetUp then clicks the tab open, so each test
 * starts with the sections in place. Tests click a colour button with openColors and hand the
 * popover it returns to pickSwatch, whose index is also the index into the edition's palette. The
 * catalogue check reads the same window and expects its rows to match the computed layout.
 */
#pragma once
// A side-bar edition window with its Format tab open, and the user's way
// to the colour buttons and swatches.
#include "window/WindowColors.h"
#include "InspectorFixture.h"

#include "inspector/ColorChoice.h"
#include "inspector/FormatCatalogue.h"
#include "window/choosers/ColorSelectorPopover.h"
#include "window/FormatIconView.h"
#include "widgets/SegmentedControl.h"

#include <QLabel>
#include <QScrollArea>
#include <QStyle>

namespace inspectortest {

// Entry 0 is the clear colour and the rest are generated: entry 1 is 250B01, and entry 7 wraps its
// first channel, 259 % 256 = 3, to give 034D07. The last channel is the index, which keeps up to
// 256 entries distinct.
inline QStringList palette(int count)
{
    QStringList p = {QStringLiteral("CLEAR0")};
    for (int i = 1; i < count; ++i)
        p << QString::asprintf("%02X%02X%02X", (i * 37) % 256, (i * 11) % 256, i % 256);
    return p;
}

class FormatTab : public InspectorWindow
{
protected:
    void configureEdition(EditionSettings &e) override
    {
        e.dragAndDropEditor = true;
        e.editionTypeCode = QStringLiteral("Zib");
        e.selectEdition(QStringLiteral("Format Tab Test"));
        e.colorPalette = palette(140);
        // Set after the whole list is assigned, which would otherwise overwrite them.
        e.colorPalette[5] = QStringLiteral("FF0000");
        e.colorPalette[6] = QStringLiteral("112233");
    }
    void SetUp() override
    {
        InspectorWindow::SetUp();
        // The user opens the Format tab.
        SegmentedControl *tabs = window->sidebarSwitchSegmentedControl();
        // A fatal failure in SetUp also keeps the test body from running.
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
        settle();
    }

    QStringList shownTitles() const
    {
        QStringList out;
        // isVisibleTo asks whether a view would show if the window did, so the window itself need
        // not be on screen.
        for (FormatIconView *v : window->sideBarEntries().formatIconViews())
            if (v->isVisibleTo(window.get()))
                out << v->objectTitle;
        return out;
    }
    // The window's sections against the catalogue's answer for the selection.
    void expectSectionsOfCatalogue(const SKTGraphicList &selected)
    {
        const auto layout = FormatCatalogue::layoutForSelection(selected, FormatCatalogue::currentEdition());
        const QList<FormatIconView *> views = window->sideBarEntries().formatIconViews();
        // Fatal, as the loop below uses one index for both lists.
        ASSERT_EQ(views.size(), layout.shown.size());
        // The rows end where the list's vertical scroll bar begins.
        QWidget *inspector = window->inspectorView();
        const int rowWidth =
            inspector->width() - inspector->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, inspector);
        for (qsizetype i = 0; i < views.size(); ++i) {
            EXPECT_EQ(views[i]->objectTitle, layout.shown[i].title);
            EXPECT_EQ(views[i]->geometry(), QRect(0, layout.shown[i].y, rowWidth, layout.shown[i].height));
        }
        EXPECT_EQ(window->formatPanelLabelTextField()->text(), layout.header);
        EXPECT_EQ(window->dragObjectsScrollView()->widget()->height(), layout.documentHeight);
    }

    ColorSelectorPopover *openColors(int type)
    {
        // findChild also finds hidden buttons, so visibility is checked separately before the
        // click.
        auto *button = window->findChild<ColorButton *>(ColorChoice::buttonName(type));
        EXPECT_NE(button, nullptr) << ColorChoice::buttonName(type).toStdString();
        if (!button)
            return nullptr;
        EXPECT_TRUE(button->isVisibleTo(window.get()));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        return window->colors().colorSelectorPopover();
    }
    void pickSwatch(ColorSelectorPopover *popover, int index)
    {
        // A null popover from openColors ends this helper here, before it is dereferenced.
        ASSERT_NE(popover, nullptr);
        QTest::mouseClick(popover->swatches().at(index), Qt::LeftButton);
        settle();
    }
};


} // namespace inspectortest
