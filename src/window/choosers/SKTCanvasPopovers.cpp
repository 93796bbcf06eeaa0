/*
 * Opens the link, tooltip and layer-index editors over the canvas and writes their fields back
 * through the canvas editor. An opening reads the selection and the editor's shared targets, fills
 * a new popover, connects its save button and places it by the graphic or the last touch. A save
 * cleans the text, stores it and closes the popover. Guarded pointers remember the shown popover
 * and the latest of each kind, so a save or page choice after its popover has been deleted does
 * nothing.
 */
#include "window/choosers/SKTCanvasPopovers.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTCanvasTargets.h"
#include "canvas/SKTGraphicView.h"
#include "edition/EditionSettings.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "model/SKTText.h"
#include "model/TransformView.h"
#include "model/myTextView.h"
#include "platform/StringTables.h"
#include "window/choosers/HyperLinkViewController.h"
#include "window/choosers/LayerArrangementViewController.h"
#include "window/choosers/TooltipViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Maps a stored link option to its segment. An empty or unknown option falls to segment 0, which
// optionForSegment turns into "_self" on saving.
int optionSegment(const QString &option)
{
    if (option == QLatin1String("_blank"))
        return 1;
    if (option == QLatin1String("_parent"))
        return 2;
    return 0;
}

QString optionForSegment(int segment)
{
    if (segment == 1)
        return QStringLiteral("_blank");
    if (segment == 2)
        return QStringLiteral("_parent");
    return QStringLiteral("_self");
}

void hideAll(std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets)
        w->hide();
}

} // namespace

SKTCanvasPopovers::SKTCanvasPopovers(SKTCanvasEditor *editor, SKTGraphicView *view, QObject *parent)
    : QObject(parent), m_editor(editor), m_view(view)
{
}

QString SKTCanvasPopovers::pageChooserTitle()
{
    return StringTables::localized(QStringLiteral("---- Select a page within the website ----"));
}

void SKTCanvasPopovers::showPopover(CanvasPopover *popover, const QRect &anchor)
{
    // A different popover still open is closed first; the comparison keeps one that is shown again
    // from closing itself.
    if (m_zibPopOver && m_zibPopOver != popover)
        m_zibPopOver->close();
    m_zibPopOver = popover;
    popover->showRelativeTo(m_view, anchor);
}

// Fills the link popover according to the kind of the first selected graphic, hiding the controls
// that do not apply to it. The link itself comes from the targets, while the link option, link
// type and on-click strings come from the graphic or table cell where its branch reads them.
void SKTCanvasPopovers::applyLinkPopOver()
{
    const EditionSettings &edition = EditionSettings::shared();
    SKTCanvasTargets &t = m_editor->targets();
    if (m_zibPopOver)
        m_zibPopOver->close();
    auto *p = new HyperLinkViewController(edition.responsiveMode && !edition.responsiveEmailCode, m_view);
    m_hyperLink = p;
    connect(p->saveLinkButton, &QPushButton::clicked, this, &SKTCanvasPopovers::saveLink);
    p->selectPagePopButton->clear();
    // The activated signal is sent only for a choice by the user, so adding the items and
    // selecting index 0 below does not overwrite the link text.
    connect(p->selectPagePopButton, &QComboBox::activated, this, &SKTCanvasPopovers::updateHyperLink);

    const SKTGraphicList selected = m_editor->selectedGraphics();
    const SKTGraphicPtr first = selected.isEmpty() ? nullptr : selected.first();
    // Puts the on-click strings into the shared targets, from which the text fields are filled
    // further down. Only the type "text" selects segment 0; any other, including an empty one,
    // selects segment 1.
    auto showValues = [&](const QString &type, const QString &option, const QString &show, const QString &hide) {
        t.existingOnClickShowString = show;
        t.existingOnClickHideString = hide;
        p->linkOptionSegmentedControl->setSelectedSegment(optionSegment(option));
        p->linkTypeSegmentedControl->setSelectedSegment(type == QLatin1String("text") ? 0 : 1);
    };
    // With nothing selected, first is null, each cast yields null and the last branch runs.
    if (dynamic_cast<SKTText *>(first.get())) {
        showValues(first->linkType(), first->linkOption(), first->onClickShowString(), first->onClickHideString());
    } else if (auto *table = dynamic_cast<SKTTable *>(first.get())) {
        // The cell that was right-clicked in the table the menu was opened on.
        const myTextViewPtr cell = m_editor->cellUnderLastTouch(*table);
        if (cell)
            showValues(cell->linkType(), cell->linkOption(), cell->onClickShowString(), cell->onClickHideString());
        else
            showValues(QString(), QString(), QString(), QString());
    } else if (dynamic_cast<SKTSlideshow *>(first.get())) {
        // The on-click strings are not read from a slideshow; the fields show what the targets
        // already hold.
        hideAll({p->linkTypeSegmentedControl, p->applyLinkTextLabel, p->linkOptionTextLabel,
                 p->linkOptionSegmentedControl});
    } else if (dynamic_cast<SKTImage *>(first.get())) {
        t.existingOnClickShowString = first->onClickShowString();
        t.existingOnClickHideString = first->onClickHideString();
        p->linkOptionSegmentedControl->setSelectedSegment(optionSegment(first->linkOption()));
        hideAll({p->linkTypeSegmentedControl, p->applyLinkTextLabel, p->onClickShowTextField, p->onClickHideTextField,
                 p->onClickShowTextFieldLabel, p->onClickHideTextFieldLabel, p->onClickFooterTextFieldLabel});
    } else {
        hideAll({p->linkTypeSegmentedControl, p->applyLinkTextLabel});
    }
    p->linkTextbox->setText(t.existingHyperLink.isEmpty() ? QString() : t.existingHyperLink);
    p->onClickShowTextField->setText(t.existingOnClickShowString);
    p->onClickHideTextField->setText(t.existingOnClickHideString);

    const QStringList pages = m_sitePages ? m_sitePages() : QStringList();
    // The title takes index 0, so real pages start at 1; updateHyperLink relies on this to ignore
    // the title.
    p->selectPagePopButton->addItem(pageChooserTitle());
    p->selectPagePopButton->addItems(pages);
    p->selectPagePopButton->setCurrentIndex(0);
    p->selectPagePopButton->setVisible(!pages.isEmpty());
    // This comes after setVisible, so the edition's setting wins even when there are pages.
    if (edition.hidePageChooserInLinkPopover)
        hideAll({p->selectPagePopButton, p->linkTypeSegmentedControl, p->applyLinkTextLabel,
                 p->linkOptionSegmentedControl, p->linkOptionTextLabel});

    // Without a selection the filled popover is never shown; it is deleted once control returns to
    // the event loop.
    if (selected.isEmpty()) {
        p->deleteLater();
        return;
    }
    const QPointF touch = m_editor->lastTouchPoint();
    // The last touch becomes a one by one canvas rectangle, so the popover points at the spot
    // touched and not at the whole graphic.
    showPopover(p, m_view->widgetRectFromCanvas(QRectF(touch, QSizeF(1, 1))));
}

void SKTCanvasPopovers::linkSlide()
{
    const auto show = SKTCanvasTargets::live(m_editor->targets().selectedSlideshow, m_editor->graphics());
    if (!show)
        return;
    // This has to run first: it fills the link box from the targets, and the slide's own link then
    // replaces that text.
    applyLinkPopOver();
    if (!m_hyperLink)
        return;
    const int index = show->currentImageIndex();
    // An index outside the image array gives no slide, and the link box is then emptied.
    const TransformViewPtr slide =
        index >= 0 && index < show->imageArray().size() ? show->imageArray().at(index) : nullptr;
    m_hyperLink->linkTextbox->setText(slide ? slide->link() : QString());
}

void SKTCanvasPopovers::updateHyperLink()
{
    if (!m_hyperLink)
        return;
    QComboBox *chooser = m_hyperLink->selectPagePopButton;
    // Index 0 is the title and -1 means no item; neither may replace the link typed so far.
    if (chooser->currentIndex() <= 0)
        return;
    m_hyperLink->linkTextbox->setText(chooser->currentText());
}

// Collects all the fields before closing, because the controls belong to the popover. The cleaned
// link is also put back into its box, so box and stored value agree. Segment 1 is saved as "shape"
// and any other as "text", the reverse of the mapping used when opening.
void SKTCanvasPopovers::saveLink()
{
    if (!m_hyperLink)
        return;
    HyperLinkViewController *p = m_hyperLink;
    const QString link = SKTCanvasEditor::cleanedLink(p->linkTextbox->text());
    p->linkTextbox->setText(link);
    SKTCanvasEditor::LinkFields fields;
    fields.link = link;
    fields.linkOption = optionForSegment(p->linkOptionSegmentedControl->selectedSegment());
    fields.linkType = p->linkTypeSegmentedControl->selectedSegment() == 1 ? QStringLiteral("shape") : QStringLiteral("text");
    fields.onClickShowString = p->onClickShowTextField->text();
    fields.onClickHideString = p->onClickHideTextField->text();
    m_editor->saveLink(fields);
    p->close();
}

// Shared opening for the one-line editors: the member pointers name the text box to fill, the
// preset string in the targets and the slot that saves. An empty selection returns before anything
// is closed, so a popover already open stays.
template <class Popover>
void SKTCanvasPopovers::applyLinePopover(QPointer<Popover> &kept, QLineEdit *Popover::*field,
                                         QString SKTCanvasTargets::*existing, void (SKTCanvasPopovers::*save)())
{
    const SKTGraphicList selected = m_editor->selectedGraphics();
    if (selected.isEmpty())
        return;
    if (m_zibPopOver)
        m_zibPopOver->close();
    auto *p = new Popover(m_view);
    kept = p;
    (p->*field)->setText(m_editor->targets().*existing);
    connect(p->saveButton, &QPushButton::clicked, this, save);
    showPopover(p, m_view->widgetRectFromCanvas(selected.first()->bounds()));
}

// The counterpart of applyLinePopover: cuts the text to what firstLine returns, shows that in the
// box, stores it through the given editor method and closes. The text is copied out first, so it
// does not depend on the popover.
template <class Popover>
void SKTCanvasPopovers::saveLinePopover(const QPointer<Popover> &kept, QLineEdit *Popover::*field,
                                        void (SKTCanvasEditor::*store)(const QString &))
{
    if (!kept)
        return;
    const QString text = SKTCanvasEditor::firstLine((kept->*field)->text());
    (kept->*field)->setText(text);
    (m_editor->*store)(text);
    kept->close();
}

void SKTCanvasPopovers::applyTooltip()
{
    applyLinePopover(m_tooltip, &TooltipViewController::tooltipTextbox, &SKTCanvasTargets::existingTooltip,
                     &SKTCanvasPopovers::saveTooltip);
}

void SKTCanvasPopovers::saveTooltip()
{
    saveLinePopover(m_tooltip, &TooltipViewController::tooltipTextbox, &SKTCanvasEditor::saveTooltip);
}

void SKTCanvasPopovers::applyLayerIndex()
{
    applyLinePopover(m_layer, &LayerArrangementViewController::zindexTextbox, &SKTCanvasTargets::existingZIndex,
                     &SKTCanvasPopovers::saveLayerIndex);
}

void SKTCanvasPopovers::saveLayerIndex()
{
    saveLinePopover(m_layer, &LayerArrangementViewController::zindexTextbox, &SKTCanvasEditor::saveLayerIndex);
}
