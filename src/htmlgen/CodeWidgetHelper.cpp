/*
 * Reads and writes the record's fields by name. Both value and setValue pass a generic lambda to
 * visitField, which compares the key with the listed field names and calls the lambda on the
 * match, so the lambda sees the field in its real type. A new field can be reached by key only
 * once it has a row in that list.
 */
#include "htmlgen/CodeWidgetHelper.h"

namespace {
// One row per key: getter and setter over the record's field.
template <typename F>
bool visitField(CodeWidgetHelper &h, const QString &key, F &&f)
{
#define ZIB_CWH_FIELD(name)                   \
    if (key == QLatin1String(#name)) {        \
        f(h.name);                            \
        return true;                          \
    }
    ZIB_CWH_FIELD(headerString)
    ZIB_CWH_FIELD(tableHeaderString)
    ZIB_CWH_FIELD(bodyString)
    ZIB_CWH_FIELD(javaScriptString)
    ZIB_CWH_FIELD(rect)
    ZIB_CWH_FIELD(originalXString)
    ZIB_CWH_FIELD(originalYString)
    ZIB_CWH_FIELD(originY)
    ZIB_CWH_FIELD(addedToGrid)
    ZIB_CWH_FIELD(addedToGridBody)
    ZIB_CWH_FIELD(formResponseBody)
    ZIB_CWH_FIELD(formMessageBody)
    ZIB_CWH_FIELD(partOfTableFlag)
    ZIB_CWH_FIELD(responsiveResizeFlag)
    ZIB_CWH_FIELD(noMarginAddOnFlag)
    ZIB_CWH_FIELD(objectType)
    ZIB_CWH_FIELD(fixedNavigationMenuFlag)
#undef ZIB_CWH_FIELD
    return false;
}
} // namespace

QVariant CodeWidgetHelper::value(const QString &key) const
{
    QVariant result;
    // The lambda only reads, so the cast changes nothing; an unknown key leaves the result
    // invalid.
    visitField(const_cast<CodeWidgetHelper &>(*this), key, [&result](auto &field) { result = QVariant::fromValue(field); });
    return result;
}

bool CodeWidgetHelper::setValue(const QString &key, const QVariant &value)
{
    bool ok = true;
    const bool known = visitField(*this, key, [&](auto &field) {
        using T = std::decay_t<decltype(field)>;
        // A value that cannot convert leaves the field as it was.
        if (!value.canConvert<T>()) {
            ok = false;
            return;
        }
        field = value.value<T>();
    });
    return known && ok;
}
