/*
 * Builds the two sentences by localising the text with its %1 markers still in it and filling in
 * the file name afterwards, so the lookup does not depend on the name. One arg() call fills both
 * markers.
 */
#include "publish/UploadWording.h"

#include "platform/StringTables.h"

namespace UploadWording {

QString mayBeLiveAfterCancel(const QString &file)
{
    return StringTables::localized(QStringLiteral("The server was putting %1 in place when the Cancel came and did not "
                                                  "say whether it did, so %1 may be live as well."))
        .arg(file);
}

QString mayBeLiveAfterLoss(const QString &file)
{
    return StringTables::localized(QStringLiteral("The connection was lost while the server was putting %1 in place, "
                                                  "and the server could not be asked whether it did, so %1 may be live."))
        .arg(file);
}

} // namespace UploadWording
