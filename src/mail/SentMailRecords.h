#pragma once
// Who a mail has reached, kept in a file of the user's own (private to
// them) from one send to the next and across quits and crashes, so nobody
// gets a second copy unasked: a mail that reached some of its recipients
// goes again only to the others, one that reached everyone asks before it
// goes again, and an edited mail says who has an earlier version.
//
// A mail version is its subject and its body (without the page's own name or
// place), so a Save As, a rename or a move keeps its record. Versions of one
// mail share a lineage: an edit of a page already mailed with the same
// subject is a later version of that mail.
//
// Each query reads the file again: the record is the file, never a copy
// that a second process or a restart would not see. A file that cannot be
// read is never written over: it is set aside, and the live file notes it,
// so every send that could be in it asks first.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct MailSendOutcome;

struct SentMailRecord
{
    QStringList delivered;   // the server confirmed the mail for them
    QStringList unconfirmed; // the whole mail went, the confirmation did not come (or the send never ended)
    QString subject = {};
    QStringList pages = {};   // every page file the mail was sent from
    QString lineage = {};     // shared by the versions of one mail
    QDateTime updated = {};   // the last change
    QDateTime completed = {}; // when a send last left nobody of its envelope unreached
};

// What the next send of a mail with a record goes to.
struct SentMailPlan
{
    QStringList notSent; // the envelope's addresses the mail has not reached
    QStringList unsure;  // those it may have reached: asked about first
};

// A record file set aside because it could not be read.
struct UnreadableSentMail
{
    QString file;   // where it lies now
    QString reason; // what is wrong with it
    QDateTime found;
};

// What the record knows of a mail about to be sent.
struct SentMailFindings
{
    bool damaged = false; // the live file cannot be read (nothing else below is known)
    QString damage;       // what is wrong with it, in words
    std::optional<SentMailRecord> exact; // this very version
    QString exactKey;                    // its key (the legacy one when found by it)
    // Of earlier versions of the mail: who they went to (delivered or
    // unconfirmed) and when the latest of them was sent.
    QStringList earlier;
    QDateTime earlierWhen;
    QString lineage; // the mail's lineage, when any version is known
    QList<UnreadableSentMail> unreadable; // record files set aside
};

class SentMailRecords
{
public:
    // $XDG_DATA_HOME/zib/sent-mail.json
    static QString defaultPath();
    explicit SentMailRecords(const QString &path = defaultPath());
    QString path() const { return m_path; }

    // The mail of `page` with `subject` and a body whose bytes hash to
    // `bodyDigest`: the key of records kept before versions were known.
    static QString mailKey(const QString &page, const QString &subject, const QByteArray &bodyDigest);
    // The key of a mail version: its subject and its body, wherever its page lies.
    static QString versionKey(const QString &subject, const QByteArray &bodyDigest);
    // The body without what its page's file gives it: the `folders` it lies
    // in, and each of `names` (the page's name, as typed and as its class
    // names spell it) where it names the page: a class or id prefix
    // ("news_text3"), a folder ("news/full.css") or a file ("news.png")
    // of the page, never where it is a word of the text or of another address.
    static QByteArray placelessBody(const QByteArray &body, const QStringList &folders, const QStringList &names);

    // Nullopt when there is none, or when the file cannot be read.
    std::optional<SentMailRecord> record(const QString &key) const;
    // The version of `key` (or of `legacyKey`), and earlier versions: those of
    // its lineage, and those with the same subject sent from `page`.
    SentMailFindings find(const QString &key, const QString &legacyKey, const QString &subject,
                          const QString &page) const;
    // Stores the record (its folder and file readable by the user alone);
    // false with `error` when the file cannot be written, or cannot be read
    // (it is then left as it is).
    bool store(const QString &key, const SentMailRecord &record, QString *error = nullptr);
    bool forget(const QString &key, QString *error = nullptr);
    // Moves an unreadable file aside (under a name of its own, never over
    // another file) and starts the live file anew, noting where it went.
    // `aside` gets the new place. False with `error` when nothing moved.
    bool setAside(const QString &reason, QString *aside, QString *error = nullptr);

    // The record after a send to part of `envelope` that ended with `outcome`.
    static SentMailRecord merged(const SentMailRecord &before, const MailSendOutcome &outcome);
    // The record while a send is under way: `before` it began, the server
    // has taken the messages for `delivered` (of this send), and the message
    // for `underWay` is going (empty between messages). Those of the send
    // not yet reached are not in it.
    static SentMailRecord during(const SentMailRecord &before, const QStringList &delivered,
                                 const QStringList &underWay);
    // Whether the record leaves nobody of `envelope` unreached or unsure.
    static bool reachesEveryone(const SentMailRecord &record, const QStringList &envelope);
    static SentMailPlan plan(const SentMailRecord &record, const QStringList &envelope);

private:
    QString m_path;
};
