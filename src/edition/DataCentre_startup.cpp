// Process start-up: fonts, edition configuration, image defaults, default
// swatches and the private work folder.
#include "edition/DataCentre.h"

#include "edition/EditionSettings.h"
#include "edition/PrintGeometry.h"
#include "platform/Bundle.h"
#include "platform/FontActivation.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString kMaxImageSizeKey = QStringLiteral("TandelMaxImageSize");
const QString kImageTypeKey = QStringLiteral("TandelImageType");
const QString kSetRetinaFlagKey = QStringLiteral("TandelSetRetinaFlag");
const QString kRetinaFlagKey = QStringLiteral("TandelRetinaFlag");

constexpr int kDefaultMaxImageSize = 5000;
const QString kDefaultImageType = QStringLiteral("PNG");
constexpr int kDefaultRetinaFlag = 1;

constexpr int kSectionButtonSize = 30;
constexpr double kDefaultTextViewPointSize = 30.0;
constexpr float kPrintPreviewScale = 2.0f;

const QString kReceivedPagesFolderName = QStringLiteral("0000Received_Pages");
const QString kTempSaveFolderName = QStringLiteral("tempSave000000");
const QString kFontsFolderName = QStringLiteral("fonts");
const QString kDistributionAppStore = QStringLiteral("AppStore");

// Colours of the six batches of default shapes, in chooser order.
constexpr const char *kDefaultShapeColors[] = {"8B0000", "FF8C00", "FFFFFF", "555555", "4682B4", "228B22"};

// Instance folders inside the private root: one per running process.
constexpr int kMaxInstanceSlots = 64;

// Web fonts offered to generated pages: the name in font menus and the family
// as pages request it from the web-font service.
struct WebFont
{
    const char *fontName;
    const char *sourceCodeName;
};
constexpr WebFont kWebFonts[] = {
    {"Actor", "Actor"},
    {"Alef", "Alef"},
    {"Amatic SC", "Amatic+SC"},
    {"Anton", "Anton"},
    {"Arimo", "Arimo"},
    {"Arvo", "Arvo"},
    {"Bangers", "Bangers"},
    {"Berkshire Swash", "Berkshire+Swash"},
    {"Bitter", "Bitter"},
    {"Cabin", "Cabin"},
    {"Candal", "Candal"},
    {"Codystar", "Codystar"},
    {"Dancing Script", "Dancing+Script"},
    {"Ewert", "Ewert"},
    {"Goudy Bookletter 1911", "Goudy+Bookletter+1911"},
    {"Great Vibes", "Great+Vibes"},
    {"Indie Flower", "Indie+Flower"},
    {"Josefin Sans", "Josefin+Sans"},
    {"Josefin Slab", "Josefin+Slab"},
    {"Lato", "Lato:300"},
    {"Lobster Two", "Lobster Two"},
    {"Lora", "Lora"},
    {"Mate SC", "Mate+SC"},
    {"Monoton", "Monoton"},
    {"Montserrat", "Montserrat"},
    {"Noto Sans", "Noto+Sans"},
    {"Old Standard TT", "Old+Standard+TT"},
    {"Orbitron", "Orbitron"},
    {"Oswald", "Oswald"},
    {"Oxygen", "Oxygen"},
    {"Pacifico", "Pacifico"},
    {"Passion", "Passion+One"},
    {"Paytone One", "Paytone+One"},
    {"Poiret One", "Poiret+One"},
    {"PT Mono", "PT+Mono"},
    {"PT Sans", "PT+Sans"},
    {"Quicksand", "Quicksand"},
    {"Qwigley", "Qwigley"},
    {"Raleway", "Raleway:100"},
    {"Roboto", "Roboto:300"},
    {"Sail", "Sail"},
    {"Shadows Into Light", "Shadows+Into+Light"},
    {"Source Sans Pro", "Source+Sans+Pro:300"},
    {"Titan One", "Titan+One"},
    {"Titillium Web", "Titillium+Web"},
    {"Tulpen One", "Tulpen+One"},
    {"Ubuntu Mono", "Ubuntu+Mono"},
    {"Vast Shadow", "Vast+Shadow"},
    {"Vollkorn", "Vollkorn"},
};

const QStringList &zoomFactorTitles()
{
    static const QStringList titles = {
        QStringLiteral("5%"),   QStringLiteral("10%"),  QStringLiteral("15%"),  QStringLiteral("20%"),  QStringLiteral("25%"),
        QStringLiteral("30%"),  QStringLiteral("35%"),  QStringLiteral("40%"),  QStringLiteral("45%"),  QStringLiteral("50%"),
        QStringLiteral("55%"),  QStringLiteral("60%"),  QStringLiteral("65%"),  QStringLiteral("70%"),  QStringLiteral("75%"),
        QStringLiteral("80%"),  QStringLiteral("85%"),  QStringLiteral("90%"),  QStringLiteral("100%"), QStringLiteral("125%"),
        QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%"), QStringLiteral("500%"),
        QStringLiteral("600%"),
    };
    return titles;
}

// The font of a text category, or none when no installed or activated font
// (nor a configured substitute) answers to the name.
std::optional<QFont> categoryFont(const QString &family)
{
    if (family.isEmpty())
        return std::nullopt;
    // The substitutes and our own fonts first: asking the font database
    // costs a fontconfig substitution.
    if (QFont::substitutes(family).isEmpty() && !FontActivation::isActivated(family)
        && !QFontDatabase::hasFamily(family))
        return std::nullopt;
    QFont font(family);
    font.setPointSizeF(kDefaultTextViewPointSize);
    return font;
}

void buildDefaultTextViews(EditionSettings &settings)
{
    QList<std::shared_ptr<ShapeSelectionView>> views;
    const EditionStringList &fontNames = settings.textCategoryFontNames;
    for (qsizetype i = 0; i < fontNames.size(); ++i) {
        // A user's own title list may be shorter than the font list: those
        // styles are offered without a title.
        const QString title = settings.textCategoryDescriptions.value(i, QStringLiteral(""));
        views.append(DataCentre::createDefaultTextView(settings.textCategoryBackgroundColors.value(i),
                                                       settings.textCategoryTextColors.value(i),
                                                       categoryFont(fontNames.at(i)), title));
    }
    settings.defaultTextViews = views;
}

void buildDefaultShapes(EditionSettings &settings)
{
    QList<std::shared_ptr<ShapeSelectionView>> shapes;
    for (const char *hex : kDefaultShapeColors)
        shapes.append(DataCentre::createBatchOfShapes(QString::fromLatin1(hex)));
    settings.defaultShapes = shapes;
}

void writeImageDefaults(EditionSettings &settings)
{
    UserDefaults &defaults = UserDefaults::standard();
    // A first start stores all three in one write of the settings file,
    // made within a second, once the first window is up.
    QVariantMap unset;
    if (!defaults.objectForKey(kMaxImageSizeKey).isValid())
        unset.insert(kMaxImageSizeKey, kDefaultMaxImageSize);
    if (!defaults.objectForKey(kImageTypeKey).isValid())
        unset.insert(kImageTypeKey, kDefaultImageType);

    if (defaults.boolForKey(kSetRetinaFlagKey)) {
        settings.retinaFlagSetting = static_cast<int>(defaults.integerForKey(kRetinaFlagKey));
    } else {
        settings.retinaFlagSetting = kDefaultRetinaFlag;
        unset.insert(kRetinaFlagKey, kDefaultRetinaFlag);
    }
    defaults.setObjects(unset, UserDefaults::Write::Soon);
    settings.imageTypeSetting = defaults.stringForKey(kImageTypeKey);
}

// Folder for this process's temporary files: a private root per user and
// edition in the user's cache folder, shared by no other user.
QString privateWorkRoot(const QString &identifier)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        return QDir::cleanPath(cache + QLatin1Char('/') + identifier);
    return QDir::cleanPath(QDir::tempPath() + QLatin1Char('/') + identifier + QLatin1Char('-') + QString::number(::geteuid()));
}

// Takes the lock of one instance slot without waiting. The lock goes away
// with the process, so a crashed instance never keeps its slot.
int tryLockSlot(const QString &lockPath)
{
    const QByteArray native = QFile::encodeName(lockPath);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Last resort when the private root cannot be had: a new folder of our own
// in the system's temporary folder (mode 0700, a name nobody can predict).
QString uniqueTemporaryFolder(const QString &identifier)
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + identifier + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        qCWarning(lcEdition) << "cannot create a work folder in" << QDir::tempPath() << ::strerror(errno);
        return {};
    }
    return QFile::decodeName(pattern);
}

} // namespace

bool DataCentre::makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QFileInfo info(clean);
    const QString parent = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..") {
        qCWarning(lcEdition) << "no private folder can be made at" << clean;
        return false;
    }
    if (!QDir().mkpath(parent)) {
        qCWarning(lcEdition) << "cannot create the folder" << parent;
        return false;
    }
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        qCWarning(lcEdition) << "cannot open the folder" << parent << ::strerror(errno);
        return false;
    }

    bool ok = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST)
            break;
        struct stat st {};
        if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // removed meanwhile: create it again
        if (S_ISLNK(st.st_mode)) {
            // Someone planted a link where our folder belongs: drop the link,
            // never what it points to, and make the folder ourselves.
            qCWarning(lcEdition) << "replacing the symbolic link" << clean << "with a private folder";
            if (::unlinkat(parentFd, name.constData(), 0) != 0)
                break;
            continue;
        }
        ok = S_ISDIR(st.st_mode);
        break;
    }

    if (ok) {
        const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            ok = false;
        } else if (st.st_uid != ::geteuid()) {
            qCWarning(lcEdition) << "the folder" << clean << "belongs to another user";
            ok = false;
        } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
            ok = false;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ::close(parentFd);
    if (!ok)
        qCWarning(lcEdition) << "no private folder at" << clean;
    return ok;
}

struct DataCentre::ClaimedFolders
{
    struct Folder
    {
        QString path;
        int lockFd = -1; // held open for the life of the process
    };
    QMutex mutex;
    // Root -> the folder claimed under it.
    QHash<QString, Folder> byRoot;
};

DataCentre::ClaimedFolders &DataCentre::claimedFolders()
{
    // Made on first use; a start claims its folder early.
    static ClaimedFolders folders;
    return folders;
}

QString DataCentre::claimTempWorkFolder(const QString &basePath)
{
    const QString root = QDir::cleanPath(QDir(basePath).absolutePath());
    QMutexLocker locker(&claimedFolders().mutex);
    auto &claimed = claimedFolders().byRoot;
    const auto found = claimed.constFind(root);
    if (found != claimed.constEnd()) {
        // Already ours; made again if someone removed it meanwhile.
        if (makePrivateFolder(found->path))
            return found->path;
        return {};
    }

    if (!makePrivateFolder(root))
        return {};

    // The first free slot: a single running instance always finds its
    // folder of the last run again, a second one gets a folder of its own.
    for (int slot = 0; slot < kMaxInstanceSlots; ++slot) {
        const QString name = QStringLiteral("instance%1").arg(slot);
        const int fd = tryLockSlot(root + QLatin1Char('/') + name + QStringLiteral(".lock"));
        if (fd < 0)
            continue;
        const QString folder = root + QLatin1Char('/') + name;
        if (!makePrivateFolder(folder)) {
            ::close(fd);
            continue;
        }
        claimed.insert(root, ClaimedFolders::Folder{folder, fd});
        return folder;
    }

    // Every slot taken: a folder no other process can have.
    QByteArray pattern = QFile::encodeName(root + QStringLiteral("/instance-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        qCWarning(lcEdition) << "cannot create a work folder in" << root << ::strerror(errno);
        return {};
    }
    const QString folder = QFile::decodeName(pattern);
    claimed.insert(root, ClaimedFolders::Folder{folder, -1});
    return folder;
}

void DataCentre::removeTempWorkFolder()
{
    const QString folder = EditionSettings::shared().tempWorkFolderPath;
    if (folder.isEmpty() || QDir::cleanPath(folder) == QDir::rootPath() || !QFileInfo(folder).isDir())
        return;
    if (!QDir(folder).removeRecursively())
        qCWarning(lcEdition) << "cannot remove the work folder" << folder;
}

void DataCentre::beginLoadingCustomFont(bool afterFirstWindow)
{
    const QString folder = Bundle::resourcePath() + QLatin1Char('/') + kFontsFolderName;
    if (QFileInfo(folder).isDir())
        FontActivation::beginActivatingFontsInFolder(folder, afterFirstWindow);
}

void DataCentre::loadCustomFont()
{
    const QString folder = Bundle::resourcePath() + QLatin1Char('/') + kFontsFolderName;
    if (!QFileInfo(folder).isDir())
        return;
    const QStringList families = FontActivation::activateFontsInFolder(folder);
    qCInfo(lcEdition) << "activated fonts" << families;
    FontActivation::installBundleSubstitutions();
}

QList<CustomFont> DataCentre::prepCustomFont()
{
    QList<CustomFont> list;
    list.reserve(std::size(kWebFonts));
    for (const WebFont &font : kWebFonts) {
        CustomFont entry;
        entry.fontName = QString::fromUtf8(font.fontName);
        entry.sourceCodeName = QString::fromUtf8(font.sourceCodeName);
        entry.isUsed = false;
        list.append(entry);
    }
    // Sorted as font menus sort; the pairs stay together.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const CustomFont &a, const CustomFont &b) {
        return collator.compare(a.fontName, b.fontName) < 0;
    });
    return list;
}

void DataCentre::initializeData()
{
    initializeEditionData();
    initializeFontData();
}

bool DataCentre::s_fontDataDue = false;

void DataCentre::initializeEditionData(bool fontsAfterFirstWindow)
{
    // The edition and its folders first: none of these steps needs a font.
    runAppSpecificSetups();
    // fontconfig and Qt learn of the bundle's fonts meanwhile.
    beginLoadingCustomFont(fontsAfterFirstWindow);

    EditionSettings &settings = EditionSettings::shared();
    settings.sectionButtonSize = kSectionButtonSize;
    writeImageDefaults(settings);

    // This build carries no self-updater: the system's package manager
    // updates it, as it updates store builds.
    settings.distributionChannel = kDistributionAppStore;

    // A private folder per user and running instance; the application
    // empties its received-pages folder at every launch, so a shared one
    // would lose another instance's open pages.
    const QString identifier = settings.bundleIdentifier.isEmpty() ? Bundle::identifier() : settings.bundleIdentifier;
    QString workFolder = claimTempWorkFolder(privateWorkRoot(identifier));
    if (workFolder.isEmpty())
        workFolder = uniqueTemporaryFolder(identifier);
    settings.tempWorkFolderPath = workFolder;
    settings.receivedPagesFolderName = kReceivedPagesFolderName;
    settings.tempSavePath = workFolder.isEmpty()
        ? QString()
        : workFolder + QLatin1Char('/') + kReceivedPagesFolderName + QLatin1Char('/') + kTempSaveFolderName;
    if (!settings.tempSavePath.isEmpty() && !QDir().mkpath(settings.tempSavePath))
        qCWarning(lcEdition) << "cannot create the folder" << settings.tempSavePath;
    qCInfo(lcEdition) << "work folder" << workFolder;

    settings.printPreviewScale = kPrintPreviewScale;
    settings.printPreviewPixelsPerInch = kPrintPreviewPixelsPerInch;
    settings.zoomFactorTitles = zoomFactorTitles();
}

void DataCentre::initializeFontData(bool fontsAfterFirstWindow)
{
    const QString folder = Bundle::resourcePath() + QLatin1Char('/') + kFontsFolderName;
    if (fontsAfterFirstWindow && FontActivation::isActivationLater(folder)) {
        // The welcome window draws in the system's fonts, some under the
        // names the bundle's substitutions give them.
        FontActivation::waitForSystemFontList();
        FontActivation::installBundleSubstitutions();
        s_fontDataDue = true;
        return;
    }
    s_fontDataDue = true;
    ensureFontData();
}

void DataCentre::ensureFontData()
{
    if (!s_fontDataDue)
        return;
    s_fontDataDue = false;
    EditionSettings &settings = EditionSettings::shared();
    // The text styles are made in the bundle's fonts.
    loadCustomFont();
    buildDefaultTextViews(settings);
    buildDefaultShapes(settings);
}
