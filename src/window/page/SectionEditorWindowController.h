#pragma once
// The section column editor: the columns of a section as coloured panes at
// half scale in a split view 600 wide, a column count and the four spans of
// the chosen column. GridDialogs fills it from a section and saves it.
#include <QDialog>
#include <QList>
#include <QWidget>

class CustomSplitView;
class FlippedNSView;
class QComboBox;
class QLabel;
class QPushButton;

// One pane: a column, its numbered button and its four spans (0 when the
// pane was never filled).
class SectionView : public QWidget
{
    Q_OBJECT
public:
    explicit SectionView(const QRect &frame, QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }
    void setButton(QPushButton *button) { m_button = button; }
    int xsGridColumns = 0;
    int smallGridColumns = 0;
    int mediumGridColumns = 0;
    int largeGridColumns = 0;
    // The width the pane was made with (the split view decides the shown one).
    int frameWidth() const { return m_frameWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_button = nullptr;
    int m_frameWidth = 0;
};

class SectionEditorWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit SectionEditorWindowController(QWidget *parent = nullptr);
    ~SectionEditorWindowController() override;

    static constexpr int kSplitWidth = 600;
    static constexpr int kSplitHeight = 80;

    // A fresh pane list (the panes are taken over).
    void setPanes(const QList<SectionView *> &panes);
    void prepSectionViews();
    void columnUpdated();
    void sectionViewButtonClicked(QPushButton *button);
    void updateSectionViewGridEditor(SectionView *pane);
    void saveSectionViewGridProperties();
    // The shown width of pane i (its frame width when it is not shown).
    int paneWidth(int i) const;

    QComboBox *numOfColumnsPopupButton() const { return m_count; }
    CustomSplitView *columnSplitView() const { return m_split; }
    FlippedNSView *mainView() const { return m_mainView; }
    QLabel *columnGridLabel() const { return m_label; }
    QComboBox *xsPopUpButton() const { return m_xs; }
    QComboBox *smallPopUpButton() const { return m_small; }
    QComboBox *mediumPopUpButton() const { return m_medium; }
    QComboBox *largePopUpButton() const { return m_large; }
    QPushButton *saveButton() const { return m_save; }
    const QList<SectionView *> &splitViewMutableArray() const { return m_panes; }
    SectionView *selectedSectionView() const { return m_selected; }

private:
    void clearPanes();

    QComboBox *m_count;
    CustomSplitView *m_split = nullptr;
    FlippedNSView *m_mainView;
    QWidget *m_shelf; // holds the panes that are not shown
    QLabel *m_label;
    QComboBox *m_xs;
    QComboBox *m_small;
    QComboBox *m_medium;
    QComboBox *m_large;
    QPushButton *m_save;
    QList<SectionView *> m_panes;
    SectionView *m_selected = nullptr;
};
