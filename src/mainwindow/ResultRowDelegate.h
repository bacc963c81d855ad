#pragma once
// Paints one row of the result list: stripes, risk colour, class icon, size column, path or
// name, and on the selected row the properties and web-search buttons at the right end of the
// visible row. GUI thread only.

#include "Locale.h"
#include "TypeClasses.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QRect>
#include <QStyledItemDelegate>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TSettings;
struct FileInfo;
struct SystemRowIcons;

inline constexpr int RowHeight = 18;
inline constexpr int ButtonWidth = 18;
// Icons of the list: one per type class, indexed by class, then the two row buttons.
inline constexpr int PropertiesButtonImage = TypeClassCount;
inline constexpr int WebSearchButtonImage = TypeClassCount + 1;
inline constexpr int ListImageCount = TypeClassCount + 2;

// The line of the deletion legend (RowDeletionLegend) that a risk score falls under: 1 red,
// 2 orange, 3 blue, 4 green; 0 for a file not analysed.
[[nodiscard]] int RiskLegendLine(std::uint8_t score);
// The text colour of a row for a deletion-risk score; none keeps the normal colour.
[[nodiscard]] std::optional<QColor> RiskColour(std::uint8_t score);
// Odd rows are striped unless selected: the list's base colour moved a little towards its
// text colour (light grey on white, a lighter grey on a dark list).
[[nodiscard]] std::optional<QColor> StripeColour(int row, bool selected,
                                                 const QColor& base = QColor(255, 255, 255),
                                                 const QColor& text = QColor(0, 0, 0));

// How a row is coloured: its fill, its text, and on a selected row of a scored file a mark in
// the risk colour beside the text (which keeps the selection's text colour there). Every text
// reaches TextContrast against its fill, the mark MarkContrast; hues are kept, only lightness
// moves (the selection's fill included, where its own text would be too weak on it).
struct RowColours {
    QColor background;
    QColor text;
    std::optional<QColor> mark;
};
[[nodiscard]] RowColours RowColoursFor(const QPalette& palette, int row, bool selected,
                                       std::optional<QColor> risk);
// Where the mark of a selected scored row goes: a band in the risk colour at the left end,
// behind the icon.
[[nodiscard]] QRect RiskMarkRect(const QRect& rowRect);

// RowColoursFor of each kind of row (striped or not, selected, risk colour) for the palette
// last asked about: worked out again only when that palette's colours change, not per painted row.
class RowColourCache {
public:
    [[nodiscard]] const RowColours& get(const QPalette& palette, int row, bool selected,
                                        std::optional<QColor> risk);

private:
    struct Entry {
        bool striped;
        bool selected;
        std::optional<QColor> risk;
        RowColours colours;
    };
    std::array<QColor, 4> m_paletteColours;
    std::vector<Entry> m_entries;
};

// Where the buttons of the selected row go, in viewport coordinates. `visibleRight` is the
// right edge of the visible part of the row (the viewport's width: it shrinks when a vertical
// scroll bar appears, so the buttons move left with it).
struct RowButtons {
    QRect strip;         // filled with the selection colour, hiding text beneath
    int propertiesX = 0; // left edge of the properties button
    int webSearchX = -1; // left edge of the web-search button, -1 when there is none
};
[[nodiscard]] RowButtons RowButtonsFor(const QRect& rowRect, int visibleRight, bool unclassified);

// What a double-click at x on the selected row means.
enum class RowZone { Reveal, Properties, WebSearch };
[[nodiscard]] RowZone ZoneAt(int x, const RowButtons& buttons);

class ResultRowDelegate : public QStyledItemDelegate {
public:
    // `settings` and `locale` must outlive the delegate; `listImages` holds ListImageCount icons.
    ResultRowDelegate(const TSettings* settings, const Locale* locale,
                      std::vector<QIcon> listImages, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;
    // `f` painted in option.rect as the list paints it in row `row` (the stripes follow the
    // row). `shown`, when given, is drawn as it is in place of the name or path; `buttons`
    // draws the selected row's buttons, whose places lastRowButtons() then gives.
    void paintFile(QPainter* painter, const QStyleOptionViewItem& option, const FileInfo& f,
                   int row, const QString* shown, bool buttons) const;

    // The buttons of the most recently painted selected row.
    [[nodiscard]] const RowButtons& lastRowButtons() const { return m_rowButtons; }
    [[nodiscard]] const QIcon& listImage(int i) const {
        return m_images[static_cast<std::size_t>(i)];
    }
    // The registered file-type icons, drawn while the settings say they are in use.
    void setSystemIcons(std::shared_ptr<SystemRowIcons> icons) { m_systemIcons = std::move(icons); }

private:
    const TSettings* m_settings;
    const Locale* m_locale;
    std::vector<QIcon> m_images;
    mutable RowButtons m_rowButtons;
    mutable RowColourCache m_colours;
    std::shared_ptr<SystemRowIcons> m_systemIcons;
};
