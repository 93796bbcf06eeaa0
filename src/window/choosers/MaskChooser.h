#pragma once
// The mask chooser: the bundled mask shapes, five a row, in a scrolling
// grid, and the "Use My Own" button below the grid, so every shape can be
// reached however many the folder holds.
#include <QStringList>
#include <QWidget>

class QPushButton;
class QScrollArea;
class ZibNSButton;

class MaskChooser : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 400;
    static constexpr int kCell = 50;
    static constexpr int kPerRow = 5;
    // The grid shows seven rows; the button sits below them.
    static constexpr int kGridHeight = 350;

    // A chooser of the masks of `folder`.
    explicit MaskChooser(const QString &folder, QWidget *parent = nullptr);

    // The mask files of `folder`: the entries directly inside it whose
    // extension is "png" in lower case, in the order the folder lists them.
    static QStringList maskFiles(const QString &folder);

    const QList<ZibNSButton *> &maskButtons() const { return m_buttons; }
    QPushButton *useMyOwnButton() const { return m_useMyOwn; }
    QScrollArea *scrollView() const { return m_scroll; }
    // The grid holding the mask buttons.
    QWidget *grid() const { return m_grid; }

Q_SIGNALS:
    // A mask button was clicked: the full path of its file.
    void maskChosen(const QString &path);
    void useMyOwnClicked();

private:
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QList<ZibNSButton *> m_buttons;
    QPushButton *m_useMyOwn;
};
