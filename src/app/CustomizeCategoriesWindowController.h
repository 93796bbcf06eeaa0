#pragma once
// Renames the text categories: one editable title per category, Save and
// Reset. Made once; typed titles stay in their fields while the program runs.
#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

class CustomizeCategoriesWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit CustomizeCategoriesWindowController(QWidget *parent = nullptr);

    QTableWidget *tableView() const { return m_table; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *resetButton() const { return m_reset; }
    const QList<QLineEdit *> &categoryTextFieldMutableArray() const { return m_fields; }
    // Shows each field's category style: title, font, colours.
    void refreshField(int row);

Q_SIGNALS:
    void saveRequested();
    void resetRequested();

private:
    void windowDidLoad();

    QTableWidget *m_table = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reset = nullptr;
    QList<QLineEdit *> m_fields;
};
