#pragma once
// The application preferences: how many fonts the inspector offers and which
// stored copy of an image serves enlarged views. Each opening is a new
// window showing the values stored at that moment.
#include <QWidget>

class QComboBox;
class QTabWidget;

class AppPreferencesWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit AppPreferencesWindowController(QWidget *parent = nullptr);

    QComboBox *fontSelectorPopupButton() const { return m_font; }
    QComboBox *imageCompressionPopupButton() const { return m_image; }
    QTabWidget *tabView() const { return m_tabs; }

    void updateFontSelectorOption();
    void updateImageCompressionOption();

private:
    void windowDidLoad();

    QComboBox *m_font = nullptr;
    QComboBox *m_image = nullptr;
    QTabWidget *m_tabs = nullptr;
};
