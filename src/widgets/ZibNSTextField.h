#pragma once
// The link text field: typed text stays as typed; a local file dropped on
// it becomes the link to that file's name, a page document's name turning
// into the name of its published page ("About.varudid" gives "About.html").
#include <QLineEdit>

class ZibNSTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZibNSTextField(QWidget *parent = nullptr);

    // The link for a dropped file: the last component of `path`, with a
    // page-document extension (exact case; an empty one matches nothing)
    // replaced by "html".
    static QString linkForDroppedFile(const QString &path, const QString &pageExtension,
                                      const QString &legacyExtension);
    // The same with the edition's page-document extensions.
    static QString linkForDroppedFile(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
