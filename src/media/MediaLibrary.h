#pragma once
// The last completed scan, shared by the gallery generators and the photo
// catalogue builder. Main thread only: a scan's worker hands its result over
// when it ends, so a cancelled scan leaves the previous one in place.
#include "media/ZibFileHelper.h"

#include <QUrl>

class MediaLibrary
{
public:
    static ZibFileList &scannedMediaFiles();
    static QUrl &scannedFolderURL();

private:
    // The files of the last completed scan: written by the scan's end.
    static ZibFileList s_scannedMediaFiles;
    // The folder that scan read.
    static QUrl s_scannedFolderURL;
};
