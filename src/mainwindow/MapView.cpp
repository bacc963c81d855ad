/*
 * Shows the found files as a treemap. Each relayout hands the list, the rows to show, the zoom
 * folder and the canvas size to a pool thread. That thread lays out the tiles, paints them into
 * one image, indexes file rows to tiles and posts the result back to the view, which takes it in
 * takeResult. While a run is out, further requests only mark the view stale, so at most one more
 * run follows. The canvas draws that picture with selection, hover and focus outlines, turns
 * clicks and arrow keys into hits on tiles, and offers the last picked file to screen readers as
 * its one child.
 */
#include "MapView.h"

#include "MapColours.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

// The view as the pool threads see it: null once the view is going.
struct MapView::Job {
    // The worker holds this lock while it checks the view and posts to it, and the destructor
    // holds it while it clears the view, so no post is made after the view has started going.
    std::mutex mutex;
    MapView* view = nullptr;
};

// Everything one run produces, moved into the view together; the list is held with the layout so
// that the list the layout refers to lives as long as the layout does.
struct MapView::Result {
    std::shared_ptr<const FoundFiles> files;
    TreemapLayout layout;
    QImage picture;
    // A file's row in the store mapped to the index of its tile in layout.tiles; only File tiles
    // are entered.
    std::unordered_map<std::uint32_t, std::uint32_t> tileOfFile;
};

namespace {

// The picture's colours, made once: one per type class and one per risk score.
struct Palette {
    std::array<QRgb, TypeClassCount> classes{};
    std::array<QRgb, std::size(kRiskMapColours)> risks{};
    Palette() {
        for (std::size_t i = 0; i < classes.size(); ++i) {
            classes[i] = QColor(QLatin1String(kTypeClassMapColours[i])).rgb();
        }
        for (std::size_t i = 0; i < risks.size(); ++i) {
            risks[i] = QColor(QLatin1String(kRiskMapColours[i])).rgb();
        }
    }
    // A risk score that indexes the risk table wins; any score at or past the table's size falls
    // back to the type class colour.
    [[nodiscard]] QRgb of(const FoundRow& row) const {
        if (row.riskScore < risks.size()) {
            return risks[row.riskScore];
        }
        return classes[TypeClassRowOf(row.typeClass).typeClass];
    }
};

// A function-local static is built on the first call, and C++ makes that initialisation run once
// even when several pool threads draw at the same time.
const Palette& Colours() {
    static const Palette palette;
    return palette;
}

// A tile in whole device pixels: neighbours share their edges, so nothing is left between them.
QRect DevicePixels(const TreemapTile& t, double ratio) {
    // Both edges are rounded, not the origin and the size: x 10.4 with width 10.4 at ratio 1 gives
    // x0 10 and x1 lround(20.8) = 21, and the neighbour starting at 20.8 also begins at 21.
    const int x0 = static_cast<int>(std::lround(t.x * ratio));
    const int y0 = static_cast<int>(std::lround(t.y * ratio));
    const int x1 = static_cast<int>(std::lround((t.x + t.width) * ratio));
    const int y1 = static_cast<int>(std::lround((t.y + t.height) * ratio));
    return {x0, y0, x1 - x0, y1 - y0};
}

// A tile shaded as a cushion lit from the top left: bright in its middle, darker towards its
// edges, so that neighbours of one colour are told apart.
void Cushion(QImage& picture, const QRect& clipped, const QRect& tile, QRgb colour) {
    // The centre and half sizes make nx and ny run from about -1 at the left or top edge to 1 at
    // the right or bottom edge.
    const double cx = tile.left() + tile.width() / 2.0;
    const double cy = tile.top() + tile.height() / 2.0;
    const double hx = tile.width() / 2.0;
    const double hy = tile.height() / 2.0;
    const int red = qRed(colour);
    const int green = qGreen(colour);
    const int blue = qBlue(colour);
    const auto scaled = [](int channel, double light) {
        return std::clamp(static_cast<int>(channel * light), 0, 255);
    };
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        // Only the clipped part is walked, so every pixel written lies inside the image even when
        // the tile reaches past it.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const double ny = (y + 0.5 - cy) / hy;
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const double nx = (x + 0.5 - cx) / hx;
            // At the centre, light is 1.12. At the top left corner (-1, -1) it is 1.12 - 0.3 + 0.1
            // = 0.92, and at the bottom right it is 1.12 - 0.3 - 0.1 = 0.72. A channel of 240 at
            // the centre gives 268, which is clamped to 255.
            const double light = 1.12 - 0.3 * (nx * nx + ny * ny) / 2 - 0.1 * (nx + ny) / 2;
            line[x] = qRgb(scaled(red, light), scaled(green, light), scaled(blue, light));
        }
    }
}

// Frames in grey (what shows of a frame is the rest too small to draw), files in their colour
// with a light and a dark edge so that neighbours of one colour are told apart, then the frames'
// outlines over them.
QImage Draw(const FoundFiles& files, const TreemapLayout& layout, QSize size, double ratio) {
    // The image is in device pixels (size times ratio), while the tiles are in layout units; the
    // ratio is set on the image at the end, so Qt draws it at the widget's logical size.
    QImage picture(size * ratio, QImage::Format_RGB32);
    picture.fill(QColor(0x80, 0x80, 0x80));
    const Palette& colours = Colours();
    const QRgb rest = qRgb(0xc8, 0xc8, 0xc8);
    const auto fill = [&](const QRect& r, QRgb colour) {
        const QRect clipped = r.intersected(picture.rect());
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            std::fill(line + clipped.left(), line + clipped.right() + 1, colour);
        }
    };
    for (const TreemapTile& t : layout.tiles) {
        const QRect r = DevicePixels(t, ratio);
        if (r.isEmpty()) {
            continue;
        }
        if (t.kind == TreemapKind::Folder) {
            fill(r, rest);
            continue;
        }
        const QRgb colour = colours.of(files.row(t.ref));
        // Tiles under 4 device pixels in either direction are filled flat; only larger ones get
        // the cushion.
        if (r.width() < 4 || r.height() < 4) {
            fill(r, colour);
            continue;
        }
        Cushion(picture, r.intersected(picture.rect()), r, colour);
    }
    QPainter painter(&picture);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    for (const TreemapTile& t : layout.tiles) {
        // Depth 0 is the whole shown area and gets no outline; the outlines are drawn after all
        // the fills, so no file tile covers them.
        if (t.kind != TreemapKind::Folder || t.depth == 0) {
            continue;
        }
        const QRect r = DevicePixels(t, ratio);
        if (r.width() >= 4 && r.height() >= 4) {
            // A one-pixel pen's drawRect covers width + 1 pixels, so the rectangle is shrunk by
            // one to keep the outline inside the folder's own pixels.
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    painter.end();
    picture.setDevicePixelRatio(ratio);
    return picture;
}

} // namespace

// The picture and the mouse; the view around it holds the layout.
class MapCanvas : public QWidget {
public:
    // Mouse tracking gives hover without a pressed button, and StrongFocus lets the arrow keys
    // reach the canvas. The opaque-paint attribute holds because paintEvent always covers the
    // whole rect, either with the picture or with the window colour.
    explicit MapCanvas(MapView* view) : QWidget(view), m_view(view) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(120, 120);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Releases the registered accessible interface, which keeps a raw pointer to this canvas.
    ~MapCanvas() override { forgetPick(); }

    // The file tile picked last, as a screen reader meets it: the map's one child, given the
    // focus when picked, so that a reader says the file as it says a list row. (A changed
    // name or description of the map itself would not do: Qt's AT-SPI bridge sends those
    // without their text, and Orca then says nothing.)
    class PickedTile : public QAccessibleInterface {
    public:
        // Name, rect and validity are read from the canvas at each call, and the tile has no
        // QObject of its own.
        explicit PickedTile(MapCanvas* canvas) : m_canvas(canvas) {}
        [[nodiscard]] bool isValid() const override { return !m_canvas->m_pickedText.isEmpty(); }
        [[nodiscard]] QObject* object() const override { return nullptr; }
        [[nodiscard]] QWindow* window() const override {
            return m_canvas->window()->windowHandle();
        }
        [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
        [[nodiscard]] QAccessibleInterface* parent() const override {
            return QAccessible::queryAccessibleInterface(m_canvas);
        }
        [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
        [[nodiscard]] int childCount() const override { return 0; }
        [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
        [[nodiscard]] QString text(QAccessible::Text t) const override {
            return t == QAccessible::Name ? m_canvas->m_pickedText : QString();
        }
        void setText(QAccessible::Text, const QString&) override {}
        // The picked rect is kept in canvas coordinates; a reader expects screen coordinates,
        // hence mapToGlobal.
        [[nodiscard]] QRect rect() const override {
            return QRect(m_canvas->mapToGlobal(m_canvas->m_pickedRect.topLeft()),
                         m_canvas->m_pickedRect.size());
        }
        [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
        // Always reported as selected and focusable; focused follows the canvas's real focus.
        [[nodiscard]] QAccessible::State state() const override {
            QAccessible::State state;
            state.focusable = true;
            state.selectable = true;
            state.selected = true;
            state.focused = m_canvas->hasFocus();
            return state;
        }

    private:
        MapCanvas* m_canvas;
    };

    // The interface is registered on first use and its Id is cached. From then on Qt's registry
    // owns the PickedTile until forgetPick deletes it. The result is null while nothing is picked,
    // so the canvas reports no child.
    [[nodiscard]] QAccessibleInterface* pickedTile() {
        if (m_pickedText.isEmpty()) {
            return nullptr;
        }
        if (m_pickedId == 0) {
            m_pickedId = QAccessible::registerAccessibleInterface(new PickedTile(this));
        }
        return QAccessible::accessibleInterface(m_pickedId);
    }

    // The file of `hit` picked: heard as its file.
    void pick(const MapHit& hit) {
        forgetPick();
        // The file is kept even without a describe hook, so arrow stepping goes on from it when
        // nothing is announced.
        m_pickedFile = hit.fileRow;
        if (!m_view->describe) {
            return;
        }
        m_pickedText = m_view->describe(hit);
        // A file with no tile in the current layout gives an empty rect.
        m_pickedRect = m_view->tileOf(hit.fileRow).value_or(QRectF()).toAlignedRect();
        // Only while an assistive tool listens; pickedTile() registers the new interface here.
        if (QAccessible::isActive()) {
            QAccessibleEvent focus(pickedTile(), QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
    // Each file picked is a child of its own: a reader that is told the focus moved to the
    // object it already has the focus on says nothing.
    void forgetPick() {
        m_pickedFile.reset();
        m_pickedText.clear();
        if (m_pickedId != 0) {
            QAccessible::deleteAccessibleInterface(m_pickedId);
            m_pickedId = 0;
        }
    }

    // The arrow keys step through the files drawn in the map's order (each folder's largest
    // first), picking each as a click does: the map without a mouse.
    void stepFile(int step) {
        const std::vector<TreemapTile>& tiles = m_view->m_layout.tiles;
        const auto count = static_cast<std::int64_t>(tiles.size());
        // With nothing picked, or the picked file not in this layout, stepping starts one before
        // the first tile or one past the last. With 5 tiles and step -1, the first one tried is 4.
        std::int64_t at = step > 0 ? -1 : count;
        if (m_pickedFile) {
            if (const auto tile = m_view->m_tileOfFile.find(*m_pickedFile);
                tile != m_view->m_tileOfFile.end()) {
                at = tile->second;
            }
        }
        for (std::int64_t i = at + step; i >= 0 && i < count; i += step) {
            const TreemapTile& t = tiles[static_cast<std::size_t>(i)];
            if (t.kind != TreemapKind::File) {
                continue;
            }
            const auto rect = m_view->tileOf(t.ref);
            // The same hit test as a click is used, so a tile that cannot hold its own centre
            // (zero width, for example) is skipped, and a step picks only what a click could.
            const auto hit = rect ? m_view->hitAt(rect->center()) : std::nullopt;
            if (!hit || hit->kind != TreemapKind::File) {
                continue;
            }
            // The hover outline follows the keyboard, so the stepped file shows on the map.
            m_view->m_hoveredTile = static_cast<std::uint32_t>(i);
            update();
            pick(*hit);
            emit m_view->fileClicked(hit->fileRow);
            return;
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_view->m_picture.isNull()) {
            painter.fillRect(rect(), palette().window());
            return;
        }
        // A picture of another size (the view is being resized) is stretched until the new one
        // is drawn.
        painter.drawImage(QRectF(rect()), m_view->m_picture);
        // Scales from layout units to the widget's current size; with an empty picture size they
        // stay 1.
        const QSizeF drawn = m_view->m_picture.deviceIndependentSize();
        const double sx = drawn.width() > 0 ? width() / drawn.width() : 1;
        const double sy = drawn.height() > 0 ? height() / drawn.height() : 1;
        const auto onScreen = [&](const TreemapTile& t) {
            return QRectF(t.x * sx, t.y * sy, t.width * sx, t.height * sy);
        };
        const TreemapLayout& layout = m_view->m_layout;
        QPen selected(palette().color(QPalette::Highlight), 2);
        painter.setPen(selected);
        painter.setBrush(Qt::NoBrush);
        // Outlining more than this many would hide the map under them.
        constexpr std::size_t kMostOutlines = 20000;
        std::size_t outlined = 0;
        // Selected rows without a tile (outside the current zoom) are skipped.
        for (const std::uint32_t file : m_view->m_selectedFiles) {
            const auto tile = m_view->m_tileOfFile.find(file);
            if (tile == m_view->m_tileOfFile.end()) {
                continue;
            }
            // Moved in by one so the 2-pixel pen stays inside the tile.
            painter.drawRect(onScreen(layout.tiles[tile->second]).adjusted(1, 1, -1, -1));
            if (++outlined == kMostOutlines) {
                break;
            }
        }
        if (m_view->m_hoveredTile && *m_view->m_hoveredTile < layout.tiles.size()) {
            const QRectF r = onScreen(layout.tiles[*m_view->m_hoveredTile]);
            // A solid white line under a dotted black one keeps the hover outline visible on dark
            // and light tiles alike.
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const std::optional<std::uint32_t> tile = m_view->tileIndexAt(event->position());
        // Nothing is done until the pointer enters another tile, so the tooltip and the hovered
        // signal change once per tile.
        if (tile == m_view->m_hoveredTile) {
            return;
        }
        m_view->m_hoveredTile = tile;
        update();
        QString text;
        if (const auto hit = m_view->hitAt(event->position()); hit && m_view->describe) {
            text = m_view->describe(*hit);
        }
        setToolTip(text);
        // An empty text, from no hit or no describe hook, hides any tooltip still shown.
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(event->globalPosition().toPoint(), text, this);
        }
        emit m_view->hovered(text);
    }

    void leaveEvent(QEvent*) override {
        m_view->m_hoveredTile.reset();
        update();
        emit m_view->hovered(QString());
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Focus is taken on any press, even off a file, so keys go to the map after a click.
        setFocus(Qt::MouseFocusReason);
        const auto hit = m_view->hitAt(event->position());
        if (!hit || hit->kind != TreemapKind::File) {
            return;
        }
        pick(*hit);
        if (event->button() == Qt::LeftButton) {
            emit m_view->fileClicked(hit->fileRow);
        } else if (event->button() == Qt::RightButton) {
            // A right click also reports the file first, so it is the current one before the menu
            // is asked for.
            emit m_view->fileClicked(hit->fileRow);
            emit m_view->fileMenuRequested(hit->fileRow, event->globalPosition().toPoint());
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // One level down: the frame just below the one shown that holds the point.
        const TreemapLayout& layout = m_view->m_layout;
        const QPointF p = m_view->layoutPoint(event->position());
        for (const TreemapTile& t : layout.tiles) {
            if (t.depth == 1 && t.kind == TreemapKind::Folder && p.x() >= t.x &&
                p.x() < t.x + t.width && p.y() >= t.y && p.y() < t.y + t.height) {
                // The path is copied out, since the layout it belongs to is replaced when the new
                // run's result arrives.
                m_view->zoomTo(std::string(layout.folders[t.ref].path));
                return;
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        // The keypad flag is dropped so that the number pad's arrows and Delete act as the main
        // ones do.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (event->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier) {
            m_view->zoomOut();
            return;
        }
        if (modifiers == Qt::NoModifier &&
            (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down)) {
            stepFile(1);
            return;
        }
        if (modifiers == Qt::NoModifier &&
            (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up)) {
            stepFile(-1);
            return;
        }
        // Delete alone or with Shift goes to the hook, which is told whether Shift was held; all
        // other keys go to QWidget.
        if (event->key() == Qt::Key_Delete &&
            (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) &&
            m_view->onDeleteKey) {
            m_view->onDeleteKey(modifiers == Qt::ShiftModifier);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // Each resize restarts the single-shot timer, so a drag gives one relayout after it stops;
    // until then paintEvent stretches the old picture.
    void resizeEvent(QResizeEvent*) override { m_view->m_resizeTimer->start(); }

private:
    MapView* m_view;
    // Set by pick even with no description; stepFile starts from it.
    std::optional<std::uint32_t> m_pickedFile; // its row in the store
    QString m_pickedText;
    QRect m_pickedRect;
    // Zero while no PickedTile is registered.
    QAccessible::Id m_pickedId = 0;
};

namespace {
// The map as a screen reader meets it: named as the map, with the file picked last as its
// one child, which has the focus while the map has it.
class MapCanvasInterface : public QAccessibleWidget {
public:
    explicit MapCanvasInterface(MapCanvas* canvas) : QAccessibleWidget(canvas), m_canvas(canvas) {}
    // One child while a file is picked, none otherwise.
    [[nodiscard]] int childCount() const override {
        return m_canvas->pickedTile() != nullptr ? 1 : 0;
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return index == 0 ? m_canvas->pickedTile() : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child == m_canvas->pickedTile() ? 0 : -1;
    }
    // The picked file has the focus only while the canvas has it, which lets a reader announce it
    // as it would a focused list row.
    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        return m_canvas->hasFocus() ? m_canvas->pickedTile() : nullptr;
    }

private:
    MapCanvas* m_canvas;
};

QAccessibleInterface* MapCanvasFactory(const QString&, QObject* object) {
    // The name is checked before the cast; every other object gets null, so Qt's usual interfaces
    // apply to it.
    if (object != nullptr && object->objectName() == QLatin1String("MapCanvas")) {
        if (auto* canvas = dynamic_cast<MapCanvas*>(object)) {
            return new MapCanvasInterface(canvas);
        }
    }
    return nullptr;
}
} // namespace

// m_job is shared with each pool task and outlives the view for as long as a task holds it.
MapView::MapView(QWidget* parent) : QWidget(parent), m_job(std::make_shared<Job>()) {
    m_job->view = this;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_up = new QToolButton(this);
    m_up->setObjectName("MapUp");
    m_up->setArrowType(Qt::UpArrow);
    m_up->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_up->setEnabled(false);
    connect(m_up, &QToolButton::clicked, this, &MapView::zoomOut);
    m_where = new QLabel(this);
    m_where->setTextFormat(Qt::PlainText);
    // The ignored size policy keeps a long folder path from holding the header wider than the
    // view.
    m_where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_up);
    header->addWidget(m_where, 1);
    column->addLayout(header);
    // A static initialiser, so the factory is installed once for all map views in the process.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MapCanvasFactory);
        return true;
    }();
    (void)factoryInstalled;
    m_canvas = new MapCanvas(this);
    // The accessible factory matches on this name.
    m_canvas->setObjectName("MapCanvas");
    column->addWidget(m_canvas, 1);
    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(150);
    connect(m_resizeTimer, &QTimer::timeout, this, &MapView::relayout);
}

MapView::~MapView() {
    // A task that finishes after this finds null and posts nothing; a call already queued has the
    // view as its context, and Qt drops it once the view is gone.
    std::lock_guard lock(m_job->mutex);
    m_job->view = nullptr;
}

QWidget* MapView::canvas() const {
    return m_canvas;
}

void MapView::setTexts(const QString& up, const QString& upTip, const QString& accessibleName) {
    m_up->setText(up);
    m_up->setToolTip(upTip);
    m_up->setAccessibleName(up);
    // Called at every feed of the map; each change is an event a screen reader queues, so
    // only a new language renames it.
    if (m_canvas->accessibleName() != accessibleName) {
        m_canvas->setAccessibleName(accessibleName);
    }
}

// When the same list arrives again, only the rows change; zoom, back stack, selection and pick
// stay.
void MapView::setRows(std::shared_ptr<const FoundFiles> files, std::vector<std::uint32_t> rows) {
    if (files != m_files) {
        // Another list: its folders are others, the zooms into the old one mean nothing.
        m_zoom.clear();
        m_zoomsBack.clear();
        m_selectedFiles.clear();
        m_canvas->forgetPick(); // no file of the old list stays heard
    }
    m_files = std::move(files);
    // The rows go into a shared const vector, so a task reads them without a copy while the view
    // takes newer ones.
    m_rows = std::make_shared<const std::vector<std::uint32_t>>(std::move(rows));
    relayout();
}

void MapView::setSelectedFiles(const std::vector<std::uint32_t>& fileRows) {
    m_selectedFiles = fileRows;
    m_canvas->update();
}

void MapView::zoomTo(const std::string& folder) {
    // The same folder pushes nothing, so the back stack only holds real changes.
    if (folder == m_zoom) {
        return;
    }
    m_zoomsBack.push_back(m_zoom);
    m_zoom = folder;
    relayout();
    emit zoomChanged();
}

void MapView::zoomOut() {
    if (m_zoomsBack.empty()) {
        return;
    }
    m_zoom = std::move(m_zoomsBack.back());
    m_zoomsBack.pop_back();
    relayout();
    emit zoomChanged();
}

void MapView::relayout() {
    // The header is updated at once, even when the layout has to wait.
    m_up->setEnabled(!m_zoomsBack.empty());
    m_where->setText(QString::fromUtf8(m_zoom));
    // Any number of requests during a run become one later run, started from takeResult with the
    // newest state.
    if (m_running) {
        m_stale = true;
        return;
    }
    const QSize size = m_canvas->size();
    const double ratio = m_canvas->devicePixelRatioF();
    const std::uint64_t generation = ++m_generation;
    m_running = true;
    m_stale = false;
    // Only copies and shared pointers are captured, so the task keeps the list and rows alive and
    // never reads the view's members.
    QThreadPool::globalInstance()->start([job = m_job, files = m_files, rows = m_rows,
                                          zoom = m_zoom, size, ratio, generation]() {
        auto result = std::make_shared<Result>();
        result->files = files;
        // With no list, no rows or an empty canvas, the result has an empty layout and a null
        // picture, and paintEvent then fills the canvas with the window colour.
        if (files && rows && !rows->empty() && !size.isEmpty()) {
            TreemapInput in;
            in.files = files.get();
            in.rows = rows.get();
            in.zoom = zoom;
            result->layout = LayOutTreemap(in, TreemapRect{0, 0, static_cast<double>(size.width()),
                                                           static_cast<double>(size.height())});
            result->picture = Draw(*files, result->layout, size, ratio);
            for (std::size_t i = 0; i < result->layout.tiles.size(); ++i) {
                const TreemapTile& t = result->layout.tiles[i];
                if (t.kind == TreemapKind::File) {
                    result->tileOfFile.emplace(t.ref, static_cast<std::uint32_t>(i));
                }
            }
        }
        std::lock_guard lock(job->mutex);
        if (job->view != nullptr) {
            QMetaObject::invokeMethod(
                job->view,
                [view = job->view, generation, result = std::move(result)]() mutable {
                    view->takeResult(generation, std::move(result));
                },
                Qt::QueuedConnection);
        }
    });
}

void MapView::takeResult(std::uint64_t generation, std::shared_ptr<Result> result) {
    // The result is taken only if its generation is the latest one started.
    m_running = false;
    if (generation == m_generation) {
        // The old layout's folder paths point into the old list: both go together.
        m_layout = std::move(result->layout);
        m_picture = std::move(result->picture);
        m_tileOfFile = std::move(result->tileOfFile);
        m_shownFiles = std::move(result->files);
        m_hoveredTile.reset();
        m_canvas->update();
        emit laidOut();
    }
    // Requests that came while the run was out are served now.
    if (m_stale) {
        relayout();
    }
}

// Scales by the picture's logical size: on a canvas 400 wide showing a picture laid out 200 wide,
// x 100 becomes 50. With no picture, the point passes through.
QPointF MapView::layoutPoint(QPointF canvasPoint) const {
    const QSizeF drawn = m_picture.deviceIndependentSize();
    if (drawn.isEmpty()) {
        return canvasPoint;
    }
    return {canvasPoint.x() * drawn.width() / m_canvas->width(),
            canvasPoint.y() * drawn.height() / m_canvas->height()};
}

std::optional<std::uint32_t> MapView::tileIndexAt(QPointF canvasPoint) const {
    const QPointF p = layoutPoint(canvasPoint);
    // Frames come before what they hold: the last tile that holds the point is the deepest.
    std::optional<std::uint32_t> found;
    for (std::size_t i = 0; i < m_layout.tiles.size(); ++i) {
        const TreemapTile& t = m_layout.tiles[i];
        // The test is half-open, so a point on a shared edge belongs to the right or lower tile
        // only.
        if (p.x() >= t.x && p.x() < t.x + t.width && p.y() >= t.y && p.y() < t.y + t.height) {
            found = static_cast<std::uint32_t>(i);
        }
    }
    return found;
}

std::optional<MapHit> MapView::hitAt(QPointF point) const {
    const std::optional<std::uint32_t> index = tileIndexAt(point);
    // m_shownFiles is null until the first result is taken.
    if (!index || !m_shownFiles) {
        return std::nullopt;
    }
    const TreemapTile& t = m_layout.tiles[*index];
    MapHit hit;
    hit.kind = t.kind;
    if (t.kind == TreemapKind::File) {
        hit.fileRow = t.ref;
        hit.bytes = m_shownFiles->row(t.ref).size;
    } else {
        const TreemapFolder& folder = m_layout.folders[t.ref];
        hit.folder = std::string(folder.path);
        // For a folder, the hit carries the bytes and count of what was too small to draw in it.
        hit.bytes = folder.restBytes;
        hit.restCount = folder.restCount;
    }
    return hit;
}

std::optional<QRectF> MapView::tileOf(std::uint32_t fileRow) const {
    const auto tile = m_tileOfFile.find(fileRow);
    if (tile == m_tileOfFile.end()) {
        return std::nullopt;
    }
    const TreemapTile& t = m_layout.tiles[tile->second];
    // The same scale paintEvent uses, so the rect matches the tile as it is drawn.
    const QSizeF drawn = m_picture.deviceIndependentSize();
    const double sx = drawn.width() > 0 ? m_canvas->width() / drawn.width() : 1;
    const double sy = drawn.height() > 0 ? m_canvas->height() / drawn.height() : 1;
    return QRectF(t.x * sx, t.y * sy, t.width * sx, t.height * sy);
}
