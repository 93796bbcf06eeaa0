#pragma once
// The last completed scan, shared by the gallery generators and the photo
// catalogue builder. Main thread only: a scan's worker hands its result over
// when it ends, so a cancelled scan leaves the previous one in place.
#include "media/ZibFileHelper.h"

#include <QUrl>

namespace MediaLibrary {

ZibFileList &scannedMediaFiles();
QUrl &scannedFolderURL();

} // namespace MediaLibrary
