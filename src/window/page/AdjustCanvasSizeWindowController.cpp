/*
 * Builds the canvas size sheet and ties its two number fields to the segmented control. Choosing a
 * segment runs updateTypeOfCanvasSize(), which opens or locks both fields; widthValue() and
 * heightValue() parse the text when called, so no separate number has to be kept in step.
 */
#include "window/page/AdjustCanvasSizeWindowController.h"

#include "platform/StringTables.h"
#include "widgets/SegmentedControl.h"
#include "window/dialogs/SheetButtons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The validator limits what a user can enter to whole numbers from 0 up; text set in code is not
// checked by it. It is a child of the field and is deleted with it.
QLineEdit *pointsField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setValidator(new QIntValidator(0, 100000, field));
    field->setAlignment(Qt::AlignRight);
    field->setMaximumWidth(90);
    return field;
}

// " 640 " gives 640, while an empty field or "12.5" gives 0, so a caller cannot tell a typed 0
// from unusable text.
int wholeNumber(const QLineEdit *field)
{
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

AdjustCanvasSizeWindowController::AdjustCanvasSizeWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AdjustCanvasSizeWindowController"));
    setWindowTitle(localized("Canvas Size"));
    adjustmentSegmentedControl =
        new SegmentedControl({localized("Fit to Content"), localized("Custom Size")}, this);
    adjustmentSegmentedControl->setObjectName(QStringLiteral("adjustmentSegmentedControl"));
    widthTextField = pointsField(QStringLiteral("widthTextField"), this);
    heightTextField = pointsField(QStringLiteral("heightTextField"), this);
    QHBoxLayout *buttons = sheetbuttons::cancelAndConfirmRow(this, cancelButton, saveButton, localized("Save"),
                                                             QStringLiteral("saveButton"));

    auto *form = new QFormLayout;
    form->addRow(localized("Width (points):"), widthTextField);
    form->addRow(localized("Height (points):"), heightTextField);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(adjustmentSegmentedControl, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(adjustmentSegmentedControl, &SegmentedControl::activated, this,
            &AdjustCanvasSizeWindowController::updateTypeOfCanvasSize);
    // Called directly after the segment is set, so the fields start locked whether or not the
    // control signals a change made in code.
    adjustmentSegmentedControl->setSelectedSegment(0);
    updateTypeOfCanvasSize();
}

void AdjustCanvasSizeWindowController::updateTypeOfCanvasSize()
{
    const bool fixed = adjustmentSegmentedControl->selectedSegment() > 0;
    for (QLineEdit *field : {widthTextField, heightTextField}) {
        field->setEnabled(fixed);
        field->setReadOnly(!fixed);
    }
}

// Parses the field even while it is locked; the selected segment is not considered.
int AdjustCanvasSizeWindowController::widthValue() const
{
    return wholeNumber(widthTextField);
}

int AdjustCanvasSizeWindowController::heightValue() const
{
    return wholeNumber(heightTextField);
}
