#pragma once
// A check box whose text wraps onto further lines instead of being cut off: the left panel is
// narrow and some languages say "Analysis of consequences of deletion" at length.

#include <QCheckBox>

class WrapCheckBox : public QCheckBox {
public:
    // `wrapWidth`: the widest the box may be; longer texts go on further lines.
    explicit WrapCheckBox(int wrapWidth, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    [[nodiscard]] int textLeft() const;
    [[nodiscard]] QRect textRect(int width) const;

    int m_wrapWidth;
};
