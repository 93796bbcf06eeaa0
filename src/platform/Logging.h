#pragma once
#include <QByteArray>
#include <QLoggingCategory>

// Logging categories of the subsystems. Messages go to the system log
// (journald/syslog when Qt was built with it) and to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcEdition)
Q_DECLARE_LOGGING_CATEGORY(lcModel)
Q_DECLARE_LOGGING_CATEGORY(lcHtmlGen)
Q_DECLARE_LOGGING_CATEGORY(lcPageFile)
Q_DECLARE_LOGGING_CATEGORY(lcSite)
Q_DECLARE_LOGGING_CATEGORY(lcPublish)
Q_DECLARE_LOGGING_CATEGORY(lcMail)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
Q_DECLARE_LOGGING_CATEGORY(lcShop)

class Logging
{
public:
    // Installs the message handler that forwards to syslog as well as stderr.
    static void installSystemLog(const QString &identity);

private:
    static void systemLogHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // The handler Qt had before installSystemLog, which messages go on to;
    // Qt keeps one handler for the process, as syslog keeps one identity.
    static QtMessageHandler s_previous;
    // The name openlog keeps a pointer to; set by installSystemLog.
    static QByteArray s_ident;
};
