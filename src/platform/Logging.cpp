/*
 * Defines the logging categories and passes each Qt message to syslog, then to the handler
 * installed before, or to standard error if there was none. The identity is set and the log opened
 * before the handler goes in, because messages can arrive from then on.
 */
#include "platform/Logging.h"
#include <QByteArray>
#include <cstdio>
#include <syslog.h>

Q_LOGGING_CATEGORY(lcPlatform, "zib.platform")
Q_LOGGING_CATEGORY(lcEdition, "zib.edition")
Q_LOGGING_CATEGORY(lcModel, "zib.model")
Q_LOGGING_CATEGORY(lcHtmlGen, "zib.htmlgen")
Q_LOGGING_CATEGORY(lcPageFile, "zib.pagefile")
Q_LOGGING_CATEGORY(lcSite, "zib.site")
Q_LOGGING_CATEGORY(lcPublish, "zib.publish")
Q_LOGGING_CATEGORY(lcMail, "zib.mail")
Q_LOGGING_CATEGORY(lcPrint, "zib.print")
Q_LOGGING_CATEGORY(lcShop, "zib.shop")

QtMessageHandler Logging::s_previous = nullptr;
QByteArray Logging::s_ident;

void Logging::systemLogHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    int priority = LOG_INFO;
    switch (type) {
    case QtDebugMsg: priority = LOG_DEBUG; break;
    case QtInfoMsg: priority = LOG_INFO; break;
    case QtWarningMsg: priority = LOG_WARNING; break;
    case QtCriticalMsg: priority = LOG_ERR; break;
    case QtFatalMsg: priority = LOG_CRIT; break;
    }
    const QByteArray text = message.toUtf8();
    // The message is an argument, not the format, so a "%" in it is logged as it stands.
    syslog(priority, "%s: %s", context.category ? context.category : "default", text.constData());
    if (s_previous)
        s_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", text.constData());
}

void Logging::installSystemLog(const QString &identity)
{
    s_ident = identity.toUtf8();
    openlog(s_ident.constData(), LOG_PID, LOG_USER);
    // To be called once: a second call would store systemLogHandler as its own predecessor, and it
    // would call itself without end.
    s_previous = qInstallMessageHandler(systemLogHandler);
}
