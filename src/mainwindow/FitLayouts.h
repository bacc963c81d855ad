#pragma once
// Layouts for the narrow left panel that never cut a text, whatever the language and the
// regional date format: a caption with its value beside it when both fit, else the value on a
// line of its own below; the attribute labels in two columns when their bold forms fit side by
// side with a gap, else in one. GUI thread only; the layouts own their items, not the widgets.

#include <QLayout>
#include <vector>

class QLabel;

// The width `widget` needs to show its text on one line: for a word-wrapping label the length
// of its text (its size hint is only a compromise), else its size hint.
[[nodiscard]] int OneLineWidth(const QWidget* widget);

// The bold form of `label`'s text on one line, margins included: what a label that may be
// drawn bold needs.
[[nodiscard]] int BoldWidth(const QLabel* label);

// What both layouts share: they own their items, keep them in the order given, trade height for
// width and never stretch.
class FitLayout : public QLayout {
public:
    ~FitLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }

protected:
    explicit FitLayout(int gap);

    std::vector<QLayoutItem*> m_items;
    int m_gap; // between the parts that stand side by side
};

class CaptionValueLayout : public FitLayout {
public:
    // `caption` at the left; `value` at the right edge, at the width its one-line text needs.
    // A value that goes below and is still too wide wraps when it is a word-wrapping label.
    CaptionValueLayout(QWidget* caption, QWidget* value, int gap = 8);

    // Whether the value goes on its own line below the caption at this width.
    [[nodiscard]] bool stacksAt(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    [[nodiscard]] QRect captionRect(int width) const;
    [[nodiscard]] QRect valueRect(int width) const;
};

class AttributeGridLayout : public FitLayout {
public:
    // Four labels, in reading order: first row left and right, second row left and right.
    AttributeGridLayout(QLabel* topLeft, QLabel* topRight, QLabel* bottomLeft, QLabel* bottomRight,
                        int gap = 10);

    // Whether the labels stand in two columns at this width.
    [[nodiscard]] bool twoColumnsAt(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    [[nodiscard]] QLabel* label(int index) const;
    [[nodiscard]] int columnWidth(int column) const;
    [[nodiscard]] int rowHeight() const;
};
