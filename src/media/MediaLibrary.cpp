#include "media/MediaLibrary.h"

namespace MediaLibrary {

ZibFileList &scannedMediaFiles()
{
    static ZibFileList files;
    return files;
}

QUrl &scannedFolderURL()
{
    static QUrl url;
    return url;
}

} // namespace MediaLibrary
