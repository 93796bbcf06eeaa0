#pragma once
// The small transient panel the recipient sheet shows after "Save as Mailing
// List": the title the list was saved under and a red "Saved!" over where
// its save button sits. It lies over the sheet (a child, not a window of its
// own) and goes away at the next click elsewhere or after a few seconds.
#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

class PopOverViewController : public QFrame
{
    Q_OBJECT
public:
    explicit PopOverViewController(QWidget *sheet);
    ~PopOverViewController() override;

    QLineEdit *mailingListTitleTextField() const { return m_title; }
    QPushButton *saveMailingListButton() const { return m_save; }
    // Null until addSavedLabel().
    QLabel *savedLabel() const { return m_savedLabel; }

    // The confirmation: "Saved!", red, centred, at the save button's place.
    void addSavedLabel();
    // Shows the panel beside `anchor` (preferring its right edge), inside the sheet.
    void showRelativeTo(QWidget *anchor);

    static constexpr int kShownMs = 4000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_title = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_savedLabel = nullptr;
};
