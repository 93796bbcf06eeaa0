#pragma once
// Tokenising one object rule line of a stored page, e.g.
//   .text3{position:absolute;left:20px;color:#4f4c4c;}
// gives ".text3", "position", "absolute", "left", "20", "color", "4f4c4c", "".
// ";", "=" and "{" become ":", then every "px", "#", double quote and "}" is
// removed (inside values too) and the result is split at ":". Tokens are not
// trimmed. Key lookups on the tokens are SKTDocument::parseForItemType*.
#include <QString>
#include <QStringList>

namespace ObjectRuleTokens {

inline QString tokenisedLine(const QString &line)
{
    QString t = line;
    t.replace(QLatin1Char(';'), QLatin1Char(':'));
    t.replace(QLatin1Char('='), QLatin1Char(':'));
    t.replace(QLatin1Char('{'), QLatin1Char(':'));
    t.remove(QStringLiteral("px"));
    t.remove(QLatin1Char('#'));
    t.remove(QLatin1Char('"'));
    t.remove(QLatin1Char('}'));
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

} // namespace ObjectRuleTokens
