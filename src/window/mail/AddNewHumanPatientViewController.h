#pragma once
// The record sheet of patients and students (new record or open record),
// and the pet record form shown in the window's shared popover.
#include <QDialog>
#include <QWidget>

#include "window/mail/RecordFormView.h"

#include "window/dialogs/SheetButtons.h"

#include <QVBoxLayout>

class QPushButton;

// A record form of one kind over its Cancel and Save row, in a sheet or a
// plain widget.
template <class Base>
class RecordFormHolder : public Base
{
public:
    RecordFormView *form() const { return m_form; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    RecordFormHolder(RecordFormView::Kind kind, const QString &objectName, QWidget *parent) : Base(parent)
    {
        this->setObjectName(objectName);
        m_form = new RecordFormView(kind, this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_form);
        layout->addLayout(sheetbuttons::cancelAndConfirmRow(this, m_cancel, m_save,
                                                            StringTables::localized(QStringLiteral("Save")),
                                                            QStringLiteral("saveButton")));
    }

private:
    RecordFormView *m_form;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

class AddNewHumanPatientViewController : public RecordFormHolder<QDialog>
{
    Q_OBJECT
public:
    explicit AddNewHumanPatientViewController(QWidget *parent = nullptr);
};

class AddNewPatientViewController : public RecordFormHolder<QWidget>
{
    Q_OBJECT
public:
    explicit AddNewPatientViewController(QWidget *parent = nullptr);
};
