/*
 * Defines one process-wide scan result, handed out by reference so callers change it in place.
 */
#include "media/MediaLibrary.h"

ZibFileList MediaLibrary::s_scannedMediaFiles;
QUrl MediaLibrary::s_scannedFolderURL;

ZibFileList &MediaLibrary::scannedMediaFiles()
{
    return s_scannedMediaFiles;
}

QUrl &MediaLibrary::scannedFolderURL()
{
    return s_scannedFolderURL;
}
