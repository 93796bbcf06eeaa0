#pragma once
// One edition's page for the insertion tests and the picture figures: a
// temporary work folder and page folder, a document and its inserter; and
// the camera-like photo they place.
#include "edition/DataCentre.h"
#include "edition/EditionSettings.h"
#include "insertion/ObjectInserter.h"
#include "model/SKTDocument.h"
#include "platform/Bundle.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace fixture {

class EditionPage
{
public:
    explicit EditionPage(const QString &edition = QStringLiteral("HTML Zib Pro"))
    {
        Bundle::setDisplayName(edition);
        EditionSettings::shared().reset();
        DataCentre::runAppSpecificSetups();
        EditionSettings &e = EditionSettings::shared();
        e.tempWorkFolderPath = temp.path() + QStringLiteral("/work");
        QDir().mkpath(e.tempWorkFolderPath);
        QDir().mkpath(temp.path() + QStringLiteral("/pw/page1"));
        doc.setPagePath(temp.path() + QStringLiteral("/pw/page1.html"));
        doc.setPageName(QStringLiteral("page1"));
        doc.undoManager()->setGroupsByEvent(false);
    }
    ~EditionPage()
    {
        Bundle::setDisplayName(Bundle::kDefaultDisplayName);
        EditionSettings::shared().reset();
    }
    EditionPage(const EditionPage &) = delete;
    EditionPage &operator=(const EditionPage &) = delete;

    QString pageFolder() const { return temp.path() + QStringLiteral("/pw/page1"); }
    const SKTGraphicList &graphics() const { return doc.graphics(); }

    QTemporaryDir temp;
    SKTDocument doc;
    ObjectInserter inserter{&doc};
};

// A camera-like photo: a diagonal gradient, saved as JPEG of quality 90.
inline bool writeGradientPhoto(const QString &path, QSize size, const QColor &from, const QColor &to)
{
    QImage photo(size, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient g(0, 0, size.width(), size.height());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(photo.rect(), g);
    }
    return photo.save(path, "JPG", 90);
}

} // namespace fixture
