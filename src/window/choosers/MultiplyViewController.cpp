/*
 * Builds a popup form of five combo boxes and an Add button, and turns their current texts into a
 * BranchSettings value. The static opener first asks the inserter whether there is anything to
 * multiply, then closes a popover still open under the same parent and shows a new one. A click on
 * Add emits the settings as they stand at that moment; the opener's connection passes them to the
 * inserter and closes the popover. Closing also deletes it, so a pointer to it must not be kept
 * past that.
 */
#include "widgets/NamedWidget.h"
#include "widgets/PopoverPlace.h"
#include "window/choosers/MultiplyViewController.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

MultiplyViewController::MultiplyViewController(QWidget *parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("MultiplyViewController"));
    setAttribute(Qt::WA_DeleteOnClose);
    PopoverPlace::returnFocusOnClose(this);
    auto makeBox = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_count = makeBox("popupButton");
    m_size = makeBox("sizePopUpButton");
    m_distance = makeBox("distancePopUpButton");
    m_lineType = makeBox("lineTypePopUpButton");
    m_degree = makeBox("degreePopUpButton");
    m_add = makeNamed<QPushButton>(QStringLiteral("addButton"), tr("Add"), this);
    m_add->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(tr("Branches:"), m_count);
    form->addRow(tr("Size:"), m_size);
    form->addRow(tr("Distance:"), m_distance);
    form->addRow(tr("Line:"), m_lineType);
    form->addRow(tr("Spread:"), m_degree);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(m_add, 0, Qt::AlignRight);
    resize(220, 300);

    // The boxes must exist before they are filled, so this comes after the makeBox calls.
    fillPopUpButtons();
    connect(m_add, &QPushButton::clicked, this, [this] { Q_EMIT addRequested(settings()); });
}

void MultiplyViewController::fillPopUpButtons()
{
    m_count->clear();
    for (int i = 1; i <= 100; ++i)
        m_count->addItem(QString::number(i));
    // On a box that is not editable, setCurrentText selects the item with exactly this text, so
    // the default has to match an entry as the loop formats it.
    m_count->setCurrentText(QStringLiteral("5"));

    m_size->clear();
    // Tenths are counted as integers to avoid adding up rounding errors: i = 7 gives 0.7, and the
    // list runs from 0.1 to 1.5.
    for (int i = 1; i <= 15; ++i)
        m_size->addItem(QString::number(i / 10.0, 'f', 1));
    m_size->setCurrentText(QStringLiteral("0.7"));

    m_distance->clear();
    for (int d = 50; d <= 950; d += 50)
        m_distance->addItem(QString::number(d));
    m_distance->setCurrentText(QStringLiteral("300"));

    m_lineType->clear();
    m_lineType->addItems({QStringLiteral("dashed"), QStringLiteral("dotted"), QStringLiteral("solid")});
    m_lineType->setCurrentIndex(0);

    m_degree->clear();
    m_degree->addItems({"360", "270", "180", "90", "75", "60", "45", "-45", "-90", "-180", "-270"});
    m_degree->setCurrentIndex(0);
}

// Parses the choices back from the item texts, so the numeric items must stay plain numbers
// without units. The line type is passed on as its text, which makes those three words values and
// not just labels.
BranchSettings MultiplyViewController::settings() const
{
    BranchSettings s;
    s.count = m_count->currentText().toInt();
    s.size = m_size->currentText().toDouble();
    s.distance = m_distance->currentText().toDouble();
    s.lineType = m_lineType->currentText();
    s.spread = m_degree->currentText().toInt();
    return s;
}

void MultiplyViewController::showBeside(const QRect &anchor)
{
    const QPoint topLeft = PopoverPlace::beside(size(), anchor, PopoverPlace::roomAt(anchor));
    move(topLeft);
    show();
}

MultiplyViewController *MultiplyViewController::showMultipleNewShapeWindow(ObjectInserter &inserter,
                                                                          const QRect &anchor, QWidget *parent)
{
    if (!inserter.multiplyNewShapes())
        return nullptr;
    // One popover per window: a new one replaces the one its window still
    // shows; another window's stays.
    if (parent)
        for (MultiplyViewController *open : parent->findChildren<MultiplyViewController *>(Qt::FindDirectChildrenOnly))
            open->close();
    auto *popover = new MultiplyViewController(parent);
    ObjectInserter *target = &inserter;
    // The popover is the connection's context, so the connection ends with it. The inserter is
    // held by plain pointer and must outlive the popover.
    connect(popover, &MultiplyViewController::addRequested, popover, [popover, target](const BranchSettings &s) {
        target->addMultipleShapesSelected(s);
        popover->close();
    });
    popover->showBeside(anchor);
    return popover;
}
