#pragma once
// The window form of the link editor, used to link a slideshow's current
// slide. The link field takes a file dropped on it and shows its path.
#include <QDialog>

class PopoverSegments;
class QComboBox;
class QFormLayout;
class QPushButton;
class ZibNSTextField;

class HyperLinkWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit HyperLinkWindowController(QWidget *parent = nullptr);

    // Shows or hides the page chooser, target and link type rows.
    void setLinkOptionsVisible(bool visible);

    ZibNSTextField *linkTextbox = nullptr;
    QPushButton *saveLinkButton = nullptr;
    PopoverSegments *linkOptionSegmentedControl = nullptr;
    QComboBox *selectPagePopButton = nullptr;
    PopoverSegments *linkTypeSegmentedControl = nullptr;

private:
    QFormLayout *m_form = nullptr;
};
