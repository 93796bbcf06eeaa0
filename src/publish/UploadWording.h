#pragma once
// The sentences every upload road adds when the server was putting a file in
// place and could not say whether it did: one wording, localised, for the
// connection log, the alerts and the last report.
#include <QString>

namespace UploadWording {

// A Cancel cut off the server's answer.
QString mayBeLiveAfterCancel(const QString &file);
// A lost connection cut it off.
QString mayBeLiveAfterLoss(const QString &file);

} // namespace UploadWording
