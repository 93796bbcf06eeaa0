/*
 * Rewrites the width= and height= tokens of an HTML snippet: both are cut out of the original text
 * first, then replaced one after the other.
 */
#include "insertion/SnippetSize.h"

#include <cmath>

namespace SnippetSize {

QString tokenAt(const QString &text, qsizetype start)
{
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\t' || c == u'>' || c == u'/' || c == u'\n' || c == u'\r')
            return text.mid(start, i - start);
    }
    return QString();
}

QString fittedText(const QString &text, double width, double height)
{
    static const QString widthKey = QStringLiteral("width=");
    static const QString heightKey = QStringLiteral("height=");
    const qsizetype w = text.indexOf(widthKey);
    const qsizetype h = text.indexOf(heightKey);
    if (w < 0 || h < 0)
        return text;
    const QString widthToken = tokenAt(text, w);
    const QString heightToken = tokenAt(text, h);
    if (widthToken.isEmpty() || heightToken.isEmpty())
        return text;
    // A box of 120.7 by 80.2 turns "width=300 height=200>" into "width=120 height=80>". The tokens
    // were read from `text`, so the first replacement cannot disturb the second.
    QString out = text;
    out.replace(widthToken, widthKey + QString::number(qint64(std::trunc(width))));
    out.replace(heightToken, heightKey + QString::number(qint64(std::trunc(height))));
    return out;
}

} // namespace SnippetSize
