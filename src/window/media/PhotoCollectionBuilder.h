#pragma once
// Chronalia's photo collection: one page per photo day in the open site,
// each a column of photos with captions below any earlier content, then the
// index page with one "Summary" and one sitemap. Works on the main thread,
// one photo per event-loop turn, with the document window hidden and its
// canvas paused.
#include "media/ZibFileHelper.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

class JobWindow;

class PhotoCollectionBuilder : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool thumbnail = true;
        bool filepath = false;
        bool timestamp = true;
    };

    // Starts a run over `files` (oldest first) on the window's open site.
    static PhotoCollectionBuilder *start(JobWindow *window, const ZibFileList &files, const Options &options);

    // Width limit: the edition's default image width, 600 when it is 0.
    static QSize limitedSize(QSize picture, int widthLimit);
    // The caption text of one photo.
    static QString captionText(const ZibFileHelper &file, const Options &options);

Q_SIGNALS:
    // The run ended: done (with its alert answered) or cancelled.
    void finished(bool completed);

private:
    PhotoCollectionBuilder(JobWindow *window, const ZibFileList &files, const Options &options);
    void step();
    bool openDayPage(const ZibFileHelper &file);
    int addPhotoToPage(const ZibFileHelper &file, int position);
    void restoreDrawGraphicFlag(bool completed);
    void generateIndexSheet();

    JobWindow *m_window;
    QPointer<QObject> m_windowAlive;
    ZibFileList m_files;
    Options m_options;
    int m_index = 0;
    int m_position = 110;
    // The day page the run is filling.
    QString m_dayPath;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QStringList m_failures;
};
