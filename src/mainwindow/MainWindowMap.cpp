// The map of where the space goes beside the list: shown from the Control menu, fed the rows
// the list shows, and tied to them both ways (a tile picks its row; the selected rows are
// outlined on the map).

#include "MapView.h"
#include "TextFormat.h"
#include "TypeSummaryBar.h"
#include "UnitMain.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The map is laid out again at most this often while the list changes (a search fills it).
constexpr int kMapFeedIntervalMs = 400;
} // namespace

void TMainForm::BuildMap(QWidget* parent) {
    MapPanel = new QWidget(parent);
    MapPanel->setObjectName("MapPanel");
    auto* column = new QVBoxLayout(MapPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    SummaryBar = new TypeSummaryBar(MapPanel);
    SummaryBar->setObjectName("SummaryBar");
    column->addWidget(SummaryBar);
    FilterRow = new QWidget(MapPanel);
    auto* filter = new QHBoxLayout(FilterRow);
    filter->setContentsMargins(0, 0, 0, 0);
    FilterLabel = new QLabel(FilterRow);
    FilterLabel->setTextFormat(Qt::PlainText);
    ButtonShowAll = new QToolButton(FilterRow);
    ButtonShowAll->setObjectName("ButtonShowAll");
    filter->addWidget(FilterLabel, 1);
    filter->addWidget(ButtonShowAll);
    FilterRow->hide();
    column->addWidget(FilterRow);
    Map = new MapView(MapPanel);
    Map->setObjectName("Map");
    column->addWidget(Map, 1);
    MapPanel->hide();
    m_mapTimer = new QTimer(this);
    m_mapTimer->setSingleShot(true);
    m_mapTimer->setInterval(kMapFeedIntervalMs);
    connect(m_mapTimer, &QTimer::timeout, this, &TMainForm::FeedMap);
}

void TMainForm::ConnectMap() {
    // Any change of the rows shown reaches the map within the interval; a sort changes nothing
    // the map shows.
    const auto changed = [this] {
        if (Map->isVisible() && !m_mapTimer->isActive()) {
            m_mapTimer->start();
        }
    };
    connect(Model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(Model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(Model, &QAbstractItemModel::modelReset, this, changed);
    connect(this, &TMainForm::searchFinished, this, [this] {
        if (Map->isVisible()) {
            FeedMap();
        }
    });
    connect(ListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!Map->isVisible()) {
            return;
        }
        std::vector<std::uint32_t> files;
        for (const int row : SelectedRows()) {
            files.push_back(Model->order()[static_cast<std::size_t>(row)]);
        }
        Map->setSelectedFiles(files);
    });
    connect(Map, &MapView::fileClicked, this, &TMainForm::MapFileClicked);
    connect(Map, &MapView::fileMenuRequested, this, [this](std::uint32_t file, const QPoint& at) {
        const int row = Model->rowOfFile(file);
        if (row >= 0) {
            ShowRowContextMenu(row, at);
        }
    });
    connect(Map, &MapView::hovered, this, [this](const QString& text) {
        if (text.isEmpty()) {
            statusBar()->clearMessage();
        } else {
            statusBar()->showMessage(text);
        }
    });
    Map->describe = [this](const MapHit& hit) { return MapHitText(hit); };
    Map->onDeleteKey = [this](bool permanently) { RemoveSelected(permanently); };
    connect(MenuMap, &QAction::toggled, this, &TMainForm::ShowMap);
    connect(SummaryBar, &TypeSummaryBar::classClicked, this, &TMainForm::FilterByClass);
    connect(ButtonShowAll, &QToolButton::clicked, this,
            [this] { FilterByClass(ResultListModel::NoClassFilter); });
    SummaryBar->caption = [this](const TypeTotal& t) {
        return QString::fromUtf8(TypeClassName(t.typeClass, Settings.Lang)) + " " +
               QString::fromUtf8(ListSizeText(t.bytes, Settings.Lang, UserLocale));
    };
    SummaryBar->tip = [this](const TypeTotal& t) {
        return QString::fromUtf8(TypeClassName(t.typeClass, Settings.Lang)) + ": " +
               Text(RowFiles) +
               QString::fromUtf8(FormatGrouped(static_cast<std::int64_t>(t.count), UserLocale)) +
               ", " + QString::fromUtf8(ListSizeText(t.bytes, Settings.Lang, UserLocale)) + "\n" +
               Text(RowSummaryClickTip);
    };
}

void TMainForm::FilterByClass(int typeClass) {
    if (typeClass == Model->classFilter()) {
        typeClass = ResultListModel::NoClassFilter;
    }
    // The current file stays current when the filter keeps it.
    const int current = ListBox->currentIndex().row();
    const std::optional<std::uint32_t> file =
        current >= 0 ? std::optional(Model->order()[static_cast<std::size_t>(current)])
                     : std::nullopt;
    Model->setClassFilter(typeClass);
    SummaryBar->setFilter(typeClass);
    FilterRow->setVisible(typeClass != ResultListModel::NoClassFilter);
    RetextMapPanel();
    if (file && Model->rowOfFile(*file) >= 0) {
        const QModelIndex index = Model->index(Model->rowOfFile(*file));
        ListBox->setCurrentIndex(index);
        ListBox->scrollTo(index);
    }
    FeedMap();
}

void TMainForm::RetextMapPanel() {
    Map->setTexts(Text(RowMapUp), Text(RowMapUpTip), Text(RowMapName));
    // What the list shows under the filter; the status bar keeps the count of every file found.
    FilterLabel->setText(
        Text(RowShowingOnly) + " " +
        QString::fromUtf8(TypeClassName(Model->classFilter(), Settings.Lang)) + " (" +
        Text(RowFiles) +
        QString::fromUtf8(FormatGrouped(static_cast<std::int64_t>(Model->rowCount()), UserLocale)) +
        ")");
    ButtonShowAll->setText(Text(RowShowAll));
    SummaryBar->setAccessibleName(Text(RowSummaryClickTip));
    SummaryBar->update();
}

void TMainForm::ShowMap(bool on) {
    Settings.ShowMap = on;
    MenuMap->setChecked(on);
    if (on == MapPanel->isVisible()) {
        return;
    }
    if (!on) {
        Settings.MapWidth = MapPanel->width();
        MapPanel->hide();
        // A filter nobody sees any more would hide rows without a word.
        FilterByClass(ResultListModel::NoClassFilter);
        return;
    }
    const int total = ListAndMap->width();
    // The list keeps at least half of a narrow window.
    const int map = std::clamp(Settings.MapWidth, 50, std::max(50, total / 2));
    MapPanel->show();
    ListAndMap->setSizes({std::max(0, total - map), map});
    FeedMap();
}

void TMainForm::FeedMap() {
    m_mapTimer->stop();
    if (!Map->isVisible()) {
        return;
    }
    Map->setRows(Model->sharedFiles(), Model->order());
    SummaryBar->setTotals(Model->typeTotals());
    RetextMapPanel(); // the filter's count
    std::vector<std::uint32_t> files;
    for (const int row : SelectedRows()) {
        files.push_back(Model->order()[static_cast<std::size_t>(row)]);
    }
    Map->setSelectedFiles(files);
}

void TMainForm::MapFileClicked(std::uint32_t fileRow) {
    const int row = Model->rowOfFile(fileRow);
    if (row < 0) {
        return;
    }
    const QModelIndex index = Model->index(row);
    // A press on one of several selected tiles keeps them selected, as in the list.
    if (ListBox->selectionModel()->isSelected(index)) {
        ListBox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else {
        ListBox->setCurrentIndex(index);
    }
    ListBox->scrollTo(index);
}

QString TMainForm::MapHitText(const MapHit& hit) const {
    const QString size = QString::fromUtf8(ListSizeText(hit.bytes, Settings.Lang, UserLocale));
    if (hit.kind == TreemapKind::File) {
        return PathText(Model->files().fullPath(hit.fileRow)) + " (" + size + ")";
    }
    return PathText(hit.folder) + " (" + Text(RowMapSmallerFiles) + " " +
           QString::fromUtf8(FormatGrouped(hit.restCount, UserLocale)) + ", " + size + ")";
}
