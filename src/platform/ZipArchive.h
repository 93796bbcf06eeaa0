#pragma once
// ZipArchive: standard zip archives over libzip.
//
// Writing collects files and builds the archive at writeAndClose(): the
// archive is written under a temporary name beside the target and renamed
// over it only when complete, so a failure leaves any old archive intact.
//
// Unpacking checks every entry before anything is written: names that would
// leave the destination (absolute names, drive letters, ".."), links and
// other special files, and archives with an absurd entry count or unpacked
// size are refused. Nothing is ever written outside the destination.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QList>

class QThreadPool;

#include <functional>
#include <memory>

// What an archive says of one entry: enough to tell whether a file is that
// entry's data, and the note our packs give an entry.
struct ZipEntryFacts
{
    quint32 crc = 0;
    qint64 size = -1;
    QByteArray note;
};

// Bounds for unpacking outside input.
struct ZipLimits
{
    qint64 maxEntries = 10000;
    qint64 maxTotalSize = qint64(1) << 30; // 1 GiB unpacked
};

class ZipArchive
{
public:
    using Limits = ZipLimits;

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // --- Writing ---
    // Starts a new archive that will replace `archivePath` when written.
    // Fails when the folder of the archive does not exist.
    bool createNew(const QString &archivePath);
    // Entry names of appended folders are made relative to this folder.
    // Empty (the default): relative to the folder being appended.
    void setBaseFolder(const QString &folder);
    // Appends one regular file under `entryName` (its file name when empty).
    bool appendFile(const QString &filePath, const QString &entryName = {});
    // Appends the regular files inside `folder` (links are not followed),
    // descending into subfolders when `recursive`. Fails when `folder` is
    // not a folder or lies outside the base folder.
    bool appendFolder(const QString &folder, bool recursive = true);
    // Writes the archive and renames it over the target. The archive object
    // is closed afterwards either way. The new archive keeps the old one's
    // mode (and group where allowed); a new one gets the mode the umask gives.
    bool writeAndClose();
    // Gives the entry `entryName` a note, kept in the archive's directory
    // (an extra field of our own, which other zip tools pass over): what the
    // entry's file was made from, read back by entryFacts(). A note longer
    // than kMaxEntryNoteBytes is not kept: false, and the entry has none.
    static constexpr qsizetype kMaxEntryNoteBytes = 1024;
    bool setEntryNote(const QString &entryName, const QByteArray &note);
    // Removes the hidden temporary files that a killed write of `archivePath`
    // left beside it (".NAME.XXXXXX" and libzip's ".NAME.XXXXXX.XXXXXX").
    // Answers how many were removed.
    static int removeStaleTemporaries(const QString &archivePath);
    // Stored entries are written by this class on several threads unless
    // this says the library writes every entry (the bytes are the same
    // either way: tests compare the two).
    static void setStoredEntriesWrittenByLibrary(bool byLibrary);
    // The permission bits a new file of ours gets: 0666 less the umask.
    static unsigned newFileMode();
    // Loads libzip now (it is loaded on first use otherwise), so that a
    // first unpacking does not wait for it. False when it cannot be loaded.
    static bool loadLibrary();
    // Removes, in `folder`, the hidden temporaries of archives (".NAME.XXXXXX"
    // and ".NAME.XXXXXX.XXXXXX") whose NAME `ours` accepts and that are older
    // than this process: what killed writes of earlier runs left. Files of
    // this process, written or waiting for a commit, stay. Answers how many
    // were removed.
    static int removeStaleTemporariesIn(const QString &folder, const std::function<bool(const QString &name)> &ours);
    // Drops everything appended; no file is touched.
    void discard();

    // While one is alive, archives written on its thread (and by the packs
    // it runs) stay under their hidden temporary names, on their way to
    // disk, until commit() flushes them together and renames each over its
    // target: one wait for the disk for many archives instead of two each.
    // A target still holds its old archive or the whole new one, also after
    // a power cut. A second one on the same thread leaves everything to the
    // first. Ending without commit() commits.
    class DeferredCommits
    {
    public:
        DeferredCommits();
        ~DeferredCommits();
        DeferredCommits(const DeferredCommits &) = delete;
        DeferredCommits &operator=(const DeferredCommits &) = delete;
        // The one that archives written on this thread now wait for, if any.
        static DeferredCommits *current();
        // True when a new archive for `target` waits for the commit of the
        // current one, or a pack of it runs.
        static bool isPending(const QString &target);
        // Runs `pack` on a thread of its own pool once an earlier pack of
        // `target` is done; the archive it writes waits for the commit like
        // the others. A pack that answers false leaves its target as it was.
        void run(const QString &target, std::function<bool()> pack);
        // Waits until no pack of `target` runs.
        void waitFor(const QString &target);
        // Waits for every pack, flushes and renames every waiting archive.
        // Answers the targets that could not be replaced; each keeps its old
        // archive.
        QStringList commit();

        struct State;
        // The state archives written on this thread wait in; null while none does.
        static State *currentState();

        // While one lives, archives written on this thread are not the
        // business of the one in charge: written and put in place at once, as
        // another window's save during a run's progress wants.
        class Aside
        {
        public:
            Aside();
            ~Aside();
            Aside(const Aside &) = delete;
            Aside &operator=(const Aside &) = delete;

        private:
            DeferredCommits *m_current;
            State *m_state;
        };

    private:
        // Packs run on threads of their own, so that a pack waiting for work on
        // the global pool never holds a thread that work needs.
        static QThreadPool &packPool();

        std::shared_ptr<State> m_state; // null unless this one is in charge
        // The one in charge on this thread, and its state: set by it and, while
        // they run, by its packs on their threads. Per thread, as the archives
        // written while it lives are written on the thread that made it.
        static thread_local DeferredCommits *s_current;
        static thread_local State *s_currentState;
    };

    // Entry names appended so far, in order.
    QStringList entryNames() const;
    QString lastError() const { return m_error; }

    // --- Reading ---
    // Unpacks every entry into `destination` (created as needed). Answers
    // the number of files unpacked, or -1 on failure. On failure the files
    // this call created are removed again.
    static qint64 unzip(const QString &archivePath, const QString &destination,
                        QString *error = nullptr, const Limits &limits = Limits());
    // The facts of every file entry by name; empty when unreadable.
    static QHash<QString, ZipEntryFacts> entryFacts(const QString &archivePath);
    // True when the file at `path` holds the entry's data: its size and
    // CRC-32 match.
    static bool fileHoldsEntry(const QString &path, const ZipEntryFacts &facts);
    // Entry names in archive order; empty with `ok` false when unreadable.
    static QStringList listEntries(const QString &archivePath, bool *ok = nullptr);

    // True when an entry name stays inside the folder it is unpacked into.
    // `cleaned` receives the name with "/" separators and "." parts dropped.
    static bool isSafeEntryName(const QString &name, QString *cleaned = nullptr);

    // libzip is loaded on the first archive read or written; without it
    // those fail saying so. The library to load instead of libzip.so.4, only
    // before that first load.
    static void setLibraryName(const QByteArray &name);
    static QByteArray libraryName();

private:
    struct Item
    {
        QString diskPath;
        QString entryName;
    };
    QString m_archivePath;
    QString m_baseFolder;
    QList<Item> m_items;
    QHash<QString, QByteArray> m_notes;
    QString m_error;
    bool m_open = false;

    // The library loaded on first use, once for the process: set by setLibraryName.
    static QByteArray s_libraryName;
};
