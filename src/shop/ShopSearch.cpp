/*
 * Reduces both texts to one folded form and looks for the term inside the other.
 */
#include "shop/ShopSearch.h"

QString ShopSearch::folded(const QString &text)
{
    // Form KD splits "é" into "e" and a separate accent, which the loop drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing
            && c.category() != QChar::Mark_SpacingCombining)
            out.append(c);
    return out.toCaseFolded();
}

bool ShopSearch::matches(const QString &text, const QString &term)
{
    return term.isEmpty() || folded(text).contains(folded(term));
}
