#include "platform/FontActivation.h"
#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/CacheFiles.h"
#include "platform/FontFaces.h"
#include "platform/Logging.h"
#include "platform/ParallelWork.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QCryptographicHash>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

namespace {

// A WOFF2 file is unpacked (Brotli and the glyph transform) every time a face
// is opened from it, and activating one opens it; that made activation the
// longest step of start-up. The unpacked font that FreeType reads is kept in
// the user cache folder and activated in the file's place.
bool isWebFont2(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(4) == "wOF2";
}

} // namespace

QByteArray FontActivation::unpackedWebFont(const QString &file)
{
    QByteArray bytes;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return bytes;
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(file).constData(), 0, &face) == 0) {
        // Once unpacked, FreeType reads the face from the sfnt in memory.
        const FT_Stream stream = face->stream;
        if (stream && stream->base && stream->size > 12)
            bytes = QByteArray(reinterpret_cast<const char *>(stream->base), qsizetype(stream->size));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    static const QList<QByteArray> sfntTags = {QByteArray("\0\1\0\0", 4), "OTTO", "true", "ttcf"};
    if (!sfntTags.contains(bytes.left(4)))
        bytes.clear();
    return bytes;
}

namespace {

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Whether every table the font's directories list lies inside the file: a
// copy cut short (a crash while it was written) is not used.
bool wholeSfnt(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    auto read = [&f](qint64 at, qint64 length) { return f.seek(at) ? f.read(length) : QByteArray(); };
    QList<qint64> directories{0};
    const QByteArray head = read(0, 12);
    if (head.size() < 12)
        return false;
    if (head.startsWith("ttcf")) {
        const quint32 fonts = bigEndian32(head, 8);
        const QByteArray offsets = read(12, qint64(fonts) * 4);
        if (fonts == 0 || fonts > 256 || offsets.size() != qsizetype(fonts) * 4)
            return false;
        directories.clear();
        for (quint32 i = 0; i < fonts; ++i)
            directories.append(bigEndian32(offsets, i * 4));
    }
    for (const qint64 at : std::as_const(directories)) {
        const QByteArray offsetTable = read(at, 12);
        if (offsetTable.size() != 12)
            return false;
        const int tables = (uchar(offsetTable[4]) << 8) | uchar(offsetTable[5]);
        const QByteArray records = read(at + 12, qint64(tables) * 16);
        if (tables == 0 || records.size() != tables * 16)
            return false;
        for (int i = 0; i < tables; ++i)
            if (qint64(bigEndian32(records, i * 16 + 8)) + bigEndian32(records, i * 16 + 12) > size)
                return false;
    }
    return true;
}

} // namespace

QString FontActivation::preparedFile(const QString &folder, const QString &file)
{
    if (!file.endsWith(QLatin1String(".woff2"), Qt::CaseInsensitive))
        return {};
    const QString relative = QDir(folder).relativeFilePath(file);
    return folder + QStringLiteral("-unpacked/") + relative.chopped(6) + QStringLiteral(".ttf");
}

QString FontActivation::activationFile(const QString &file, const QString &prepared)
{
    if (!file.endsWith(QLatin1String(".woff2"), Qt::CaseInsensitive) || !isWebFont2(file))
        return file;
    // The copy the build unpacked beside the bundle's fonts: the first start
    // unpacks nothing.
    if (!prepared.isEmpty() && wholeSfnt(prepared))
        return prepared;
    const QString kept = CacheFiles::pathFor(QStringLiteral("unpacked-fonts"), QFileInfo(file), {}, QStringLiteral(".ttf"));
    if (kept.isEmpty())
        return file;
    if (wholeSfnt(kept))
        return kept;
    const QByteArray bytes = unpackedWebFont(file);
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(kept).absolutePath()))
        return file;
    // A cache: made again when lost.
    return AtomicFile::replace(kept, bytes, AtomicFile::Flush::None) ? kept : file;
}

namespace {

// fontconfig's answers about family names (see fontconfigFamily and
// fontconfigMatch), kept while the fonts it lists stay the same: a start asks
// them while Qt reads the font list, and draws in them after. Asked from
// more than one thread.
struct FontconfigAnswers
{
    QMutex guard;
    QHash<QString, QString> named; // by the family asked for
    QHash<QString, QString> matched; // by the family asked for
    quint64 generation = 0; // how often fontconfig's list changed
    static FontconfigAnswers &shared()
    {
        static FontconfigAnswers answers;
        return answers;
    }
    // `ask(family)`, asked once while the list stays the same.
    static QString kept(QHash<QString, QString> FontconfigAnswers::*which, const QString &family,
                        QString (*ask)(const QString &))
    {
        FontconfigAnswers &answers = shared();
        quint64 generation = 0;
        {
            const QMutexLocker lock(&answers.guard);
            const QHash<QString, QString> &known = answers.*which;
            if (const auto found = known.constFind(family); found != known.constEnd())
                return *found;
            generation = answers.generation;
        }
        const QString answer = ask(family);
        const QMutexLocker lock(&answers.guard);
        if (answers.generation == generation)
            (answers.*which).insert(family, answer);
        return answer;
    }
};

// fontconfig lists other fonts now.
void forgetFontconfigAnswers()
{
    FontconfigAnswers &answers = FontconfigAnswers::shared();
    const QMutexLocker lock(&answers.guard);
    answers.named.clear();
    answers.matched.clear();
    ++answers.generation;
}

// The families of each font Qt activated itself, one file at a time (each of
// `files` from its file of `activation`): each one has its faces opened and
// their characters counted.
QStringList activateOneByOne(const QStringList &files, const QStringList &activation)
{
    QStringList families;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        const QString &activated = activation.at(i);
        int id = QFontDatabase::addApplicationFont(activated);
        if (id < 0 && activated != file)
            id = QFontDatabase::addApplicationFont(file);
        if (id < 0) {
            qCWarning(lcPlatform) << "not a usable font file:" << file;
            continue;
        }
        families << QFontDatabase::applicationFontFamilies(id);
    }
    forgetFontconfigAnswers();
    return families;
}

// A folder in the user cache with a link to each of `activation` (the file
// activated for each of `files`), named in their order. fontconfig keeps what it learnt of a folder's
// fonts in its own cache, so a later start reads the fonts' names and
// coverage from there instead of opening every file. Empty when none can be
// kept; else `entries` are the set's links in name order.
QString fontSetFolder(const QString &folder, const QStringList &files, const QStringList &activation,
                      const QByteArray &filesKey, QStringList *entries)
{
    // One set a font folder: the set of its earlier files goes when they change.
    const QString set = CacheFiles::pathForKey(
        QStringLiteral("font-sets/")
            + QString::fromLatin1(
                QCryptographicHash::hash(QFileInfo(folder).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex()),
        filesKey);
    if (set.isEmpty())
        return {};
    const QString sets = QFileInfo(set).absolutePath();
    // A kept font removed since (a cleaned cache) leaves a dead link, which
    // is no file.
    auto complete = [&files, entries](const QString &path) {
        *entries = QDir(path).entryList(QDir::Files, QDir::Name);
        return entries->size() == files.size();
    };
    if (complete(set))
        return set;
    const QString part = set + QStringLiteral(".part-") + QString::number(QCoreApplication::applicationPid());
    for (const QString &old : QDir(sets).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!old.contains(QLatin1String(".part-")))
            QDir(sets + QLatin1Char('/') + old).removeRecursively();
    QDir(part).removeRecursively();
    if (!QDir().mkpath(part))
        return {};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString target = QFileInfo(activation.at(i)).absoluteFilePath();
        const QString name = QStringLiteral("%1-%2").arg(i, 3, 10, QLatin1Char('0')).arg(QFileInfo(target).fileName());
        if (!QFile::link(target, part + QLatin1Char('/') + name)) {
            QDir(part).removeRecursively();
            return {};
        }
    }
    // Whole or not at all: another start may be making the same set.
    if (!QDir().rename(part, set))
        QDir(part).removeRecursively();
    if (!complete(set))
        return {};
    // fontconfig's caches of sets whose folders are gone (earlier versions,
    // other homes) go when a set is made, as its own cache tool does.
    if (FcStrList *dirs = FcConfigGetCacheDirs(nullptr)) {
        while (FcChar8 *dir = FcStrListNext(dirs))
            FcDirCacheClean(dir, FcFalse);
        FcStrListDone(dirs);
    }
    return set;
}

// Qt reads fontconfig's whole list of fonts when it first needs it, and
// after that learns only of fonts added through Qt itself. Adding one of a
// set makes a Qt that has not read the list yet see the whole set. That one
// is `smallest` (the path with the fewest characters, the quickest for Qt to
// read), else the first of `paths` with a face (`faces[i]` for `paths[i]`);
// none when no path has one. Returns the path added.
QString addFirstToQt(const QStringList &paths, const QList<QList<std::pair<int, QString>>> &faces,
                     const QString &smallest)
{
    QString first = smallest;
    for (qsizetype i = 0; first.isEmpty() && i < paths.size(); ++i)
        if (!faces.at(i).isEmpty())
            first = paths.at(i);
    if (!first.isEmpty()) {
        QFontDatabase::addApplicationFont(first);
        forgetFontconfigAnswers();
    }
    return first;
}

// The families of the fonts fontconfig now lists for each of `paths` (the
// face index and family of each face, `faces[i]` for `paths[i]`, activated
// for `files[i]`), in file order, once Qt knows them too, `first` of them
// added to Qt already (see addFirstToQt). A Qt that had read the font list
// before (text drawn before these fonts were activated) is given each face
// whose families it still lacks.
QStringList tellQtTheFamilies(const QStringList &files, const QStringList &paths,
                              QList<QList<std::pair<int, QString>>> faces, const QString &first)
{
    QStringList families;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (faces.at(i).isEmpty()) {
            qCWarning(lcPlatform) << "not a usable font file:" << files.value(i);
            continue;
        }
        // Faces in index order; a face's own names in the order it gives them.
        std::stable_sort(faces[i].begin(), faces[i].end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &face : std::as_const(faces.at(i)))
            families << face.second;
    }
    if (families.isEmpty())
        return families;
    const QStringList known = QFontDatabase::families();
    bool added = false;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (faces.at(i).isEmpty() || paths.at(i) == first)
            continue;
        if (std::none_of(faces.at(i).begin(), faces.at(i).end(), [&known](const auto &face) { return known.contains(face.second); })) {
            QFontDatabase::addApplicationFont(paths.at(i));
            added = true;
        }
    }
    if (added)
        forgetFontconfigAnswers();
    return families;
}

// Activates the fonts of `set` (its links `entries`, one for each of `files`)
// through fontconfig; the families of its fonts in file order.
QStringList activateFontSet(const QString &set, const QStringList &entries, const QStringList &files,
                            const QStringList &activation)
{
    const QByteArray setPath = QFile::encodeName(set);
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(setPath.constData())))
        return activateOneByOne(files, activation);
    forgetFontconfigAnswers();
    QHash<QString, QList<std::pair<int, QString>>> faces; // entry name -> (face index, family)
    QString smallest;
    FcChar32 fewest = std::numeric_limits<FcChar32>::max();
    if (FcFontSet *fonts = FcConfigGetFonts(nullptr, FcSetApplication)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8 *file = nullptr;
            int index = 0;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            const QFileInfo path(QFile::decodeName(reinterpret_cast<const char *>(file)));
            if (path.absolutePath() != set)
                continue;
            const QString entry = path.fileName();
            FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
            // Every name a face gives its family (the typographic one and
            // the one older programs see), as Qt lists them.
            FcChar8 *family = nullptr;
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
                faces[entry].append({index, QString::fromUtf8(reinterpret_cast<const char *>(family))});
            FcCharSet *characters = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch)
                continue;
            if (const FcChar32 count = FcCharSetCount(characters); count < fewest) {
                fewest = count;
                smallest = set + QLatin1Char('/') + entry;
            }
        }
    }
    QStringList paths;
    QList<QList<std::pair<int, QString>>> facesInOrder;
    for (const QString &entry : entries) {
        paths << set + QLatin1Char('/') + entry;
        facesInOrder << faces.value(entry);
    }
    return tellQtTheFamilies(files, paths, facesInOrder, addFirstToQt(paths, facesInOrder, smallest));
}

namespace {

// The family names of font files (see familiesOfFile), kept per file and
// stamp: asked from export workers too.
struct KnownFamilies
{
    QMutex guard;
    QHash<QString, QStringList> byFile;

    static KnownFamilies &shared()
    {
        static KnownFamilies known;
        return known;
    }
    static QString key(const QString &file)
    {
        return QFileInfo(file).absoluteFilePath() + QLatin1Char('\n') + QString::fromUtf8(CacheFiles::stamp(file));
    }
};

// A face's family name, then its plain family, each once.
void addFamilyNames(QStringList &names, const QString &name)
{
    for (const QString &each : {name, FontActivation::plainFamily(name)})
        if (!names.contains(each))
            names << each;
}

} // namespace

// The faces the build wrote down beside `folder` for `activation` (the files
// activated for its files), read without opening a font; false when it wrote
// none for these files as they are now. Needs no fontconfig configuration.
bool readPreparedFaces(const QString &folder, const QStringList &activation, QList<FontFaces::Face> *faces)
{
    QFile text(FontActivation::preparedFacesFile(folder));
    return text.open(QIODevice::ReadOnly)
        && FontFaces::read(text.readAll(), QFileInfo(folder).absolutePath(), activation, faces);
}

// What tellQtTheFamilies needs of faces handed to fontconfig.
struct AddedFaces
{
    QList<QList<std::pair<int, QString>>> facesOf; // (face index, family) of each file's faces
    QString smallest; // the file with the fewest characters
};

// Hands `faces` (read for `activation`, the files activated for `files`) to
// fontconfig, which owns their patterns then.
AddedFaces addPreparedFaces(const QStringList &files, const QStringList &activation, const QList<FontFaces::Face> &faces)
{
    // fontconfig makes its list of the application's fonts with the first
    // file added; a file that is none adds nothing else.
    FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    if (!set) {
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>("/nonexistent/zib-font-list"));
        set = FcConfigGetFonts(nullptr, FcSetApplication);
    }
    AddedFaces added;
    added.facesOf.resize(activation.size());
    quint32 fewest = std::numeric_limits<quint32>::max();
    // What the files' faces are called is known now: no later question
    // about them needs to read a font.
    QList<QMap<int, QStringList>> namesOf(activation.size());
    for (const FontFaces::Face &face : faces)
        namesOf[face.file].insert(face.index, face.families);
    {
        KnownFamilies &known = KnownFamilies::shared();
        const QMutexLocker lock(&known.guard);
        for (qsizetype i = 0; i < files.size() && i < namesOf.size(); ++i) {
            QStringList names;
            for (const QStringList &faceNames : std::as_const(namesOf[i]))
                for (const QString &name : faceNames)
                    addFamilyNames(names, name);
            if (!names.isEmpty())
                known.byFile.insert(KnownFamilies::key(files.at(i)), names);
        }
    }
    for (const FontFaces::Face &face : faces) {
        // The system's rules for fonts being listed, as for a folder read.
        if (!set || !FcConfigSubstitute(nullptr, face.pattern, FcMatchScan) || !FcFontSetAdd(set, face.pattern)) {
            FcPatternDestroy(face.pattern);
            continue;
        }
        for (const QString &family : face.families)
            added.facesOf[face.file].append({face.index, family});
        if (face.characters < fewest) {
            fewest = face.characters;
            added.smallest = activation.at(face.file);
        }
    }
    forgetFontconfigAnswers();
    return added;
}

// The thread that has fontconfig read the system's fonts, then takes the
// one job handed to it (Qt's read of the font list, on the processor whose
// caches hold what fontconfig read); joined at the latest when the process
// ends. It keeps off the starting thread's processor, which builds the menus
// and the first window meanwhile.
class SystemFontsReader
{
public:
    ~SystemFontsReader()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void begin()
    {
        const std::lock_guard lock(m_mutex);
        if (m_begun)
            return;
        m_begun = true;
        m_thread = std::thread([this, beside = parallelwork::currentProcessor()] {
            const parallelwork::AwayFromProcessor away(beside);
            FcInit();
            std::unique_lock lock(m_mutex);
            m_read = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_job || m_closed; });
            if (std::function<void()> job = std::exchange(m_job, nullptr)) {
                lock.unlock();
                job();
            }
        });
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_begun || m_read; });
    }

    // Runs `job` on the thread once the system's fonts are read; false when
    // there is no thread (never begun) or it has had its job.
    bool runAfter(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_begun || m_closed || m_jobTaken)
                return false;
            m_jobTaken = true;
            m_job = std::move(job);
        }
        m_changed.notify_all();
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    std::function<void()> m_job;
    bool m_begun = false;
    bool m_read = false;
    bool m_jobTaken = false;
    bool m_closed = false;
};

// An activation of a folder begun and not yet finished.
struct PendingActivation
{
    QString folder;
    bool activating = false; // false: the folder has no fonts to activate
    bool isNew = false; // activated now, not earlier in this process
    QByteArray filesKey;
    std::future<QStringList> families; // of the files activated, in file order
    // Begun for after the first window: Qt reads the system's list now
    // (`systemList`), and the faces read are handed to it at the finish.
    bool later = false;
    std::shared_future<void> systemList;
    QStringList files;
    QStringList activation;
    QList<FontFaces::Face> faces;
};

// What the activations of this process keep, each made on first use.
struct ActivationRecord
{
    static SystemFontsReader &systemFontsReader()
    {
        static SystemFontsReader reader;
        return reader;
    }
    // The families activated in this process, as their fonts name them, by
    // the name in lower case.
    static QHash<QString, QString> &activatedFamilies()
    {
        static QHash<QString, QString> families;
        return families;
    }
    // The drawn family of each name asked for, by the name in lower case;
    // emptied whenever fonts or substitutes are added.
    static QHash<QString, QString> &drawnFamilies()
    {
        static QHash<QString, QString> families;
        return families;
    }
    // The families activated for each set of files (their paths, sizes and
    // times): each activation makes Qt read the whole font list again, so
    // the same files are activated once a process, however often the data
    // is initialised (another edition, a reset).
    static QHash<QByteArray, QStringList> &doneActivations()
    {
        static QHash<QByteArray, QStringList> done;
        return done;
    }
    // The activation begun and not yet finished, if any.
    static std::optional<PendingActivation> &pendingActivation()
    {
        static std::optional<PendingActivation> pending;
        return pending;
    }
};

std::future<QStringList> readyFamilies(const QStringList &families)
{
    std::promise<QStringList> promise;
    promise.set_value(families);
    return promise.get_future();
}

// `job` run on the thread that had fontconfig read the system's fonts, once
// it has; on a thread of its own when that thread has had its job.
template <typename T>
std::future<T> afterSystemFonts(const std::function<T()> &job)
{
    const auto task = std::make_shared<std::packaged_task<T()>>(job);
    std::future<T> done = task->get_future();
    if (!ActivationRecord::systemFontsReader().runAfter([task] { (*task)(); }))
        return std::async(std::launch::async, job);
    return done;
}

// Everything of an activation of `folder` up to Qt's read of the font list,
// which goes on on a thread of its own when the build wrote the files'
// faces down.
PendingActivation beginActivation(const QString &folder, bool later)
{
    PendingActivation pending;
    pending.folder = folder;
    if (!QFileInfo(folder).isDir())
        return pending;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qCWarning(lcPlatform) << "fonts need a GUI application object; not activating" << folder;
        return pending;
    }
    const QStringList files = FontActivation::fontFilesInFolder(folder);
    if (files.isEmpty())
        return pending;
    pending.activating = true;
    for (const QString &file : std::as_const(files)) {
        const QString path = QFileInfo(file).absoluteFilePath();
        pending.filesKey += path.toUtf8() + '\n' + CacheFiles::stamp(path) + '\n';
    }
    if (const auto done = ActivationRecord::doneActivations().constFind(pending.filesKey); done != ActivationRecord::doneActivations().constEnd()) {
        pending.families = readyFamilies(*done);
        return pending;
    }
    pending.isNew = true;
    // The build wrote down what fontconfig reads from the bundle's fonts,
    // naming each copy it unpacked with its size: copies of those sizes are
    // the build's own, whole, and nothing else is opened to check. Read
    // while fontconfig still reads the system's fonts.
    QStringList prepared;
    for (const QString &file : files) {
        const QString copy = FontActivation::preparedFile(folder, file);
        prepared << (copy.isEmpty() ? file : copy);
    }
    QList<FontFaces::Face> faces;
    QStringList activation = prepared;
    bool asPrepared = readPreparedFaces(folder, prepared, &faces);
    if (!asPrepared) {
        activation = FontActivation::activationFiles(folder, files);
        asPrepared = activation != prepared && readPreparedFaces(folder, activation, &faces);
    }
    FontActivation::waitForSystemFonts();
    if (asPrepared && later) {
        // The first window needs only the system's fonts: Qt reads their
        // list as it would with none of ours, and learns of these after.
        pending.later = true;
        pending.files = files;
        pending.activation = activation;
        pending.faces = faces;
        pending.systemList = afterSystemFonts(std::function<void()>([] { QFontDatabase::families(); })).share();
        return pending;
    }
    if (asPrepared) {
        // Qt's read of the whole font list, the system's and these, is the
        // longest step of a start: the start goes on meanwhile.
        const AddedFaces added = addPreparedFaces(files, activation, faces);
        // Given here, Qt changes fontconfig's list no more while it reads it:
        // fontconfig may be asked meanwhile (see prepareDrawnFamily).
        const QString first = addFirstToQt(activation, added.facesOf, added.smallest);
        const std::function<QStringList()> tell = [files, activation, facesOf = added.facesOf, first] {
            return tellQtTheFamilies(files, activation, facesOf, first);
        };
        pending.families = afterSystemFonts(tell);
        return pending;
    }
    // Other folders are read once and kept in fontconfig's cache.
    QStringList entries;
    const QString set = fontSetFolder(folder, files, activation, pending.filesKey, &entries);
    pending.families = readyFamilies(set.isEmpty() ? activateOneByOne(files, activation)
                                                   : activateFontSet(set, entries, files, activation));
    return pending;
}

// The families `pending` made available (see activateFontsInFolder), once Qt
// knows them.
QStringList finishActivation(PendingActivation pending)
{
    FontActivation::waitForSystemFonts();
    QStringList families;
    if (!pending.activating)
        return families;
    if (pending.later) {
        pending.systemList.wait();
        // Qt lists fontconfig's fonts once: dropping a font of its own has
        // it forget that list (and fontconfig its application fonts), so the
        // next question reads it again, with these faces in it. Only while
        // no other fonts were given: fontconfig would forget those too (Qt
        // is then given each file it lacks instead).
        // The one with the fewest characters is the quickest for Qt to read.
        qsizetype smallest = 0;
        for (const FontFaces::Face &face : std::as_const(pending.faces))
            if (face.characters < pending.faces.at(smallest).characters)
                smallest = &face - pending.faces.constData();
        const int dropped = pending.faces.isEmpty() || !ActivationRecord::doneActivations().isEmpty()
            ? -1
            : QFontDatabase::addApplicationFont(pending.activation.value(pending.faces.at(smallest).file));
        if (dropped >= 0)
            QFontDatabase::removeApplicationFont(dropped);
        const AddedFaces added = addPreparedFaces(pending.files, pending.activation, pending.faces);
        const QString first = addFirstToQt(pending.activation, added.facesOf, added.smallest);
        pending.families =
            readyFamilies(tellQtTheFamilies(pending.files, pending.activation, added.facesOf, first));
    }
    const QStringList activated = pending.families.get();
    if (pending.isNew)
        ActivationRecord::doneActivations().insert(pending.filesKey, activated);
    ActivationRecord::drawnFamilies().clear();
    for (const QString &family : activated)
        if (!families.contains(family))
            families.append(family);
    // Single-weight web font files often name their family after the weight
    // they were cut at ("Raleway Thin"); pages and text styles ask for the
    // plain family, so that name is drawn in that face.
    const QStringList known = QFontDatabase::families();
    const QStringList unique = families;
    for (const QString &family : unique) {
        ActivationRecord::activatedFamilies().insert(family.toLower(), family);
        const QString base = FontActivation::plainFamily(family);
        if (base == family || known.contains(base) || families.contains(base))
            continue;
        QFont::insertSubstitution(base, family);
        families.append(base);
    }
    return families;
}

// A pattern asking for `family`; null when none can be made.
FcPattern *familyPattern(const QString &family)
{
    FcPattern *pattern = FcPatternCreate();
    if (pattern)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    return pattern;
}

// The family of the font fontconfig matches to `family`, as it matches it for
// Qt: the user's and the system's rules applied, the application's fonts
// among the candidates.
QString askFontconfigMatch(const QString &family)
{
    QString matched;
    FcPattern *pattern = familyPattern(family);
    if (!pattern)
        return matched;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern *font = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8 *found = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &found) == FcResultMatch)
            matched = QString::fromUtf8(reinterpret_cast<const char *>(found));
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return matched;
}

// `family` as a font of the system's or the application's names it (any
// case asked); empty when no font has it.
QString askFontconfigFamily(const QString &family)
{
    QString named;
    FcPattern *pattern = familyPattern(family);
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet *fonts = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    FcChar8 *value = nullptr;
    for (int i = 0; fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, i, &value) == FcResultMatch;
         ++i) {
        const QString candidate = QString::fromUtf8(reinterpret_cast<const char *>(value));
        if (named.isEmpty() || candidate.compare(family, Qt::CaseInsensitive) == 0)
            named = candidate;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return named;
}

QString fontconfigMatch(const QString &family)
{
    return FontconfigAnswers::kept(&FontconfigAnswers::matched, family, askFontconfigMatch);
}

QString fontconfigFamily(const QString &family)
{
    return FontconfigAnswers::kept(&FontconfigAnswers::named, family, askFontconfigFamily);
}

} // namespace

bool FontActivation::isActivated(const QString &family)
{
    return ActivationRecord::activatedFamilies().contains(family.toLower());
}

QString FontActivation::drawnFamily(const QString &family)
{
    if (family.isEmpty() || isActivated(family))
        return family;
    const QString key = family.toLower();
    const auto kept = ActivationRecord::drawnFamilies().constFind(key);
    if (kept != ActivationRecord::drawnFamilies().constEnd())
        return *kept;
    // The name a font gives the family; empty when no font has it. Qt lists
    // names of its own ("Sans Serif", "Serif", "Monospace") that no font has.
    auto installed = [](const QString &name) {
        const QString activated = ActivationRecord::activatedFamilies().value(name.toLower());
        return activated.isEmpty() ? fontconfigFamily(name) : activated;
    };
    QString drawn = installed(family).isEmpty() ? QString() : family;
    // Qt keeps substitutes in lower case.
    const QStringList substitutes = QFont::substitutes(family);
    for (auto it = substitutes.begin(); drawn.isEmpty() && it != substitutes.end(); ++it)
        drawn = installed(*it);
    if (drawn.isEmpty())
        drawn = installed(fontconfigMatch(family));
    if (drawn.isEmpty())
        drawn = family;
    ActivationRecord::drawnFamilies().insert(key, drawn);
    return drawn;
}

void FontActivation::prepareDrawnFamily(const QString &family)
{
    if (family.isEmpty() || !fontconfigFamily(family).isEmpty())
        return;
    if (const QString matched = fontconfigMatch(family); !matched.isEmpty())
        fontconfigFamily(matched);
}

QFont FontActivation::font(const QString &family, int pointSize)
{
    return QFont(drawnFamily(family), pointSize);
}

QStringList FontActivation::fontFilesInFolder(const QString &folder)
{
    QStringList files;
    // Name filters would be made into patterns for every name; the endings
    // are compared as they are.
    static const QStringList endings = {".ttf", ".otf", ".ttc", ".woff2", ".TTF", ".OTF", ".TTC", ".WOFF2"};
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString file = it.next();
        if (std::any_of(endings.begin(), endings.end(), [&file](const QString &e) { return file.endsWith(e); }))
            files.append(file);
    }
    std::sort(files.begin(), files.end());
    return files;
}

QStringList FontActivation::activationFiles(const QString &folder, const QStringList &files)
{
    QStringList activation;
    for (const QString &file : files)
        activation.append(activationFile(file, preparedFile(folder, file)));
    return activation;
}

QString FontActivation::preparedFacesFile(const QString &folder)
{
    return QDir::cleanPath(folder) + QStringLiteral("-faces.txt");
}

void FontActivation::readSystemFontsInBackground()
{
    ActivationRecord::systemFontsReader().begin();
}

void FontActivation::waitForSystemFonts()
{
    ActivationRecord::systemFontsReader().wait();
}

void FontActivation::beginActivatingFontsInFolder(const QString &folder, bool afterFirstWindow)
{
    std::optional<PendingActivation> &pending = ActivationRecord::pendingActivation();
    if (pending && pending->folder == folder)
        return;
    if (pending)
        finishActivation(*std::exchange(pending, std::nullopt));
    pending = beginActivation(folder, afterFirstWindow);
}

bool FontActivation::isActivationLater(const QString &folder)
{
    const std::optional<PendingActivation> &pending = ActivationRecord::pendingActivation();
    return pending && pending->folder == folder && pending->later;
}

void FontActivation::waitForSystemFontList()
{
    const std::optional<PendingActivation> &pending = ActivationRecord::pendingActivation();
    if (pending && pending->later)
        pending->systemList.wait();
}

QStringList FontActivation::activateFontsInFolder(const QString &folder)
{
    beginActivatingFontsInFolder(folder);
    return finishActivation(*std::exchange(ActivationRecord::pendingActivation(), std::nullopt));
}

QString FontActivation::plainFamily(const QString &family)
{
    static const QStringList weightWords = {"Thin", "Hairline", "ExtraLight", "UltraLight", "Light",
                                            "Regular", "Book", "Medium", "SemiBold", "Bold"};
    QString base = family;
    while (weightWords.contains(base.section(QLatin1Char(' '), -1)) && base.contains(QLatin1Char(' ')))
        base = base.section(QLatin1Char(' '), 0, -2);
    return base;
}

QStringList FontActivation::familiesOfFile(const QString &file)
{
    // Asked from export workers too: fontconfig's file query reads the file
    // alone, and the answers are kept per file and stamp.
    KnownFamilies &known = KnownFamilies::shared();
    const QString key = KnownFamilies::key(file);
    {
        const QMutexLocker lock(&known.guard);
        if (auto found = known.byFile.constFind(key); found != known.byFile.constEnd())
            return *found;
    }
    QStringList names;
    const QByteArray path = QFile::encodeName(file);
    int count = 0;
    for (int index = 0; index < std::max(count, 1); ++index) {
        FcPattern *face = FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(path.constData()), index, nullptr, &count);
        if (!face)
            break;
        FcChar8 *family = nullptr;
        for (int k = 0; FcPatternGetString(face, FC_FAMILY, k, &family) == FcResultMatch; ++k)
            addFamilyNames(names, QString::fromUtf8(reinterpret_cast<const char *>(family)));
        FcPatternDestroy(face);
    }
    const QMutexLocker lock(&known.guard);
    known.byFile.insert(key, names);
    return names;
}

QStringList FontActivation::activateBundleFonts()
{
    return activateFontsInFolder(Bundle::resourcePath() + QStringLiteral("/fonts"));
}

QStringList FontActivation::installSubstitutions(const QString &file)
{
    QStringList names;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return names;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        qCWarning(lcPlatform) << "font substitutions" << file << "are not a JSON object:" << pe.errorString();
        return names;
    }
    const QJsonObject o = doc.object();
    ActivationRecord::drawnFamilies().clear();
    const QStringList known = QFontDatabase::families();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        QStringList families;
        if (it.value().isString())
            families << it.value().toString();
        for (const QJsonValue &v : it.value().toArray())
            if (v.isString())
                families << v.toString();
        // Substitutions do not chain: a target known only by its own
        // substitute (a plain family name) is replaced by that face.
        QStringList resolved;
        for (const QString &family : std::as_const(families)) {
            if (!known.contains(family))
                resolved << QFont::substitutes(family);
            resolved << family;
        }
        families = resolved;
        if (families.isEmpty())
            continue;
        // Installed again once more fonts are known: the list computed now
        // replaces the earlier one.
        QFont::removeSubstitutions(it.key());
        QFont::insertSubstitutions(it.key(), families);
        names << it.key();
    }
    return names;
}

QStringList FontActivation::installBundleSubstitutions()
{
    return installSubstitutions(Bundle::resourcePath() + QStringLiteral("/fontSubstitutions.json"));
}
