/*
 * Answers questions about an edition's window chrome with plain names: the toolbar to show, the
 * controls to hide, the layout to build and the actions a toolbar carries. The answers come from
 * the edition table or from fixed lists and no widget is touched, so the caller has to match the
 * names to real objects. A toolbar name from choiceForEdition can be passed on to toolbarItems;
 * when there is no choice, layoutForEdition and then layoutToolbar lead to the toolbar to use.
 * Toolbar names are matched as exact text, so one renamed in the table must be renamed in
 * toolbarItems as well.
 */
#include "window/EditionChrome.h"

#include "edition/EditionFamily.h"
#include "edition/EditionTables.h"

namespace EditionChrome {
namespace {

using EditionTables::ChromeHidden;

QStringList hiddenControls(ChromeHidden hidden)
{
    const QString pageLink = QString::fromLatin1(kGrabPageLinkMenuItem);
    const QStringList scrolling{QStringLiteral("scrollSegmentedControl"), QStringLiteral("scrollTextFieldLabel")};
    switch (hidden) {
    case ChromeHidden::Nothing:
        return {};
    // The widest set: six link controls plus the two scrolling ones, eight names in all. The
    // alternative text field goes with them, though AltText can also hide it alone.
    case ChromeHidden::LinksAndScrolling:
        return QStringList{pageLink,
                           QStringLiteral("altTextField"),
                           QStringLiteral("linkTextFieldLabel"),
                           QStringLiteral("hyperLinkTextField"),
                           QStringLiteral("linkOptionSegmentedControl"),
                           QStringLiteral("saveLinkButton")}
               + scrolling;
    case ChromeHidden::PageLink:
        return {pageLink};
    case ChromeHidden::Scrolling:
        return scrolling;
    case ChromeHidden::AltText:
        return {QStringLiteral("altTextField")};
    }
    // Reached by a value that no case above lists; it hides nothing.
    return {};
}

const QString kDrawWindow = QStringLiteral("DrawWindow");
const QString kPhotoCatalogLayout = QStringLiteral("PhotoCatalogSettingsWindowController");

} // namespace

std::optional<Choice> choiceForEdition(int edition)
{
    const EditionTables::EditionRow &row = EditionTables::row(edition);
    // Without this test a row with no toolbar would give a Choice with an empty name, which the
    // caller could not tell from a real one by the optional alone.
    if (!row.toolbar)
        return std::nullopt;
    return Choice{QString::fromLatin1(row.toolbar), hiddenControls(row.chromeHidden)};
}

QStringList tableEditionNames()
{
    QStringList names;
    // The same toolbar test as in choiceForEdition, so a name is listed exactly when its edition
    // gets a choice.
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        if (const EditionTables::EditionRow &row = EditionTables::row(e); row.toolbar)
            names << QString::fromUtf8(row.displayName);
    return names;
}

QString layoutForEdition(int edition)
{
    if (EditionFamily::is(EditionFamily::Family::PhotoCatalogWindow, edition))
        return kPhotoCatalogLayout;
    return kDrawWindow;
}

QString layoutToolbar(const QString &layout)
{
    // Any name but the photo catalog's, an empty one included, falls to the draw window's toolbar.
    return layout == kPhotoCatalogLayout ? QStringLiteral("photoCatalogSettingsToolbar")
                                         : QStringLiteral("drawWindowToolbar");
}

QStringList allToolbars()
{
    QStringList names;
    // Editions may share a toolbar; its name is kept once, at the place of the first row that
    // names it.
    for (int e = 0; e < EditionTables::kEditionCount; ++e)
        if (const char *toolbar = EditionTables::row(e).toolbar; toolbar && !names.contains(QLatin1String(toolbar)))
            names << QString::fromLatin1(toolbar);
    names << layoutToolbar(kDrawWindow) << layoutToolbar(kPhotoCatalogLayout);
    return names;
}

QStringList templatePopupNames()
{
    // The order is fixed: toolbarItems picks these by index, from 0 for the label templates to 6
    // for the envelopes. A name inserted in the middle would give the later toolbars the wrong
    // pop-up.
    return {QStringLiteral("templateSelectionPopupButton"),
            QStringLiteral("flyerTemplateSelectionPopupButton"),
            QStringLiteral("manualTemplateSelectionPopupButton"),
            QStringLiteral("foldingCardTemplateSelectionPopupButton"),
            QStringLiteral("nordelBusinessCardDesignerPopupButton"),
            QStringLiteral("nordelEcardDesignerPopupButton"),
            QStringLiteral("tolvaneEnvelopePopupButton")};
}

QStringList toolbarItems(const QString &toolbar)
{
    static const QStringList webToolbars{
        QStringLiteral("zibToolbar"),           QStringLiteral("pelorinToolbar"),
        QStringLiteral("braskOneToolbar"),      QStringLiteral("braskFormsToolbar"),
        QStringLiteral("thriskToolbar"),        QStringLiteral("chronaliaToolbar"),
        QStringLiteral("drovikFormsToolbar"),   QStringLiteral("drovikFormsPro2Toolbar"),
        QStringLiteral("nimbelWebPageTemplatesToolbar"), QStringLiteral("pelorinFormDesignerToolbar"),
        QStringLiteral("drawWindowToolbar")};
    static const QStringList mailToolbars{
        QStringLiteral("krandelMailsToolbar"), QStringLiteral("krandelMailsExpressToolbar"),
        QStringLiteral("pelorinEmailDesignerToolbar"), QStringLiteral("nimbelEmailTemplatesToolbar")};
    const QStringList popups = templatePopupNames();
    // Every toolbar starts with the inspector item, and a name unknown below gets that alone. The
    // tests that follow add up in order: "labelAmbrelToolbar" ends with seven items, namely the
    // inspector, contacts, print settings, its template pop-up and three label commands.
    QStringList items{QStringLiteral("toggleInspector:")};
    if (webToolbars.contains(toolbar))
        items << QStringLiteral("setCanvasSize:");
    // No toolbar is in both lists, so one never carries both canvas size controls.
    if (mailToolbars.contains(toolbar))
        items << QStringLiteral("setMailCanvasSize:");
    // The e-mail editions show no Publish menu: sending starts here.
    if (mailToolbars.contains(toolbar))
        items << QStringLiteral("sendHTMLEmail:") << QStringLiteral("showRecipientSettings:")
              << QStringLiteral("toggleSavedMailingListDrawer:") << QStringLiteral("showMailSettings:");
    // The label maker's merge starts from its toolbar as well as its menus.
    if (toolbar == QLatin1String("labelAmbrelToolbar"))
        items << QStringLiteral("showContacts:");
    // The forms edition has no Publish menu: its form pages publish from here.
    if (toolbar == QLatin1String("braskFormsToolbar"))
        items << QStringLiteral("showPublishMenu:");
    // Postrel Pro and Pennoc Ambrel offer no template pop-up: Postrel Pro
    // changes its stock in the label template window, Pennoc Ambrel with
    // its paper and cards-per-sheet controls.
    // The label editions hide File > Print...: their sheets' starting spot
    // and offsets are set here.
    // Pennoc Ambrel chooses its stock by paper and cards per sheet.
    if (toolbar == QLatin1String("businessCardGrumbelToolbar"))
        items << QStringLiteral("adjustPageSize:");
    static const QStringList printSettingsToolbars{QStringLiteral("labelAmbrelToolbar"),
                                                   QStringLiteral("businessCardGrumbelToolbar"),
                                                   QStringLiteral("labelDesignerToolbar")};
    if (printSettingsToolbars.contains(toolbar))
        items << QStringLiteral("launchPrintSettings:");
    // The label maker's menus show no sheet of different labels: the sheet
    // of every page (merged copies included) is made from here.
    if (toolbar == QLatin1String("labelAmbrelToolbar"))
        items << popups.at(0) << QStringLiteral("showLabelTemplateSelectionWindow:")
              << QStringLiteral("printSheetWithDifferentLabels:") << QStringLiteral("exportDifferentLabels:");
    else if (toolbar == QLatin1String("pelorinFlyerToolbar"))
        items << popups.at(1);
    else if (toolbar == QLatin1String("pelorinManualToolbar"))
        items << popups.at(2);
    else if (toolbar == QLatin1String("pelorinFoldingCardToolbar"))
        items << popups.at(3);
    else if (toolbar == QLatin1String("nordelBusinessCardDesignerToolbar"))
        items << popups.at(4);
    else if (toolbar == QLatin1String("nordelEcardDesignerToolbar"))
        items << popups.at(5);
    else if (toolbar == QLatin1String("tolvaneEnvelopeDesignerToolbar"))
        items << popups.at(6);
    return items;
}

} // namespace EditionChrome
