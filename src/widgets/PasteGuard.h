#pragma once
// The one guard of every text field's paste, installed on the application:
// line edits (spin boxes' too), text editors and plain text editors,
// whoever made them. Qt 6.4's editors read the clipboard's first format
// unchecked, so a paste from a clipboard whose owner has quit (no formats at
// all) crashes the program; and a line edit pastes an empty clipboard over
// its selection, losing it. The guard takes the Paste key: it reads what the
// clipboard offers once, into data of its own, and a text editor pastes that
// copy; when the copy holds nothing to insert, nothing happens. (Qt's own
// context menus and middle-click pastes check the clipboard first.)
#include <QObject>

class PasteGuard : public QObject
{
public:
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
