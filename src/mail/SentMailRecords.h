#pragma once
// Who a page's mail has reached, kept in a file of the user's own (private
// to them) from one send to the next and across quits and crashes, so a
// mail that reached some of its recipients goes again only to the others.
// A mail is its page, its subject and its body: a new subject or a changed
// page is a new mail. A mail that has reached everyone is forgotten.
//
// Each query reads the file again: the record is the file, never a copy
// that a second process or a restart would not see.
#include <QString>
#include <QStringList>

#include <optional>

struct MailSendOutcome;

struct SentMailRecord
{
    QStringList delivered;   // the server confirmed the mail for them
    QStringList unconfirmed; // the whole mail went, the confirmation did not come (or the send never ended)
};

// What the next send of a mail with a record goes to.
struct SentMailPlan
{
    QStringList notSent; // the envelope's addresses the mail has not reached
    QStringList unsure;  // those it may have reached: asked about first
};

class SentMailRecords
{
public:
    // $XDG_DATA_HOME/zib/sent-mail.json
    static QString defaultPath();
    explicit SentMailRecords(const QString &path = defaultPath());
    QString path() const { return m_path; }

    // The mail of `page` with `subject` and a body whose bytes hash to `bodyDigest`.
    static QString mailKey(const QString &page, const QString &subject, const QByteArray &bodyDigest);

    std::optional<SentMailRecord> record(const QString &key) const;
    // Stores the record (its folder and file readable by the user alone);
    // false with `error` when the file cannot be written.
    bool store(const QString &key, const SentMailRecord &record, QString *error = nullptr);
    bool forget(const QString &key, QString *error = nullptr);

    // The record after a send to part of `envelope` that ended with `outcome`.
    static SentMailRecord merged(const SentMailRecord &before, const MailSendOutcome &outcome);
    // Whether the record leaves nobody of `envelope` unreached or unsure.
    static bool reachesEveryone(const SentMailRecord &record, const QStringList &envelope);
    static SentMailPlan plan(const SentMailRecord &record, const QStringList &envelope);

private:
    QString m_path;
};
