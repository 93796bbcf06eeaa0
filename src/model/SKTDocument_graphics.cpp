// The page's graphics list and the undo recorder that turns property
// changes of graphics into named undo steps.
#include "model/SKTDocument.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "model/SKTGalleryGrid.h"
#include "model/SKTImage.h"
#include "model/SKTSlideshow.h"
#include "model/SKTTable.h"
#include "platform/Logging.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <unistd.h>

// Finds or creates the graphic's record. The index maps the address to a position in entries, and
// entries holds a shared pointer, so the graphic stays alive and its address cannot be reused
// while the table exists.
QVariantMap &SKTDocument::MapTableOwner::entryFor(const SKTGraphicPtr &graphic)
{
    const auto it = index.find(graphic.get());
    if (it != index.end())
        return entries[it->second].second;
    // The size is read before the entry is appended, so it is the position the new entry will
    // take.
    index.emplace(graphic.get(), entries.size());
    entries.emplace_back(graphic, QVariantMap());
    return entries.back().second;
}

namespace {
// Expects ascending indexes. For a list of 2, growing accepts 2 and 3, because the limit rises
// after the first; without growing, 2 is already out of range.
bool validIndexes(const QList<int> &indexes, int limitExclusive, bool growing)
{
    // Growing: each index may reach the size of the list as it grows.
    int limit = limitExclusive;
    for (int i : indexes) {
        if (i < 0 || i >= limit + (growing ? 1 : 0))
            return false;
        if (growing)
            ++limit;
    }
    return true;
}

QList<int> sortedUnique(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}
} // namespace

// Puts graphics at the given final positions. The indexes are sorted but the graphics are not, so
// callers must pass the graphics in ascending order of index. On failure nothing has changed.
bool SKTDocument::insertGraphics(const SKTGraphicList &graphics, const QList<int> &indexesIn)
{
    const QList<int> indexes = sortedUnique(indexesIn);
    // A size that shrank in sortedUnique means a duplicate index, which is refused.
    if (indexes.size() != graphics.size() || indexes.size() != indexesIn.size()
        || !validIndexes(indexes, int(m_graphics.size()), true)
        || std::any_of(graphics.begin(), graphics.end(), [](const SKTGraphicPtr &g) { return !g; })) {
        qCWarning(lcModel) << "insertGraphics: indexes do not fit the list" << indexesIn;
        return false;
    }
    // Going upward makes each index the final position: X and Y at 0 and 2 in A, B give X, A, Y,
    // B.
    for (qsizetype n = 0; n < graphics.size(); ++n)
        m_graphics.insert(indexes.at(n), graphics.at(n));

    // Insertion and removal each register the other as their inverse, so undo and redo run through
    // the same two methods.
    m_undoManager->registerUndo([this, indexes] { removeGraphicsAtIndexes(indexes); }, this);
    if (m_undoManager->isUndoRegistrationEnabled()) {
        // Undoing this group takes these graphics out whole, so graphicDidChange records no
        // property changes for them until the next checkpoint.
        for (const SKTGraphicPtr &g : graphics)
            m_undoGroupInsertedGraphics.emplace(g.get(), g);
    }
    startObservingGraphics(graphics);
    Q_EMIT graphicsInserted(indexes);
    return true;
}

// Takes the graphics out and registers their return. The undo closure holds shared pointers, which
// keep the removed graphics alive as long as the step exists.
bool SKTDocument::removeGraphicsAtIndexes(const QList<int> &indexesIn)
{
    const QList<int> indexes = sortedUnique(indexesIn);
    if (indexes.size() != indexesIn.size() || !validIndexes(indexes, int(m_graphics.size()), false)) {
        qCWarning(lcModel) << "removeGraphicsAtIndexes: indexes out of range" << indexesIn;
        return false;
    }
    SKTGraphicList removed;
    removed.reserve(indexes.size());
    // Collected before the list changes and in ascending order, the pairing insertGraphics relies
    // on when it puts them back.
    for (int i : indexes)
        removed.append(m_graphics.at(i));
    stopObservingGraphics(removed);
    // Files are held only if the removal can be reversed; with registration off and no undo or
    // redo running, the work would be wasted.
    if (m_undoManager->isUndoRegistrationEnabled() || m_undoManager->isUndoing() || m_undoManager->isRedoing())
        holdFullPicturesApart(removed);
    m_undoManager->registerUndo([this, removed, indexes] { insertGraphics(removed, indexes); }, this);
    // Highest index first, so the remaining ones still point at the right graphics: for 1 and 3,
    // removing 1 first would shift the other to 2.
    for (auto it = indexes.crbegin(); it != indexes.crend(); ++it)
        m_graphics.removeAt(*it);
    Q_EMIT graphicsRemoved(indexes);
    return true;
}

// Gives the full picture file of each removed photo that holds a reduced version a second name in
// a separate folder, and points the photo there. The photo can then still reach its full picture
// after the page's own file name is gone.
void SKTDocument::holdFullPicturesApart(const SKTGraphicList &removed)
{
    const QString work = tempSavePathLocal();
    if (work.isEmpty())
        return;
    // The closing slash keeps a sibling folder with a longer name, such as "work2" beside "work",
    // from counting as inside.
    const QString workPrefix = QDir(work).absolutePath() + u'/';
    for (const SKTGraphicPtr &g : removed) {
        auto *image = dynamic_cast<SKTImage *>(g.get());
        if (!image || !image->holdsReduced())
            continue;
        // Already read from a file held here by an earlier removal.
        if (m_picturesTakenOff && image->fullPicturePath().startsWith(m_picturesTakenOff->path() + u'/'))
            continue;
        // The page's own original where a save wrote it, else the page
        // copy the photo reads from; a file outside the page (a camera
        // card) may be gone by the time Undo brings the photo back.
        QString from;
        // For page "home", name "image3" and type "jpg" this is home/image3o.jpg under the work
        // folder. Without an image name or page name the candidate stays empty and is passed over.
        const QString saved = image->imageName().isEmpty() || pageName().isEmpty()
                                  ? QString()
                                  : workPrefix + pageName() + u'/' + image->imageName() + QStringLiteral("o.")
                                        + image->imageType();
        // The first candidate that is a regular file inside the work folder wins; symbolic links
        // are passed over, since a link's target could vanish independently.
        for (const QString &candidate : {saved, image->originalImagePath(), image->fullPicturePath()}) {
            const QFileInfo info(candidate);
            if (!candidate.isEmpty() && info.absoluteFilePath().startsWith(workPrefix) && !info.isSymLink()
                && info.isFile()) {
                from = info.absoluteFilePath();
                break;
            }
        }
        if (from.isEmpty())
            continue;
        const QFileInfo info(from);
        // Created at the first need and shared by later removals; QTemporaryDir deletes the folder
        // and its contents when destroyed.
        if (!m_picturesTakenOff) {
            // Inside the work folder: on the page copies' own disk, so a link
            // serves, and removed with it at quit even after a crash.
            const QString base = EditionSettings::shared().tempWorkFolderPath;
            m_picturesTakenOff = std::make_unique<QTemporaryDir>(
                base.isEmpty() ? QDir::tempPath() + QStringLiteral("/zib-taken-off-XXXXXX")
                               : base + QStringLiteral("/taken-off-XXXXXX"));
            // Resetting lets a later removal try again. The loop ends here because the remaining
            // photos would need the same folder.
            if (!m_picturesTakenOff->isValid()) {
                qCWarning(lcModel) << "no folder for the pictures taken off the page:" << m_picturesTakenOff->errorString();
                m_picturesTakenOff.reset();
                return;
            }
        }
        // Keeps the file's name last, so that it is still known as the page's original.
        const QString to = m_picturesTakenOff->filePath(QString::number(++m_picturesTakenOffCount) + u'-' + info.fileName());
        // A second name for the same bytes costs nothing; a copy where links are refused.
        const bool held = ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
                          || QFile::copy(from, to);
        // The photo is redirected only once the file exists under its new name; otherwise it keeps
        // its previous path.
        if (held)
            image->fullPictureMovedTo(to);
        else
            qCWarning(lcModel) << "the full picture of a photo taken off the page could not be kept:" << from;
    }
}

bool SKTDocument::insertGraphic(const SKTGraphicPtr &graphic, int index)
{
    return insertGraphics({graphic}, {index});
}

bool SKTDocument::removeGraphicAtIndex(int index)
{
    return removeGraphicsAtIndexes({index});
}

// Appends: an index equal to the list size is valid for an insertion.
void SKTDocument::addInGraphics(const SKTGraphicPtr &graphic)
{
    insertGraphic(graphic, int(m_graphics.size()));
}

// Compares addresses, not contents, and gives -1 when the graphic is not on the page.
int SKTDocument::indexOfGraphic(const SKTGraphic *graphic) const
{
    for (qsizetype i = 0; i < m_graphics.size(); ++i) {
        if (m_graphics.at(i).get() == graphic)
            return int(i);
    }
    return -1;
}

void SKTDocument::clearAllGraphics()
{
    if (!m_graphics.isEmpty()) {
        QList<int> all;
        for (int i = 0; i < m_graphics.size(); ++i)
            all.append(i);
        // One call with all the indexes registers a single undo step and emits one signal.
        removeGraphicsAtIndexes(all);
    }
    m_graphics.clear();
}

QSizeF SKTDocument::canvasSize() const
{
    // A fixed canvas applies for the value 1 alone; any other flag value leads to the stock, mail
    // or edition sizes.
    if (m_docSpecificFixedCanvasFlag == 1)
        return QSizeF(m_docSpecificPageWidth, m_docSpecificPageHeight);
    return QSizeF(pageDefaultCanvasWidth(), pageDefaultCanvasHeight());
}

// A page on no stock of its own takes the edition's start canvas: those
// values are the edition table's and never follow any window.
int SKTDocument::pageDefaultCanvasWidth() const
{
    // A mail width comes before the print stock. The height has no mail counterpart, so it still
    // follows the stock or the edition.
    if (m_mailCanvasWidth > 0)
        return m_mailCanvasWidth;
    return m_printCanvasSize.width() > 0 ? m_printCanvasSize.width() : EditionSettings::shared().defaultCanvasWidth;
}

int SKTDocument::pageDefaultCanvasHeight() const
{
    return m_printCanvasSize.height() > 0 ? m_printCanvasSize.height() : EditionSettings::shared().defaultCanvasHeight;
}

int SKTDocument::thumbnailWidth() const
{
    // As the canvas: the edition's start width until a stock gives one.
    return m_printThumbnailWidth > 0 ? m_printThumbnailWidth : EditionSettings::shared().thumbnailWidth;
}

// Emits no signal. setPrintInfo announces canvasSize(), so calling it afterwards reports the new
// stock, unless a fixed or mail canvas takes precedence.
void SKTDocument::setPrintCanvas(const PrintCanvas &canvas)
{
    m_printCanvasSize = canvas.size;
    m_printThumbnailWidth = canvas.thumbnailWidth;
}

void SKTDocument::setPrintInfo(const QPageLayout &printInfo)
{
    m_printInfo = printInfo;
    Q_EMIT canvasSizeChanged(canvasSize());
}

void SKTDocument::resetTemplateName(const QString &templateName)
{
    for (const auto &g : textAreas())
        g->setTemplateName(templateName);
    for (const auto &g : images())
        g->setTemplateName(templateName);
    // Slideshows and galleries also pass the name on to the picture records they hold.
    auto resetRecords = [&templateName](const SKTGraphicPtr &g, const TransformViewList &list) {
        g->setTemplateName(templateName);
        for (const auto &r : list)
            r->setTemplateName(templateName);
    };
    for (const auto &g : slideshows())
        if (auto s = std::dynamic_pointer_cast<SKTSlideshow>(g))
            resetRecords(g, s->imageArray());
    for (const auto &g : galleries())
        if (auto s = std::dynamic_pointer_cast<SKTGalleryGrid>(g))
            resetRecords(g, s->imageArray());
    for (const auto &g : tables())
        g->setTemplateName(templateName);
    for (const auto &g : lines())
        g->setTemplateName(templateName);
}

// The graphics are given this page as observer, so each start must be matched by
// stopObservingGraphics when a graphic leaves the list.
void SKTDocument::startObservingGraphics(const SKTGraphicList &graphics)
{
    for (const SKTGraphicPtr &g : graphics)
        g->addObserver(this);
}

void SKTDocument::stopObservingGraphics(const SKTGraphicList &graphics)
{
    for (const SKTGraphicPtr &g : graphics)
        g->removeObserver(this);
}

// Turns property changes into one undo step per undo group: old values are collected in a shared
// table, and the step's name follows the properties touched. observeUndoManagerCheckpoint ends the
// group.
void SKTDocument::graphicDidChange(SKTGraphic &graphic, const QString &key, const QVariant &oldValue)
{
    // Only the graphic's current undo keys are recorded; a change of the key
    // set itself needs nothing more, since the set is asked at each change.
    if (!graphic.keysForValuesToObserveForUndo().contains(key))
        return;
    if (m_undoGroupInsertedGraphics.count(&graphic))
        return;
    // Nothing is recorded now: naming would rename the step before, and a
    // table started now would swallow the next recorded change.
    if (!m_undoManager->isUndoRegistrationEnabled())
        return;
    const QVariant newValue = graphic.value(key);
    // Setting a property to the value it already has must not create an empty undo step.
    if (newValue == oldValue)
        return;

    // The step is registered at the group's first change, while the table is still empty. The
    // closure shares the table, so later changes in the group reach the step already registered.
    if (!m_undoGroupOldPropertiesPerGraphic) {
        auto owner = std::make_shared<MapTableOwner>();
        m_undoGroupOldPropertiesPerGraphic = owner;
        m_undoManager->registerUndo([this, owner] { setGraphicProperties(*owner); }, this);
    }
    QVariantMap &old = m_undoGroupOldPropertiesPerGraphic->entryFor(graphic.shared_from_this());
    // The first old value wins: a width going from 100 to 120 to 150 must return to 100, not 120.
    if (!old.contains(key))
        old.insert(key, oldValue);

    // While undoing or redoing, the old values above are still recorded for the reverse step, but
    // the action name is left alone.
    if (m_undoManager->isUndoing() || m_undoManager->isRedoing())
        return;

    // A key that is observed for undo must have a presentable name; a missing one is a programming
    // error and throws.
    const QString name = graphic.presentablePropertyNameForKey(key);
    if (name.isEmpty()) {
        throw std::logic_error(QStringLiteral("[[%1 class] keysForValuesToObserveForUndo] returns a set that includes "
                                              "@\"%2\", but [[%1 class] presentablePropertyNameForKey:@\"%2\"] returns nil.")
                                   .arg(graphic.className(), key)
                                   .toStdString());
    }
    // The first property names the step and further changes to it keep that name. A second,
    // different property switches to the general name, and the flag then blocks both branches, so
    // a third change cannot bring a single name back.
    if (m_undoGroupPresentablePropertyName.isNull() && !m_undoGroupHasChangesToMultipleProperties) {
        m_undoManager->setActionName(UndoManager::localizedString(QStringLiteral("Change of %@")).replace(QLatin1String("%@"), name));
        m_undoGroupPresentablePropertyName = name;
    } else if (!m_undoGroupHasChangesToMultipleProperties && m_undoGroupPresentablePropertyName != name) {
        m_undoManager->setActionName(UndoManager::localizedString(QStringLiteral("Change of Multiple Graphic Properties")));
        m_undoGroupHasChangesToMultipleProperties = true;
        m_undoGroupPresentablePropertyName = QString();
    }
}

// Graphics are restored in the order they first changed, but the keys of each one in QMap's sorted
// order, so restoring must not depend on the order the properties were edited in.
void SKTDocument::setGraphicProperties(const MapTableOwner &owner)
{
    for (const auto &[graphic, values] : owner.entries) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            graphic->setValue(it.key(), it.value());
    }
}

// Must run between undo groups; otherwise the next change would be written into the table of the
// previous step. The reset drops only this page's pointer, and the registered closure keeps the
// table for its undo.
void SKTDocument::observeUndoManagerCheckpoint()
{
    m_undoGroupHasChangesToMultipleProperties = false;
    m_undoGroupPresentablePropertyName = QString();
    m_undoGroupOldPropertiesPerGraphic.reset();
    m_undoGroupInsertedGraphics.clear();
}
