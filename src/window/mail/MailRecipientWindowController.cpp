/*
 * Moves the recipients between the form's widgets and the user defaults, where the MailKeys
 * entries hold the current subject and lists. The text areas are the working copy: saveAsDefault()
 * writes them out and refreshRecipientList() reads the three lists back. Saving a mailing list
 * ends in the same write, then posts a notification and shows a popover by the button. The picker
 * and the popover sit in guarded pointers, so each reads as null once its object is gone. Send and
 * Cancel are offered through accessors; this class connects nothing to their clicks.
 */
#include "window/mail/MailRecipientWindowController.h"

#include "edition/EditionSettings.h"
#include "mail/MailSettings.h"
#include "mail/SavedMailingLists.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "widgets/NamedWidget.h"
#include "window/mail/MailListWindowController.h"
#include "window/mail/PopOverViewController.h"
#include "window/mail/SavedMailingListWindowController.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tab moves on to the next field instead of being typed into the list, and the height cap of 70
// lets several such views stack in one sheet.
QPlainTextEdit *listView(QWidget *parent, const char *name)
{
    auto *v = new QPlainTextEdit(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setTabChangesFocus(true);
    v->setMaximumHeight(70);
    return v;
}

} // namespace

MailRecipientWindowController::MailRecipientWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailRecipientWindowController"));
    setWindowTitle(localized("Recipients"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_to = listView(this, "toFieldTextView");
    m_cc = listView(this, "ccFieldTextView");
    m_bcc = listView(this, "bccFieldTextView");
    m_subject = makeNamed<QLineEdit>(QStringLiteral("mailSubjectTextField"), this);
    form->addRow(localized("To:"), m_to);
    form->addRow(localized("CC:"), m_cc);
    form->addRow(localized("BCC:"), m_bcc);
    form->addRow(localized("Subject:"), m_subject);
    layout->addLayout(form);
    auto *listRow = new QHBoxLayout;
    m_contacts = makeNamed<QPushButton>(QStringLiteral("mailingListDrawerButton"), localized("Address Book..."), this);
    m_savedLists = makeNamed<QPushButton>(QStringLiteral("savedMailingListDrawerButton"),
                                          localized("Mailing Lists..."), this);
    m_saveList = makeNamed<QPushButton>(QStringLiteral("saveMailingListButton"),
                                        localized("Save as Mailing List"), this);
    m_saveAsDefault = makeNamed<QPushButton>(QStringLiteral("saveAsDefaultButton"), localized("Save"), this);
    listRow->addWidget(m_contacts);
    listRow->addWidget(m_savedLists);
    listRow->addStretch();
    listRow->addWidget(m_saveList);
    listRow->addWidget(m_saveAsDefault);
    layout->addLayout(listRow);
    // The image-map editions carry text around the picture.
    if (!EditionSettings::shared().responsiveMode) {
        // In responsive mode this block is skipped and the header, footer and tooltip pointers
        // keep their null initial value, so users of those accessors must check them.
        auto *box = makeNamed<QGroupBox>(QStringLiteral("optionalTextContent"),
                                         localized("Optional Text Content"), this);
        auto *boxForm = new QFormLayout(box);
        m_header = listView(box, "headerTextView");
        m_footer = listView(box, "footerTextView");
        m_tooltip = listView(box, "tooltipTextView");
        boxForm->addRow(localized("Header:"), m_header);
        boxForm->addRow(localized("Footer:"), m_footer);
        boxForm->addRow(localized("Image Tooltip:"), m_tooltip);
        layout->addWidget(box);
    }
    // Made in both modes and merely hidden in responsive mode, so its accessor gives a valid label
    // either way, unlike the three optional text views.
    m_storageOption = makeNamed<QLabel>(QStringLiteral("mailStorageOptionTextField"), this);
    m_storageOption->setVisible(!EditionSettings::shared().responsiveMode);
    layout->addWidget(m_storageOption);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cancelButton = makeNamed<QPushButton>(QStringLiteral("cancelButton"), localized("Cancel"), this);
    m_send = makeNamed<QPushButton>(QStringLiteral("sendMailButton"), localized("Send"), this);
    // Return in the subject line clicks Send, while in the list views it starts a new line.
    m_send->setDefault(true);
    row->addWidget(m_cancelButton);
    row->addWidget(m_send);
    layout->addLayout(row);
    resize(560, 520);

    // Editing a list takes "Saved!" back to "Save". textChanged also fires for setPlainText(), so
    // a list replaced by refreshRecipientList() resets the label too.
    for (QPlainTextEdit *v : {m_to, m_cc, m_bcc})
        connect(v, &QPlainTextEdit::textChanged, this, [this] { m_saveAsDefault->setText(localized("Save")); });
    connect(m_saveAsDefault, &QPushButton::clicked, this, &MailRecipientWindowController::saveAsDefaultSettings);
    connect(m_saveList, &QPushButton::clicked, this, &MailRecipientWindowController::saveMailingList);
    connect(m_savedLists, &QPushButton::clicked, this, &MailRecipientWindowController::toggleSavedMailingListDrawer);
    connect(m_contacts, &QPushButton::clicked, this, &MailRecipientWindowController::toggleMailingListDrawer);
    // Only a sheet on screen stores what it shows: a closed sheet of another
    // document would otherwise put its older lists over the ones being edited.
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("grabCurrentListAsShown"), this,
                                                    [this](const NotificationCenter::Notification &) {
                                                        if (isVisible())
                                                            saveAsDefault();
                                                    });
}

MailRecipientWindowController::~MailRecipientWindowController()
{
    // The registered lambda captures this, so the registration must not outlive the object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Writes the text exactly as typed, neither trimmed nor parsed, and an empty field replaces the
// earlier value with an empty string. The notification, the Save button and saveMailingList()
// share this one write.
void MailRecipientWindowController::saveAsDefault()
{
    UserDefaults &d = UserDefaults::standard();
    d.setString(m_subject->text(), MailKeys::mailSubject);
    d.setString(m_to->toPlainText(), MailKeys::toList);
    d.setString(m_cc->toPlainText(), MailKeys::ccList);
    d.setString(m_bcc->toPlainText(), MailKeys::bccList);
}

void MailRecipientWindowController::saveAsDefaultSettings()
{
    saveAsDefault();
    m_saveAsDefault->setText(localized("Saved!"));
    Alert::inform(localized("Settings Saved"),
                  localized("This information has been saved as the default values for the mail information screen.  "
                            "You may update these values at any time and re-save to modify the default values."),
                  {localized("OK")});
}

void MailRecipientWindowController::refreshRecipientList()
{
    UserDefaults &d = UserDefaults::standard();
    const std::pair<QPlainTextEdit *, QString> rows[] = {
        {m_to, MailKeys::toList}, {m_cc, MailKeys::ccList}, {m_bcc, MailKeys::bccList}};
    // A key without a value leaves its view alone. Equal text is not set again, because
    // setPlainText() would drop the undo history, move the cursor and, through textChanged, turn
    // "Saved!" back to "Save".
    for (const auto &[view, key] : rows)
        if (d.objectForKey(key).isValid() && view->toPlainText() != d.stringForKey(key))
            view->setPlainText(d.stringForKey(key));
}

void MailRecipientWindowController::saveMailingList()
{
    SavedMailingList list{m_to->toPlainText(), m_cc->toPlainText(), m_bcc->toPlainText(),
                          SavedMailingLists::proposedTitle()};
    // The append comes first, so a failure leaves the defaults, the button label and the popover
    // as they were and posts no notification.
    if (!SavedMailingLists::append(UserDefaults::standard(), list)) {
        Alert::run(localized("Mailing list not saved"), localized("The settings file could not be written."),
                   {localized("OK")});
        return;
    }
    // The defaults are written before the post, so an observer that reads them finds the lists
    // just saved.
    saveAsDefault();
    NotificationCenter::defaultCenter().post(QStringLiteral("mailingListUpdatedMail"), this);
    m_saveAsDefault->setText(localized("Saved!"));
    // The confirmation beside the save button: the title the list got.
    delete m_popover;
    // The sheet owns the new popover as its parent. The previous one was deleted just before, so
    // at most one exists even when the button is clicked again within its display time.
    m_popover = new PopOverViewController(this);
    m_popover->mailingListTitleTextField()->setText(list.title);
    // The label must exist before showRelativeTo(), which fits it over the button once the layout
    // has run.
    m_popover->addSavedLabel();
    m_popover->showRelativeTo(m_saveAsDefault);
}

// Null until a mailing list has been saved. The next successful save deletes the object returned
// here, so callers should not keep the pointer.
PopOverViewController *MailRecipientWindowController::popOverViewController() const
{
    return m_popover.data();
}

void MailRecipientWindowController::toggleSavedMailingListDrawer()
{
    SavedMailingListWindowController::showSavedLists(this);
}

// Shows and raises the picker but does not hide it when it is already open. The To text is passed
// only when the picker is made; later clicks bring up the same picker without handing over what
// was typed since.
void MailRecipientWindowController::toggleMailingListDrawer()
{
    if (!m_picker) {
        // A large book is read while the book is made, under its progress
        // window; a second click meanwhile leaves that one to come up.
        if (m_makingPicker)
            return;
        // m_picker is still null while the constructor runs, so a click handled during that time
        // would build a second picker without this flag.
        m_makingPicker = true;
        auto *picker = new MailListWindowController(m_to->toPlainText(), this);
        m_makingPicker = false;
        m_picker = picker;
    }
    m_picker->show();
    m_picker->raise();
}

MailListWindowController *MailRecipientWindowController::mailListWindowController() const
{
    return m_picker;
}
