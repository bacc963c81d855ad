#pragma once
// The map of where the space goes, beside the list: the rows shown as a squarified treemap,
// nested by folder, a tile per file coloured by its type class (or by its deletion risk when it
// was scored). Laid out and drawn on a pool thread into a picture; the GUI thread only shows the
// picture and the outlines of the selected files and of the tile under the mouse, so a map of a
// million files never stalls the window.
//
// Hover names a tile (hovered()), a click picks its file (fileClicked()), a double-click zooms
// into the folder under the mouse one level below the shown one, Backspace or the Up button goes
// back out. The row actions reach a tile through its row: the window selects the row on a
// press, so its context menu and the Delete keys act on it.

#include "FoundFiles.h"
#include "TreemapLayout.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;
class QTimer;
class QToolButton;

// What lies under a point of the map.
struct MapHit {
    TreemapKind kind = TreemapKind::File;
    std::uint32_t fileRow = 0;   // a file's row in the store
    std::string folder;          // a folder's path, as the list spells it (for a folder)
    std::int64_t bytes = 0;      // the file's size, or the folder's undrawn rest
    std::uint32_t restCount = 0; // a folder: the files too small to draw
};

class MapCanvas;

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // The files to show: `rows` of `files`, in any order. Laid out again on a pool thread;
    // a layout still running is superseded. Null files: an empty map.
    void setRows(std::shared_ptr<const FoundFiles> files, std::vector<std::uint32_t> rows);
    // The files whose tiles get an outline (the list's selection).
    void setSelectedFiles(const std::vector<std::uint32_t>& fileRows);
    // Zooms into `folder` (as the list spells it); "" shows everything.
    void zoomTo(const std::string& folder);
    // One level out: to the shown folder's parent, or everything.
    void zoomOut();
    [[nodiscard]] const std::string& zoom() const { return m_zoom; }
    // The texts that follow the language: the Up button's caption and tip, the map's name.
    void setTexts(const QString& up, const QString& upTip, const QString& accessibleName);

    // What lies at `point` of the picture (the canvas's coordinates); nullopt on nothing.
    [[nodiscard]] std::optional<MapHit> hitAt(QPointF point) const;
    // The tile of a file in the layout shown; nullopt when it is not drawn alone.
    [[nodiscard]] std::optional<QRectF> tileOf(std::uint32_t fileRow) const;
    // A layout runs on a pool thread.
    [[nodiscard]] bool busy() const { return m_running; }
    [[nodiscard]] std::size_t tileCount() const { return m_layout.tiles.size(); }
    [[nodiscard]] QWidget* canvas() const;

    // Formats what the tooltip and the status bar say about a hit.
    std::function<QString(const MapHit&)> describe;
    // Delete (false) or Shift+Delete (true) pressed on the map.
    std::function<void(bool permanently)> onDeleteKey;

signals:
    // The mouse is over `text` ("" once it leaves the map).
    void hovered(const QString& text);
    void fileClicked(std::uint32_t fileRow);
    void fileMenuRequested(std::uint32_t fileRow, const QPoint& globalPos);
    // A layout is shown (tests and the bench wait for it).
    void laidOut();
    void zoomChanged();

private:
    friend class MapCanvas;
    struct Job;
    struct Result;
    void relayout();
    void takeResult(std::uint64_t generation, std::shared_ptr<Result> result);
    // A point of the canvas in the layout's units (the picture may be stretched meanwhile).
    [[nodiscard]] QPointF layoutPoint(QPointF canvasPoint) const;
    // The deepest tile at a point of the canvas.
    [[nodiscard]] std::optional<std::uint32_t> tileIndexAt(QPointF canvasPoint) const;

    MapCanvas* m_canvas = nullptr;
    QToolButton* m_up = nullptr;
    QLabel* m_where = nullptr;
    std::shared_ptr<const FoundFiles> m_files;
    // Shared with the layout running, which reads them on its thread.
    std::shared_ptr<const std::vector<std::uint32_t>> m_rows;
    std::string m_zoom;
    // The layout shown, its picture and the list it refers to (which it must outlive).
    std::shared_ptr<const FoundFiles> m_shownFiles;
    TreemapLayout m_layout;
    QImage m_picture;
    std::unordered_map<std::uint32_t, std::uint32_t> m_tileOfFile;
    std::vector<std::uint32_t> m_selectedFiles;
    // The zooms left by zoomTo, for zoomOut.
    std::vector<std::string> m_zoomsBack;
    std::optional<std::uint32_t> m_hoveredTile;
    QTimer* m_resizeTimer = nullptr;
    std::uint64_t m_generation = 0;
    bool m_running = false;
    bool m_stale = false; // asked again while a layout ran
    std::shared_ptr<Job> m_job;
};
