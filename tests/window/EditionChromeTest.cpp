// The edition chrome table and the menu rules, without widgets.
#include "edition/EditionSettings.h"
#include "edition/EditionTables.h"
#include "window/EditionChrome.h"
#include "window/MenuValidation.h"

#include <gtest/gtest.h>

namespace {

const QStringList kLinksAndScrolling{"grabPageLinkMenuItem", "altTextField", "linkTextFieldLabel",
                                     "hyperLinkTextField", "linkOptionSegmentedControl", "saveLinkButton",
                                     "scrollSegmentedControl", "scrollTextFieldLabel"};
const QStringList kPageLink{"grabPageLinkMenuItem"};
const QStringList kScrolling{"scrollSegmentedControl", "scrollTextFieldLabel"};
const QStringList kAltText{"altTextField"};

// One expected result: the edition's name, its toolbar, and the controls its chrome hides, in the
// order the table lists them. For a null toolbar the hidden list is not compared.
struct Row
{
    const char *edition;
    const char *toolbar; // nullptr: no row matches
    QStringList hidden;
};

// Names are matched exactly: "Brask" has a row, while "brask" is expected to find none. Several
// names may share a toolbar, as "Brask" and "Brask 2" do.
const std::vector<Row> kExpected{
    {"Tolvane Envelope Designer", "tolvaneEnvelopeDesignerToolbar", kLinksAndScrolling},
    {"RI Ruvuzozu Dide Rarovadu", "nordelBusinessCardDesignerToolbar", kLinksAndScrolling},
    {"Tolvane dOrov Uvuvozozi", "nordelEcardDesignerToolbar", kPageLink},
    {"Pirrow Image Notes", "pirrowImageNotesToolbar", kPageLink},
    {"HTML Zib Pro", "zibToolbar", {}},
    {"Brask", "pelorinToolbar", {}},
    {"Brask 2", "pelorinToolbar", {}},
    {"Brask Express", "braskOneToolbar", {}},
    {"Brask Forms", "braskFormsToolbar", {}},
    {"Thrisk", "thriskToolbar", {}},
    {"Krandel Mails Pro 2", "krandelMailsToolbar", kPageLink},
    {"Krandel Mails Express", "krandelMailsExpressToolbar", kPageLink},
    {"Korvash Recipe Manager", "korvashToolbar", kLinksAndScrolling},
    {"Tessel Photo", "photoCatalogToolbar", {}},
    {"Pennoc Ambrel", "businessCardGrumbelToolbar", kLinksAndScrolling},
    {"Pelorin Label Maker", "labelAmbrelToolbar", kLinksAndScrolling},
    {"Pelorin Rivuz Iruda Zur", "pelorinFlyerToolbar", kLinksAndScrolling},
    {"Pelorin Greeting Card Designer", "pelorinFoldingCardToolbar", kLinksAndScrolling},
    {"Pelorin Markup", "pelorinMarkupToolbar", kLinksAndScrolling},
    {"Pelorin Markup Express", "pelorinMarkup2Toolbar", kLinksAndScrolling},
    {"Pelorin PDF Author", "pelorinManualToolbar", kLinksAndScrolling},
    {"Pelorin Family Tree Maker", "pelorinFamilyTreeToolbar", kLinksAndScrolling},
    {"Ossel RED Email Designer", "pelorinEmailDesignerToolbar", kScrolling},
    {"Nimbel Email Templates", "nimbelEmailTemplatesToolbar", kScrolling},
    {"Nimbel Web Page Templates", "nimbelWebPageTemplatesToolbar", kScrolling},
    {"Pelorin Responsive Form Designer", "pelorinFormDesignerToolbar", kLinksAndScrolling},
    {"Chronalia", "chronaliaToolbar", {}},
    {"Drovik Forms Pro", "drovikFormsToolbar", {}},
    {"Drovik Forms Pro 2", "drovikFormsPro2Toolbar", {}},
    {"Postrel Pro", "labelDesignerToolbar", kLinksAndScrolling},
    {"Ruvanta Vet Edition", "ruvantavetToolbar", kAltText},
    {"Ruvanta Vet Edition 2", "ruvantavetToolbar2", kAltText},
    {"Ruvanta", "ruvantaToolbar", kAltText},
    {"Ruvanta 2", "ruvanta2Toolbar", kAltText},
    {"Scolan", "scolanToolbar", kAltText},
    {"Scolan 2", "scolanToolbar2", kAltText},
    {"Ruvanta Viewer", "ruvantaViewerToolbar", kAltText},
    {"Vovudad Ori Duruve Doverero Zivadi", "varudidViewerToolbar", kAltText},
    {"Hierra Pro", "hierraToolbar", kLinksAndScrolling},
    {"Hierra Pro 2", "hierraToolbar2", kLinksAndScrolling},
    {"Tessel Video", nullptr, {}},
    {"Dirvana", nullptr, {}},
    {"Quova", nullptr, {}},
    {"No Such Edition", nullptr, {}},
    {"brask", nullptr, {}},
};

} // namespace

// Goes from name to edition number to chrome, the same two steps for each row, and compares both
// the toolbar and the hidden controls.
TEST(EditionChrome, ToolbarAndHiddenControlsByEdition)
{
    for (const Row &row : kExpected) {
        const int edition = EditionTables::editionForName(QString::fromUtf8(row.edition));
        const auto choice = EditionChrome::choiceForEdition(edition);
        if (!row.toolbar) {
            EXPECT_FALSE(choice.has_value()) << row.edition;
            continue;
        }
        // The optional is dereferenced on the next lines, so a missing choice must end the test
        // here. The other checks are non-fatal and let the remaining rows report too.
        ASSERT_TRUE(choice.has_value()) << row.edition;
        EXPECT_EQ(choice->toolbar, QString::fromUtf8(row.toolbar)) << row.edition;
        // List equality includes order, so a reordered hidden list fails as well as a missing
        // control.
        EXPECT_EQ(choice->hidden, row.hidden) << row.edition;
    }
    // kExpected holds 45 names, five of them with no toolbar, which leaves 40. A row added to the
    // edition table without an entry here changes the count and fails.
    EXPECT_EQ(EditionChrome::tableEditionNames().size(), 40);
}

// The layout is chosen separately from the chrome row. Tessel Video and Dirvana have no chrome row
// and still get the gallery layout, which Tessel Photo shares although it does have a toolbar.
TEST(EditionChrome, LayoutsAndTheirToolbars)
{
    for (const char *gallery : {"Tessel Photo", "Tessel Video", "Dirvana"})
        EXPECT_EQ(EditionChrome::layoutForEdition(EditionTables::editionForName(gallery)),
                  "PhotoCatalogSettingsWindowController")
            << gallery;
    // Quova has no chrome row either, but falls under the ordinary layout. That layout's toolbar
    // is looked up by layout name, not by edition.
    EXPECT_EQ(EditionChrome::layoutForEdition(EditionTables::editionForName("Quova")), "DrawWindow");
    EXPECT_EQ(EditionChrome::layoutToolbar("DrawWindow"), "drawWindowToolbar");
    // Every toolbar has the inspector button; presets and template pop-ups where they belong.
    for (const QString &toolbar : EditionChrome::allToolbars())
        EXPECT_EQ(EditionChrome::toolbarItems(toolbar).value(0), "toggleInspector:") << toolbar.toStdString();
    EXPECT_TRUE(EditionChrome::toolbarItems("zibToolbar").contains("setCanvasSize:"));
    // The mail toolbar carries its own canvas size item in place of the general one, so both the
    // presence of one and the absence of the other are checked.
    EXPECT_TRUE(EditionChrome::toolbarItems("krandelMailsToolbar").contains("setMailCanvasSize:"));
    EXPECT_FALSE(EditionChrome::toolbarItems("krandelMailsToolbar").contains("setCanvasSize:"));
    EXPECT_TRUE(EditionChrome::toolbarItems("tolvaneEnvelopeDesignerToolbar").contains("tolvaneEnvelopePopupButton"));
    // "Brask 2" is expected to use pelorinToolbar, so no toolbar bears its own name.
    EXPECT_FALSE(EditionChrome::allToolbars().contains("brask2Toolbar"));
    // Sending starts from the toolbars of the four e-mail editions, and only there.
    const QStringList mailItems{"sendHTMLEmail:", "showRecipientSettings:", "toggleSavedMailingListDrawer:",
                                "showMailSettings:"};
    for (const char *edition : {"Krandel Mails Pro 2", "Krandel Mails Express", "Ossel RED Email Designer",
                                "Nimbel Email Templates", "HTML Zib Pro", "Pelorin Label Maker"}) {
        // The comparison is case-sensitive: "Krandel Mails Pro 2" matches "Mail", but "Ossel RED
        // Email Designer" has a small m and needs the second test. The last two names in the list
        // match neither and serve as the counterexamples.
        const bool mail = QByteArray(edition).contains("Mail") || QByteArray(edition).contains("Email");
        const int number = EditionTables::editionForName(edition);
        // The choice is dereferenced without a check, so a name may be listed above only if it has
        // a chrome row; all six have one in kExpected.
        const QStringList items = EditionChrome::toolbarItems(EditionChrome::choiceForEdition(number)->toolbar);
        // Counting instead of asking for presence also catches an item placed twice on a toolbar.
        for (const QString &item : mailItems)
            EXPECT_EQ(items.count(item), mail ? 1 : 0) << edition << " " << item.toStdString();
    }
}

// The running edition, chosen by name once, takes the chrome of the row of
// that name, found here by walking the table, whichever edition ran before.
TEST(EditionChrome, TheRunningEditionTakesTheChromeOfTheRowOfItsName)
{
    QStringList names = EditionTables::displayNames();
    // Two names that match no row exactly: an unknown one, and a real one with a trailing space.
    // Both must end up at the default edition.
    names << QStringLiteral("No Such Edition") << QStringLiteral("Brask 2 ");
    // The list is walked twice without a reset in between, so the first names are also selected
    // after the last ones. Chrome left over from an earlier edition would show up as a mismatch.
    for (const QString &name : names + names) {
        int named = EditionTables::kDefaultEdition;
        // The walk does not stop at a match, so if two rows had the same display name, the later
        // one would count. With no match, the default edition stays.
        for (int e = 0; e < EditionTables::kEditionCount; ++e)
            if (name == QString::fromUtf8(EditionTables::row(e).displayName))
                named = e;
        const EditionTables::EditionRow &row = EditionTables::row(named);
        EditionSettings::shared().selectEdition(name);
        const auto choice = EditionChrome::choiceForEdition(EditionSettings::shared().edition());
        // A missing choice and a row with a null toolbar both become an empty string, so the two
        // sides agree for editions without chrome.
        EXPECT_EQ(choice ? choice->toolbar : QString(), row.toolbar ? QString::fromLatin1(row.toolbar) : QString())
            << name.toStdString();
        const bool gallery = name == "Tessel Photo" || name == "Tessel Video" || name == "Dirvana";
        EXPECT_EQ(EditionChrome::layoutForEdition(EditionSettings::shared().edition()),
                  gallery ? "PhotoCatalogSettingsWindowController" : "DrawWindow")
            << name.toStdString();
    }
    // The shared settings outlive this test, so the last selected edition must not carry over into
    // the next one.
    EditionSettings::shared().reset();
}

TEST(MenuValidation, SiteCommandsFollowThePageListingEveryTime)
{
    // A local settings object keeps this test independent of the edition held by the shared one.
    EditionSettings settings;
    MenuValidation::WindowState state;
    for (const char *action : {"showAddNewPageWindow:", "refreshWebsite:", "showAddNewFormWindow:",
                               "showAddNewFromTemplateWindow:", "showAddBaseTemplateWindow:",
                               "showAddNewPatientWindow:", "showAddNewHumanPatientWindow:", "addIntoGroup:",
                               "exportAllFileTo:", "sortSidepanelListing:", "refreshSidepanelListingBy:",
                               "showWebsitePreferences:"}) {
        // The same state object serves every action, so the count is put back to 0 before each;
        // otherwise the 3 from the previous action would remain.
        state.pageTileCount = 0;
        auto r = MenuValidation::validateMenuItem(action, state, settings);
        EXPECT_FALSE(r.enabled) << action;
        // The rule must answer with an explicit false. An empty optional would mean that it has no
        // say in the visibility, and would fail this comparison.
        EXPECT_EQ(r.visible, std::optional<bool>(false)) << action;
        // Tiles appear later: the command comes back.
        state.pageTileCount = 3;
        r = MenuValidation::validateMenuItem(action, state, settings);
        EXPECT_TRUE(r.enabled) << action;
        EXPECT_EQ(r.visible, std::optional<bool>(true)) << action;
    }
}

TEST(MenuValidation, RulesByAction)
{
    EditionSettings settings;
    MenuValidation::WindowState state;
    state.documentDisplayName = QStringLiteral("Home");
    auto r = MenuValidation::validateMenuItem("newDocumentWindow:", state, settings);
    EXPECT_TRUE(r.enabled);
    // The title is built from the document's display name on each call; the second name below
    // shows that the first is not kept.
    EXPECT_EQ(r.title, std::optional<QString>("New window for 'Home'"));
    state.documentDisplayName = QStringLiteral("About us");
    EXPECT_EQ(MenuValidation::validateMenuItem("newDocumentWindow:", state, settings).title,
              std::optional<QString>("New window for 'About us'"));

    // Grid commands: disabled at spacing 0, checked by the grid's state.
    state.gridUsable = false;
    // Usable and shown are set against each other to prove that they are independent: the command
    // is disabled and still carries its check mark.
    state.gridAlwaysShown = true;
    r = MenuValidation::validateMenuItem("toggleGridShowing:", state, settings);
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.checked, std::optional<bool>(true));
    state.gridUsable = true;
    state.gridConstraining = false;
    r = MenuValidation::validateMenuItem("toggleGridConstraining:", state, settings);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.checked, std::optional<bool>(false));

    // One flag that decides whether a command is visible. The setter writes the flag, and
    // shownWhenSet tells which way it works: true if setting it shows the command, false if
    // setting it hides the command.
    struct FlagCase
    {
        const char *action;
        std::function<void(bool)> set;
        bool shownWhenSet;
    };
    // The lambdas capture settings and state by reference, so each call changes the very objects
    // passed to the validation below.
    const std::vector<FlagCase> flags{
        {"duplicatePage:", [&](bool on) { settings.hideDuplicatePageCommand = on; }, false},
        {"deletePage:", [&](bool on) { settings.fixedPageList = on; }, false},
        {"totalRefreshWebsite:", [&](bool on) { settings.logoAsPageThumbnail = on; }, false},
        {"grabPageLink:", [&](bool on) { settings.hidePageLinkCommand = on; }, false},
        {"insertBlankPage:", [&](bool on) { settings.showInsertBlankPageCommand = on; }, true},
        {"addFormObjects:", [&](bool on) { state.showAddFormObjects = on; }, true},
        {"removeTableBackgroundPattern:", [&](bool on) { state.selectedTableHasBackgroundPattern = on; }, true},
    };
    for (const FlagCase &c : flags) {
        for (bool on : {false, true}) {
            c.set(on);
            r = MenuValidation::validateMenuItem(c.action, state, settings);
            // Visibility is expected when the flag's value equals shownWhenSet. For
            // "duplicatePage:" (false), on = true gives hidden and on = false gives visible; for
            // "insertBlankPage:" (true) it is the reverse.
            EXPECT_EQ(r.visible, std::optional<bool>(on == c.shownWhenSet)) << c.action << " " << on;
        }
        // Both passes end with the flag set. Left on, hidePageLinkCommand would hide
        // "grabPageLink:" by itself, and the edition check further down would prove nothing.
        c.set(false);
    }
    // Page commands need a click on a tile.
    state.pageClicked = false;
    EXPECT_FALSE(MenuValidation::validateMenuItem("deletePage:", state, settings).enabled);
    state.pageClicked = true;
    EXPECT_TRUE(MenuValidation::validateMenuItem("deletePage:", state, settings).enabled);
    // The edition's chrome keeps the page link hidden.
    state.pageLinkHiddenByEdition = true;
    // hidePageLinkCommand is off again by now, so the hidden result comes from the edition's flag
    // alone.
    EXPECT_EQ(MenuValidation::validateMenuItem("grabPageLink:", state, settings).visible, std::optional<bool>(false));
    // Anything else is enabled and left alone.
    r = MenuValidation::validateMenuItem("copy:", state, settings);
    // Empty optionals, unlike false or an empty title, say that the rules give no visibility or
    // title for this action.
    EXPECT_TRUE(r.enabled);
    EXPECT_FALSE(r.visible.has_value());
    EXPECT_FALSE(r.title.has_value());
}
