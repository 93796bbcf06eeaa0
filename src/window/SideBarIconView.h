#pragma once
// What a side-bar entry shows and keeps: an icon at (10, 10, 30, 30), a
// label to its right, the entry's texts and codes, and a highlight drawn in
// "F5F5F5". DragIconView (palette entries) and FormatIconView (formatting
// sections and layer rows) build on it.
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;

class SideBarIconView : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kHighlightHex = "F5F5F5";

    explicit SideBarIconView(const QRect &frame, QWidget *parent = nullptr);

    // Made by the builder before setupSubViews.
    QLabel *iconImageView = nullptr;
    QString imageName;
    QLabel *iconLabel = nullptr;
    QString iconLabelString;
    // The label's text format, set before its text so the text is read once.
    Qt::TextFormat iconLabelFormat = Qt::AutoText;
    QString objectTitle;
    QString objectDescription;
    QString dragAndDropCodeName;
    QStringList typeArray;

    bool highlightFlag() const { return m_highlightFlag; }
    void setHighlightFlag(bool flag);

    // Places the icon and makes the label beside it (x 50, y 10).
    void setupSubViews();

protected:
    // Palette entries give the label their whole height.
    virtual int labelHeight() const { return height(); }
    // Whether the icon and label leave the mouse to the entry itself.
    virtual bool takesMouseForChildren() const { return true; }
    virtual bool drawsHighlight() const { return m_highlightFlag; }
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlightFlag = false;
};
