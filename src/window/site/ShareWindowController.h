#pragma once
// The share panel: a sheet over the document window with the message line,
// a grid of large icon buttons (rows of four) chosen by the edition, and a
// close button. The buttons run the document's sharing actions, which the
// owner hands in by action name.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

class ShareWindowController : public QDialog
{
    Q_OBJECT
public:
    // One icon button: its name (the property name), title, image and action.
    struct ButtonInfo
    {
        QString name;
        QString title;
        QString image;
        QString action;
    };
    // Every button, in the order they are made.
    static QList<ButtonInfo> allButtons();
    // The buttons an edition shows, in order (names of allButtons()).
    static QStringList buttonNamesForEdition(int edition);

    explicit ShareWindowController(int edition, QWidget *parent = nullptr);

    // Actions by name ("launchInSafari", "shareByEmail:", ...).
    void setActions(const QHash<QString, std::function<void()>> &actions) { m_actions = actions; }
    // Lays out the edition's buttons and shows the panel as a sheet.
    void showPanel();
    // Closes the panel; it stays for the next opening.
    void hidePanel();

    QLabel *labelTextField() const { return m_label; }
    QPushButton *closeButton() const { return m_close; }
    QWidget *mainView() const { return m_mainView; }
    // The buttons shown, in order.
    QList<QToolButton *> shareButtonArray() const;
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }

private:
    void layoutButtons();
    void run(const QString &action);

    QLabel *m_label = nullptr;
    QPushButton *m_close = nullptr;
    QWidget *m_mainView = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    QStringList m_shown;
    QHash<QString, std::function<void()>> m_actions;
};
