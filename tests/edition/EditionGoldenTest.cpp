// Every edition's record after the edition configuration ran, compared field
// by field with an expected record written independently of the code.
//
// tests/fixtures/edition/empty.json  every field with its empty value
// tests/fixtures/edition/lists.json  long lists shared by several editions
// tests/fixtures/edition/Enn.json    the fields of one edition that are not empty
//
// Values in the expected files:
//   "@name"                  the list "name" of lists.json
//   "<bundle-version>", "<bundle-display-name>", "<bundle-identifier>"
//                            the bundle's own values
//   "<any-nonempty>"         any non-empty string (addresses chosen by the maker)
//   "<match:REGEX>"          a string matching REGEX
//   "<labels-csv>"           the label templates read from the resource labels.csv
#include <gtest/gtest.h>
#include "ZibBuildPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "platform/Bundle.h"

namespace {

// Stays as text through resolve() and is recognised in difference(), because it limits the value
// instead of naming one.
const QString kAnyNonEmpty = QStringLiteral("<any-nonempty>");

// The trailing slash is needed, since readJsonObject() appends the bare file name to this text.
QString fixtureDir() { return QStringLiteral(ZIB_TEST_FIXTURES "/edition/"); }

// Failure is reported only through *error, together with an empty object. Success leaves *error
// untouched, so a caller passes a string that is still empty and tests it after each read.
QJsonObject readJsonObject(const QString &fileName, QString *error)
{
    QFile f(fixtureDir() + fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + f.fileName();
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = f.fileName() + QStringLiteral(": ") + pe.errorString();
        return {};
    }
    return doc.object();
}

// Renders a value for a failure message. Null and undefined are kept apart because
// QJsonObject::value() gives undefined for a key that is not there, while null is a value the
// record really holds.
std::string show(const QJsonValue &v)
{
    if (v.isNull())
        return "null (absent)";
    if (v.isUndefined())
        return "<no key>";
    if (v.isString())
        return "\"" + v.toString().toStdString() + "\"";
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 9).toStdString();
    QJsonDocument d = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
    QByteArray text = d.toJson(QJsonDocument::Compact);
    // Long lists are cut after 300 bytes to keep a failure message readable. The comparison itself
    // does not use this text.
    if (text.size() > 300)
        text = text.left(300) + "...";
    return text.toStdString();
}

// The label maker's template list as the resource file describes it: one
// template per line (brand, number, description, paper), the text after the
// last line break ignored, "US Letter" read as "na-letter", ordered by
// template number compared as plain strings.
QJsonArray labelsFromResource()
{
    QJsonArray out;
    const QString path = Bundle::pathForResource(QStringLiteral("labels"), QStringLiteral("csv"));
    QFile f(path);
    // Without a readable resource the expected list is empty, so an edition whose own list is
    // empty still compares equal.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromUtf8(f.readAll());
    // Each CR and each LF splits on its own, so "a\r\nb\r\n" gives "a", "", "b", "", "". The empty
    // pieces between CR and LF hold one field and fall to the size check below.
    const QStringList pieces = text.split(QRegularExpression(QStringLiteral("[\\r\\n]")));
    struct Row { QString brand, number, description, paper; };
    std::vector<Row> rows;
    // Strips blanks and tabs only, at both ends. QString::trimmed() would also take other white
    // space.
    auto trim = [](QString s) {
        while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t'))
            s.remove(0, 1);
        while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t'))
            s.chop(1);
        return s;
    };
    // Stops one short of the end to leave out the piece after the last line break: "x\ny" yields
    // only "x", and "x\n" also yields "x".
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        // A plain split with no quoting, so a comma inside a description would move the paper size
        // out of the fourth field. Fields after the fourth are ignored.
        const QStringList fields = pieces.at(i).split(u',');
        if (fields.size() < 4)
            continue; // cannot describe a template
        Row r{trim(fields[0]), trim(fields[1]), trim(fields[2]), trim(fields[3])};
        if (r.paper == QLatin1String("US Letter"))
            r.paper = QStringLiteral("na-letter");
        rows.push_back(r);
    }
    // Plain string order puts "10" before "9". The stable sort keeps templates with equal numbers
    // in file order, which matters because difference() compares arrays entry by entry.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return QString::compare(a.number, b.number) < 0; });
    for (const Row &r : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("brand"), r.brand);
        o.insert(QStringLiteral("templateNumber"), r.number);
        o.insert(QStringLiteral("templateDescription"), r.description);
        o.insert(QStringLiteral("paperSize"), r.paper);
        out.append(o);
    }
    return out;
}

// Turns markers and list references into concrete expected values; markers
// that only constrain the value stay as they are.
QJsonValue resolve(const QJsonValue &v, const QJsonObject &lists, QString *error)
{
    // Only a field's value as a whole is looked at. Markers inside an array or object, or inside a
    // list taken from lists.json, are not replaced here; the two that only constrain a value still
    // work there, because difference() recurses.
    if (!v.isString())
        return v;
    const QString s = v.toString();
    if (s.startsWith(u'@')) {
        const QString name = s.mid(1);
        if (!lists.contains(name)) {
            *error = QStringLiteral("unknown list ") + name;
            return v;
        }
        return lists.value(name);
    }
    // The bundle is asked at the time of the call, so the display name of the case must already be
    // set when a field is resolved.
    if (s == QLatin1String("<bundle-version>"))
        return Bundle::version();
    if (s == QLatin1String("<bundle-display-name>"))
        return Bundle::displayName();
    if (s == QLatin1String("<bundle-identifier>"))
        return Bundle::identifier();
    if (s == QLatin1String("<labels-csv>"))
        return labelsFromResource();
    return v;
}

// Empty text when equal, else what differs.
std::string difference(const QJsonValue &expected, const QJsonValue &actual)
{
    if (expected.isString()) {
        const QString e = expected.toString();
        if (e == kAnyNonEmpty) {
            if (actual.isString() && !actual.toString().isEmpty())
                return {};
            return "expected a non-empty string, actual " + show(actual);
        }
        if (e.startsWith(QLatin1String("<match:")) && e.endsWith(u'>')) {
            // Takes what stands between the 7 characters of "<match:" and the closing ">":
            // "<match:ab+>" has 11 characters, so mid(7, 3) gives "ab+".
            const QRegularExpression re(e.mid(7, e.size() - 8));
            // The match is not anchored, so a pattern found anywhere in the value is enough. An
            // expected file that means the whole string has to write ^ and $ itself.
            if (actual.isString() && re.match(actual.toString()).hasMatch())
                return {};
            return "expected a string matching " + re.pattern().toStdString() + ", actual " + show(actual);
        }
    }
    if (expected.isDouble() && actual.isDouble()) {
        // The tolerance is absolute, not relative: 1 and 1.0000005 count as equal, 1 and 1.00001
        // do not.
        if (std::fabs(expected.toDouble() - actual.toDouble()) <= 1e-6)
            return {};
        return "expected " + show(expected) + ", actual " + show(actual);
    }
    if (expected.isArray() && actual.isArray()) {
        const QJsonArray e = expected.toArray(), a = actual.toArray();
        // Compares the common length first, so a changed entry is reported by its index even when
        // the lengths differ too. For [1,2,3] against [1,2] the loop finds nothing, and the size
        // check then names 3 as the first missing entry.
        for (qsizetype i = 0; i < std::min(e.size(), a.size()); ++i) {
            const std::string d = difference(e.at(i), a.at(i));
            if (!d.empty())
                return "entry " + std::to_string(i) + ": " + d + " (lengths " + std::to_string(e.size()) +
                       " / " + std::to_string(a.size()) + ")";
        }
        if (e.size() != a.size())
            return "expected " + std::to_string(e.size()) + " entries, actual " + std::to_string(a.size()) +
                   "; first extra/missing: " + show(e.size() > a.size() ? e.at(a.size()) : a.at(e.size()));
        return {};
    }
    if (expected.isObject() && actual.isObject()) {
        const QJsonObject e = expected.toObject(), a = actual.toObject();
        // The keys of both sides are joined so that a key present on one side only is found as
        // well; the other side then yields undefined, shown as "<no key>".
        QStringList keys = e.keys() + a.keys();
        keys.removeDuplicates();
        for (const QString &k : keys) {
            const std::string d = difference(e.value(k), a.value(k));
            if (!d.empty())
                return "key " + k.toStdString() + ": " + d;
        }
        return {};
    }
    // Reached by plain strings, booleans, null and pairs of different types. Types must agree, so
    // null does not equal an empty string or false.
    if (expected == actual)
        return {};
    return "expected " + show(expected) + ", actual " + show(actual);
}

// Bundle and settings are shared by the whole process, so the name is set and the settings are
// reset before the setups run; otherwise values from the previous case could remain. The fixed
// default locale keeps locale-dependent results the same on every machine. Nothing is restored
// afterwards.
void runConfiguration(const QString &displayName)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    Bundle::setDisplayName(displayName);
    EditionSettings::shared().reset();
    DataCentre::runAppSpecificSetups();
}

struct EditionCase
{
    // Must be unique and hold only letters, digits and underscores, as googletest uses it as the
    // parameter's name. Several cases can therefore share a fixture but not a label.
    const char *label;       // test name
    const char *fixture;     // expected record
    const char *displayName; // nullptr: the fixture's own display name
};

// The cases on E43 give their name here because they run different names against the same expected
// record. "Brask 2 " and "brask" must not be taken for the editions they resemble.
const EditionCase kCases[] = {
    {"E00", "E00", nullptr}, {"E01", "E01", nullptr}, {"E02", "E02", nullptr}, {"E03", "E03", nullptr},
    {"E04", "E04", nullptr}, {"E05", "E05", nullptr}, {"E06", "E06", nullptr}, {"E07", "E07", nullptr},
    {"E08", "E08", nullptr}, {"E09", "E09", nullptr}, {"E10", "E10", nullptr}, {"E11", "E11", nullptr},
    {"E12", "E12", nullptr}, {"E13", "E13", nullptr}, {"E14", "E14", nullptr}, {"E15", "E15", nullptr},
    {"E16", "E16", nullptr}, {"E17", "E17", nullptr}, {"E18", "E18", nullptr}, {"E19", "E19", nullptr},
    {"E20", "E20", nullptr}, {"E21", "E21", nullptr}, {"E22", "E22", nullptr}, {"E23", "E23", nullptr},
    {"E24", "E24", nullptr}, {"E25", "E25", nullptr}, {"E26", "E26", nullptr}, {"E27", "E27", nullptr},
    {"E28", "E28", nullptr}, {"E29", "E29", nullptr}, {"E30", "E30", nullptr}, {"E31", "E31", nullptr},
    {"E32", "E32", nullptr}, {"E33", "E33", nullptr}, {"E34", "E34", nullptr}, {"E35", "E35", nullptr},
    {"E36", "E36", nullptr}, {"E37", "E37", nullptr}, {"E38", "E38", nullptr}, {"E39", "E39", nullptr},
    {"E40", "E40", nullptr}, {"E41", "E41", nullptr}, {"E42", "E42", nullptr},
    // The default branch: no edition, a trailing blank, another case.
    {"E43_NoEdition", "E43", "Zib Unknown Edition"},
    {"E43_TrailingBlank", "E43", "Brask 2 "},
    {"E43_LowerCase", "E43", "brask"},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditionCase.
void PrintTo(const EditionCase &c, std::ostream *os)
{
    *os << c.label;
    // Streaming a null char pointer is undefined behaviour, hence the test.
    if (c.displayName)
        *os << " \"" << c.displayName << "\"";
}

class EditionGolden : public ::testing::TestWithParam<EditionCase>
{
};

TEST_P(EditionGolden, RecordMatchesExpected)
{
    const EditionCase &c = GetParam();
    QString error;
    // One error string serves all reads and the later resolve() calls, so each use is followed by
    // an ASSERT that ends the test at the first failure.
    const QJsonObject empty = readJsonObject(QStringLiteral("empty.json"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonObject lists = readJsonObject(QStringLiteral("lists.json"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QJsonObject edition = readJsonObject(QString::fromLatin1(c.fixture) + QStringLiteral(".json"), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    const QString name = c.displayName ? QString::fromUtf8(c.displayName)
                                       : edition.value(QStringLiteral("displayName")).toString();
    ASSERT_FALSE(name.isEmpty()) << c.fixture << " names no display name";

    // The expected record: every field empty, then the edition's own values.
    QJsonObject expected = empty;
    const QJsonObject fields = edition.value(QStringLiteral("fields")).toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // empty.json is the full list of field names, which catches a misspelt key in an edition's
        // file. The field is inserted all the same and compared below.
        EXPECT_TRUE(empty.contains(it.key()))
            << c.fixture << ".json names the field " << it.key().toStdString() << " that empty.json lacks";
        expected.insert(it.key(), it.value());
    }

    // Has to come before the resolve() calls, which read the bundle's display name.
    runConfiguration(name);
    const QJsonObject actual = EditionSettings::shared().toJson();

    const std::string who = std::string(c.label) + " \"" + name.toStdString() + "\"";
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // An absent field gets its own message and skips the comparison, so the remaining fields
        // are still checked.
        if (!actual.contains(it.key())) {
            ADD_FAILURE() << who << ": field " << it.key().toStdString() << " missing from toJson()";
            continue;
        }
        const QJsonValue want = resolve(it.value(), lists, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const std::string d = difference(want, actual.value(it.key()));
        EXPECT_TRUE(d.empty()) << who << ": field " << it.key().toStdString() << ": " << d;
    }
    // The opposite direction: a field newly added to toJson() fails here until empty.json lists
    // it.
    for (auto it = actual.begin(); it != actual.end(); ++it)
        EXPECT_TRUE(expected.contains(it.key()))
            << who << ": toJson() has field " << it.key().toStdString() << " that the expected record lacks";
}

INSTANTIATE_TEST_SUITE_P(AllEditions, EditionGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditionCase> &info) {
                             return std::string(info.param.label);
                         });

// The support address is the one address of the maker, whatever the edition.
TEST(EditionGoldenSupport, SameSupportAddressInEveryEdition)
{
    QString first;
    QString firstName;
    for (const EditionCase &c : kCases) {
        QString error;
        const QJsonObject edition = readJsonObject(QString::fromLatin1(c.fixture) + QStringLiteral(".json"), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const QString name = c.displayName ? QString::fromUtf8(c.displayName)
                                           : edition.value(QStringLiteral("displayName")).toString();
        runConfiguration(name);
        const QString address = EditionSettings::shared().supportEmailAddress;
        EXPECT_FALSE(address.isEmpty()) << name.toStdString();
        // The name, not the address, marks the first case, so an empty first address is still kept
        // as the reference. That case then compares with itself, and later ones with it.
        if (firstName.isEmpty()) {
            first = address;
            firstName = name;
        }
        EXPECT_EQ(address.toStdString(), first.toStdString())
            << name.toStdString() << " differs from " << firstName.toStdString();
    }
}

} // namespace
