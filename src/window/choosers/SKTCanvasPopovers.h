#pragma once
// The canvas's one popover: the link, tooltip and layer-index editors. Each
// opening makes fresh controls filled from what menu validation preset;
// opening one closes the one shown. Saving writes through the canvas editor.
#include "window/choosers/HyperLinkViewController.h"
#include "window/choosers/LayerArrangementViewController.h"
#include "window/choosers/TooltipViewController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;
class SKTCanvasEditor;
class SKTGraphicView;
struct SKTCanvasTargets;

class SKTCanvasPopovers : public QObject
{
    Q_OBJECT
public:
    SKTCanvasPopovers(SKTCanvasEditor *editor, SKTGraphicView *view, QObject *parent = nullptr);

    // The publish file names of the open website's pages, in tile order;
    // the website window installs it, none means a single page.
    void setSitePages(std::function<QStringList()> pages) { m_sitePages = std::move(pages); }

    void applyLinkPopOver();
    // The link popover for the remembered slideshow's current slide.
    void linkSlide();
    void updateHyperLink();
    void saveLink();
    void applyTooltip();
    void saveTooltip();
    void applyLayerIndex();
    void saveLayerIndex();

    CanvasPopover *zibPopOver() const { return m_zibPopOver; }
    HyperLinkViewController *hyperLinkViewController() const { return m_hyperLink; }
    TooltipViewController *tooltipViewController() const { return m_tooltip; }
    LayerArrangementViewController *layerArrangementViewController() const { return m_layer; }

    static QString pageChooserTitle();

private:
    void showPopover(CanvasPopover *popover, const QRect &anchor);
    // The tooltip and layer-index popovers: one line of text, filled from
    // what validation found and saved through the editor.
    template <class Popover>
    void applyLinePopover(QPointer<Popover> &kept, QLineEdit *Popover::*field, QString SKTCanvasTargets::*existing,
                          void (SKTCanvasPopovers::*save)());
    template <class Popover>
    void saveLinePopover(const QPointer<Popover> &kept, QLineEdit *Popover::*field,
                         void (SKTCanvasEditor::*store)(const QString &));

    SKTCanvasEditor *m_editor;
    SKTGraphicView *m_view;
    std::function<QStringList()> m_sitePages;
    QPointer<CanvasPopover> m_zibPopOver;
    QPointer<HyperLinkViewController> m_hyperLink;
    QPointer<TooltipViewController> m_tooltip;
    QPointer<LayerArrangementViewController> m_layer;
};
