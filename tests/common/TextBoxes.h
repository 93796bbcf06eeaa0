#pragma once
// A plain text box, the object most page tests put on a page.
#include "model/SKTText.h"

#include <QRectF>
#include <QString>

#include <memory>

namespace testsupport {

inline std::shared_ptr<SKTText> plainTextBox(const QString &text, const QRectF &bounds)
{
    auto t = std::make_shared<SKTText>();
    t->setTextType(QStringLiteral("Text"));
    t->setTextString(text);
    t->setBounds(bounds);
    return t;
}

} // namespace testsupport
