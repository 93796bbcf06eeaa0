/*
 * Builds a small form for the print start and feed offsets and moves its numbers between four text
 * fields and the document's PrintGeometry. showValues() loads the fields and brings the window up,
 * savePrintSettings() hides it and stores what was typed, and resetAllPrintSettingValues() clears
 * the stored values and the fields together. The print button saves first and then emits
 * printRequested(), so whoever handles the signal finds the typed values already in the document.
 */
#include "window/print/PrintSettingsWindowController.h"

#include "platform/StringTables.h"
#include "edition/PrintGeometry.h"
#include "model/SKTDocument.h"
#include "widgets/NamedWidget.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads a field as a whole number and falls back to 0 when toInt() fails. The validator lets
// unfinished text such as an empty field or a lone "-" stand, so that case does reach this point:
// "12" gives 12, "-" gives 0.
int wholePrintNumber(const QLineEdit *field)
{
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

PrintSettingsWindowController::PrintSettingsWindowController(SKTDocument &document, QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(document)
{
    setObjectName(QStringLiteral("PrintSettingsWindowController"));
    setWindowTitle(localized("Print Settings"));
    auto field = [this](const char *name) {
        auto *f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        // The validator is a child of its field and is destroyed with it. The four fields share
        // one range; the negative half is there for the offsets, which may move the sheet up or
        // left.
        f->setValidator(new QIntValidator(-9999, 9999, f));
        return f;
    };
    startingRowSpotTextField = field("startingRowSpotTextField");
    startingColumnSpotTextField = field("startingColumnSpotTextField");
    topMarginOffsetTextField = field("topMarginOffsetTextField");
    leftMarginOffsetTextField = field("leftMarginOffsetTextField");
    auto *form = new QFormLayout;
    form->addRow(localized("Starting row:"), startingRowSpotTextField);
    form->addRow(localized("Starting column:"), startingColumnSpotTextField);
    form->addRow(localized("Top offset:"), topMarginOffsetTextField);
    form->addRow(localized("Left offset:"), leftMarginOffsetTextField);
    auto *note = new QLabel(localized("Rows and columns count from 1. Offsets move the sheet down and right, "
                                      "144 per inch."));
    note->setWordWrap(true);
    saveButton = new QPushButton(localized("Save"), this);
    saveButton->setDefault(true);
    resetButton = new QPushButton(localized("Reset"), this);
    connect(saveButton, &QPushButton::clicked, this, &PrintSettingsWindowController::savePrintSettings);
    connect(resetButton, &QPushButton::clicked, this, &PrintSettingsWindowController::resetAllPrintSettingValues);
    // The editions that hide File > Print... print their sheet from here.
    printButton = makeNamed<QPushButton>(QStringLiteral("printSheetButton"), localized("Print Sheet..."), this);
    // The order matters: the save puts the typed values into the document and hides the window
    // before the signal goes out.
    connect(printButton, &QPushButton::clicked, this, [this] {
        savePrintSettings();
        Q_EMIT printRequested();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

// A stored start of 0 or less is displayed as 1, since people count from 1; the stored value
// itself is left alone until a save. Offsets are displayed exactly as stored, negative ones
// included.
void PrintSettingsWindowController::showValues()
{
    const PrintGeometry &g = m_document.printGeometry();
    startingRowSpotTextField->setText(QString::number(g.printStartingRow > 0 ? g.printStartingRow : 1));
    startingColumnSpotTextField->setText(QString::number(g.printStartingColumn > 0 ? g.printStartingColumn : 1));
    topMarginOffsetTextField->setText(QString::number(g.printTopOffset));
    leftMarginOffsetTextField->setText(QString::number(g.printLeftOffset));
    show();
    raise();
}

// Starts from a copy of the current geometry so that members without a field here keep their
// values. A start field left empty is stored as 0, which showValues() later displays as 1.
void PrintSettingsWindowController::savePrintSettings()
{
    hide();
    PrintGeometry g = m_document.printGeometry();
    g.printStartingRow = wholePrintNumber(startingRowSpotTextField);
    g.printStartingColumn = wholePrintNumber(startingColumnSpotTextField);
    g.printTopOffset = wholePrintNumber(topMarginOffsetTextField);
    g.printLeftOffset = wholePrintNumber(leftMarginOffsetTextField);
    m_document.setPrintGeometry(g);
}

// Takes effect in the document at once, without a press on Save, and leaves the window open. The
// fields are set to what showValues() would display for a cleared geometry.
void PrintSettingsWindowController::resetAllPrintSettingValues()
{
    PrintGeometry g = m_document.printGeometry();
    g.clearStartAndOffsets();
    m_document.setPrintGeometry(g);
    startingRowSpotTextField->setText(QStringLiteral("1"));
    startingColumnSpotTextField->setText(QStringLiteral("1"));
    topMarginOffsetTextField->setText(QStringLiteral("0"));
    leftMarginOffsetTextField->setText(QStringLiteral("0"));
}
