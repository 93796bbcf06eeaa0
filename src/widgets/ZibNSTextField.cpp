/*
 * Turns a local file dropped on a line edit into a link made from the file's name. The three drag
 * handlers ask the same helper for the first local file, so a drag accepted on entry is judged
 * alike on the drop; without such a file QLineEdit handles the event.
 */
#include "widgets/ZibNSTextField.h"

#include "edition/EditionSettings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The first local file a drag carries; empty when it carries none.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return {};
}

} // namespace

ZibNSTextField::ZibNSTextField(QWidget *parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
}

QString ZibNSTextField::linkForDroppedFile(const QString &path, const QString &pageExtension,
                                           const QString &legacyExtension)
{
    QString name = path;
    // Trailing slashes go first, or the last component would be empty: "/site/Photos/" gives
    // "Photos".
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    const QString extension = name.mid(dot + 1);
    // A name ending in a dot leaves here, so an empty extension setting cannot match it.
    if (extension.isEmpty())
        return name;
    // Only the part after the last dot counts: with "varudid" as page extension, "a.b.varudid"
    // gives "a.b.html".
    if (extension == pageExtension || extension == legacyExtension)
        return name.left(dot) + QStringLiteral(".html");
    return name;
}

QString ZibNSTextField::linkForDroppedFile(const QString &path)
{
    const EditionSettings &e = EditionSettings::shared();
    return linkForDroppedFile(path, e.pageDocumentExtension, e.legacyPageDocumentExtension);
}

void ZibNSTextField::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void ZibNSTextField::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

void ZibNSTextField::dropEvent(QDropEvent *event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty()) {
        QLineEdit::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    setText(linkForDroppedFile(file));
    // setText clears the modified flag, so it is set afterwards.
    setModified(true);
    // A drop is a finished edit: the bound link takes it.
    Q_EMIT editingFinished();
}
