/*
 * Builds the dialog that gives an e-mail a last look before it goes out: read-only text on top,
 * warnings below it and the buttons at the bottom. The caller fills the text and connects the
 * buttons through the accessors, as none is connected here. The warning label and the Move to BCC
 * button stay hidden until setWarnings asks for them.
 */
#include "window/mail/ReviewMailDataWindowController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReviewMailDataWindowController::ReviewMailDataWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReviewMailDataWindowController"));
    setWindowTitle(StringTables::localized(QStringLiteral("Review E-mail")));
    auto *layout = new QVBoxLayout(this);
    m_text = makeNamed<QPlainTextEdit>(QStringLiteral("reviewTextView"), this);
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    m_warning = makeNamed<QLabel>(QStringLiteral("reviewWarningLabel"), this);
    m_warning->setWordWrap(true);
    // Plain text keeps a character such as < in a warning from being read as markup.
    m_warning->setTextFormat(Qt::PlainText);
    m_warning->setStyleSheet(QStringLiteral("QLabel { color: #8a1c00; font-weight: bold; }"));
    m_warning->hide();
    layout->addWidget(m_warning);
    auto *row = new QHBoxLayout;
    m_moveToBcc = makeNamed<QPushButton>(QStringLiteral("moveToBccButton"),
                                         StringTables::localized(QStringLiteral("Move List Addresses to BCC")), this);
    // Otherwise this button would take the default role from Send while it has the focus.
    m_moveToBcc->setAutoDefault(false);
    m_moveToBcc->hide();
    row->addWidget(m_moveToBcc);
    row->addStretch();
    m_cancel = makeNamed<QPushButton>(QStringLiteral("cancelButton"),
                                      StringTables::localized(QStringLiteral("Cancel")), this);
    m_send = makeNamed<QPushButton>(QStringLiteral("sendButton"),
                                    StringTables::localized(QStringLiteral("Send")), this);
    m_send->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_send);
    layout->addLayout(row);
    resize(520, 420);
}

// Each call replaces the earlier warnings; an empty list hides the label, and the button follows
// its own flag.
void ReviewMailDataWindowController::setWarnings(const QStringList &warnings, bool offerMoveToBcc)
{
    m_warning->setText(warnings.join(QStringLiteral("\n\n")));
    m_warning->setVisible(!warnings.isEmpty());
    m_moveToBcc->setVisible(offerMoveToBcc);
}
