#include "mail/MailSendJob.h"

MailSendRequest MailSendRequest::fromSettings(const QString &htmlPath, const QString &subject,
                                              const RecipientLists &lists)
{
    MailSendRequest r;
    r.account = MailSettings::load();
    r.htmlPath = htmlPath;
    r.subject = subject;
    r.lists = lists;
    return r;
}

MailSendJob::MailSendJob(QObject *parent) : QObject(parent) {}
MailSendJob::~MailSendJob() = default;

bool MailSendJob::start(const MailSendRequest &)
{
    return false;
}

void MailSendJob::cancel() {}

bool MailSendJob::sendNow(const MailSendRequest &, QString *log, std::atomic<bool> *)
{
    if (log)
        *log = QStringLiteral("Sending e-mail is not available in this build.\n");
    return false;
}

void MailSendJob::end(bool success, const QString &log, bool cancelled)
{
    m_success = success;
    m_log = log;
    m_cancelled = cancelled;
    m_running = false;
    Q_EMIT finished(success, log);
}
