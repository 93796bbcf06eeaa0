// Image masks: the chooser of bundled mask shapes, the user's own PNG
// files and the "Apply Mask" check box. A mask is stored tinted white, so
// only its alpha decides what of the image shows.
#include "window/WindowMasks.h"

#include "window/SKTWindowController.h"

#include "canvas/SKTCanvasEditor.h"
#include "canvas/SKTGraphicView.h"
#include "edition/DataCentre.h"
#include "inspector/InspectorControls.h"
#include "model/SKTDocument.h"
#include "model/SKTImage.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/FilePanel.h"
#include "platform/StringTables.h"
#include "platform/UndoManager.h"
#include "window/choosers/MaskChooser.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>

namespace {

const char *const kDefaultMask = "circle4.png";

// Sets an image's mask and its flag and records the opposite change, so
// Undo and Redo swap them.
void setMaskUndoably(SKTDocument *doc, const std::shared_ptr<SKTImage> &image, const QImage &mask, int flag)
{
    const QImage oldMask = image->maskImage();
    const int oldFlag = image->maskFlag();
    UndoManager *undo = doc->undoManager();
    if (undo->isUndoRegistrationEnabled())
        undo->registerUndo([doc, image, oldMask, oldFlag] { setMaskUndoably(doc, image, oldMask, oldFlag); }, doc);
    image->setMaskImage(mask);
    image->setMaskFlag(flag);
    // Setting the bounds again makes the canvas draw the image anew.
    image->setBounds(image->bounds());
    doc->updateChangeCount(undo->isUndoing() ? SKTDocument::ChangeType::Undone : SKTDocument::ChangeType::Done);
}

// Reads a mask file; a null image when it holds no readable picture.
QImage readMask(const QString &path, QString *error)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

} // namespace

WindowMasks::WindowMasks(SKTWindowController &window) : m_window(window)
{
}

QString WindowMasks::imageMasksFolder()
{
    return QDir(Bundle::resourcePath()).filePath(QStringLiteral("image_masks"));
}

MaskChooser *WindowMasks::setup_image_masks()
{
    auto *chooser = new MaskChooser(imageMasksFolder());
    connect(chooser, &MaskChooser::maskChosen, this, [this](const QString &path) { applyMaskFilter(path); });
    connect(chooser, &MaskChooser::useMyOwnClicked, this, &WindowMasks::selectCustomImageAsMask);
    return chooser;
}


bool WindowMasks::applyMaskFilter(const QString &maskPath)
{
    if (m_window.isDetached())
        return false;
    QList<std::shared_ptr<SKTImage>> images;
    for (const SKTGraphicPtr &g : m_window.editor()->selectedGraphics())
        if (auto image = std::dynamic_pointer_cast<SKTImage>(g))
            images.append(image);
    if (images.isEmpty())
        return true;
    QString error;
    const QImage picture = readMask(maskPath, &error);
    if (picture.isNull()) {
        // The images keep the masks they had.
        Alert::run(localized("The mask could not be read"),
                   StringTables::localized(QStringLiteral("“%1” is not a picture that can be used as a mask (%2). "
                                                          "The images keep their masks."))
                       .arg(QFileInfo(maskPath).fileName(), error));
        return false;
    }
    const QImage mask = DataCentre::imageTintedWithColor(picture, Qt::white);
    UndoManager *undo = m_window.document()->undoManager();
    undo->closeEventGroup();
    undo->beginUndoGrouping();
    for (const auto &image : std::as_const(images))
        setMaskUndoably(m_window.document(), image, mask, 1);
    undo->setActionName(UndoManager::localizedString(QStringLiteral("Change of %@"))
                            .replace(QLatin1String("%@"), UndoManager::localizedString(QStringLiteral("Mask"))));
    undo->endUndoGrouping();
    m_window.graphicView()->update();
    return true;
}

void WindowMasks::selectCustomImageAsMask()
{
    FilePanel::Request request;
    request.mode = FilePanel::OpenFiles;
    request.title = localized("Select image");
    request.prompt = localized("Select");
    request.extensions = {QStringLiteral("png"), QStringLiteral("PNG")};
    const QStringList paths = FilePanel::run(request);
    // Each is applied in turn; the last one readable stays.
    for (const QString &path : paths)
        if (!path.isEmpty())
            applyMaskFilter(path);
}

void WindowMasks::adjustMaskFilter()
{
    if (m_window.isDetached() || !m_window.inspectorControls())
        return;
    QCheckBox *check = m_window.inspectorControls()->checkBox(QStringLiteral("imageMaskApplyCheckmark"));
    if (!check)
        return;
    QList<std::shared_ptr<SKTImage>> images;
    for (const SKTGraphicPtr &g : m_window.editor()->selectedGraphics())
        if (auto image = std::dynamic_pointer_cast<SKTImage>(g))
            images.append(image);
    if (images.isEmpty())
        return;
    QImage mask;
    if (check->isChecked()) {
        const QString path = QDir(imageMasksFolder()).filePath(QString::fromLatin1(kDefaultMask));
        QString error;
        const QImage picture = readMask(path, &error);
        if (picture.isNull()) {
            Alert::run(localized("The mask could not be read"),
                       StringTables::localized(QStringLiteral("The default mask “%1” could not be read (%2)."))
                           .arg(QString::fromLatin1(kDefaultMask), error));
            // The check box's own write of the flag is taken back.
            for (const auto &image : std::as_const(images))
                setMaskUndoably(m_window.document(), image, image->maskImage(), image->maskImage().isNull() ? 0 : 1);
            check->setChecked(false);
            m_window.graphicView()->update();
            return;
        }
        mask = DataCentre::imageTintedWithColor(picture, Qt::white);
    }
    // Inside the check box's own undo step.
    for (const auto &image : std::as_const(images))
        setMaskUndoably(m_window.document(), image, mask, mask.isNull() ? 0 : 1);
    m_window.graphicView()->update();
}
