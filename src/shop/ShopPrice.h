#pragma once
// Prices as the user types them and as the shop stores, shows and charges
// them: one amount with two decimals, written with ".".
#include <QLocale>
#include <QString>
#include <optional>

namespace ShopPrice {

// A typed amount: digits with at most one decimal separator, which is the
// locale's or "."; spaces around it are ignored. Nothing else is read (no
// signs, no group separators, no currency): nullopt then.
std::optional<double> read(const QString &typed, const QLocale &locale = QLocale());
// The amount rounded to cents, as stored and charged ("4.90").
QString stored(double amount);
// A typed price in its stored form; empty when it cannot be read.
QString normalized(const QString &typed, const QLocale &locale = QLocale());

} // namespace ShopPrice
