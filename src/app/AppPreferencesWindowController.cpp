/*
 * Shows a small preferences window with two choices, one for fonts and one for images, each kept
 * in the user defaults as the index of the chosen combo box item. The constructor builds both
 * tabs, then windowDidLoad selects the stored choices and connects the boxes. From then on a
 * choice is written as soon as the user makes it, with no separate save step.
 */
#include "app/AppPreferencesWindowController.h"

#include "edition/EditionSettings.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "widgets/NamedWidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kFontSelectorOption = QStringLiteral("fontSelectorOption");
const QString kImageCompression = QStringLiteral("imageCompression");

} // namespace

AppPreferencesWindowController::AppPreferencesWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("AppPreferencesWindowController"));
    setWindowTitle(localized("Preferences"));
    m_tabs = makeNamed<QTabWidget>(QStringLiteral("tabView"), this);

    auto *fonts = new QWidget;
    auto *fontForm = new QFormLayout(fonts);
    m_font = new QComboBox;
    m_font->setObjectName(QStringLiteral("fontSelectorPopupButton"));
    // The item's position is the stored value, so reordering these entries would change the
    // meaning of choices already saved. The same holds for the image choices below.
    m_font->addItems({localized("Web fonts and every installed font"), localized("Web fonts only")});
    fontForm->addRow(localized("Inspector font menu:"), m_font);
    auto *fontNote = new QLabel(localized("Document windows opened from now on use this choice."));
    fontNote->setWordWrap(true);
    fontForm->addRow(fontNote);
    m_tabs->addTab(fonts, localized("Fonts"));

    auto *images = new QWidget;
    auto *imageForm = new QFormLayout(images);
    m_image = new QComboBox;
    m_image->setObjectName(QStringLiteral("imageCompressionPopupButton"));
    m_image->addItems({localized("Full-size original"), localized("Double-resolution copy"),
                       localized("Double-resolution copy, 500 points wide")});
    imageForm->addRow(localized("Enlarged images use:"), m_image);
    auto *imageNote = new QLabel(localized("Images saved and pages generated from now on use this choice."));
    imageNote->setWordWrap(true);
    imageForm->addRow(imageNote);
    m_tabs->addTab(images, localized("Images"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(460, 200);
    // Comes last, because it needs both combo boxes filled and both tabs added.
    windowDidLoad();
}

void AppPreferencesWindowController::windowDidLoad()
{
    const UserDefaults &defaults = UserDefaults::standard();
    // A stored value outside the list is pulled to the nearest item: 7 selects index 1 here, and
    // -1 selects 0.
    m_font->setCurrentIndex(qBound(0, int(defaults.integerForKey(kFontSelectorOption)), m_font->count() - 1));
    m_image->setCurrentIndex(qBound(0, int(defaults.integerForKey(kImageCompression)), m_image->count() - 1));
    // activated is emitted only for a choice by the user, so selecting an index from code does not
    // write it back.
    connect(m_font, &QComboBox::activated, this, &AppPreferencesWindowController::updateFontSelectorOption);
    connect(m_image, &QComboBox::activated, this, &AppPreferencesWindowController::updateImageCompressionOption);
    if (EditionSettings::shared().responsiveEmailCode)
        m_tabs->removeTab(1);
}

void AppPreferencesWindowController::updateFontSelectorOption()
{
    UserDefaults::standard().setInteger(m_font->currentIndex() == 1 ? 1 : 0, kFontSelectorOption);
}

void AppPreferencesWindowController::updateImageCompressionOption()
{
    // An index of -1, meaning no selection, is stored as 0.
    const int index = m_image->currentIndex();
    UserDefaults::standard().setInteger(index == 1 || index == 2 ? index : 0, kImageCompression);
}
