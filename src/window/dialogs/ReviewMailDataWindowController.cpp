#include "window/dialogs/ReviewMailDataWindowController.h"

#include "platform/StringTables.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReviewMailDataWindowController::ReviewMailDataWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReviewMailDataWindowController"));
    setWindowTitle(StringTables::localized(QStringLiteral("Review E-mail")));
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("reviewTextView"));
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_cancel = new QPushButton(StringTables::localized(QStringLiteral("Cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_send = new QPushButton(StringTables::localized(QStringLiteral("Send")), this);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_send);
    layout->addLayout(row);
    resize(520, 420);
}
