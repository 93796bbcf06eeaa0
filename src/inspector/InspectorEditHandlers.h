#pragma once
// The second step of an inspector edit: after the control's binding wrote
// its value into the selected graphics, the control's action finishes the
// edit (the values that go with it) and makes each graphic apply it. The
// rules work on the proxy's selection; every write goes through the proxy,
// so it is part of the same undo step.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QTimer;
class SKTSelectionProxy;

class InspectorEditHandlers : public QObject
{
    Q_OBJECT
public:
    explicit InspectorEditHandlers(SKTSelectionProxy *proxy, QObject *parent = nullptr);

    static constexpr int kRotationDelayMs = 100;
    static constexpr int kBorderNoneSegment = 3;
    static constexpr int kDefaultBorderWidth = 2;

    // `segment`: the selected segment of the border or line style control.
    void updateBorder(int segment);
    void updateReflection();
    void updateShadow();
    void updateDetailedShadow(float blur, float horizontal, float vertical);
    void resetRotation(bool applyChecked);
    // Restarts the rotation wait; `angle()` is read when it ends.
    void updateRotation(std::function<int()> angle);
    void proceedToUpdateRotation(int angle);
    bool isRotationPending() const;
    void updateOpacity();
    // The line-spacing label's text for the slider value ("1.50", "Default").
    static QString lineSpacingLabel(float value);
    void updateLineSpacing();
    void updateTextViewFontSize(int size);
    void updateFontFamily(const QString &family);
    void updateFontStyle(const QString &family) { updateFontFamily(family); }
    void updateFontSize();
    // The relative font-size slider: each move steps sizes by 2 towards it.
    void touchBarUpdateFontSize(int sliderValue);
    int lastSliderTouchBarValue() const { return m_lastSliderTouchBarValue; }
    void touchBarUpdateTextAlignment(int segment);
    void updateTextAlignment();
    void updateSectionGridSettings();

    int grabFirstSelectedFontSize() const;
    bool differentFontSizeSelected() const;

Q_SIGNALS:
    // The canvas should draw what is pending now (after a turn).
    void needsDisplay();

private:
    // Each selected text box refreshes its style, each table runs `tableUpdate`.
    template <class TableUpdate> void refreshTextAndTables(TableUpdate tableUpdate);
    // `write` goes to each selected text box and table, then each is refreshed.
    template <class Write, class TableUpdate> void writeEachTextAndTable(Write write, TableUpdate tableUpdate);
    // Writes `key` into each selected text box and table, then refreshes it.
    template <class TableUpdate> void writeToTextAndTables(const QString &key, const QVariant &value, TableUpdate tableUpdate);

    SKTSelectionProxy *m_proxy;
    QTimer *m_rotationTimer;
    std::function<int()> m_rotationAngle;
    int m_lastSliderTouchBarValue = 0;
};
