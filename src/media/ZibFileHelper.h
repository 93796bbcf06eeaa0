#pragma once
// One folder, photo or video found by a media folder scan.
#include <QDateTime>
#include <QList>
#include <QString>

struct ZibFileHelper
{
    QDateTime fileModDate;
    QString filePath;
    // Path of the copy relative to the output folder; empty when linked.
    QString updatedFilePath;
    QString fileModDateString;
    // "yyyyMMdd" in ASCII digits: a page file name.
    QString fileModDateString_fileNameFormat;
    // Folders only.
    QString fileSize;
    quint64 fileSizeBytes = 0;
};

using ZibFileList = QList<ZibFileHelper>;
