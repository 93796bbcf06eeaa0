/*
 * Edits a section's columns as panes in a splitter, with the spans of one selected pane shown in
 * four combo boxes. Call setPanes first, then prepSectionViews, which fills the list up to twelve
 * and selects the first pane, then columnUpdated, which puts the chosen number of panes into a new
 * splitter. Panes that aren't shown wait on the hidden m_shelf, so lowering the count loses no
 * spans. A choice in a span box is written to the selected pane at once; the Save button isn't
 * connected here.
 */
#include "window/page/SectionEditorWindowController.h"

#include "widgets/CustomSplitView.h"
#include "widgets/FlippedNSView.h"
#include "edition/DataCentre.h"
#include "widgets/NamedWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitterHandle>
#include <QVBoxLayout>

// The width of the given frame is kept separately because the splitter resizes the widget later;
// columnUpdated and paneWidth still need the original value.
SectionView::SectionView(const QRect &frame, QWidget *parent) : QWidget(parent), m_frameWidth(frame.width())
{
    setGeometry(frame);
    setMinimumWidth(10);
}

void SectionView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    Q_UNUSED(event);
    const QRect r = rect();
    p.fillRect(r, DataCentre::colorWithHexString(QStringLiteral("FFD700")));
    // The pen is centred on the widget's edge, so about half of its 5 pixels is clipped and a
    // thinner border shows.
    p.setPen(QPen(Qt::black, 5));
    p.drawRect(r);
}

namespace {
// Entries 1 to 12 sit at indexes 0 to 11, so a span is always the index plus one.
QComboBox *spanPopUp(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    for (int i = 1; i <= 12; ++i)
        box->addItem(QString::number(i));
    return box;
}
} // namespace

SectionEditorWindowController::SectionEditorWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SectionEditorWindowController"));
    auto *layout = new QVBoxLayout(this);
    m_mainView = makeNamed<FlippedNSView>(QStringLiteral("mainView"), this);
    // The height is 140: a band of 50 for the count control, 80 for the splitter and 10 below it.
    m_mainView->setFixedSize(kSplitWidth, 50 + kSplitHeight + 10);
    layout->addWidget(m_mainView);
    m_shelf = new QWidget(this);
    m_shelf->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Columns"), this));
    m_count = makeNamed<QComboBox>(QStringLiteral("numOfColumnsPopupButton"), this);
    for (int i = 1; i <= 12; ++i)
        m_count->addItem(QString::number(i));
    top->addWidget(m_count);
    top->addStretch();
    // The count control sits above the panes, inside the main view's top band.
    auto *topHolder = new QWidget(m_mainView);
    topHolder->setLayout(top);
    topHolder->setGeometry(0, 0, kSplitWidth, 46);

    m_label = makeNamed<QLabel>(QStringLiteral("columnGridLabel"), this);
    layout->addWidget(m_label);
    auto *spans = new QHBoxLayout;
    m_xs = spanPopUp(QStringLiteral("xsPopUpButton"), this);
    m_small = spanPopUp(QStringLiteral("smallPopUpButton"), this);
    m_medium = spanPopUp(QStringLiteral("mediumPopUpButton"), this);
    m_large = spanPopUp(QStringLiteral("largePopUpButton"), this);
    const QStringList names = {tr("Phones"), tr("Tablets"), tr("Desktops"), tr("Large")};
    const QList<QComboBox *> boxes = {m_xs, m_small, m_medium, m_large};
    for (int i = 0; i < 4; ++i) {
        spans->addWidget(new QLabel(names.at(i), this));
        spans->addWidget(boxes.at(i));
        // The activated signal comes from user choices only. With currentIndexChanged, filling the
        // boxes in updateSectionViewGridEditor would write half-updated values into the pane
        // selected before.
        connect(boxes.at(i), &QComboBox::activated, this, &SectionEditorWindowController::saveSectionViewGridProperties);
    }
    spans->addStretch();
    layout->addLayout(spans);
    m_save = makeNamed<QPushButton>(QStringLiteral("saveButton"), tr("Save"), this);
    m_save->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_save);
    layout->addLayout(bottom);
    // Setting the count from code doesn't emit activated either, so such a caller has to run
    // columnUpdated itself.
    connect(m_count, &QComboBox::activated, this, &SectionEditorWindowController::columnUpdated);
}

SectionEditorWindowController::~SectionEditorWindowController() = default;

// The selection is reset with the list, since it would otherwise point to a pane about to be
// deleted.
void SectionEditorWindowController::clearPanes()
{
    for (SectionView *pane : std::as_const(m_panes))
        pane->deleteLater();
    m_panes.clear();
    m_selected = nullptr;
}

void SectionEditorWindowController::setPanes(const QList<SectionView *> &panes)
{
    clearPanes();
    m_panes = panes;
    for (SectionView *pane : std::as_const(m_panes))
        pane->setParent(m_shelf);
}

void SectionEditorWindowController::prepSectionViews()
{
    // Fresh panes are 50 wide, a twelfth of the 600 wide splitter, and have spans of 0.
    while (m_panes.size() < 12)
        m_panes.append(new SectionView(QRect(0, 0, 50, 100), m_shelf));
    for (int i = 0; i < m_panes.size(); ++i) {
        SectionView *pane = m_panes.at(i);
        // Replacing the old button lets this method run again on the same panes without stacking
        // buttons; deleting a null button does nothing.
        delete pane->button();
        auto *button = new QPushButton(QString::number(i + 1), pane);
        button->setObjectName(QStringLiteral("paneButton%1").arg(i + 1));
        button->setGeometry(10, 10, 30, 30);
        pane->setButton(button);
        connect(button, &QPushButton::clicked, this, [this, button] { sectionViewButtonClicked(button); });
    }
    updateSectionViewGridEditor(m_panes.first());
}

void SectionEditorWindowController::columnUpdated()
{
    // The panes go back on the shelf before the old split view goes.
    for (SectionView *pane : std::as_const(m_panes))
        pane->setParent(m_shelf);
    delete m_split;
    m_split = makeNamed<CustomSplitView>(QStringLiteral("columnSplitView"), Qt::Horizontal, m_mainView);
    m_split->setGeometry(0, 50, kSplitWidth, kSplitHeight);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    // The index is the column count minus one: three columns give 2, and panes 0 to 2 are shown.
    const int k = m_count->currentIndex();
    QList<int> sizes;
    for (int i = 0; i <= k && i < m_panes.size(); ++i) {
        m_split->addWidget(m_panes.at(i));
        // Changing a widget's parent hides it, so each pane has to be shown again.
        m_panes.at(i)->show();
        // Sizes start from the original widths, so a new count discards dragged dividers. The
        // splitter scales them to its own width: three panes of 50 become nearly 200 each.
        sizes.append(m_panes.at(i)->frameWidth());
    }
    m_split->setSizes(sizes);
    // With twelve columns every divider stays where it is.
    if (k == 11) {
        // Handle 0 is never visible in a splitter; the dividers start at 1.
        for (int i = 1; i < m_split->count(); ++i)
            m_split->handle(i)->setEnabled(false);
    }
    m_split->show();
    m_split->update();
}

void SectionEditorWindowController::sectionViewButtonClicked(QPushButton *button)
{
    for (SectionView *pane : std::as_const(m_panes)) {
        if (pane->button() == button) {
            updateSectionViewGridEditor(pane);
            return;
        }
    }
}

// A span of 6 selects index 5. An unfilled span of 0 selects index -1, which leaves the box blank,
// and saving turns that back into 0.
void SectionEditorWindowController::updateSectionViewGridEditor(SectionView *pane)
{
    if (!pane)
        return;
    m_label->setText(tr("Grid options for column %1").arg(m_panes.indexOf(pane) + 1));
    m_xs->setCurrentIndex(pane->xsGridColumns - 1);
    m_small->setCurrentIndex(pane->smallGridColumns - 1);
    m_medium->setCurrentIndex(pane->mediumGridColumns - 1);
    m_large->setCurrentIndex(pane->largeGridColumns - 1);
    m_selected = pane;
}

void SectionEditorWindowController::saveSectionViewGridProperties()
{
    if (!m_selected)
        return;
    m_selected->xsGridColumns = m_xs->currentIndex() + 1;
    m_selected->smallGridColumns = m_small->currentIndex() + 1;
    m_selected->mediumGridColumns = m_medium->currentIndex() + 1;
    m_selected->largeGridColumns = m_large->currentIndex() + 1;
}

// Returns 0 for an index outside the list. A pane on the shelf isn't found in the splitter and
// falls back to its original width.
int SectionEditorWindowController::paneWidth(int i) const
{
    if (i < 0 || i >= m_panes.size())
        return 0;
    if (m_split) {
        const int at = m_split->indexOf(m_panes.at(i));
        if (at >= 0)
            return m_split->sizes().value(at);
    }
    return m_panes.at(i)->frameWidth();
}
