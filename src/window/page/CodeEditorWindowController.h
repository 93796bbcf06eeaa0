#pragma once
// The code editor of an HTML snippet: the snippet's source in a plain text
// view (no automatic substitutions), a slider for the text size and a save
// button. The canvas fills it and takes the text back when saved.
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QSlider;

class CodeEditorWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit CodeEditorWindowController(QWidget *parent = nullptr);

    QPlainTextEdit *codeEditorTextView() const { return m_textView; }
    QPushButton *saveButton() const { return m_saveButton; }
    QSlider *fontSizeSlider() const { return m_fontSizeSlider; }

    QString code() const;
    void setCode(const QString &code);
    // The slider's value becomes the text size, in the same family.
    void adjustCodeFontSize(int size);

    static constexpr int kDefaultFontSize = 13;

Q_SIGNALS:
    // The save button: the canvas writes the code back.
    void saveRequested();

private:
    QPlainTextEdit *m_textView = nullptr;
    QPushButton *m_saveButton = nullptr;
    QSlider *m_fontSizeSlider = nullptr;
};
