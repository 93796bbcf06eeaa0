#include "app/ScriptingBus.h"

#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/FreeObjectDefaults.h"
#include "model/OriginalPictureBytes.h"
#include "model/SKTDocument.h"
#include "model/SKTGraphic.h"
#include "model/PictureFileRead.h"
#include "model/SKTImage.h"
#include "model/SKTText.h"
#include "edition/ShapeSelectionView.h"
#include "model/SKTScriptingColor.h"
#include "pagefile/PageFileSave.h"
#include "pagefile/SaveWhileEventsTurn.h"
#include "platform/PictureMemory.h"
#include "platform/Alert.h"
#include "platform/Logging.h"
#include "platform/UndoManager.h"
#include "window/SKTWindowController.h"

#include <QApplication>

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainterPath>
#include <QThreadPool>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace {

// A colour as it travels: the three components of an RGB colour descriptor.
struct BusColor
{
    quint16 red = 0, green = 0, blue = 0;
};

} // namespace

Q_DECLARE_METATYPE(BusColor)

namespace {

QDBusArgument &operator<<(QDBusArgument &out, const BusColor &c)
{
    out.beginStructure();
    out << c.red << c.green << c.blue;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, BusColor &c)
{
    in.beginStructure();
    in >> c.red >> c.green >> c.blue;
    in.endStructure();
    return in;
}

const QString kErrorPrefix = QStringLiteral("org.zib.Error.");

} // namespace

// Where a call's error goes: the call's own context while it is answered at
// once, else kept for the reply sent once the call has run.
class ScriptingAnswer
{
public:
    ScriptingAnswer(const QDBusContext &context) : m_context(&context) {}
    ScriptingAnswer() = default;

    void sendErrorReply(const QString &name, const QString &message) const
    {
        if (m_context)
            m_context->sendErrorReply(name, message);
        else if (m_errorName.isEmpty()) {
            m_errorName = name;
            m_errorMessage = message;
        }
    }
    QDBusMessage replyTo(const QDBusMessage &call, const QVariant &value) const
    {
        if (!m_errorName.isEmpty())
            return call.createErrorReply(m_errorName, m_errorMessage);
        return value.isValid() ? call.createReply(value) : call.createReply();
    }

private:
    const QDBusContext *m_context = nullptr;
    mutable QString m_errorName;
    mutable QString m_errorMessage;
};

namespace {

// A new graphic of an element. Rectangles and circles are made as the page
// keeps them, filled shapes like the canvas's Rectangle and Oval, so that a
// save holds them; the plain graphics element makes a circle.
SKTGraphicPtr newGraphicForKind(SKTScriptKind kind)
{
    switch (kind) {
    case SKTScriptKind::Lines: return SKTDocument::newScriptingObjectOfClass(QStringLiteral("SKTLine"));
    case SKTScriptKind::TextAreas: {
        // A text area is a text box as the page writes it, unless told otherwise.
        SKTGraphicPtr text = SKTDocument::newScriptingObjectOfClass(QStringLiteral("SKTText"));
        if (text)
            text->setValue(QStringLiteral("textType"), QStringLiteral("Text"));
        return text;
    }
    case SKTScriptKind::Images: {
        SKTGraphicPtr image = SKTDocument::newScriptingObjectOfClass(QStringLiteral("SKTImage"));
        // Without a colour the page would write its border as "(null)".
        if (image)
            image->setBorderHexColorString(QStringLiteral("FFFFFF"));
        return image;
    }
    default: {
        const auto &presets = EditionSettings::shared().defaultShapes;
        const QColor fill = !presets.isEmpty() && presets.first() ? presets.first()->fillColor() : QColor(Qt::lightGray);
        const bool circle = kind != SKTScriptKind::Rectangles;
        SKTGraphicPtr shape = SKTGraphic::graphicWithProperties(
            QStringLiteral("SKTText"),
            ObjectInserter::filledShapeProperties(QRectF(0, 0, 100, 100), fill, circle ? 1000 : 0));
        if (!shape)
            return nullptr;
        if (circle)
            shape->setValue(QStringLiteral("bubbleShape"), QStringLiteral("circle"));
        shape->setSectionNumber(SKTNone);
        return shape;
    }
    }
}

BusColor busColor(const QColor &color)
{
    const SKTScriptDescriptor d = SKTScriptingColor::scriptingRGBColorDescriptor(color);
    quint16 c[3] = {};
    std::memcpy(c, d.data.constData(), sizeof c);
    return BusColor{c[0], c[1], c[2]};
}

QColor colorOf(const BusColor &b)
{
    SKTScriptDescriptor d;
    d.descriptorType = kRGBColorDescriptorType;
    const quint16 c[3] = {b.red, b.green, b.blue};
    d.data = QByteArray(reinterpret_cast<const char *>(c), sizeof c);
    return SKTScriptingColor::scriptingRGBColorWithDescriptor(d).value_or(QColor());
}

// A property value as a D-Bus value; invalid for what does not travel.
QVariant toBus(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        return c.isValid() ? QVariant::fromValue(busColor(c)) : QVariant();
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return QVariant::fromValue(QList<double>{r.x(), r.y(), r.width(), r.height()});
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return QVariant::fromValue(QList<double>{p.x(), p.y()});
    }
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::Float: return double(value.toFloat());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QString: return value;
    default: return QVariant();
    }
}

std::optional<QList<double>> numbersOf(const QVariant &in)
{
    if (in.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = in.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("ad"))
            return std::nullopt;
        QList<double> out;
        arg >> out;
        return out;
    }
    if (in.canConvert<QList<double>>() && in.typeId() != QMetaType::QString)
        return in.value<QList<double>>();
    return std::nullopt;
}

// Numbers a page can hold: a page is never a million points across, and
// its file keeps positions and sizes as whole numbers.
constexpr double kLargestPageNumber = 1e6;

bool pageCanHold(const QList<double> &numbers)
{
    return std::all_of(numbers.cbegin(), numbers.cend(),
                       [](double d) { return std::isfinite(d) && std::abs(d) <= kLargestPageNumber; });
}

// `in` as a value of the type `current` has; invalid when it does not fit,
// with `outOfRange` set when it is a number a page cannot hold.
QVariant fromBus(const QVariant &in, const QVariant &current, bool *outOfRange)
{
    switch (current.typeId()) {
    case QMetaType::QColor: {
        if (!in.canConvert<QDBusArgument>())
            return QVariant();
        const QDBusArgument arg = in.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("(qqq)"))
            return QVariant();
        BusColor b;
        arg >> b;
        return colorOf(b);
    }
    case QMetaType::QRectF:
    case QMetaType::QPointF: {
        const bool rect = current.typeId() == QMetaType::QRectF;
        const auto n = numbersOf(in);
        if (!n || n->size() != (rect ? 4 : 2))
            return QVariant();
        if (!pageCanHold(*n)) {
            *outOfRange = true;
            return QVariant();
        }
        return rect ? QVariant(QRectF(n->at(0), n->at(1), n->at(2), n->at(3))) : QVariant(QPointF(n->at(0), n->at(1)));
    }
    case QMetaType::QString: return in.typeId() == QMetaType::QString ? in : QVariant();
    case QMetaType::Bool:
        return in.typeId() == QMetaType::Bool ? in : QVariant();
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Float: {
        bool ok = false;
        const double d = in.toDouble(&ok);
        if (!ok || in.typeId() == QMetaType::QString || in.typeId() == QMetaType::Bool)
            return QVariant();
        // No NaN, no infinity, nothing a whole number would wrap.
        if (!pageCanHold({d})) {
            *outOfRange = true;
            return QVariant();
        }
        QVariant out(d);
        out.convert(current.metaType());
        return out;
    }
    default: return QVariant();
    }
}

} // namespace

// ------------------------------------------------------------ a document

ScriptingDocument::ScriptingDocument(SKTDocument *document) : QObject(document), m_document(document) {}

QString ScriptingDocument::Path() const
{
    return m_document->fileURL();
}

namespace {

// The element of `key`, or an error reply.
std::optional<SKTScriptKind> kindOf(const QString &key, const ScriptingAnswer &context)
{
    const std::optional<SKTScriptKind> kind = SKTDocument::scriptKindForKey(key);
    if (!kind)
        context.sendErrorReply(kErrorPrefix + QStringLiteral("NoSuchElement"),
                               QStringLiteral("A page has no element \"%1\".").arg(key));
    return kind;
}

SKTGraphicPtr graphicAt(const SKTDocument &document, const QString &key, int index, const ScriptingAnswer &context)
{
    const std::optional<SKTScriptKind> kind = kindOf(key, context);
    if (!kind)
        return nullptr;
    const SKTGraphicList element = document.graphicsWithKind(*kind);
    if (index < 0 || index >= element.size()) {
        context.sendErrorReply(kErrorPrefix + QStringLiteral("Range"),
                               QStringLiteral("The page has no %1 at index %2 (it has %3).")
                                   .arg(key)
                                   .arg(index)
                                   .arg(element.size()));
        return nullptr;
    }
    return element.at(index);
}

void sendScriptError(const SKTScriptError &error, const ScriptingAnswer &context)
{
    context.sendErrorReply(kErrorPrefix
                               + (error.code == SKTScriptError::ReadOnlyElement ? QStringLiteral("ReadOnly")
                                                                                : QStringLiteral("Range")),
                           error.message);
}

// What an image shows: its picture, the bytes it was read from, and the
// name and type the page files it under. A picture held reduced keeps the
// file its full picture is read from instead of the bytes.
struct ScriptedPicture
{
    QImage picture;
    OriginalPictureBytes bytes;
    QString name;
    QString type;
    QString fullPath;
    bool reduced = false;
    // A photo read on the pool from its file's kept bytes, the script going
    // on meanwhile.
    PictureOnDemandPtr onDemand;

    static ScriptedPicture of(const SKTImage &image)
    {
        return {image.inputImage(), image.originalImageData(), image.imageName(), image.imageType(),
                image.fullPicturePath(), image.holdsReduced(), nullptr};
    }
    void showIn(SKTImage &image) const
    {
        if (onDemand) {
            image.holdOnDemand(onDemand);
            // On the pictures' own pool: a thread of the shared pool waiting
            // for this picture would hold up the scaling its read needs.
            PictureOnDemand::readOnPool([weak = image.weak_from_this(), picture = onDemand] {
                picture->held();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [weak] {
                        if (auto shown = std::dynamic_pointer_cast<SKTImage>(weak.lock())) {
                            shown->readPictureNow();
                            shown->pictureWasRead();
                        }
                    },
                    Qt::QueuedConnection);
            });
        } else if (reduced) {
            image.holdReduced(picture, bytes.bytes, fullPath);
        } else {
            image.setInputImage(picture);
            image.setOriginalImageData(bytes);
            const double reflection = SKTImage::clampedReflection(image.reflection());
            image.set_contents(reflection > 0 ? SKTImage::addReflection(picture, reflection) : picture);
        }
        image.setValue(QStringLiteral("imageName"), name);
        image.setValue(QStringLiteral("imageType"), type);
        image.setImageLastModDate(QDateTime::currentDateTime());
    }
};

// Shows `to` in `image` on the page, undoably: the undo shows `from` again.
// The page text may stay the same, so the page counts it as a change itself.
void showPictureUndoably(SKTDocument *document, const std::shared_ptr<SKTImage> &image, const ScriptedPicture &to,
                         const ScriptedPicture &from)
{
    document->undoManager()->registerUndo([document, image, to, from] { showPictureUndoably(document, image, from, to); });
    to.showIn(*image);
    document->setDocumentChangedCounter(document->documentChangedCounter() + 1);
    // Its drawing changed where it stands.
    image->setBounds(image->bounds());
}

// The picture file `imageName` names: the path (or file URL) of a picture
// file whose picture can be read. Empty, with the error sent, when it names
// none.
std::optional<QString> pictureFileNamed(const QVariant &value, const ScriptingAnswer &context)
{
    const QString given = value.typeId() == QMetaType::QString ? value.toString() : QString();
    const QString path = given.startsWith(QLatin1String("file:")) ? QUrl(given).toLocalFile() : given;
    auto refuse = [&context, &given](const QString &why) {
        context.sendErrorReply(kErrorPrefix + QStringLiteral("BadValue"),
                               QStringLiteral("\"imageName\" takes the full path of a picture file; \"%1\" %2.").arg(given, why));
        return std::nullopt;
    };
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return refuse(QStringLiteral("is no full path"));
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("is no file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot be opened: ") + file.errorString());
    QString why;
    if (!picturefile::sizeOf(path, &why).isValid())
        return refuse(QStringLiteral("holds no picture that can be read: ") + why);
    return path;
}

// The picture of `path` read at what `drawn` points show (the whole picture,
// within what a screen shows, when `drawn` is empty), from the file's bytes
// as they are now: they are kept with the picture, so its original and full
// picture come from them however the file changes or goes before the save.
std::optional<ScriptedPicture> pictureRead(const QString &path, const QSizeF &drawn, QSize *fullSize,
                                           const ScriptingAnswer &context)
{
    auto refuse = [&context, &path](const QString &why) {
        context.sendErrorReply(kErrorPrefix + QStringLiteral("BadValue"),
                               QStringLiteral("\"imageName\" takes the full path of a picture file; \"%1\" holds no "
                                              "picture that can be read: %2.")
                                   .arg(path, why));
        return std::nullopt;
    };
    QFile file(path);
    QByteArray kept;
    if (!file.open(QIODevice::ReadOnly) || (kept = file.readAll()).isEmpty())
        return refuse(file.errorString());
    const QSize full = OriginalPictureBytes::sizeOf(kept);
    QBuffer buffer(&kept);
    buffer.open(QIODevice::ReadOnly);
    // A camera's JPEG is decoded on the pool: its header says all the page
    // needs now.
    if (full.isValid() && !full.isEmpty() && QImageReader(&buffer).format() == "jpeg"
        && qint64(full.width()) * full.height() <= picturefile::kMostPixels
        && QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) {
        *fullSize = full;
        // Held at twice what it is drawn, as an opened page holds its
        // pictures: the saved retina copy is made from it, not decoded again.
        const QSize fit = picturefile::heldFor(drawn.isEmpty() ? QSizeF(full) : drawn * 2.0);
        auto onDemand = PictureOnDemand::fromHeld([kept, fit] {
            // Photo after photo decodes into the same large blocks.
            const picturememory::HeapKeepsLargeBlocks reuse;
            QByteArray copy = kept;
            QBuffer from(&copy);
            from.open(QIODevice::ReadOnly);
            picturefile::Read read = picturefile::read(&from, fit);
            return PictureOnDemand::Held{std::move(read.picture), QString(), kept, read.reduced, read.error};
        });
        return ScriptedPicture{QImage(), {}, QString(), QStringLiteral("JPG"), QString(), false, std::move(onDemand)};
    }
    buffer.seek(0);
    const picturefile::Read read =
        picturefile::read(&buffer, full.isValid() && !full.isEmpty()
                                       ? picturefile::heldFor(drawn.isEmpty() ? QSizeF(full) : drawn)
                                       : QSize());
    buffer.close();
    if (read.picture.isNull())
        return refuse(read.error);
    *fullSize = read.fullSize;
    return ScriptedPicture{read.picture, OriginalPictureBytes::of(kept, read.picture), QString(),
                           ObjectInserter::imageTypeForPicture(path, read.picture), QString(), read.reduced, nullptr};
}

// Checks every value first, so a bad one changes nothing; then sets them.
// An image's "imageName" given as a picture file's path shows that picture.
bool setProperties(SKTDocument &document, SKTGraphic &graphic, bool onPage, const QVariantMap &properties,
                   const ScriptingAnswer &context)
{
    QList<std::pair<QString, QVariant>> values;
    auto *image = dynamic_cast<SKTImage *>(&graphic);
    std::optional<QString> pictureFile;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (image && it.key() == QLatin1String("imageName")) {
            // The name it has already (read back and given again) changes nothing.
            if (!image->imageName().isEmpty() && it.value().typeId() == QMetaType::QString
                && it.value().toString() == image->imageName())
                continue;
            pictureFile = pictureFileNamed(it.value(), context);
            if (!pictureFile)
                return false;
            continue;
        }
        const QVariant current = graphic.value(it.key());
        bool outOfRange = false;
        const QVariant value = current.isValid() ? fromBus(it.value(), current, &outOfRange) : QVariant();
        if (!current.isValid() || it.key() == QLatin1String("className")) {
            context.sendErrorReply(kErrorPrefix + QStringLiteral("NoSuchProperty"),
                                   QStringLiteral("A %1 has no property \"%2\".").arg(graphic.className(), it.key()));
            return false;
        }
        if (outOfRange) {
            context.sendErrorReply(kErrorPrefix + QStringLiteral("OutOfRange"),
                                   QStringLiteral("The value of \"%1\" is not a finite number a page can hold "
                                                  "(from -%2 to %2).")
                                       .arg(it.key())
                                       .arg(kLargestPageNumber, 0, 'f', 0));
            return false;
        }
        if (!value.isValid()) {
            context.sendErrorReply(kErrorPrefix + QStringLiteral("BadValue"),
                                   QStringLiteral("The value of \"%1\" is not of its kind (%2).")
                                       .arg(it.key(), QString::fromLatin1(current.typeName())));
            return false;
        }
        values.append({it.key(), value});
    }
    // A text box shows and keeps the background its hex string names: a
    // fill given alone sets that too.
    if (dynamic_cast<const SKTText *>(&graphic) && properties.contains(QStringLiteral("fillColor"))
        && !properties.contains(QStringLiteral("backgroundHexColorString"))) {
        for (const auto &[key, value] : std::as_const(values)) {
            if (key != QLatin1String("fillColor"))
                continue;
            const QColor fill = value.value<QColor>();
            values.append({QStringLiteral("backgroundHexColorString"),
                           fill.alpha() == 0 ? QStringLiteral("CLEAR0") : DataCentre::asHexString(fill)});
            break;
        }
    }
    // The picture is read at the size it is drawn, before anything is set.
    std::optional<ScriptedPicture> picture;
    QSize fullSize;
    if (pictureFile) {
        QSizeF drawn = image->bounds().size();
        for (const auto &[key, value] : std::as_const(values))
            if (key == QLatin1String("bounds"))
                drawn = value.toRectF().size();
        picture = pictureRead(*pictureFile, drawn, &fullSize, context);
        if (!picture)
            return false;
    }
    for (const auto &[key, value] : values)
        graphic.setValue(key, value);
    if (picture) {
        // A new name: the page keeps the original file a name was first
        // saved with, and the files of a name no picture uses go.
        picture->name = document.getNextImageName({});
        if (image->bounds().isEmpty() && !properties.contains(QStringLiteral("bounds")))
            image->setBounds(QRectF(image->bounds().topLeft(), QSizeF(fullSize)));
        // A graphic not on the page yet is undone by undoing its insertion.
        if (onPage)
            showPictureUndoably(&document, std::static_pointer_cast<SKTImage>(image->shared_from_this()),
                                *picture, ScriptedPicture::of(*image));
        else
            picture->showIn(*image);
    }
    return true;
}

} // namespace

int ScriptingDocument::Count(const QString &kind) const
{
    const std::optional<SKTScriptKind> k = kindOf(kind, *this);
    return k ? int(m_document->graphicsWithKind(*k).size()) : 0;
}

QVariantMap ScriptingDocument::Properties(const QString &kind, int index) const
{
    QVariantMap out;
    const SKTGraphicPtr graphic = graphicAt(*m_document, kind, index, *this);
    if (!graphic)
        return out;
    out.insert(QStringLiteral("className"), graphic->className());
    for (const QString &key : SKTGraphic::propertyKeys()) {
        const QVariant v = toBus(graphic->value(key));
        if (v.isValid())
            out.insert(key, v);
    }
    return out;
}

bool ScriptingDocument::answerAfterSaves(const std::function<QVariant(SKTDocument &, const ScriptingAnswer &)> &command)
{
    if (!savewhileeventsturn::commandsWait())
        return false;
    setDelayedReply(true);
    savewhileeventsturn::afterSaves([self = QPointer<ScriptingDocument>(this), call = message(), bus = connection(), command] {
        if (!self) {
            bus.send(call.createErrorReply(kErrorPrefix + QStringLiteral("NoSuchPage"),
                                           QStringLiteral("The page was closed before the call could run.")));
            return;
        }
        const ScriptingAnswer answer;
        const QVariant value = command(*self->m_document, answer);
        bus.send(answer.replyTo(call, value));
    });
    return true;
}

void ScriptingDocument::changeNowOrAfterSaves(const std::function<void(SKTDocument &, const ScriptingAnswer &)> &change)
{
    if (!answerAfterSaves([change](SKTDocument &document, const ScriptingAnswer &answer) {
            change(document, answer);
            return QVariant();
        }))
        change(*m_document, *this);
}

namespace {

void setGraphicProperties(SKTDocument &document, const QString &kind, int index, const QVariantMap &properties,
                          const ScriptingAnswer &answer)
{
    const SKTGraphicPtr graphic = graphicAt(document, kind, index, answer);
    if (!graphic)
        return;
    UndoManager *undo = document.undoManager();
    undo->beginUndoGrouping();
    setProperties(document, *graphic, true, properties, answer);
    undo->endUndoGrouping();
}

int insertGraphic(SKTDocument &document, const QString &kind, int index, const QVariantMap &properties,
                  const ScriptingAnswer &answer)
{
    const std::optional<SKTScriptKind> k = kindOf(kind, answer);
    if (!k)
        return -1;
    // An image without its picture draws nothing and has no files to save.
    if (*k == SKTScriptKind::Images && !properties.contains(QStringLiteral("imageName"))) {
        answer.sendErrorReply(kErrorPrefix + QStringLiteral("NoPicture"),
                              QStringLiteral("An image needs its picture: give \"imageName\" the full path of a picture file."));
        return -1;
    }
    const SKTGraphicPtr graphic = newGraphicForKind(*k);
    if (!graphic)
        return -1;
    // Free on the page, as the canvas makes it: a graphic that seems a
    // slide or a section's is written as one and read back inside it.
    giveFreeObjectDefaults(*graphic, document.pageName());
    // Set before it is on the page: the insertion is the one undo step.
    if (!setProperties(document, *graphic, false, properties, answer))
        return -1;
    UndoManager *undo = document.undoManager();
    undo->beginUndoGrouping();
    const std::optional<SKTScriptError> error = document.insertObjectInKind(*k, graphic, index);
    undo->endUndoGrouping();
    if (error) {
        sendScriptError(*error, answer);
        return -1;
    }
    return int(document.graphicsWithKind(*k).indexOf(graphic));
}

void removeGraphic(SKTDocument &document, const QString &kind, int index, const ScriptingAnswer &answer)
{
    const std::optional<SKTScriptKind> k = kindOf(kind, answer);
    if (!k)
        return;
    if (index < 0 || index >= document.graphicsWithKind(*k).size()) {
        graphicAt(document, kind, index, answer);
        return;
    }
    UndoManager *undo = document.undoManager();
    undo->beginUndoGrouping();
    const std::optional<SKTScriptError> error = document.removeObjectFromKind(*k, index);
    undo->endUndoGrouping();
    if (error)
        sendScriptError(*error, answer);
}

void savePage(SKTDocument &document, const ScriptingAnswer &answer)
{
    if (document.fileURL().isEmpty()) {
        answer.sendErrorReply(kErrorPrefix + QStringLiteral("NotSaved"),
                              QStringLiteral("The page has no file yet: save it once from its window."));
        return;
    }
    QString error;
    // A call waits for no person: what the save has to say is the reply.
    Alert::Held held;
    if (PageFileSave(document).saveThisPage(document.fileURL(), false, &error))
        return;
    if (error.isEmpty() && !held.records().isEmpty())
        error = held.records().constLast().text;
    answer.sendErrorReply(kErrorPrefix + QStringLiteral("SaveFailed"),
                          error.isEmpty() ? QStringLiteral("The page could not be saved.") : error);
}

} // namespace

void ScriptingDocument::SetProperties(const QString &kind, int index, const QVariantMap &properties)
{
    changeNowOrAfterSaves([=](SKTDocument &document, const ScriptingAnswer &answer) { setGraphicProperties(document, kind, index, properties, answer); });
}

int ScriptingDocument::Insert(const QString &kind, int index, const QVariantMap &properties)
{
    if (answerAfterSaves([=](SKTDocument &document, const ScriptingAnswer &answer) {
            return QVariant(insertGraphic(document, kind, index, properties, answer));
        }))
        return -1;
    return insertGraphic(*m_document, kind, index, properties, *this);
}

void ScriptingDocument::Remove(const QString &kind, int index)
{
    changeNowOrAfterSaves([=](SKTDocument &document, const ScriptingAnswer &answer) { removeGraphic(document, kind, index, answer); });
}

void ScriptingDocument::Save()
{
    changeNowOrAfterSaves([](SKTDocument &document, const ScriptingAnswer &answer) { savePage(document, answer); });
}

namespace {

// An end of a range or the base of a relative specifier; none for an empty key.
std::optional<SKTObjectSpecifier> endSpecifier(const QString &key, int index)
{
    if (key.isEmpty())
        return std::nullopt;
    return SKTObjectSpecifier::indexSpecifier(key, index);
}

bool answer(const std::optional<QList<int>> &evaluated, QList<int> &indexes)
{
    indexes = evaluated.value_or(QList<int>());
    return evaluated.has_value();
}

} // namespace

bool ScriptingDocument::Range(const QString &kind, const QString &startKind, int startIndex, const QString &endKind,
                              int endIndex, QList<int> &indexes) const
{
    const SKTObjectSpecifier range = SKTObjectSpecifier::rangeSpecifier(kind, endSpecifier(startKind, startIndex),
                                                                         endSpecifier(endKind, endIndex));
    return answer(m_document->indicesOfObjectsByEvaluatingObjectSpecifier(range), indexes);
}

bool ScriptingDocument::Relative(const QString &kind, const QString &position, const QString &baseKind, int baseIndex,
                                 QList<int> &indexes) const
{
    indexes.clear();
    const bool before = position == QLatin1String("before");
    if (!before && position != QLatin1String("after")) {
        sendErrorReply(kErrorPrefix + QStringLiteral("BadValue"),
                       QStringLiteral("A position is \"before\" or \"after\", not \"%1\".").arg(position));
        return false;
    }
    SKTObjectSpecifier relative = SKTObjectSpecifier::relativeSpecifier(
        kind, SKTObjectSpecifier::indexSpecifier(baseKind, baseIndex),
        before ? SKTObjectSpecifier::Position::Before : SKTObjectSpecifier::Position::After);
    if (baseKind.isEmpty())
        relative.base.reset();
    return answer(m_document->indicesOfObjectsByEvaluatingObjectSpecifier(relative), indexes);
}

QString ScriptingDocument::ObjectSpecifier(const QString &kind, int index, int &graphicsIndex) const
{
    graphicsIndex = -1;
    const SKTGraphicPtr graphic = graphicAt(*m_document, kind, index, *this);
    if (!graphic)
        return QString();
    const std::optional<SKTObjectSpecifier> specifier = m_document->objectSpecifierForGraphic(graphic.get());
    if (!specifier)
        return QString();
    graphicsIndex = specifier->index;
    return specifier->key;
}

namespace {

SKTText *textAt(const SKTGraphicPtr &graphic, const QString &kind, int index, const ScriptingAnswer &context)
{
    auto *text = dynamic_cast<SKTText *>(graphic.get());
    if (graphic && !text)
        context.sendErrorReply(kErrorPrefix + QStringLiteral("NotText"),
                               QStringLiteral("The %1 at index %2 holds no text.").arg(kind).arg(index));
    return text;
}

} // namespace

QString ScriptingDocument::Text(const QString &kind, int index) const
{
    const SKTGraphicPtr graphic = graphicAt(*m_document, kind, index, *this);
    const SKTText *text = textAt(graphic, kind, index, *this);
    // Read as it is: a read over the bus cannot change it in place.
    return text ? text->textString() : QString();
}

namespace {

void setTextOf(SKTDocument &document, const QString &kind, int index, const QString &text, const ScriptingAnswer &answer)
{
    const SKTGraphicPtr graphic = graphicAt(document, kind, index, answer);
    SKTText *box = textAt(graphic, kind, index, answer);
    if (!box)
        return;
    UndoManager *undo = document.undoManager();
    undo->beginUndoGrouping();
    box->setScriptingContents(text);
    undo->endUndoGrouping();
}

} // namespace

void ScriptingDocument::SetText(const QString &kind, int index, const QString &text)
{
    changeNowOrAfterSaves([=](SKTDocument &document, const ScriptingAnswer &answer) { setTextOf(document, kind, index, text, answer); });
}

// ------------------------------------------------------------ the application

ScriptingBus::ScriptingBus(QObject *parent) : QObject(parent)
{
    qDBusRegisterMetaType<BusColor>();
}

ScriptingBus::~ScriptingBus()
{
    if (m_connectionName.isEmpty())
        return;
    QDBusConnection bus(m_connectionName);
    bus.unregisterObject(QStringLiteral("/"));
    for (const QPointer<ScriptingDocument> &d : std::as_const(m_published))
        if (d)
            bus.unregisterObject(d->objectName());
    if (m_connectionName != QLatin1String("qt_default_session_bus"))
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool ScriptingBus::publish(const QString &serviceName, const QString &address)
{
    QDBusConnection bus = address.isEmpty()
                              ? QDBusConnection::sessionBus()
                              : QDBusConnection::connectToBus(address, QStringLiteral("zib-scripting"));
    if (!bus.isConnected()) {
        qCInfo(lcPlatform) << "no session bus: scripting is not offered";
        return false;
    }
    m_connectionName = bus.name();
    if (!bus.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAllSlots)) {
        qCWarning(lcPlatform) << "cannot publish the scripting object:" << bus.lastError().message();
        return false;
    }
    if (!bus.registerService(serviceName)) {
        qCWarning(lcPlatform) << "cannot take the bus name" << serviceName << bus.lastError().message();
        return false;
    }
    return true;
}

QString ScriptingBus::objectPathFor(SKTDocument *document)
{
    QPointer<ScriptingDocument> &published = m_published[document];
    if (published)
        return published->objectName();
    const QString path = QStringLiteral("/documents/%1").arg(m_nextNumber++);
    // A child of the page: when the page goes, so does its object.
    auto *object = new ScriptingDocument(document);
    object->setObjectName(path);
    QDBusConnection(m_connectionName).registerObject(path, object, QDBusConnection::ExportAllSlots);
    published = object;
    return path;
}

QList<QDBusObjectPath> ScriptingBus::Documents()
{
    QList<SKTDocument *> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<SKTWindowController *>(w);
        if (window && window->document() && !window->isDetached() && !open.contains(window->document()))
            open.append(window->document());
    }
    // Pages no longer open lose their objects.
    for (auto it = m_published.begin(); it != m_published.end();) {
        if (it.value() && open.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value())
            delete it.value().data();
        it = m_published.erase(it);
    }
    QList<std::pair<int, QString>> paths;
    for (SKTDocument *document : open) {
        const QString path = objectPathFor(document);
        paths.append({path.section(u'/', -1).toInt(), path});
    }
    std::sort(paths.begin(), paths.end());
    QList<QDBusObjectPath> out;
    for (const auto &p : paths)
        out.append(QDBusObjectPath(p.second));
    return out;
}
