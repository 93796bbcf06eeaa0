// The classic inspector panel and its font menu, as a user sees them.
#include "window/WindowColors.h"
#include "InspectorFixture.h"

#include "inspector/InspectorFontList.h"
#include "model/SKTRectangle.h"
#include "platform/FontActivation.h"
#include "platform/UserDefaults.h"
#include "TestSupport.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

using namespace inspectortest;

namespace {

// A title's place in the list is its item's index in the popup, so the tests use a position found
// here with itemData().
QStringList menuTitles(QComboBox *popup)
{
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i)
        titles << popup->itemText(i);
    return titles;
}

// The families fontconfig lists, first name of each line.
QStringList fcListFamilies()
{
    const testsupport::ProcessResult r = testsupport::run(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    QStringList families;
    // A line may hold several names of one family, split by commas, and fontconfig puts a
    // backslash before some characters: "Foo\-Bar,Foo Bar Light" gives "Foo-Bar".
    for (const QString &line : QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        families << line.section(QLatin1Char(','), 0, 0).trimmed().remove(QLatin1Char('\\'));
    // A family with several styles or files comes up on several lines.
    families.removeDuplicates();
    return families;
}

// Leaves configureEdition() alone, so these tests see the plain edition with the fixture's two
// settings.
class ClassicPanel : public InspectorWindow
{
};

class KorvashPanel : public InspectorWindow
{
    void configureEdition(EditionSettings &e) override { e.selectEdition(QStringLiteral("Korvash Recipe Manager")); }
};

// With this setting the installed families get faces too, not just the web fonts.
class PreviewFontsPanel : public InspectorWindow
{
    void configureEdition(EditionSettings &e) override { e.previewAllFontsInMenu = true; }
};

// Each item's title, face and colour, as the list draws them.
QStringList drawnItems(QComboBox *popup)
{
    // An item without a font or colour of its own leaves that part empty, as in "Arial||", so two
    // fills of the menu can be compared as plain string lists.
    QStringList items;
    for (int i = 0; i < popup->count(); ++i) {
        const QVariant face = popup->itemData(i, Qt::FontRole);
        const QVariant colour = popup->itemData(i, Qt::ForegroundRole);
        items << QStringLiteral("%1|%2|%3").arg(popup->itemText(i),
                                                face.isValid() ? face.value<QFont>().toString() : QString(),
                                                colour.isValid() ? colour.value<QColor>().name() : QString());
    }
    return items;
}

class BorderLinePanel : public InspectorWindow
{
    void configureEdition(EditionSettings &e) override { e.borderLineLabels = true; }
};

} // namespace

TEST_F(ClassicPanel, PlacesTheHeaderCentredAndOneTabViewBelowIt)
{
    QWidget *inspector = window->inspectorView();
    EXPECT_EQ(controls()->control(QStringLiteral("lockSegmentedControl"))->x(), 8);
    EXPECT_EQ(controls()->control(QStringLiteral("lockSegmentedControl"))->parentWidget(), inspector);
    // The scroll note is centred; 150 wide (x 60) unless its text needs more.
    const QWidget *note = controls()->control(QStringLiteral("scrollTextFieldLabel"));
    // The header is centred on x = 135. At the usual width that gives 135 - 150 / 2 = 60; a wider
    // note starts further left.
    EXPECT_EQ(note->x(), 135 - note->width() / 2);
    EXPECT_EQ(note->width() == 150, note->x() == 60);
    EXPECT_EQ(controls()->control(QStringLiteral("originXTextField"))->geometry(), QRect(10, 25, 60, 25));
    EXPECT_EQ(controls()->control(QStringLiteral("heightTextField"))->geometry(), QRect(200, 25, 60, 25));
    // Positions are mapped to the inspector because a tab view need not be its direct child. The
    // header takes the first 140 pixels.
    EXPECT_EQ(window->fontView()->mapTo(inspector, QPoint(0, 0)), QPoint(0, 140));
    EXPECT_TRUE(window->fontView()->isVisible());
    EXPECT_EQ(controls()->slider(QStringLiteral("borderWidthSlider"))->maximum(), 10);
    QDir().mkpath(QStringLiteral("/tmp/zib-inspector"));
    // Gives the saved picture an opacity and a link to show; select() comes after, so the controls
    // are filled from these values.
    text->setOpacity(0.5);
    text->setLink(QStringLiteral("About.html"));
    select({text});
    window->grab().save(QStringLiteral("/tmp/zib-inspector/classic-style-tab.png"));

    // The Color tab replaces the Style tab at the same place; Effects replaces it again.
    auto *tabs = controls()->segmentedControl(QStringLiteral("inspectorPanelSegmentedControl"));
    // Segment 0 is Style, 1 is Color and 2 is Effects. Real clicks are sent, so the switching code
    // behind the control runs as well.
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    EXPECT_TRUE(window->colorView()->isVisible());
    EXPECT_FALSE(window->fontView()->isVisible());
    EXPECT_EQ(window->colorView()->mapTo(inspector, QPoint(0, 0)), QPoint(0, 140));
    QTest::mouseClick(tabs->segment(2), Qt::LeftButton);
    EXPECT_TRUE(window->effectsView()->isVisible());
    EXPECT_FALSE(window->colorView()->isVisible());

    // The tabs are taller than the room below the header: they scroll.
    auto *scroll = inspector->findChild<QScrollArea *>(QStringLiteral("inspectorTabScrollView"));
    // The lambdas below use the pointer, so the test has to stop here if the view is not found.
    ASSERT_NE(scroll, nullptr);
    // With the tabs starting 140 down, at most 360 of the 500 pixels are left for them. Layout may
    // take a few turns of the event loop, which is why the checks poll instead of reading once.
    window->resize(window->width(), 500);
    // Laid out for the new height: the scroll area ends inside the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->mapTo(window.get(), QPoint(0, scroll->height())).y() <= 500; },
                                testsupport::scaledMs(2000)))
        << "the inspector was not laid out for the smaller window";
    // Its scroll bar follows once it has taken the new size in.
    EXPECT_TRUE(QTest::qWaitFor([scroll] { return scroll->verticalScrollBar()->isVisible() || scroll->height() >= 540; },
                                testsupport::scaledMs(2000)));

    window->grab().save(QStringLiteral("/tmp/zib-inspector/classic-panel.png"));
}

TEST_F(ClassicPanel, RebuildingKeepsEveryControlInOnePlace)
{
    // Goes through the menu action where there is one, and otherwise calls the same collapse and
    // reopen steps on the window.
    QAction *toggle = window->findChild<QAction *>(QStringLiteral("toggleInspector"));
    // A QPointer turns null when its widget is deleted, which is how the test later knows that the
    // old Style tab is really gone and not just hidden.
    const QPointer<QWidget> firstStyle = window->fontView();
    // The second round tears down a panel that was itself rebuilt, so leftovers that come from
    // rebuilding show up too.
    for (int round = 0; round < 2; ++round) {
        if (toggle) {
            toggle->trigger(); // collapse
            toggle->trigger(); // reopen: the panel is built again
        } else {
            window->collapseInspector();
            window->reopenInspector();
        }
    }
    EXPECT_TRUE(firstStyle.isNull());
    // A control must be registered, sit inside some parent and have no twin. Two widgets with one
    // object name would mean that an old panel outlived the rebuild.
    for (const QString &name : controls()->names()) {
        QWidget *c = controls()->control(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        EXPECT_NE(c->parentWidget(), nullptr) << name.toStdString();
        EXPECT_LE(window->findChildren<QWidget *>(name).size(), 1) << name.toStdString();
    }
    // One control from the header, one from the Style tab and one from the Effects tab stand for
    // the three places a rebuild has to fill.
    EXPECT_EQ(controls()->control(QStringLiteral("lockSegmentedControl"))->parentWidget(), window->inspectorView());
    EXPECT_EQ(controls()->control(QStringLiteral("fontPopupButton"))->parentWidget(), window->fontView());
    EXPECT_EQ(controls()->control(QStringLiteral("shadowSegmentedControl"))->parentWidget(), window->effectsView());
    // The rebuilt panel shows the selection again.
    text->setOpacity(0.25);
    select({text});
    EXPECT_EQ(controls()->textField(QStringLiteral("opacityTextField"))->text(), QStringLiteral("0.25"));
    // The rebuilt panel opens on the Style tab.
    EXPECT_EQ(controls()->segmentedControl(QStringLiteral("inspectorPanelSegmentedControl"))->selectedSegment(), 0);
}

TEST_F(ClassicPanel, CollapsedInspectorDropsItsBindings)
{
    select({text});
    // Guards the checks below: without bindings to begin with, a count of zero after the collapse
    // would prove nothing.
    EXPECT_GT(window->inspectorBinder()->bindingCount(), 0);
    window->collapseInspector();
    EXPECT_EQ(window->inspectorBinder()->bindingCount(), 0);
    // A new selection while the panel is closed must not bind anything either, since there are no
    // controls on view to keep up to date.
    select({image});
    EXPECT_EQ(window->inspectorBinder()->bindingCount(), 0);
}

TEST_F(BorderLinePanel, LabelsBorderAndLineWithAWiderSlider)
{
    auto *label = window->fontView()->findChild<QLabel *>(QStringLiteral("borderLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Border / Line"));
    // The same slider stops at 10 in the classic panel.
    EXPECT_EQ(controls()->slider(QStringLiteral("borderWidthSlider"))->maximum(), 30);
}

TEST_F(KorvashPanel, HidesTheLinkAndScrollControls)
{
    for (const char *name : {"hyperLinkTextField", "linkTextFieldLabel", "linkOptionSegmentedControl",
                             "scrollSegmentedControl", "scrollTextFieldLabel", "altTextField"}) {
        // The controls still exist in this edition, so code that looks them up by name keeps
        // working; they are hidden one by one. isHidden() tells that apart from a control that is
        // merely out of sight because its parent is.
        QWidget *w = controls()->control(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->isHidden()) << name;
    }
    // Shows that the edition hides the listed controls and not the whole tab.
    EXPECT_FALSE(controls()->control(QStringLiteral("opacitySlider"))->isHidden());
}

// --- Font menu

TEST(FontMenu, WebFontsFirstThenInstalledFamiliesWithoutTheirNames)
{
    // The arguments of offeredFonts() are whether to leave the web fonts out, the font selector
    // option, and the installed families. Passing the same list each time keeps the results
    // comparable.
    const QStringList installed = QFontDatabase::families();
    const QList<CustomFont> fonts = InspectorFontList::offeredFonts(false, 0, installed);
    // Items 0 to 48 run from Actor to Vollkorn, and Arial and Helvetica follow at 49 and 50. That
    // makes 51 fixed entries, so the first installed family is at 51, a number the menu tests
    // below rely on too.
    ASSERT_GE(fonts.size(), 51);
    EXPECT_EQ(fonts.at(0).fontName, QStringLiteral("Actor"));
    EXPECT_EQ(fonts.at(48).fontName, QStringLiteral("Vollkorn"));
    EXPECT_EQ(fonts.at(49).fontName, QStringLiteral("Arial"));
    EXPECT_EQ(fonts.at(50).fontName, QStringLiteral("Helvetica"));
    // The menu title and the name used in source code can differ, so they are kept in separate
    // fields.
    EXPECT_EQ(fonts.at(31).fontName, QStringLiteral("Passion"));
    EXPECT_EQ(fonts.at(31).sourceCodeName, QStringLiteral("Passion+One"));
    for (int i = 0; i < 51; ++i)
        EXPECT_TRUE(fonts.at(i).isCustomFont);
    QStringList web;
    for (int i = 0; i < 51; ++i)
        web << fonts.at(i).fontName;
    // What follows the 51 must be the installed families in their own order, less the ones whose
    // name is already among the web fonts.
    QStringList rest;
    for (int i = 51; i < fonts.size(); ++i) {
        EXPECT_FALSE(fonts.at(i).isCustomFont);
        rest << fonts.at(i).fontName;
    }
    // Families several foundries make are offered once, by their own name.
    QStringList expected;
    for (const QString &f : InspectorFontList::installedFamilies())
        if (!web.contains(f))
            expected << f;
    EXPECT_EQ(rest, expected);
    // The foundry is the bracketed ending that Qt adds when several foundries make a family; a
    // name without one comes back unchanged.
    EXPECT_EQ(InspectorFontList::familyWithoutFoundry(QStringLiteral("Nimbus Sans [urw]")), QStringLiteral("Nimbus Sans"));
    EXPECT_EQ(InspectorFontList::familyWithoutFoundry(QStringLiteral("Lato")), QStringLiteral("Lato"));
    // Three names in, two out: both Nimbus Sans entries lose their foundry and become one, and
    // P052 stays.
    const QList<CustomFont> twice = InspectorFontList::offeredFonts(
        true, 0, {QStringLiteral("Nimbus Sans [urw]"), QStringLiteral("Nimbus Sans [UKWN]"), QStringLiteral("P052 [urw]")});
    ASSERT_EQ(twice.size(), 2);
    EXPECT_EQ(twice.at(0).fontName, QStringLiteral("Nimbus Sans"));
    EXPECT_EQ(twice.at(1).fontName, QStringLiteral("P052"));

    // Option 1: exactly the web fonts.
    EXPECT_EQ(InspectorFontList::offeredFonts(false, 1, installed).size(), 51);
    // Web fonts hidden: the installed families, also with option 1 (never an empty menu).
    EXPECT_EQ(InspectorFontList::offeredFonts(true, 0, {QStringLiteral("Arial"), QStringLiteral("Foo")}).size(), 1);
    // A web font's name stays out of the installed part even when the web fonts are hidden: of
    // Arial and Foo above, one is left. That is why the size here equals that of `expected`, which
    // was filtered the same way.
    const QList<CustomFont> hidden = InspectorFontList::offeredFonts(true, 1, installed);
    EXPECT_EQ(hidden.size(), expected.size());
}

TEST_F(ClassicPanel, FontMenuListsTheMachinesFontsInTheirFaces)
{
    ZIB_REQUIRE_PROGRAM(QStringLiteral("fc-list"));
    FontActivation::activateBundleFonts();
    controls()->fillFontPopup(InspectorFontList::offeredFonts(), false);
    QComboBox *popup = controls()->popUpButton(QStringLiteral("fontPopupButton"));
    const QStringList titles = menuTitles(popup);
    // More than 51 titles are needed because item 51, the first installed family, is read below.
    ASSERT_GT(titles.size(), 51);
    EXPECT_EQ(titles.at(0), QStringLiteral("Actor"));
    EXPECT_EQ(titles.at(50), QStringLiteral("Helvetica"));
    // Every family fontconfig lists is offered once, web-font names among the web fonts.
    for (const QString &family : fcListFamilies())
        EXPECT_EQ(titles.count(family), 1) << family.toStdString();
    // A web font the application carries is drawn in its own face at 15 points.
    const int cabin = titles.indexOf(QStringLiteral("Cabin"));
    ASSERT_GE(cabin, 0);
    // The face can be checked only where the font database has Cabin; the title must be in the
    // menu regardless.
    if (QFontDatabase::families().contains(QStringLiteral("Cabin"))) {
        const QFont face = popup->itemData(cabin, Qt::FontRole).value<QFont>();
        EXPECT_EQ(face.family(), QStringLiteral("Cabin"));
        EXPECT_EQ(face.pointSize(), 15);
    }
    // Installed families keep the menu's face unless every item previews.
    EXPECT_FALSE(popup->itemData(51, Qt::FontRole).isValid());
    // The second argument asks for a face on the installed families as well, so the item that had
    // none a moment ago now has one.
    controls()->fillFontPopup(InspectorFontList::offeredFonts(), true);
    EXPECT_TRUE(popup->itemData(51, Qt::FontRole).isValid());

    // The user's option reaches the menu of a new window.
    UserDefaults::standard().setInteger(1, QStringLiteral("fontSelectorOption"));
    auto second = windowtest::shownWindow();
    EXPECT_EQ(second->inspectorControls()->popUpButton(QStringLiteral("fontPopupButton"))->count(), 51);
    // The defaults are shared, so the option is taken out again before other windows are made. The
    // check above is an EXPECT, which lets the test go on to this line even when it fails.
    UserDefaults::standard().removeObjectForKey(QStringLiteral("fontSelectorOption"));
}

TEST_F(ClassicPanel, FontMenuOffersEveryFamilyOnceInItsOwnFace)
{
    controls()->fillFontPopup(InspectorFontList::offeredFonts(), true);
    QComboBox *popup = controls()->popUpButton(QStringLiteral("fontPopupButton"));
    const QStringList titles = menuTitles(popup);
    // Every family the font database reports, foundry or not, appears once.
    for (const QString &family : QFontDatabase::families()) {
        // The database may say "Nimbus Sans [urw]" where the menu says "Nimbus Sans", so the
        // foundry is dropped before counting. A count of 0 is a lost family and 2 a doubled one.
        const QString name = InspectorFontList::familyWithoutFoundry(family);
        EXPECT_EQ(titles.count(name), 1) << family.toStdString();
    }
    // An item drawn in a face is drawn in that family, never a stand-in.
    for (int i = 0; i < popup->count(); ++i) {
        const QVariant face = popup->itemData(i, Qt::FontRole);
        if (!face.isValid())
            continue;
        // QFontInfo gives the family that was really matched, whereas QFont::family() would just
        // repeat the one asked for and hide a substitution.
        EXPECT_EQ(InspectorFontList::familyWithoutFoundry(QFontInfo(face.value<QFont>()).family()), titles.at(i))
            << titles.at(i).toStdString();
    }
}

// A new window lists the names at once; the faces are there when the list
// opens, the same as a full fill gives.
TEST_F(PreviewFontsPanel, FontMenuHasItsFacesWhenTheListOpens)
{
    QComboBox *popup = controls()->popUpButton(QStringLiteral("fontPopupButton"));
    ASSERT_GT(popup->count(), 51);
    popup->showPopup();
    // Taken while the list is open, since opening it is what has to bring in the faces.
    const QStringList opened = drawnItems(popup);
    popup->hidePopup();
    // The pattern needs something between the two bars, which is where drawnItems() puts the face.
    // Without this check, two lists that both lack faces would compare equal below.
    EXPECT_GT(opened.filter(QRegularExpression(QStringLiteral("\\|.+\\|"))).size(), 0) << "no item drawn in its face";
    controls()->fillFontPopup(InspectorFontList::offeredFonts(), true);
    EXPECT_EQ(opened, drawnItems(popup));
}

TEST_F(ClassicPanel, EveryTabReadsCleanlyForEachKind)
{
    window->resize(1280, 800);
    window->show();
    settle();
    // The fixture has no plain shape, so one is added here for the "shape" row.
    auto rectangle = add(std::make_shared<SKTRectangle>(), QRectF(500, 200, 80, 60));
    // These values have more decimals than a field should show, so a field that prints them
    // unrounded is caught by the pattern below.
    text->setBounds(QRectF(20, 20, 318.6666762, 60.3333));
    text->setOpacity(0.3333333);
    text->setCornerRadius(4.123456);
    auto *tabs = controls()->segmentedControl(QStringLiteral("inspectorPanelSegmentedControl"));
    // Matches three or more digits after the point: "318.667" is caught, "318.67" is not.
    const QRegularExpression longFraction(QStringLiteral("\\d\\.\\d{3,}"));
    const struct
    {
        const char *kind;
        SKTGraphicPtr graphic;
        bool showsFont;
    } selections[] = {{"text", text, true}, {"image", image, false}, {"shape", rectangle, false}, {"table", table, true}};
    QDir().mkpath(QStringLiteral("/tmp/zib-inspector"));
    for (const auto &sel : selections) {
        select({sel.graphic});
        for (int tab = 0; tab < 3; ++tab) {
            // The tab is clicked for tab 0 as well, because the kind before left the panel on tab
            // 2.
            QTest::mouseClick(tabs->segment(tab), Qt::LeftButton);
            settle();
            window->grab().save(QStringLiteral("/tmp/zib-inspector/%1-tab%2.png").arg(QLatin1String(sel.kind)).arg(tab));
            QWidget *inspector = window->inspectorView();
            QWidget *shownTab = tab == 0 ? window->fontView() : tab == 1 ? window->colorView() : window->effectsView();
            // The controls the user sees: children of the header and of the tab shown.
            QList<QWidget *> shown;
            // Just direct children are taken, so the line edit inside a stepper is not reported as
            // overlapping its own box. The scroll area, its bars, the separator and the tab itself
            // are left out because they lie over or around other controls by design.
            for (QWidget *parent : {inspector, shownTab})
                for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (w->isVisibleTo(inspector) && !qobject_cast<QScrollArea *>(w) && w != shownTab
                        && !qobject_cast<QScrollBar *>(w) && w->objectName() != QLatin1String("inspectorSeparator")
                        && w->width() > 0 && w->height() > 0)
                        shown << w;
            const std::string where = std::string(sel.kind) + " tab " + std::to_string(tab);
            for (int i = 0; i < shown.size(); ++i) {
                // Header and tab controls have different parents, so both rectangles are mapped to
                // the inspector before they are compared. Neighbours may touch: a field at x 10,
                // 60 wide, ends at 69 and does not meet one that starts at 70.
                const QRect a(shown[i]->mapTo(inspector, QPoint(0, 0)), shown[i]->size());
                for (int j = i + 1; j < shown.size(); ++j) {
                    const QRect b(shown[j]->mapTo(inspector, QPoint(0, 0)), shown[j]->size());
                    EXPECT_FALSE(a.intersects(b))
                        << where << ": " << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
                }
                // A label cannot scroll, so text wider than its contents would be cut off.
                if (auto *label = qobject_cast<QLabel *>(shown[i])) {
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                        << where << ": " << label->text().toStdString();
                }
                if (auto *field = qobject_cast<QLineEdit *>(shown[i])) {
                    EXPECT_FALSE(longFraction.match(field->text()).hasMatch())
                        << where << ": " << field->objectName().toStdString() << " " << field->text().toStdString();
                    // A read-only field without a frame looks like a label, so its text has to fit
                    // too; an editable field may scroll.
                    if (field->isReadOnly() && !field->hasFrame()) {
                        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->width())
                            << where << ": " << field->text().toStdString();
                    }
                }
            }
            // The font popup belongs to the Style tab, so its visibility says something only
            // there. Text and tables show it, images and shapes do not.
            if (tab == 0) {
                EXPECT_EQ(controls()->control(QStringLiteral("fontPopupButton"))->isVisibleTo(inspector), sel.showsFont)
                    << where;
            }
        }
    }
    // The fields round what they show; the model keeps its value.
    EXPECT_DOUBLE_EQ(text->bounds().width(), 318.6666762);
    // Selected again because the loop ended on the table. 318.6666762 shows as 318.67 and
    // 0.3333333 as 0.33.
    select({text});
    EXPECT_EQ(controls()->textField(QStringLiteral("widthTextField"))->text(), QStringLiteral("318.67"));
    EXPECT_EQ(controls()->textField(QStringLiteral("opacityTextField"))->text(), QStringLiteral("0.33"));
}

TEST_F(ClassicPanel, ShowingColoursNeverWritesIntoAGraphic)
{
    // Red and green on the text box differ from what the image gives, so it is clear which graphic
    // the panel's colours came from.
    text->setTextHexColorString(QStringLiteral("FF0000"));
    text->setBorderHexColorString(QStringLiteral("00FF00"));
    image->setBackgroundHexColorString(QString());
    image->setHoverColorString(QStringLiteral("CLEAR0"));
    select({text, image});
    // The last graphic processed wins.
    const SelectedColors &colors = window->colors().selectedColors();
    // The image comes last and has no colour to show in these three, so the text box's red does
    // not remain.
    EXPECT_EQ(colors.text, QColor(Qt::transparent));
    EXPECT_EQ(colors.shape, QColor(Qt::transparent));
    EXPECT_EQ(colors.hover, QColor(Qt::transparent));
    // The empty string must not be replaced by the transparent colour shown for it.
    EXPECT_EQ(image->backgroundHexColorString(), QString());
    select({text});
    EXPECT_EQ(window->colors().selectedColors().text, QColor(255, 0, 0));
    EXPECT_EQ(window->colors().selectedColors().border, QColor(0, 255, 0));
    // The fixture cleared the change count, and showing a selection must not raise it.
    EXPECT_FALSE(document()->hasUnsavedChanges());
}

// No size box cuts the number it shows (a narrow stepper drew "3(" for 30).
TEST_F(ClassicPanel, FontSizeBoxesShowTheWholeNumber)
{
    select({text});
    // One two-digit and one three-digit size, since a box that fits 30 may still cut 295.
    for (const char *typed : {"30", "295"}) {
        QLineEdit *field = controls()->textField(QStringLiteral("fontSizeTextbox"));
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Return);
        // The widths below mean nothing unless the typed number was accepted as it stands.
        ASSERT_EQ(field->text(), QString::fromLatin1(typed));
        for (const char *name : {"fontSizeTextbox", "fontSizeStepper"}) {
            QWidget *box = controls()->control(QString::fromLatin1(name));
            ASSERT_TRUE(box->isVisible()) << name;
            // The stepper may hold its line edit as a child, while the text box is one itself.
            // findChildren() leaves out the widget it is called on, hence the cast.
            QList<QLineEdit *> shown = box->findChildren<QLineEdit *>();
            if (auto *own = qobject_cast<QLineEdit *>(box))
                shown << own;
            for (QLineEdit *edit : shown) {
                if (!edit->isVisible())
                    continue;
                // A line edit keeps its frame and two pixels each side of its text.
                const QMargins m = edit->textMargins();
                const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
                // The 4 is two pixels on either side. A box 40 wide with no margins and a frame of
                // 2 leaves 40 - 4 - 4 = 32 pixels for the number.
                const int room = edit->contentsRect().width() - m.left() - m.right() - 4 - 2 * frame;
                EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(edit->text())) << name << " " << typed;
            }
        }
    }
}
