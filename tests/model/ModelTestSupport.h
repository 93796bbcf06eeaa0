#pragma once
// Helpers shared by the model tests.
#include "model/PageContext.h"
#include "model/SKTGraphic.h"
#include "model/SKTTable.h"

#include <QVariantMap>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace modeltest {

// A window controller stand-in answering page questions.
class FakePageContext : public PageContext
{
public:
    std::optional<QString> pageName;
    QPointF lastTouch;
    QString nextImageName = QStringLiteral("image7");
    std::optional<QString> getDocumentPageName() override { return pageName; }
    QPointF grabLastTouchPoint() override { return lastTouch; }
    QString grabNextImageName() override { return nextImageName; }
};

// Record lists replaced by their plain maps, so dictionaries compare by value.
inline QVariantMap comparable(QVariantMap d)
{
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (it->metaType() == QMetaType::fromType<myTextViewList>()) {
            QVariantList l;
            for (const auto &c : it->value<myTextViewList>())
                l.append(c->toVariantMap());
            *it = l;
        } else if (it->metaType() == QMetaType::fromType<TransformViewList>()) {
            QVariantList l;
            for (const auto &c : it->value<TransformViewList>())
                l.append(c->toVariantMap());
            *it = l;
        }
    }
    return d;
}

template <class T>
std::shared_ptr<T> make(const PropertyDictionary &d = {})
{
    auto g = std::make_shared<T>();
    g->initWithProperties(d);
    return g;
}

} // namespace modeltest
