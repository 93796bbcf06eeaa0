/*
 * Shows one piece of generated code in a read-only, fixed-width text view with a copy button below
 * it. The text view holds the only copy of the text: setCode writes to it and code() reads it
 * back. A click on the button only emits grabCodeRequested, so the copying is left to the
 * receiver.
 */
#include "window/SourceCodeWindowController.h"

#include "platform/StringTables.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SourceCodeWindowController::SourceCodeWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SourceCodeView"));
    // Code: no substitutions, no spelling, lines wrap at the view's width.
    m_textView = new QPlainTextEdit(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_grabCodeButton = new QPushButton(StringTables::localized(QStringLiteral("Copy to Clipboard")), this);
    m_grabCodeButton->setObjectName(QStringLiteral("grabCodeButton"));
    connect(m_grabCodeButton, &QPushButton::clicked, this, &SourceCodeWindowController::grabCodeRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_grabCodeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textView, 1);
    layout->addLayout(buttons);
    resize(720, 560);
}

QString SourceCodeWindowController::emptyCodeText()
{
    return StringTables::localized(QStringLiteral("Oops, no source code generated, please request again"));
}

void SourceCodeWindowController::setCode(const QString &code)
{
    m_textView->setPlainText(code);
    // The test reads the view, not the argument, so the message also stands in when nothing of the
    // code arrives there. After that code() returns the message, not an empty string.
    if (m_textView->toPlainText().isEmpty())
        m_textView->setPlainText(emptyCodeText());
}

QString SourceCodeWindowController::code() const
{
    return m_textView->toPlainText();
}
