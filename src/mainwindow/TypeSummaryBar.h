#pragma once
// Where the space goes by type: one bar split among the type classes of the list, each part as
// wide as the class's share of the bytes, in the class's map colour, largest first. A click on
// a part (or Enter on the part chosen with the arrow keys) asks for a filter by that class.

#include "TypeTotals.h"

#include <QWidget>
#include <functional>
#include <vector>

class TypeSummaryBar : public QWidget {
    Q_OBJECT
public:
    explicit TypeSummaryBar(QWidget* parent = nullptr);

    void setTotals(std::vector<TypeTotal> totals);
    [[nodiscard]] const std::vector<TypeTotal>& totals() const { return m_totals; }
    // The class the list is filtered by (drawn raised), or -1.
    void setFilter(int typeClass);
    // Where the part of `typeClass` is drawn; empty when it has none.
    [[nodiscard]] QRect partOf(int typeClass) const;

    // A part's caption (drawn where it fits) and its tooltip, which the screen reader reads too.
    std::function<QString(const TypeTotal&)> caption;
    std::function<QString(const TypeTotal&)> tip;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void classClicked(int typeClass);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] std::vector<QRect> parts() const;
    [[nodiscard]] int partAt(QPoint at) const;
    // The part chosen from the keyboard: its tip becomes the bar's spoken description.
    void choose(int part);

    std::vector<TypeTotal> m_totals;
    int m_filter = -1;
    int m_chosen = 0;
};
