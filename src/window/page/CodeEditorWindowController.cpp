/*
 * Builds a separate window with a plain text view, a text size slider and a Save button. Text goes
 * in through setCode() and out through code(); the window stores nothing itself and only emits
 * saveRequested(), so whoever listens fetches the text.
 */
#include "window/page/CodeEditorWindowController.h"

#include "platform/StringTables.h"
#include "widgets/NamedWidget.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// Qt::Window makes this a top-level window even with a parent, which still owns and deletes it.
CodeEditorWindowController::CodeEditorWindowController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CodeEditorWindowController"));
    setWindowTitle(StringTables::localized(QStringLiteral("Code Editor")));

    m_textView = makeNamed<QPlainTextEdit>(QStringLiteral("codeEditorTextView"), this);
    // Code: straight quotes, no rich text, lines wrap at the view's width.
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The Tab key types a tab into the code instead of moving to the slider.
    m_textView->setTabChangesFocus(false);
    m_textView->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(kDefaultFontSize);
    m_textView->setFont(font);

    m_fontSizeSlider = makeNamed<QSlider>(QStringLiteral("fontSizeSlider"), Qt::Horizontal, this);
    m_fontSizeSlider->setRange(9, 36);
    // Set before the connection below, so this first value does not call adjustCodeFontSize(); the
    // font already has that size.
    m_fontSizeSlider->setValue(kDefaultFontSize);
    m_fontSizeSlider->setFixedWidth(160);
    connect(m_fontSizeSlider, &QSlider::valueChanged, this, &CodeEditorWindowController::adjustCodeFontSize);

    m_saveButton = makeNamed<QPushButton>(QStringLiteral("saveButton"),
                                          StringTables::localized(QStringLiteral("Save")), this);
    m_saveButton->setDefault(true);
    connect(m_saveButton, &QPushButton::clicked, this, &CodeEditorWindowController::saveRequested);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(StringTables::localized(QStringLiteral("Text Size")), this));
    bar->addWidget(m_fontSizeSlider);
    bar->addStretch(1);
    bar->addWidget(m_saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textView, 1);
    layout->addLayout(bar);
    resize(640, 480);
}

QString CodeEditorWindowController::code() const
{
    return m_textView->toPlainText();
}

// Replaces the whole text and clears the undo history, so undo cannot bring back the code shown
// before.
void CodeEditorWindowController::setCode(const QString &code)
{
    m_textView->setPlainText(code);
}

// Changes a copy of the current font, so everything but the size is kept. The slider limits size
// to 9 to 36; a direct caller must pass a value above 0.
void CodeEditorWindowController::adjustCodeFontSize(int size)
{
    QFont font = m_textView->font();
    font.setPointSize(size);
    m_textView->setFont(font);
}
