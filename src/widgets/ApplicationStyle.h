#pragma once
#include <QProxyStyle>

// The platform's own style, except for the pictures of the menu bar's
// overflow button. Qt reads those from its resources without naming their
// format, which loads every image plugin installed (and their libraries) at
// the first window of every start; here they are read as the PNGs they are,
// when first drawn.
class ApplicationStyle : public QProxyStyle
{
public:
    ApplicationStyle();
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
