#pragma once
// The document window's commands for personalised designs and person
// records: the merge-tag boxes of the Personalization menu, the contact
// picker, and the record forms that make and edit record pages.
#include <QObject>
#include <QPointer>
#include <QString>

#include "window/mail/ContactViewController.h"

#include <functional>
#include <vector>

class RecordFormView;
class JobWindow;

class RecordCommands : public QObject
{
    Q_OBJECT
public:
    // What the window lends of itself.
    struct Hooks
    {
        // Runs an insertion with the canvas's visible corner handed over.
        std::function<void(const std::function<void()> &)> insert;
        // Lists the site again and reads the page `fileName`.
        std::function<bool(const QString &)> openAddedPage;
        // Saves the open page before a form shows.
        std::function<void()> saveOpenPage;
    };
    struct Command
    {
        QString title;
        QString selector;
        std::function<void()> perform;
        std::function<bool()> isEnabled;
    };

    RecordCommands(JobWindow *window, Hooks hooks);
    ~RecordCommands() override;
    std::vector<Command> commands();

    // The application's one contact picker, kept between showings; it shows
    // the ticks it last had in the window it is opened for.
    static ContactViewController *contactViewController();
    // Ends the picker with the application: closed, it belongs to no window.
    static void discardContactList();
    void launchContactList();
    void showAddNewHumanPatientWindow();
    void showAddNewPatientWindow();
    // The open record's form; the base template page is refused.
    void showUpdateRecordWindow(bool veterinary);
    void updateCurrentPageTitle();

private:
    using SaveRecord = void (RecordCommands::*)(RecordFormView *form, QWidget *container);
    // A record's form, held by the page's document: the person editions' sheet
    // or the veterinary popover. `fill` gives it its values; Save runs `save`.
    void openPersonRecordSheet(const std::function<void(RecordFormView *)> &fill, SaveRecord save);
    void openPetRecordPopover(const std::function<void(RecordFormView *)> &fill, SaveRecord save);
    void prepareNewRecordForm(RecordFormView *form);
    void saveNewRecord(RecordFormView *form, QWidget *container);
    void saveUpdatedRecord(RecordFormView *form, QWidget *container);

    // Keeps the picker's ticks with the window it answers, as it closes or
    // turns to another window.
    static void keepTicksOfAnsweringWindow(const ContactViewController &picker);

    JobWindow *m_window;
    Hooks m_hooks;
    QList<ContactViewController::PersonTicks> m_pickerTicks;
    bool m_pickerShown = false;
};
