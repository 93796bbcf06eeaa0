#pragma once
// Tokenising one object rule line of a stored page, e.g.
//   .text3{position:absolute;left:20px;color:#4f4c4c;}
// gives ".text3", "position", "absolute", "left", "20", "color", "4f4c4c", "".
// ";", "=" and "{" become ":", then every "px", "#", double quote and "}" is
// removed (inside values too) and the result is split at ":". Tokens are not
// trimmed. Key lookups on the tokens are StoredPageReader::parseForItemType*.
#include "model/SKTPropertyForms.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

#include <utility>
#include <vector>

namespace ObjectRuleTokens {

// The rules above in one pass over the line. Removing "px" before "#", '"'
// and "}" means a "p#x" keeps its "px", as in the step-by-step form.
inline QString tokenisedLine(QStringView line)
{
    QString t(line.size(), Qt::Uninitialized);
    QChar *out = t.data();
    const QChar *in = line.data();
    const qsizetype n = line.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        switch (c) {
        case u';':
        case u'=':
        case u'{':
            out[k++] = QLatin1Char(':');
            break;
        case u'#':
        case u'"':
        case u'}':
            break;
        case u'p':
            if (i + 1 < n && in[i + 1].unicode() == u'x') {
                ++i;
                break;
            }
            out[k++] = in[i];
            break;
        default:
            out[k++] = in[i];
        }
    }
    t.truncate(k);
    return t;
}

// The tokens of a line that tokenisedLine has already processed.
inline QStringList tokensOf(const QString &tokenised)
{
    return tokenised.split(QLatin1Char(':'));
}

// The index of the value of `key`: the token after the first token equal to
// the key; -1 when no token equals the key or nothing follows it. The value
// of "position" is never taken for a key: "position:fixed" would otherwise
// hide the lock flag "fixed:1" of every fixed object.
inline qsizetype valueIndex(const QStringList &tokens, const QString &key)
{
    for (qsizetype at = tokens.indexOf(key); at >= 0; at = tokens.indexOf(key, at + 1)) {
        if (at > 0 && tokens.at(at - 1) == QLatin1String("position"))
            continue;
        return at + 1 < tokens.size() ? at + 1 : -1;
    }
    return -1;
}

// The leading decimal integer of a token (sign allowed), 0 when there is
// none; its magnitude stops growing at `cap`.
inline qint64 leadingInteger(QStringView s, qint64 cap)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    for (; i < n && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9'); ++i)
        v = std::min<qint64>(cap, v * 10 + (s.at(i).unicode() - '0'));
    return negative ? -v : v;
}

// The same, saturating at the int range.
inline int leadingInt(QStringView s)
{
    const qint64 v = leadingInteger(s, qint64(INT_MAX) + 1);
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}

// The leading floating-point number of a token, 0 when there is none;
// always finite.
inline double leadingDouble(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        ++i;
    auto digits = [&]() {
        qsizetype c = 0;
        while (i < n && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9')) {
            ++i;
            ++c;
        }
        return c;
    };
    qsizetype count = digits();
    if (i < n && s.at(i) == QLatin1Char('.')) {
        ++i;
        count += digits();
    }
    if (count == 0)
        return 0.0;
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        const qsizetype mark = i++;
        if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
            ++i;
        if (digits() == 0)
            i = mark;
    }
    const QStringView number = s.mid(start, i - start);
    // Short plain numbers, most of a page's values, skip the general conversion.
    if (const std::optional<double> v = SKTForms::shortDecimal(number))
        return std::clamp(*v, -double(FLT_MAX), double(FLT_MAX));
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok || std::isnan(v))
        return 0.0;
    return std::clamp(v, -double(FLT_MAX), double(FLT_MAX));
}

// The tokens of one tokenised rule as views into its text, with the value
// of each key found at once: a rule has a hundred keys and a hundred
// tokens, and a page hundreds of rules. Answers what valueIndex answers.
class TokenIndex
{
public:
    explicit TokenIndex(QString tokenised) : m_text(std::move(tokenised))
    {
        const QChar *d = m_text.constData();
        const qsizetype n = m_text.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i <= n; ++i) {
            if (i == n || d[i] == QLatin1Char(':')) {
                m_spans.push_back({start, i - start});
                start = i + 1;
            }
        }
        size_t buckets = 16;
        while (buckets < m_spans.size() * 2)
            buckets *= 2;
        m_slots.assign(buckets, -1);
        m_mask = buckets - 1;
        const qsizetype count = qsizetype(m_spans.size());
        for (qsizetype i = 0; i < count; ++i) {
            const QStringView token = at(i);
            if (i > 0 && at(i - 1) == QLatin1String("position"))
                continue;
            size_t b = hashOf(token) & m_mask;
            while (m_slots[b] >= 0 && at(m_slots[b]) != token)
                b = (b + 1) & m_mask;
            if (m_slots[b] < 0)
                m_slots[b] = qint32(i);
        }
    }

    const QString &text() const { return m_text; }
    qsizetype size() const { return qsizetype(m_spans.size()); }
    QStringView at(qsizetype i) const { return QStringView(m_text).mid(m_spans[i].first, m_spans[i].second); }

    qsizetype valueIndex(QStringView key) const { return find(key); }
    qsizetype valueIndex(QLatin1StringView key) const { return find(key); }

private:
    template <class View>
    static size_t hashOf(View s)
    {
        // FNV-1a over the UTF-16 code units, the same for both view kinds.
        size_t h = 2166136261u;
        for (qsizetype i = 0; i < s.size(); ++i) {
            h ^= size_t(QChar(s.at(i)).unicode());
            h *= 16777619u;
        }
        return h;
    }
    template <class View>
    qsizetype find(View key) const
    {
        size_t b = hashOf(key) & m_mask;
        while (m_slots[b] >= 0) {
            const qint32 i = m_slots[b];
            if (at(i) == key)
                return i + 1 < size() ? i + 1 : -1;
            b = (b + 1) & m_mask;
        }
        return -1;
    }

    QString m_text;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans;
    std::vector<qint32> m_slots;
    size_t m_mask = 0;
};

} // namespace ObjectRuleTokens
