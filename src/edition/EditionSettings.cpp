/*
 * Holds the process-wide edition record and dumps it as JSON. shared() hands out one object,
 * selectEdition() sets its name and number together, and reset() empties it in place. toJson() and
 * fieldNames() both expand the field list macro, so a field added there turns up in both, provided
 * a jsonOf overload accepts its kind.
 */
#include "edition/EditionSettings.h"

#include "edition/EditionTables.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

QJsonValue jsonOf(bool value) { return value; }
QJsonValue jsonOf(int value) { return value; }
// Floats go out with float precision so 0.65f reads back as 0.65.
QJsonValue jsonOf(float value) { return QString::number(value).toDouble(); }
QJsonValue jsonOf(const QString &value) { return value.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(value); }

QJsonValue jsonOf(const LabelTemplateHelper &t)
{
    QJsonObject o;
    o.insert(QStringLiteral("brand"), jsonOf(t.brand));
    o.insert(QStringLiteral("templateNumber"), jsonOf(t.templateNumber));
    o.insert(QStringLiteral("templateDescription"), jsonOf(t.templateDescription));
    o.insert(QStringLiteral("paperSize"), jsonOf(t.paperSize));
    return o;
}

QJsonValue jsonOf(const std::optional<LabelTemplateHelper> &t)
{
    return t ? jsonOf(*t) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOf(const CustomFont &f)
{
    QJsonObject o;
    o.insert(QStringLiteral("fontName"), jsonOf(f.fontName));
    o.insert(QStringLiteral("sourceCodeName"), jsonOf(f.sourceCodeName));
    o.insert(QStringLiteral("isUsed"), f.isUsed);
    o.insert(QStringLiteral("isCustomFont"), f.isCustomFont);
    return o;
}

// The overloads for the entry types must stand above this template: functions in the unnamed
// namespace are looked up here, not later through the argument's type.
template <typename T>
QJsonValue jsonOf(const EditionList<T> &list)
{
    if (list.isAbsent())
        return QJsonValue(QJsonValue::Null);
    QJsonArray array;
    for (const T &entry : list)
        array.append(jsonOf(entry));
    return array;
}

// Swatches are view records of the model layer; the dump shows how many there are.
QJsonValue jsonOf(const EditionSwatches &list)
{
    if (list.isAbsent())
        return QJsonValue(QJsonValue::Null);
    return int(list.size());
}

} // namespace

EditionSettings &EditionSettings::shared()
{
    static EditionSettings settings;
    return settings;
}

// An unknown name is still kept: after selectEdition("Foo") editionName() returns "Foo" while
// edition() is 43.
void EditionSettings::selectEdition(const QString &name)
{
    m_editionName = name;
    m_edition = EditionTables::editionForName(name);
}

// Assigns over the existing object, so references from shared() stay valid. The name becomes null
// and the number kNoEdition.
void EditionSettings::reset()
{
    *this = EditionSettings();
}

QJsonObject EditionSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("editionName"), jsonOf(m_editionName));
#define ZIB_EDITION_JSON_FIELD(Kind, name) o.insert(QStringLiteral(#name), jsonOf(name));
    ZIB_EDITION_SETTINGS_FIELDS(ZIB_EDITION_JSON_FIELD)
#undef ZIB_EDITION_JSON_FIELD
    return o;
}

QStringList EditionSettings::fieldNames()
{
    QStringList names;
#define ZIB_EDITION_FIELD_NAME(Kind, name) names.append(QStringLiteral(#name));
    ZIB_EDITION_SETTINGS_FIELDS(ZIB_EDITION_FIELD_NAME)
#undef ZIB_EDITION_FIELD_NAME
    // Named second, as the dump has always listed it.
    names.insert(1, QStringLiteral("editionName"));
    return names;
}
