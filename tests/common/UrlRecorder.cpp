/*
 * Routes QDesktopServices::openUrl() for the chosen schemes to the recorder's open() slot while it
 * lives, instead of to the desktop.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

namespace testsupport {

UrlRecorder::UrlRecorder(const QStringList &schemes) : m_schemes(schemes)
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const QString &scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

} // namespace testsupport
