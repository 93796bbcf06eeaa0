#pragma once
// Reading the values of one tokenised ObjectRule of a stored page (text
// boxes and web-form fields): the key lookups with defaults, required keys,
// and the bounds that keep values from a foreign page sane.
#include "htmlgen/HtmlEscape.h"
#include "model/SKTDocument.h"
#include "model/ObjectRuleTokens.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

class TextRuleValues
{
public:
    // Positions, sizes and distances beyond this are damage, not design.
    static constexpr int kMaxCoordinate = 1000000;
    static constexpr int kMaxFontSize = 1000;

    // Each of the hundred keys of a rule is found at once instead of by
    // scanning the whole line.
    explicit TextRuleValues(const QString &tokenisedLine) : m_tokens(tokenisedLine) {}

    const QString &line() const { return m_tokens.text(); }
    // The rule's class name (".text3"), for messages.
    QString firstToken() const { return m_tokens.size() > 0 ? m_tokens.at(0).toString() : QString(); }

    // The lookups answer what StoredPageReader::parseForItemType* answer for the
    // whole rule: the value after the first token equal to the key, else
    // the null value; numbers are read from the value's view, not a copy.
    QString text(const QString &key, const QString &nullValue) const
    {
        const qsizetype at = valueIndexOf(key);
        return at < 0 ? nullValue : m_tokens.at(at).toString();
    }
    // A value the writer escaped as a rule value ("%" as "%25").
    QString ruleText(const QString &key, const QString &nullValue) const
    {
        return HtmlEscape::unescapeRuleValue(text(key, nullValue));
    }
    int integer(const QString &key, int nullValue) const
    {
        const qsizetype at = valueIndexOf(key);
        return at < 0 ? nullValue : ObjectRuleTokens::leadingInt(m_tokens.at(at));
    }
    float number(const QString &key, float nullValue) const
    {
        const qsizetype at = valueIndexOf(key);
        const float f = at < 0 ? nullValue : float(ObjectRuleTokens::leadingDouble(m_tokens.at(at)));
        return std::isfinite(f) ? f : nullValue;
    }
    int truncated(const QString &key, int nullValue) const
    {
        const float v = number(key, float(nullValue));
        if (v >= float(kMaxInt) || v <= -float(kMaxInt))
            return nullValue;
        return int(v);
    }
    // A coordinate or size: an integer kept within +/- kMaxCoordinate.
    int coordinate(const QString &key, int nullValue) const { return clampCoordinate(integer(key, nullValue)); }

    // True when a token equals `key` and a value follows it.
    bool hasToken(const QString &key) const { return valueAfterToken(key).has_value(); }
    // The token after the first token equal to `key`, if there is one.
    std::optional<QString> valueAfterToken(const QString &key) const
    {
        const qsizetype at = m_tokens.valueIndex(QStringView(key));
        if (at < 0)
            return std::nullopt;
        return m_tokens.at(at).toString();
    }
    // The first of `keys` the rule lacks as a token with a value; empty when
    // it has them all.
    QString missingRequiredKey(std::initializer_list<const char *> keys) const
    {
        for (const char *k : keys) {
            if (!hasToken(QLatin1String(k)))
                return QLatin1String(k);
        }
        return QString();
    }

    static int clampCoordinate(qint64 v)
    {
        return int(std::clamp<qint64>(v, -kMaxCoordinate, kMaxCoordinate));
    }

    // No family at all: empty, or the text an unset family is written as.
    static bool isUnsetFamily(const QString &family)
    {
        return family.trimmed().isEmpty() || family == QLatin1String("(null)");
    }

    // The size of a text box or form field: "width" (9999 for "100%") and
    // "height", each with twice the padding and twice the effective border
    // width added when the page does not use Bootstrap. A border style
    // "Solid" counts as "none" and drops the padding.
    struct Box
    {
        QString writtenBorderStyle; // "border-style" as the rule has it
        QString borderStyle;        // with "Solid" read as "none"
        int padding = 0;
        int borderWidth = 0;          // as written
        int effectiveBorderWidth = 0; // counts only for solid, dotted, dashed
        int width = 0;
        int height = 0;
        bool matchScreen = false;
    };
    Box box(bool usingBootStrap) const;

private:
    // An empty key names no value.
    qsizetype valueIndexOf(const QString &key) const { return key.isEmpty() ? -1 : m_tokens.valueIndex(QStringView(key)); }

    static constexpr int kMaxInt = 2000000000;
    ObjectRuleTokens::TokenIndex m_tokens;
};
