#pragma once
// Reading the values of one tokenised ObjectRule of a stored page (text
// boxes and web-form fields): the key lookups with defaults, required keys,
// and the bounds that keep values from a foreign page sane.
#include "model/SKTDocument.h"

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

    explicit TextRuleValues(const QString &tokenisedLine)
        : m_line(tokenisedLine), m_tokens(tokenisedLine.split(QLatin1Char(':')))
    {
    }

    const QString &line() const { return m_line; }
    const QStringList &tokens() const { return m_tokens; }

    QString text(const QString &key, const QString &nullValue) const
    {
        return SKTDocument::parseForItemTypeString(m_line, m_tokens, key, nullValue);
    }
    int integer(const QString &key, int nullValue) const
    {
        return SKTDocument::parseForItemTypeInt(m_line, m_tokens, key, nullValue);
    }
    float number(const QString &key, float nullValue) const
    {
        const float v = SKTDocument::parseForItemTypeFloat(m_line, m_tokens, key, nullValue);
        return std::isfinite(v) ? v : nullValue;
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
    bool hasToken(const QString &key) const
    {
        const qsizetype i = m_tokens.indexOf(key);
        return i >= 0 && i + 1 < m_tokens.size();
    }
    // The token after the first token equal to `key`, if there is one.
    std::optional<QString> valueAfterToken(const QString &key) const
    {
        const qsizetype i = m_tokens.indexOf(key);
        if (i < 0 || i + 1 >= m_tokens.size())
            return std::nullopt;
        return m_tokens.at(i + 1);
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

    // The family of a text rule in use: the rule's when installed, else the
    // fallback "Helvetica Neue" (which counts as installed: the page keeps
    // naming it and the system substitutes a sans-serif face).
    static bool isFontFamilyInstalled(const QString &family);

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
    static constexpr int kMaxInt = 2000000000;
    QString m_line;
    QStringList m_tokens;
};
