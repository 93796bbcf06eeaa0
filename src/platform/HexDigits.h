#pragma once
// The value of one hex digit, upper or lower case, for the readers of hex
// colours and escaped marker values.
#include <QChar>

// 0..15, or -1 for a character that is no hex digit.
inline int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
