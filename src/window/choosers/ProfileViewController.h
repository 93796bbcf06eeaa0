#pragma once
// The record popover's content: three labels with the open record's key
// values, each in the largest size that fits it, and a close button.
#include <QWidget>

class QLabel;
class QPushButton;

class ProfileViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 200;
    explicit ProfileViewController(QWidget *parent = nullptr);

    QLabel *labelTextField = nullptr;
    QLabel *labelTextField2 = nullptr;
    QLabel *labelTextField3 = nullptr;
    QPushButton *closeButton = nullptr;

    // Sets the three labels and fits their fonts.
    void setValues(const QString &first, const QString &second, const QString &third);
    // Gives each label the font "Heiti TC" at the size that fits its frame.
    void adjustFontSize();
    // The largest size from 5 to 299 at which `text` fits `rect` on one
    // line in `fontName`; 4 when it does not fit even at 5.
    static int calcFontSizeToFitRect(const QString &text, const QString &fontName, const QRectF &rect);
};

// The popover that shows a ProfileViewController over the canvas's scroll
// view: it stays until it is closed by code, and sits left of its anchor.
class ProfilePopover : public QWidget
{
    Q_OBJECT
public:
    // Shows `content`, which stays its child until its owner takes it back.
    ProfilePopover(ProfileViewController *content, QWidget *scrollView);
    // Places the popover's right edge at `anchor` (scroll view coordinates,
    // y from the top), centred on it vertically.
    void setPositioningPoint(const QPoint &anchor);
    QPoint positioningPoint() const { return m_anchor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProfileViewController *m_content;
    QPoint m_anchor;
};
