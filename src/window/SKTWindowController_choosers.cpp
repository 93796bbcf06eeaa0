// The shape and text-style chooser sheets, the window's shared popover, the
// record profile popover, and the commands that reach them and the masks.
#include "window/SKTWindowController.h"
#include "window/WindowMasks.h"
#include "window/choosers/MaskChooser.h"
#include "window/WindowPrintStock.h"
#include "window/FormatIconView.h"
#include <QVBoxLayout>
#include "model/BaseTemplate.h"

#include "canvas/SKTGraphicView.h"
#include "canvas/SKTZoomingScrollView.h"
#include "edition/EditionFamily.h"
#include "edition/EditionSettings.h"
#include "inspector/InspectorBinder.h"
#include "inspector/InspectorControls.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "widgets/CanvasPopover.h"
#include "widgets/PopoverPlace.h"
#include "window/ChooserState.h"
#include "window/mail/MailCommands.h"
#include "window/mail/RecordCommands.h"
#include "window/SiteWindowState.h"
#include "window/choosers/FloatWindowController.h"
#include "window/choosers/ProfileViewController.h"
#include "window/choosers/ShapeChooser.h"
#include "window/choosers/TextStyleChooser.h"

#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// Runs `handler` whenever the watched widget changes size.
class ResizeWatch : public QObject
{
public:
    // The watched widget is also this object's parent, so the filter is destroyed with the widget
    // and callers need not keep the pointer. The handler must not use anything that dies before
    // the widget does.
    ResizeWatch(QObject *watched, std::function<void()> handler) : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs ahead of the widget's own handling of the event, but Qt has already
        // stored the new size, so the handler can read the current geometry.
        if (event->type() == QEvent::Resize)
            m_handler();
        // Returning false passes the event on; true would swallow the resize and the widget would
        // never lay itself out.
        return false;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

// Finds the state by object name among the window's direct children and creates it on first use,
// which is why const getters can call it and why the const_cast is needed. The static_cast trusts
// the name alone, so no other child may be called "chooserState".
SKTWindowController::ChooserState &SKTWindowController::chooserState() const
{
    static const QString name = QStringLiteral("chooserState");
    for (QObject *child : children())
        if (child->objectName() == name)
            return *static_cast<ChooserState *>(child);
    auto *state = new ChooserState(const_cast<SKTWindowController *>(this));
    state->setObjectName(name);
    return *state;
}

// Meant to run once per window: a second call would add the menu items, observers and resize
// watches again. The menu bar, scroll view and document must exist by then, while the inspector
// pointers may be null and are tested.
void SKTWindowController::installChooserCommands()
{
    chooserState().profileViewController = new ProfileViewController(this);
    chooserState().profileViewController->hide();
    connect(chooserState().profileViewController->closeButton, &QPushButton::clicked, this, &SKTWindowController::hideProfilePopover);

    QMenu *insertMenu = nullptr;
    QMenu *viewMenu = nullptr;
    for (QAction *a : menuBar()->actions()) {
        if (!a->menu())
            continue;
        // Menus are recognised by their translated title, so this must use the same string key as
        // the code that built the menu bar. If no title matches, the pointer stays null and that
        // menu's items are skipped.
        if (a->menu()->title() == localized("Insert"))
            insertMenu = a->menu();
        else if (a->menu()->title() == localized("View"))
            viewMenu = a->menu();
    }
    // Both tests read the settings each time they are called, so an item follows later changes to
    // the lists instead of the state at install time.
    auto hasShapes = [this] { return !m_detached && !EditionSettings::shared().defaultShapes.isEmpty(); };
    auto hasTextStyles = [this] { return !m_detached && !EditionSettings::shared().defaultTextViews.isEmpty(); };
    if (insertMenu) {
        insertMenu->addSeparator();
        addMenuItems(insertMenu, {
            {localized("Shapes…"), {}, [this] { showShapePopOver(); }, hasShapes, QStringLiteral("showShapePopOver:")},
            {localized("Text Styles…"), {}, [this] { showTextViewPopOver(); }, hasTextStyles,
             QStringLiteral("showTextViewPopOver:")},
        });
    }
    if (viewMenu) {
        viewMenu->addSeparator();
        addMenuItems(viewMenu, {
            {localized("Record Profile"), {}, [this] { showProfilePopOver(); }, [this] { return !m_detached; },
             QStringLiteral("showProfilePopOver:")},
        });
    }

    // Merge tags, the contact picker and person records: commands of no
    // window menu, which the main menu places.
    auto *records = new RecordCommands(this, {[this](const std::function<void()> &op) { insert(op); },
                                              [this](const QString &fileName) { return openAddedPage(fileName); },
                                              [this] { siteState().opener.askPageToSaveItself(false); }});
    std::vector<MenuItem> recordItems;
    for (const RecordCommands::Command &c : records->commands())
        recordItems.push_back({c.title, {}, c.perform, c.isEnabled, c.selector});
    auto *holder = new QMenu(this);
    holder->setObjectName(QStringLiteral("recordCommandsHolder"));
    // Building the items through a menu gives these commands the same title, handler, enabled test
    // and selector as ordinary menu items.
    addMenuItems(holder, recordItems);
    // QMenu::removeAction takes an action out of the menu without deleting it, so the commands
    // stay usable elsewhere. The loop walks the list returned by value, so removing entries does
    // not disturb it.
    for (QAction *a : holder->actions())
        holder->removeAction(a);

    // The e-mail commands, placed by the main menu and the e-mail toolbars.
    auto *mail = new MailCommands(this);
    std::vector<MenuItem> mailItems;
    for (const MailCommands::Command &c : mail->commands())
        mailItems.push_back({c.title, {}, c.perform, c.isEnabled, c.selector});
    auto *mailHolder = new QMenu(this);
    mailHolder->setObjectName(QStringLiteral("mailCommandsHolder"));
    addMenuItems(mailHolder, mailItems);
    for (QAction *a : mailHolder->actions())
        mailHolder->removeAction(a);
    // In the image-map editions View › "Source Code" shows the e-mail's
    // code: the window's own item takes that command, so it shows once.
    if (MailCommands::isImageMapEdition()) {
        if (QAction *source = action(localized("Source Code"))) {
            // Drops the connections whose receiver is this window. Without this, one click would
            // run both the old handler and the mail command.
            disconnect(source, &QAction::triggered, this, nullptr);
            source->setProperty("selector", QStringLiteral("showMailSourceCode:"));
            connect(source, &QAction::triggered, mail, &MailCommands::showMailSourceCode);
        }
    }

    // The Format tab's Image Mask section.
    if (m_inspectorControls) {
        if (auto *button = qobject_cast<QAbstractButton *>(m_inspectorControls->control(QStringLiteral("imageMaskButton"))))
            connect(button, &QAbstractButton::clicked, this, &SKTWindowController::selectMaskImage);
    }
    // The mask object is looked up when the control fires, not when the action is registered.
    if (m_inspectorBinder)
        m_inspectorBinder->setAction(QStringLiteral("imageMaskApplyCheckmark"), [this] { m_masks->adjustMaskFilter(); });

    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(QStringLiteral("displayProfilePopover"), this, &SKTWindowController::displayProfilePopover,
                   m_document.get());
    nc.addObserver(QStringLiteral("hideProfilePopover"), this, &SKTWindowController::hideProfilePopover,
                   m_document.get());
    new ResizeWatch(m_scrollView, [this] { resetProfilePopoverPosition(); });
    // The visible area settles after the scroll view: the badge follows it too.
    new ResizeWatch(m_scrollView->viewport(), [this] { resetProfilePopoverPosition(); });
    // Comes last so that the items added above are included in the validation.
    validateActions();
}

// ------------------------------------------------------------ chooser sheets

FloatWindowController *SKTWindowController::floatWindowController() const
{
    return chooserState().floatWindowController.data();
}

// Shared ending for every sheet kept in floatWindowController, whether cancelled, completed by a
// choice or replaced by another. Does nothing when no sheet is open.
void SKTWindowController::cancelFloatWindowControllerSheet()
{
    QPointer<FloatWindowController> sheet = chooserState().floatWindowController;
    // Cleared before done(), so code reached from there already sees no current sheet and a nested
    // call returns without ending it twice.
    chooserState().floatWindowController = nullptr;
    if (sheet) {
        sheet->done(1);
        // done() may itself destroy the sheet, in which case the QPointer has become null.
        // Deletion is deferred because this often runs inside a signal from the sheet's own button
        // or chooser.
        if (sheet)
            sheet->deleteLater();
    }
}

// No result is read after open(): the choice arrives through the chooser's signal in
// addShapeSelected, and Cancel goes to cancelFloatWindowControllerSheet.
void SKTWindowController::selectDefaultShapes()
{
    if (m_detached)
        return;
    // Ends any earlier sheet while the state still points to it; storing the new one first would
    // lose track of the old.
    cancelFloatWindowControllerSheet();
    auto *sheet = new FloatWindowController(this);
    sheet->setWindowTitle(localized("Shapes"));
    auto *chooser = new ShapeChooser(EditionSettings::shared().defaultShapes);
    sheet->setContentView(chooser, ShapeChooser::kSize);
    connect(chooser, &ShapeChooser::chosen, this, &SKTWindowController::addShapeSelected);
    connect(sheet->cancelButton(), &QPushButton::clicked, this, &SKTWindowController::cancelFloatWindowControllerSheet);
    chooserState().floatWindowController = sheet;
    sheet->open();
}

// Follows the same path as selectDefaultShapes and shares its single sheet slot, so opening one
// chooser ends the other. The choice returns through addTextViewSelected.
void SKTWindowController::selectDefaultTextViews()
{
    if (m_detached)
        return;
    cancelFloatWindowControllerSheet();
    auto *sheet = new FloatWindowController(this);
    sheet->setWindowTitle(localized("Text Styles"));
    auto *chooser = new TextStyleChooser(EditionSettings::shared().defaultTextViews);
    sheet->setContentView(chooser, TextStyleChooser::kHeight);
    connect(chooser, &TextStyleChooser::chosen, this, &SKTWindowController::addTextViewSelected);
    connect(sheet->cancelButton(), &QPushButton::clicked, this, &SKTWindowController::cancelFloatWindowControllerSheet);
    chooserState().floatWindowController = sheet;
    sheet->open();
}

void SKTWindowController::addShapeSelected(int tag)
{
    // The sheet ends before the object is inserted.
    cancelFloatWindowControllerSheet();
    // The lambda holds a plain pointer, so the window's inserter must still exist when insert()
    // runs it.
    ObjectInserter *ins = m_inserter.get();
    insert([ins, tag] { ins->addNewShape(tag); });
}

void SKTWindowController::addTextViewSelected(int tag)
{
    cancelFloatWindowControllerSheet();
    ObjectInserter *ins = m_inserter.get();
    insert([ins, tag] { ins->addNewSelectedTextView(tag); });
}

// ------------------------------------------------------------ shared popover

QWidget *SKTWindowController::zibPopOver() const
{
    return chooserState().zibPopOver.data();
}

// Keeps one shared popover at a time. A null argument is ignored and leaves the current popover
// open.
void SKTWindowController::showZibPopOver(QWidget *popover)
{
    if (!popover)
        return;
    // Passing the popover that is already current does not close it; it is only measured, placed
    // and shown again.
    if (chooserState().zibPopOver && chooserState().zibPopOver != popover)
        chooserState().zibPopOver->close();
    chooserState().zibPopOver = popover;
    // A plain widget becomes a popup owned by this window and is deleted on closing. One that is
    // already a window keeps its own flags, parent and deletion policy.
    if (!popover->isWindow()) {
        popover->setParent(this, Qt::Popup);
        popover->setAttribute(Qt::WA_DeleteOnClose);
    }
    PopoverPlace::returnFocusOnClose(popover);
    // The size must be final here, because the position below is worked out from the height.
    popover->adjustSize();
    // Above the lower left corner of the canvas's visible area.
    const QPoint corner = m_scrollView->mapToGlobal(QPoint(0, m_scrollView->height()));
    // With the corner at y 700 and a popover 200 high, the top lands at 500 and the bottom edge
    // meets the corner. The next line then shifts the rectangle if it does not fit the available
    // room.
    const QRect wanted(QPoint(corner.x(), corner.y() - popover->height()), popover->size());
    popover->move(PopoverPlace::keptInside(wanted, PopoverPlace::roomAt(wanted, this)));
    popover->show();
}

// ------------------------------------------------------------ record profile popover

ProfileViewController *SKTWindowController::profileViewController() const
{
    return chooserState().profileViewController.data();
}

QWidget *SKTWindowController::profilePopover() const
{
    return chooserState().profilePopover.data();
}

namespace {
// 10 points left of the right edge of the canvas's visible area, 150 above
// the scroll view's bottom: clear of the scroll bar, which here takes room
// of its own beside the area.
QPoint profileAnchor(const QWidget *scrollView)
{
    int right = scrollView->width();
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(scrollView))
        right = area->viewport()->geometry().right() + 1;
    return QPoint(right - 10, scrollView->height() - 150);
}
} // namespace

// Makes a new popover each time around the one lasting profile view.
void SKTWindowController::showProfilePopOver()
{
    if (m_detached || !chooserState().profileViewController)
        return;
    // Must come first: it takes the profile view back from an open popover before the new one
    // receives it.
    hideProfilePopover();
    chooserState().profileViewController->setGeometry(0, 0, ProfileViewController::kSize, ProfileViewController::kSize);
    auto *popover = new ProfilePopover(chooserState().profileViewController, m_scrollView);
    chooserState().profilePopover = popover;
    popover->setPositioningPoint(profileAnchor(m_scrollView));
    popover->show();
}

// Returns the profile view to the window before closing, since a child left inside would be
// destroyed along with the popover.
void SKTWindowController::hideProfilePopover()
{
    if (!chooserState().profilePopover)
        return;
    // The content stays with the window for the next popover.
    if (chooserState().profileViewController) {
        chooserState().profileViewController->hide();
        chooserState().profileViewController->setGraphicsEffect(nullptr);
        chooserState().profileViewController->setParent(this);
    }
    QWidget *popover = chooserState().profilePopover;
    // Cleared before close(), so a nested call finds no popover and returns at once.
    chooserState().profilePopover = nullptr;
    popover->close();
}

// Called on each resize of the scroll view or its viewport. A hidden or absent popover is skipped,
// as showProfilePopOver works out a fresh anchor anyway.
void SKTWindowController::resetProfilePopoverPosition()
{
    if (auto *popover = qobject_cast<ProfilePopover *>(chooserState().profilePopover.data()); popover && popover->isVisible())
        popover->setPositioningPoint(profileAnchor(m_scrollView));
}

// Shows the popover, then fills its three values from the document's record.
void SKTWindowController::displayProfilePopover()
{
    if (m_detached)
        return;
    showProfilePopOver();
    const QVariantMap &record = m_document->profileDictionary();
    const bool vet = EditionFamily::is(EditionFamily::Family::VetRecords);
    // Both lists must keep three entries, as at(0) to at(2) are read below. They share the chart
    // number and differ in the first two.
    const QStringList fields = vet ? QStringList{QStringLiteral("Pet Name"), QStringLiteral("Pet Breed"),
                                                 QStringLiteral("Pet Chart Number")}
                                   : QStringList{QStringLiteral("Owner First Name"), QStringLiteral("Owner Last Name"),
                                                 QStringLiteral("Pet Chart Number")};
    // A field missing from the record yields an invalid QVariant, which becomes an empty string
    // and so replaces the value of an earlier record.
    if (chooserState().profileViewController)
        chooserState().profileViewController->setValues(record.value(fields.at(0)).toString(), record.value(fields.at(1)).toString(),
                                           record.value(fields.at(2)).toString());
    // On the base template page the popover is taken down again, but the profile view keeps the
    // values just set.
    if (m_document->pageName() == kBaseTemplateName)
        hideProfilePopover();
}

// ------------------------------------------------------------ mask chooser

void SKTWindowController::selectMaskImage()
{
    auto *popover = new CanvasPopover(this);
    popover->setObjectName(QStringLiteral("maskChooserPopover"));
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(4, 4, 4, 4);
    // The layout makes the mask view a child of the popover.
    layout->addWidget(m_masks->setup_image_masks());
    popover->adjustSize();
    // Beside the "Mask Shape" button of this window's Format tab when it
    // shows, else at the canvas's visible corner.
    QWidget *button = m_inspectorControls ? m_inspectorControls->control(QStringLiteral("imageMaskButton")) : nullptr;
    FormatIconView *section = m_sideBarEntries.grabFormatIconView(QStringLiteral("ImageMask"));
    // The button serves as anchor only if it is visible and lies inside the section just fetched.
    if (button && section && button->isVisible() && section->isAncestorOf(button)) {
        // This branch bypasses showZibPopOver, so it has to close the previous popover and record
        // the new one itself.
        if (chooserState().zibPopOver)
            chooserState().zibPopOver->close();
        chooserState().zibPopOver = popover;
        // The strip is one pixel wide at the button's left edge and as high as the button: for a
        // height of 24 it is (0, 0, 1, 24).
        popover->showRelativeTo(button, QRect(0, 0, 1, button->height()));
        return;
    }
    showZibPopOver(popover);
}

// ------------------------------------------------------------ print layout sheet

void SKTWindowController::setupPrintLayoutView()
{
    QWidget *container = m_printStock->makePrintLayoutView();
    cancelFloatWindowControllerSheet();
    auto *sheet = new FloatWindowController(this);
    sheet->setObjectName(QStringLiteral("printLayoutSheet"));
    sheet->setWindowTitle(localized(QStringLiteral("Print Layout")));
    sheet->setContentView(container, 600);
    connect(sheet->cancelButton(), &QPushButton::clicked, this, &SKTWindowController::cancelFloatWindowControllerSheet);
    chooserState().floatWindowController = sheet;
    sheet->open();
    m_printStock->setCurrentTemplateSelectionValue();
}
