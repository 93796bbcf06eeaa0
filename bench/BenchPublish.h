#pragma once
// What the publishing benchmarks share: the check that a run stored the
// whole tree, and a delegate counting the files stored.
#include "publish/UploadFTPS.h"

#include <QFile>
#include <QList>
#include <QString>

namespace benchpublish {

// True when every item's file under `remoteRoot` holds the local bytes.
inline bool sameTree(const QList<UploadItem> &items, const QString &remoteRoot)
{
    for (const UploadItem &item : items) {
        QFile a(item.localPath), b(remoteRoot + u'/' + item.remoteFolder + u'/' + item.remoteFileName);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
            return false;
    }
    return true;
}

class StoreCounter : public UploadFTPSViewDelegate
{
public:
    int stored = 0;
    bool failed = false;
    QString log;
    void UploadUpdate(UploadFTPS *, bool ok, const QString &details, int) override
    {
        ok ? ++stored : (failed = true, log = details, 0);
    }
};

} // namespace benchpublish
