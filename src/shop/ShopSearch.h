#pragma once
// Search in the shop's lists: case and accents do not matter.
#include <QString>

class ShopSearch
{
public:
    // The text with case folded and combining marks removed ("Crème" -> "creme").
    static QString folded(const QString &text);
    // True when `term` is empty or occurs in `text`, ignoring case and diacritics.
    static bool matches(const QString &text, const QString &term);
};
