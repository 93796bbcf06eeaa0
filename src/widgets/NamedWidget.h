#pragma once
// Every control a window builds carries its outlet name, by which tests and
// the window's own code find it: made and named in one step.
#include <QString>

#include <utility>

template <class Widget, class... Args>
Widget *makeNamed(const QString &objectName, Args &&...args)
{
    auto *widget = new Widget(std::forward<Args>(args)...);
    widget->setObjectName(objectName);
    return widget;
}
