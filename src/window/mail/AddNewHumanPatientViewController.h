#pragma once
// The record sheet of patients and students (new record or open record),
// and the pet record form shown in the window's shared popover.
#include <QDialog>
#include <QWidget>

#include "window/mail/RecordFormView.h"

class QPushButton;

class AddNewHumanPatientViewController : public QDialog
{
    Q_OBJECT
public:
    explicit AddNewHumanPatientViewController(QWidget *parent = nullptr);
    RecordFormView *form() const { return m_form; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    RecordFormView *m_form;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

class AddNewPatientViewController : public QWidget
{
    Q_OBJECT
public:
    explicit AddNewPatientViewController(QWidget *parent = nullptr);
    RecordFormView *form() const { return m_form; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    RecordFormView *m_form;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
