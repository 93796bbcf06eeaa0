#pragma once
// ContactsStore: the people of the user's address book, read from vCard
// files (2.1, 3.0 and 4.0) in the contacts folder of the user's data.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

struct ContactsLoad
{
    QList<ContactPerson> people;
    // One line per refused file or card or dropped value: "file:line: why".
    QStringList messages;
};

class ContactsStore
{
public:
    static constexpr qint64 kMaxFileBytes = 64ll * 1024 * 1024;
    static constexpr int kMaxLineBytes = 1024 * 1024;
    static constexpr int kMaxCards = 100000;
    static constexpr int kMaxValuesPerKind = 100;

    // $XDG_DATA_HOME/zib/contacts
    static QString folder();
    // Every ".vcf"/".vcard" file of the folder, in name order.
    static ContactsLoad load(const QString &folderPath = folder());
    static ContactsLoad parseFile(const QString &path);
    static ContactsLoad parse(const QByteArray &data, const QString &fileName);
    // Parses the file first; copies it into the folder only when it holds
    // at least one person. Answers the messages (refusals) in `load`.
    static bool importFile(const QString &path, ContactsLoad *result = nullptr,
                           const QString &folderPath = folder());
    // The same for a file's bytes already read; `fileName` names the copy.
    static bool importData(const QByteArray &bytes, const QString &fileName, ContactsLoad *result = nullptr,
                           const QString &folderPath = folder());
    // One plain address: local@domain with nothing that could add a header
    // or a second recipient.
    static bool isSingleAddress(const QString &email);
};
