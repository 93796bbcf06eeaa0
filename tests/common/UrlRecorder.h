#pragma once
// Records the addresses the workspace is asked to open, for the schemes it
// is installed on; removes itself when it goes.
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList &schemes = {QStringLiteral("mailto"), QStringLiteral("https"),
                                                      QStringLiteral("http"), QStringLiteral("file")});
    ~UrlRecorder() override;
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }

private:
    QStringList m_schemes;
};

} // namespace testsupport
