// Figures of the contacts: reading 10,000 vCards (about 5 MB), showing them
// in the picker, and building the merge list of 1,000 addresses with the
// tag rule run on 20 boxes of each record.
#include "BenchSupport.h"

#include "edition/EditionTables.h"
#include "mail/MergeRecords.h"
#include "platform/ContactsStore.h"
#include "widgets/ContactPickerView.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

// Builds a book of `count` records in which the index appears in the UID, names, company,
// addresses, phones and street, so no two cards are alike. The text makes a parser do its real
// work: `\\,` and `\\n` are escapes inside a value, and the NOTE is folded. A CRLF followed by one
// space continues the line, so "seventy-" and " five octets" must come back as "seventy-five
// octets".
QByteArray cards(int count)
{
    QByteArray data;
    // An estimate of 560 bytes a card, so 10,000 cards ask for 5,600,000 bytes at once and the
    // appends seldom have to move the buffer. A wrong estimate costs only time or memory.
    data.reserve(qsizetype(count) * 560);
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        data += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:urn:uuid:0000-" + n + "\r\nN:Person" + n + ";Given" + n
                + ";;Dr.;\r\nFN:Given" + n + " Person" + n + "\r\nORG:Company " + n + "\\, Ltd.\r\nTITLE:Manager of things\r\n"
                + "EMAIL;TYPE=work:given" + n + ".person@example.com\r\nEMAIL;TYPE=home:g" + n + "@home.example.org\r\n"
                + "TEL;TYPE=cell:+1 555 01" + n + "\r\nTEL;TYPE=work:+1 555 02" + n + "\r\n"
                + "ADR;TYPE=home:;;" + n + " Long Street Name\\nApartment 4;Springfield;IL;62701;United States\r\n"
                + "NOTE:A note that is folded over two lines because exporters fold long lines at seventy-\r\n five octets\r\n"
                + "END:VCARD\r\n";
    }
    return data;
}

QByteArray tenThousandCards()
{
    return cards(10000);
}

void BM_Load10000Cards(benchmark::State &state)
{
    // Built before the loop, so the figure holds the parsing and not the making of the text.
    const QByteArray data = tenThousandCards();
    state.counters["MB"] = double(data.size()) / (1024 * 1024);
    for (auto _ : state) {
        const ContactsLoad load = ContactsStore::parse(data, QStringLiteral("all.vcf"));
        // A parser that dropped or split cards could look faster, so a count other than 10,000
        // turns the figure into an error.
        if (load.people.size() != 10000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(load.people.size());
    }
}
BENCHMARK(BM_Load10000Cards)->Unit(benchmark::kMillisecond);

// The whole book at its limit, from the disk, as a new process reads it.
void BM_LoadFolderOf100000Cards(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray data = cards(100000);
    QFile f(folder.filePath(QStringLiteral("all.vcf")));
    // The written length is compared too: a short write, as on a full disk, ends the benchmark
    // before anything is timed.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        state.SkipWithError("could not write the book");
        return;
    }
    // QFile buffers its writes, so the file has to be closed before the folder is loaded from the
    // disk.
    f.close();
    state.counters["MB"] = double(data.size()) / (1024 * 1024);
    for (auto _ : state) {
        // Called before each load, and inside the timed loop, so the second and third iterations
        // start from the same state as the first.
        ContactsStore::forgetReadFiles();
        const ContactsLoad load = ContactsStore::load(folder.path());
        if (load.people.size() != 100000)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(load.people.size());
    }
}
BENCHMARK(BM_LoadFolderOf100000Cards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Picker10000People(benchmark::State &state)
{
    const QList<ContactPerson> people = ContactsStore::parse(tenThousandCards(), QStringLiteral("all.vcf")).people;
    for (auto _ : state) {
        ContactPickerView picker(ContactPickerView::Rows::Addresses);
        picker.resize(600, 400);
        picker.setPeople(people);
        picker.show();
        // show() leaves layout and painting to the event loop; without this turn the first display
        // of the rows would be missing from the figure.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(picker.treeView()->model()->rowCount());
    }
}
BENCHMARK(BM_Picker10000People)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergeList1000AndTags(benchmark::State &state)
{
    // Each pick below holds a pointer into this list, so the list must outlive the picks and must
    // not change while they are in use.
    const QList<ContactPerson> people =
        ContactsStore::parse(tenThousandCards(), QStringLiteral("all.vcf")).people.mid(0, 1000);
    const QStringList tags = EditionTables::personalizationTags(true);
    const QString box = QStringLiteral("[TITLE] [FIRST_NAME] [LAST_NAME]\n[JOB_TITLE]\n[COMPANY_NAME]\n[STREET]\n"
                                       "[CITY] [STATE] [ZIPCODE]");
    for (auto _ : state) {
        QList<MergeRecords::Pick> picks;
        for (const ContactPerson &p : people)
            picks.append({&p, {p.addresses.first().identifier}});
        const QList<MergeRecord> records = MergeRecords::recordsFor(picks);
        qsizetype total = 0;
        // 1,000 records times 20 boxes make 20,000 replacements an iteration. Their lengths are
        // summed so that the results count as used.
        for (const MergeRecord &r : records)
            for (int b = 0; b < 20; ++b)
                total += MergeRecords::replacePersonalizedTags(box, r, tags).size();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MergeList1000AndTags)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, so it is destroyed after it, and the home is already in
    // place when QApplication starts.
    QTemporaryDir home;
    benchsupport::useTemporaryHome(home);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
