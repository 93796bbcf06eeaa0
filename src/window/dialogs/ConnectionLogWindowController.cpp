#include "window/dialogs/ConnectionLogWindowController.h"

#include "platform/Alert.h"
#include "platform/Pasteboard.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ConnectionLogWindowController::ConnectionLogWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ConnectionLogWindowController"));
    setWindowTitle(QStringLiteral("Connection log"));
    m_textView = makeNamed<QPlainTextEdit>(QStringLiteral("textView"), this);
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth); // long lines wrap at the window's width
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_button = makeNamed<QPushButton>(QStringLiteral("button"), QStringLiteral("Copy to Clipboard"), this);
    connect(m_button, &QPushButton::clicked, this, &ConnectionLogWindowController::grabConnectionLog);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textView);
    layout->addLayout(buttons);
    resize(560, 420);
}

void ConnectionLogWindowController::showConnectionLog(const QString &log)
{
    m_textView->setPlainText(log);
    show();
    raise();
    activateWindow();
}

void ConnectionLogWindowController::grabConnectionLog()
{
    Pasteboard &board = Pasteboard::general();
    board.declareTypes({Pasteboard::StringType});
    board.setString(m_textView->toPlainText());
    Alert::inform(QStringLiteral("Copied to Clipboard"), QString(), {QStringLiteral("OK")});
}
