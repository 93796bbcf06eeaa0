#pragma once
// The contact picker of personalised designs: people and their postal
// addresses become the merge list of the window that opened it; then
// "Generate" asks that window's document for one copy of the design per
// record.
#include "mail/MergeRecords.h"

#include <QDialog>
#include <QPointer>

class ContactPickerView;
class QPushButton;

class ContactViewController : public QDialog
{
    Q_OBJECT
public:
    explicit ContactViewController(QWidget *parent = nullptr);

    // Builds the merge list from the picks; with nothing picked the list
    // is empty and the sheet stays open.
    void saveSelectedContacts();

    // The ticks of the picker by person, so that they outlive a reload of
    // the book: the card's UID and its ticked addresses' identifiers.
    struct PersonTicks
    {
        QString uid;
        QStringList addressIdentifiers;
        bool operator==(const PersonTicks &) const = default;
    };
    QList<PersonTicks> ticks() const;
    // Shows exactly `ticks`; people no longer in the book are passed over.
    void showTicks(const QList<PersonTicks> &ticks);

    // The window whose document answers the picker's commands: the last one
    // that opened it (null once that window is gone).
    void setAnsweringWindow(QWidget *window) { m_answeringWindow = window; }
    QWidget *answeringWindow() const { return m_answeringWindow; }

    ContactPickerView *peoplePickerView() const { return m_picker; }
    QPushButton *saveContactsButton() const { return m_save; }

Q_SIGNALS:
    // A command for the responder chain ("cancelModalSheet:",
    // "populatePersonalizedDocuments:"), with this picker as sender.
    void commandSent(const QString &selector);
    // The merge list a save built (empty when nothing was picked), before
    // any command of that save.
    void recordsPicked(const QList<MergeRecord> &records);

private:
    ContactPickerView *m_picker;
    QPushButton *m_save;
    QPushButton *m_cancel;
    QPointer<QWidget> m_answeringWindow;
};
