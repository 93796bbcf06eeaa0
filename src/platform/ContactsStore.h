#pragma once
// ContactsStore: the people of the user's address book, read from vCard
// files (2.1, 3.0 and 4.0) in the contacts folder of the user's data.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct ContactAddress
{
    // Stable while the file is unchanged: the person's id and the address's
    // place among the person's addresses.
    QString identifier;
    QString street;
    QString city;
    QString state;
    QString zip;
    QString country;
    // One line for lists: the parts that are there, comma separated.
    QString summary() const;
};
Q_DECLARE_TYPEINFO(ContactAddress, Q_RELOCATABLE_TYPE);

struct ContactPerson
{
    QString uid; // the card's UID, else a hash of the card
    QString firstName;
    QString lastName;
    QString prefix; // the form of address, "[TITLE]"
    QString organization;
    QString jobTitle;
    QStringList emails; // only values that are one address, in file order
    QStringList phones;
    QList<ContactAddress> addresses;
    QString displayName() const;
};
// Moved in memory as a whole: a list of 100,000 people grows without copying each.
Q_DECLARE_TYPEINFO(ContactPerson, Q_RELOCATABLE_TYPE);

struct ContactsLoad
{
    QList<ContactPerson> people;
    // One line per refused file or card or dropped value: "file:line: why".
    QStringList messages;
    // Person cards past the number asked for, left out (parse, import).
    int leftOut = 0;
    // Person cards that repeat one before them in the book (the same card
    // UID, or the same name and addresses), left out (load, import).
    int repeated = 0;
    // The bytes of the input, as read, that hold the people taken.
    qsizetype takenBytes = 0;
    // The file an import stored its people in.
    QString storedPath;
    // A load stopped by its caller: people holds what was read so far.
    bool cancelled = false;
};

class ContactsStore
{
public:
    static constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;
    static constexpr int kMaxLineBytes = 1024 * 1024;
    static constexpr int kMaxCards = 100000;
    static constexpr int kMaxValuesPerKind = 100;

    // Told how far a long read is (done of total) and answering false to stop it.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // $XDG_DATA_HOME/zib/contacts
    static QString folder();
    // Every ".vcf"/".vcard" file of the folder, in the book's order: as the
    // imports noted them in the folder's ".import-order" file, then the
    // others by name. Files read before and unchanged since (size and time)
    // are not read again: the process keeps what each gave. At most kMaxCards
    // people: the files imported first come first, so a newer file never
    // hides an older one's people, and a copy of the folder shows the same.
    // A person already listed (repeatKeys) is listed once, where first met.
    static ContactsLoad load(const QString &folderPath = folder(), const Progress &progress = {});
    static ContactsLoad parseFile(const QString &path);
    // At most `maxPeople` people; the cards after them are counted in leftOut.
    // A large input is read in parts on several threads, with the result of
    // one reading from start to end.
    static ContactsLoad parse(const QByteArray &data, const QString &fileName, int maxPeople = kMaxCards,
                              const Progress &progress = {});
    // Parses the file first; copies it into the folder only when it holds
    // at least one person. Answers the messages (refusals) in `load`.
    static bool importFile(const QString &path, ContactsLoad *result = nullptr,
                           const QString &folderPath = folder());
    // The same for a file's bytes already read; `fileName` names the copy.
    // Takes at most `room` people (the copy then holds only those) and says
    // so in the messages; what it stored is remembered for the next load.
    // Cards already in the book are left out and counted in `repeated`; a
    // file of those alone is not copied, and the import still succeeds.
    static bool importData(const QByteArray &bytes, const QString &fileName, ContactsLoad *result = nullptr,
                           const QString &folderPath = folder(), int room = kMaxCards, const Progress &progress = {});
    // The file in the contacts folder that keeps the order of the imports.
    static QString orderFileName();
    // Forgets what the process remembered of the folders' files.
    static void forgetReadFiles();
    // What tells a person in the book apart: the card's UID, and the name
    // with every address (e-mail, phone, postal) and organisation; a card
    // sharing either with one in the book is that person again.
    static QStringList repeatKeys(const ContactPerson &person);
    // One plain address: local@domain with nothing that could add a header
    // or a second recipient.
    static bool isSingleAddress(const QString &email);

private:
    // parse(); `noteLimit` adds the message on the cards the limit left out.
    static ContactsLoad parseCards(const QByteArray &data, const QString &fileName, int maxPeople,
                                   const Progress &progress, bool noteLimit);

    // What the loads and imports read of the books, kept for the next: defined beside them.
    // Process-wide: kept by file path, size and time, whoever reads the file.
    struct ReadCache;
    static ReadCache s_read;
};
