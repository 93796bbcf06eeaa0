#include "window/EditionChrome.h"

#include "edition/EditionFamily.h"

#include <array>

namespace EditionChrome {
namespace {

enum class Hidden { Nothing, LinksAndScrolling, PageLink, Scrolling, AltText };

struct Row
{
    const char *editionName;
    const char *toolbar;
    Hidden hidden;
};

// First match wins; "Brask" and "Brask 2" share one toolbar.
constexpr std::array<Row, 40> kRows{{
    {"Tolvane Envelope Designer", "tolvaneEnvelopeDesignerToolbar", Hidden::LinksAndScrolling},
    {"RI Ruvuzozu Dide Rarovadu", "nordelBusinessCardDesignerToolbar", Hidden::LinksAndScrolling},
    {"Tolvane dOrov Uvuvozozi", "nordelEcardDesignerToolbar", Hidden::PageLink},
    {"Pirrow Image Notes", "pirrowImageNotesToolbar", Hidden::PageLink},
    {"HTML Zib Pro", "zibToolbar", Hidden::Nothing},
    {"Brask", "pelorinToolbar", Hidden::Nothing},
    {"Brask 2", "pelorinToolbar", Hidden::Nothing},
    {"Brask Express", "braskOneToolbar", Hidden::Nothing},
    {"Brask Forms", "braskFormsToolbar", Hidden::Nothing},
    {"Thrisk", "thriskToolbar", Hidden::Nothing},
    {"Krandel Mails Pro 2", "krandelMailsToolbar", Hidden::PageLink},
    {"Krandel Mails Express", "krandelMailsExpressToolbar", Hidden::PageLink},
    {"Korvash Recipe Manager", "korvashToolbar", Hidden::LinksAndScrolling},
    {"Tessel Photo", "photoCatalogToolbar", Hidden::Nothing},
    {"Pennoc Ambrel", "businessCardGrumbelToolbar", Hidden::LinksAndScrolling},
    {"Pelorin Label Maker", "labelAmbrelToolbar", Hidden::LinksAndScrolling},
    {"Pelorin Rivuz Iruda Zur", "pelorinFlyerToolbar", Hidden::LinksAndScrolling},
    {"Pelorin Greeting Card Designer", "pelorinFoldingCardToolbar", Hidden::LinksAndScrolling},
    {"Pelorin Markup", "pelorinMarkupToolbar", Hidden::LinksAndScrolling},
    {"Pelorin Markup Express", "pelorinMarkup2Toolbar", Hidden::LinksAndScrolling},
    {"Pelorin PDF Author", "pelorinManualToolbar", Hidden::LinksAndScrolling},
    {"Pelorin Family Tree Maker", "pelorinFamilyTreeToolbar", Hidden::LinksAndScrolling},
    {"Ossel RED Email Designer", "pelorinEmailDesignerToolbar", Hidden::Scrolling},
    {"Nimbel Email Templates", "nimbelEmailTemplatesToolbar", Hidden::Scrolling},
    {"Nimbel Web Page Templates", "nimbelWebPageTemplatesToolbar", Hidden::Scrolling},
    {"Pelorin Responsive Form Designer", "pelorinFormDesignerToolbar", Hidden::LinksAndScrolling},
    {"Chronalia", "chronaliaToolbar", Hidden::Nothing},
    {"Drovik Forms Pro", "drovikFormsToolbar", Hidden::Nothing},
    {"Drovik Forms Pro 2", "drovikFormsPro2Toolbar", Hidden::Nothing},
    {"Postrel Pro", "labelDesignerToolbar", Hidden::LinksAndScrolling},
    {"Ruvanta Vet Edition", "ruvantavetToolbar", Hidden::AltText},
    {"Ruvanta Vet Edition 2", "ruvantavetToolbar2", Hidden::AltText},
    {"Ruvanta", "ruvantaToolbar", Hidden::AltText},
    {"Ruvanta 2", "ruvanta2Toolbar", Hidden::AltText},
    {"Scolan", "scolanToolbar", Hidden::AltText},
    {"Scolan 2", "scolanToolbar2", Hidden::AltText},
    {"Ruvanta Viewer", "ruvantaViewerToolbar", Hidden::AltText},
    {"Vovudad Ori Duruve Doverero Zivadi", "varudidViewerToolbar", Hidden::AltText},
    {"Hierra Pro", "hierraToolbar", Hidden::LinksAndScrolling},
    {"Hierra Pro 2", "hierraToolbar2", Hidden::LinksAndScrolling},
}};

QStringList hiddenControls(Hidden hidden)
{
    const QString pageLink = QString::fromLatin1(kGrabPageLinkMenuItem);
    const QStringList scrolling{QStringLiteral("scrollSegmentedControl"), QStringLiteral("scrollTextFieldLabel")};
    switch (hidden) {
    case Hidden::Nothing:
        return {};
    case Hidden::LinksAndScrolling:
        return QStringList{pageLink,
                           QStringLiteral("altTextField"),
                           QStringLiteral("linkTextFieldLabel"),
                           QStringLiteral("hyperLinkTextField"),
                           QStringLiteral("linkOptionSegmentedControl"),
                           QStringLiteral("saveLinkButton")}
               + scrolling;
    case Hidden::PageLink:
        return {pageLink};
    case Hidden::Scrolling:
        return scrolling;
    case Hidden::AltText:
        return {QStringLiteral("altTextField")};
    }
    return {};
}

const QString kDrawWindow = QStringLiteral("DrawWindow");
const QString kPhotoCatalogLayout = QStringLiteral("PhotoCatalogSettingsWindowController");

} // namespace

std::optional<Choice> choiceForEdition(const QString &editionName)
{
    for (const Row &row : kRows)
        if (editionName == QLatin1String(row.editionName))
            return Choice{QString::fromLatin1(row.toolbar), hiddenControls(row.hidden)};
    return std::nullopt;
}

QStringList tableEditionNames()
{
    QStringList names;
    for (const Row &row : kRows)
        names << QString::fromLatin1(row.editionName);
    return names;
}

QString layoutForEdition(const QString &editionName)
{
    if (EditionFamily::is(EditionFamily::Family::PhotoCatalogWindow, editionName))
        return kPhotoCatalogLayout;
    return kDrawWindow;
}

QString layoutToolbar(const QString &layout)
{
    return layout == kPhotoCatalogLayout ? QStringLiteral("photoCatalogSettingsToolbar")
                                         : QStringLiteral("drawWindowToolbar");
}

QStringList allToolbars()
{
    QStringList names;
    for (const Row &row : kRows)
        if (!names.contains(QLatin1String(row.toolbar)))
            names << QString::fromLatin1(row.toolbar);
    names << layoutToolbar(kDrawWindow) << layoutToolbar(kPhotoCatalogLayout);
    return names;
}

QStringList templatePopupNames()
{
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
    QStringList items{QStringLiteral("toggleInspector:")};
    if (webToolbars.contains(toolbar))
        items << QStringLiteral("setCanvasSize:");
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
