#pragma once
// Every inspector control of one document window, made once by
// initializeInspectorElements and found by its outlet name. The classic
// panel and the side bar's Format sections place the same objects; while
// no panel shows a control it rests in a hidden holder, so rebuilding a
// panel never deletes one.
#include "edition/EditionSettings.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SegmentedControl;

class InspectorControls : public QObject
{
    Q_OBJECT
public:
    explicit InspectorControls(QObject *parent = nullptr);
    ~InspectorControls() override;

    // Makes every control (once); the font pop-up gets the offered fonts.
    void initializeInspectorElements();

    QWidget *control(const QString &name) const;
    template <class W> W *control(const QString &name) const { return qobject_cast<W *>(control(name)); }
    QLineEdit *textField(const QString &name) const;
    QComboBox *popUpButton(const QString &name) const;
    SegmentedControl *segmentedControl(const QString &name) const;
    QAbstractSlider *slider(const QString &name) const;
    QSpinBox *stepper(const QString &name) const;
    QCheckBox *checkBox(const QString &name) const;
    QStringList names() const { return m_controls.keys(); }

    // Controls the edition hides: placing them leaves them hidden.
    void setHiddenControls(const QStringList &names) { m_hidden = names; }
    const QStringList &hiddenControls() const { return m_hidden; }
    // The hidden widget that keeps the controls no view shows.
    QWidget *holder() const { return m_holder; }
    // Takes every control back into the holder (before views holding them go).
    void reclaim();
    // Puts `name` into `view` at (x, y, w, h); w or h of 0 keeps the size.
    QWidget *place(const QString &name, QWidget *view, int x, int y, int w = 0, int h = 0);

    // A slider's value in property units (sliders count in steps of 1 / scale).
    static double sliderValue(const QAbstractSlider *slider);
    static void setSliderValue(QAbstractSlider *slider, double value);
    static void setSliderRange(QAbstractSlider *slider, double minimum, double maximum, int scale);

    // Fills the font pop-up: web fonts in their own face at 15 points (every
    // item when `previewAllFontsInMenu`), then the installed families.
    void fillFontPopup(const QList<CustomFont> &fonts, bool previewAllFontsInMenu);

private:
    template <class W> W *make(const QString &name, W *widget);

    QWidget *m_holder;
    QStringList m_hidden;
    QHash<QString, QPointer<QWidget>> m_controls;
};
