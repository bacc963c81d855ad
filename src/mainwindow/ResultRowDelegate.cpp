#include "ResultRowDelegate.h"

#include "ReadableColours.h"
#include "ResultListModel.h"
#include "RowIcon.h"
#include "ShownText.h"
#include "TextFormat.h"
#include "UnitFileInfo.h"
#include "Unithotsettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// Where the path or name of a row starts when a size text `sizeTextWidth` pixels wide is
// shown: after the size column, or after the size text and a gap where that text is wider
// than the column, so that a long size is never drawn over the path. The column keeps its width.
int PathTextLeft(int rowLeft, int paddingForSize, int sizeTextWidth) {
    constexpr int gap = 8;
    return rowLeft + 20 + std::max(paddingForSize, sizeTextWidth + gap);
}
} // namespace

int RiskLegendLine(std::uint8_t score) {
    return score == 0 ? 4 : score <= 3 ? 3 : score <= 7 ? 2 : score <= 10 ? 1 : 0;
}

std::optional<QColor> RiskColour(std::uint8_t score) {
    switch (RiskLegendLine(score)) {
    case 1:
        return QColor(255, 0, 0);
    case 2:
        return QColor(255, 190, 30);
    case 3:
        return QColor(0, 0, 255);
    case 4:
        return QColor(0, 128, 0);
    default:
        return std::nullopt;
    }
}

std::optional<QColor> StripeColour(int row, bool selected, const QColor& base, const QColor& text) {
    if (row % 2 == 1 && !selected) {
        // 4 % of the way: RGB 245,245,245 on white with black text.
        const auto towards = [](int from, int to) {
            return static_cast<int>(std::lround(from + (to - from) * 0.04));
        };
        return QColor(towards(base.red(), text.red()), towards(base.green(), text.green()),
                      towards(base.blue(), text.blue()));
    }
    return std::nullopt;
}

RowColours RowColoursFor(const QPalette& palette, int row, bool selected,
                         std::optional<QColor> risk) {
    RowColours c;
    if (selected) {
        // Some styles pair the selection with a text colour too weak on it (Fusion: white on
        // mid blue, 3.7:1): then the selection's fill gets darker or lighter instead.
        c.text = palette.color(QPalette::HighlightedText);
        c.background = ReadableOn(palette.color(QPalette::Highlight), c.text);
        if (risk) {
            c.mark = ReadableOn(*risk, c.background, MarkContrast);
        }
        return c;
    }
    c.background = palette.color(QPalette::Base);
    if (const auto stripe = StripeColour(row, false, c.background, palette.color(QPalette::Text))) {
        c.background = *stripe;
    }
    c.text = ReadableOn(risk.value_or(palette.color(QPalette::Text)), c.background);
    return c;
}

const RowColours& RowColourCache::get(const QPalette& palette, int row, bool selected,
                                      std::optional<QColor> risk) {
    const std::array<QColor, 4> colours{
        palette.color(QPalette::Base), palette.color(QPalette::Text),
        palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)};
    if (colours != m_paletteColours) {
        m_paletteColours = colours;
        m_entries.clear();
    }
    const bool striped = !selected && row % 2 == 1;
    for (const Entry& e : m_entries) {
        if (e.striped == striped && e.selected == selected && e.risk == risk) {
            return e.colours;
        }
    }
    return m_entries
        .emplace_back(striped, selected, risk, RowColoursFor(palette, row, selected, risk))
        .colours;
}

QRect RiskMarkRect(const QRect& rowRect) {
    // The whole cell of the icon: a selected row's risk must read at a glance, and no text
    // colour keeps both its hue and 4.5:1 on a mid-blue selection.
    return {rowRect.left(), rowRect.top(), 20, RowHeight};
}

RowButtons RowButtonsFor(const QRect& rowRect, int visibleRight, bool unclassified) {
    RowButtons b;
    const int d = unclassified ? 2 * ButtonWidth : ButtonWidth;
    b.strip = QRect(QPoint(visibleRight - d - 2, rowRect.top()), rowRect.bottomRight());
    b.strip.setRight(std::max(rowRect.right(), visibleRight - 1));
    b.propertiesX = visibleRight - ButtonWidth;
    b.webSearchX = unclassified ? visibleRight - 2 * ButtonWidth : -1;
    return b;
}

RowZone ZoneAt(int x, const RowButtons& buttons) {
    if (x >= buttons.propertiesX && x < buttons.propertiesX + ButtonWidth) {
        return RowZone::Properties;
    }
    if (buttons.webSearchX >= 0 && x >= buttons.webSearchX &&
        x < buttons.webSearchX + ButtonWidth) {
        return RowZone::WebSearch;
    }
    return RowZone::Reveal;
}

ResultRowDelegate::ResultRowDelegate(const TSettings* settings, const Locale* locale,
                                     std::vector<QIcon> listImages, QObject* parent)
    : QStyledItemDelegate(parent), m_settings(settings), m_locale(locale),
      m_images(std::move(listImages)) {
    m_images.resize(ListImageCount);
}

QSize ResultRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // As wide as nothing: long paths run to the edge instead of growing a horizontal scroll bar.
    return {1, RowHeight};
}

void ResultRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = qobject_cast<const ResultListModel*>(index.model());
    const std::optional<FileInfo> f = model != nullptr ? model->fileAt(index.row()) : std::nullopt;
    if (f) {
        paintFile(painter, option, *f, index.row(), nullptr, true);
    }
}

void ResultRowDelegate::paintFile(QPainter* painter, const QStyleOptionViewItem& option,
                                  const FileInfo& f, int row, const QString* shown,
                                  bool buttons) const {
    const QRect rect = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& pal = option.palette;
    painter->save();

    const RowColours& colours =
        m_colours.get(pal, row, selected,
                      m_settings->Analyze ? RiskColour(f.RiskScore) : std::optional<QColor>());
    const QColor& background = colours.background;
    painter->fillRect(rect, background);
    if (colours.mark) {
        painter->fillRect(RiskMarkRect(rect), *colours.mark);
    }
    painter->setPen(colours.text);
    painter->setFont(option.font);

    const int L = rect.left();
    const int T = rect.top();
    PaintFileIcon(painter, QRect(L + 2, T + 1, 16, 16), f, *m_settings,
                  m_images[TypeClassRowOf(f.TypeClass).typeClass], m_systemIcons.get());

    int x = L + 20;
    if (m_settings->ShowSize) {
        const QString size =
            QString::fromUtf8(ListSizeText(f.FileSize, m_settings->Lang, *m_locale));
        // Measured on the device painted on: its resolution decides the text's width.
        // A file that frees little when deleted shows its size in italics.
        const bool little = TakesLittleSpace(f);
        if (little) {
            QFont italic = option.font;
            italic.setItalic(true);
            painter->setFont(italic);
        }
        const int width = QFontMetrics(painter->font(), painter->device()).horizontalAdvance(size);
        // A column wider than the row would only push the path out of sight.
        const int padding = std::clamp(m_settings->PaddingForSize, 0, std::max(0, rect.width()));
        painter->drawText(QRect(x, T, std::max(padding, width), RowHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, size);
        x = PathTextLeft(L, padding, width);
        if (little) {
            painter->setFont(option.font);
        }
    }
    const std::string& path = m_settings->ShowFullPath ? f.FullPath : f.FileName;
    painter->drawText(QRect(x, T, 1 << 20, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      shown != nullptr ? *shown : ShownText(QString::fromUtf8(path)));

    if (selected && buttons) {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        const int visibleRight = view != nullptr ? view->viewport()->width() : rect.right() + 1;
        m_rowButtons = RowButtonsFor(rect, visibleRight, f.TypeClass == Unclassified);
        painter->fillRect(m_rowButtons.strip, background);
        if (m_rowButtons.webSearchX >= 0) {
            m_images[WebSearchButtonImage].paint(painter,
                                                 QRect(m_rowButtons.webSearchX, T + 1, 16, 16));
        }
        m_images[PropertiesButtonImage].paint(painter,
                                              QRect(m_rowButtons.propertiesX, T + 1, 16, 16));
    }
    if ((option.state & QStyle::State_HasFocus) != 0) {
        // Where the keyboard is, also when the current row is not selected (Ctrl+arrows).
        painter->setPen(QPen(colours.text, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}
