#pragma once
// The template chooser's widgets: one icon button per template, and the
// window with the category list, the icon grid and its buttons. The
// application delegate fills them and answers their clicks.
#include <QAbstractButton>
#include <QImage>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QScrollArea;
class SegmentedControl;

class TemplateIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    TemplateIconButton(const QString &fileName, const QString &categoryFolder, const QImage &image,
                       QWidget *parent = nullptr);
    const QString &fileName() const { return m_fileName; }
    const QString &categoryFolder() const { return m_categoryFolder; }
    const QImage &image() const { return m_image; }
    bool borderFlag() const { return m_borderFlag; }
    void setBorderFlag(bool flag);
    QSize sizeHint() const override { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_fileName;
    QString m_categoryFolder;
    QImage m_image;
    bool m_borderFlag = false;
};

class TemplateWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateWindowController(QWidget *parent = nullptr);

    QScrollArea *categoryScrollView() const { return m_categoryScrollView; }
    QScrollArea *scrollView() const { return m_scrollView; }
    QPushButton *selectButton() const { return m_selectButton; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *blankPageButton() const { return m_blankPageButton; }
    QCheckBox *baseTemplateCheckbox() const { return m_baseTemplateCheckbox; }
    SegmentedControl *editorTypeSegmentedControl() const { return m_editorType; }
    // The view the grid scroll view shows.
    QWidget *gridView() const;

Q_SIGNALS:
    // A click on the window that no control took.
    void clickedBeside();
    // The grid's room was resized: it may take more or fewer columns.
    void gridRoomChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_categoryScrollView;
    QScrollArea *m_scrollView;
    QPushButton *m_selectButton;
    QPushButton *m_openButton;
    QPushButton *m_cancelButton;
    QPushButton *m_blankPageButton;
    QCheckBox *m_baseTemplateCheckbox;
    SegmentedControl *m_editorType;
};
