/*
 * Builds the link editor as a dialog: a form with the address, page chooser, target and link type,
 * and an Apply button below. The constructor keeps the form layout so that setLinkOptionsVisible
 * can later hide the rows that don't suit a given link. Applying is left to whoever connects to
 * the public button.
 */
#include "window/choosers/HyperLinkWindowController.h"

#include "platform/StringTables.h"
#include "widgets/CanvasPopover.h"
#include "widgets/NamedWidget.h"
#include "window/choosers/HyperLinkViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

HyperLinkWindowController::HyperLinkWindowController(QWidget *parent) : QDialog(parent)
{
    auto localized = [](const char *text) { return StringTables::localized(QString::fromUtf8(text)); };
    setObjectName(QStringLiteral("HyperLinkWindowController"));
    linkTextbox = makeNamed<ZibNSTextField>(QStringLiteral("linkTextbox"), this);
    linkTextbox->setPlaceholderText(QStringLiteral("https://"));
    // The dialog grows with its layout, so this minimum also sets how narrow it can get.
    linkTextbox->setMinimumWidth(380);
    selectPagePopButton = makeNamed<QComboBox>(QStringLiteral("selectPagePopButton"), this);
    linkOptionSegmentedControl =
        new PopoverSegments({localized("Same Window"), localized("New Window"), localized("Parent Window")}, this);
    linkOptionSegmentedControl->setObjectName(QStringLiteral("linkOptionSegmentedControl"));
    linkTypeSegmentedControl = new PopoverSegments({localized("Text Only"), localized("Whole Box")}, this);
    linkTypeSegmentedControl->setObjectName(QStringLiteral("linkTypeSegmentedControl"));
    saveLinkButton = makeNamed<QPushButton>(QStringLiteral("saveLinkButton"), localized("Apply"), this);
    saveLinkButton->setDefault(true);

    // Kept in a member because rows are shown and hidden through the layout, not through the
    // widgets.
    auto *form = m_form = new QFormLayout;
    form->addRow(localized("Link:"), linkTextbox);
    // The empty caption keeps the page chooser in line with the address field above it.
    form->addRow(QString(), selectPagePopButton);
    form->addRow(localized("Open in:"), linkOptionSegmentedControl);
    form->addRow(localized("Link applies to:"), linkTypeSegmentedControl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveLinkButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// Hiding a row through the form also hides its caption, which hiding the widget alone would leave
// to chance. Rows are found by their field, so their order may change, but each field must stay in
// the form. The address row and Apply remain visible.
void HyperLinkWindowController::setLinkOptionsVisible(bool visible)
{
    for (QWidget *row : {static_cast<QWidget *>(selectPagePopButton), static_cast<QWidget *>(linkOptionSegmentedControl),
                         static_cast<QWidget *>(linkTypeSegmentedControl)})
        m_form->setRowVisible(row, visible);
}
