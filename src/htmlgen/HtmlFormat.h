#pragma once
// HtmlFormat: the one formatter of the page generator. Format templates use
//   %@  a text (a null QString is "(null)" in the design form, "" in
//       published pages; numbers are written in their plain decimal form)
//   %d  a whole number (a floating argument is truncated toward zero)
//   %f  a number with six decimals
//   %.02f (also %.2f, %.0Nf) a number with N decimals
//   %%  a percent sign
// Output never depends on the process locale ("0.500000", never "0,500000").
//
//   HtmlFormat::format("<div class=text%d>%@</div>", {3, body});
//   HtmlFormat::format(fmt, {...}, NullText::Empty)   // published pages
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <variant>

enum class NullText { Marker, Empty };

class FormatArg
{
public:
    FormatArg(const QString &s) : m_value(&s) {}
    FormatArg(const char *s) : m_value(QString::fromUtf8(s)) {}
    FormatArg(QLatin1String s) : m_value(QString(s)) {}
    FormatArg(int v) : m_value(qint64(v)) {}
    FormatArg(unsigned v) : m_value(qint64(v)) {}
    FormatArg(long v) : m_value(qint64(v)) {}
    FormatArg(long long v) : m_value(qint64(v)) {}
    FormatArg(unsigned long v) : m_value(qint64(v)) {}
    FormatArg(bool v) : m_value(qint64(v ? 1 : 0)) {}
    FormatArg(double v) : m_value(v) {}
    FormatArg(float v) : m_value(double(v)) {}

    // Appends this argument for one conversion ('@', 'd', 'f') with
    // `decimals` for 'f'.
    void appendTo(QString &out, QChar conversion, int decimals, NullText nullText) const;

private:
    std::variant<const QString *, QString, qint64, double> m_value;
};

class HtmlFormat
{
public:
    static QString format(QStringView fmt, std::initializer_list<FormatArg> args, NullText nullText = NullText::Marker);
    // Appends to `out` instead of making a new text.
    static void append(QString &out, QStringView fmt, std::initializer_list<FormatArg> args,
                       NullText nullText = NullText::Marker);

    // Plain number forms, locale independent.
    static QString number(double v, int decimals) { return QString::number(v, 'f', decimals); }
    static QString integer(qint64 v) { return QString::number(v); }
    // What a null text becomes.
    static QString nullText(NullText nullText) { return nullText == NullText::Marker ? QStringLiteral("(null)") : QStringLiteral(""); }
    static QString textOrNull(const QString &s, NullText n) { return s.isNull() ? nullText(n) : s; }
    // Without leading and trailing spaces and tabs (line breaks stay).
    static QString trimSpacesAndTabs(const QString &text);
};
