#pragma once
// The text-style chooser: one swatch per text category of the edition,
// each showing its title in its own font and colours, 5 points apart.
#include "widgets/FlippedNSView.h"

#include <memory>

class ChooserSwatch;
class ShapeSelectionView;

class TextStyleChooser : public FlippedNSView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 480;
    static constexpr int kGap = 5;

    explicit TextStyleChooser(const QList<std::shared_ptr<ShapeSelectionView>> &presets, QWidget *parent = nullptr);

    const QList<ChooserSwatch *> &swatches() const { return m_swatches; }

Q_SIGNALS:
    void chosen(int tag);

private:
    QList<ChooserSwatch *> m_swatches;
};
