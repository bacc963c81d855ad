/*
 * Builds the table from file extensions to the icons the desktop registers for them, and reads the
 * own pictures of icon files and Windows programs without making painting wait.
 * SystemIconLoader::start reads the registered types on a pool thread and hands them to the GUI
 * thread through a QPromise and its QFutureWatcher. resolveSlice then looks the icon names up in
 * the theme a few milliseconds at a time, filling the extension list and the image list in step,
 * publishes the list and emits loaded, after which renderSlice draws pictures up front within
 * RenderBudgetMs. FileIconCache queues paths in a mutex-guarded Shared block that one pool task
 * drains, and the results come back through a queued takeRead.
 */
#include "SystemIcons.h"

#include "AsciiCase.h"
#include "ExecutableIcon.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <deque>
#include <optional>
#include <unordered_set>
#include <utility>

// QT_LOGGING_RULES="brontelix.icons.info=true" prints what loading the icons took.
Q_LOGGING_CATEGORY(lcSystemIcons, "brontelix.icons", QtWarningMsg)

bool ExtensionIconList::append(const std::string& extension) {
    // The position is the size before the push, so the first extension gets 0 and the second 1; a
    // duplicate fails the emplace and nothing is pushed, which keeps m_entries and m_positions in
    // step.
    const auto position = static_cast<std::int32_t>(m_entries.size());
    if (!m_positions.emplace(extension, position).second) {
        return false;
    }
    m_entries.push_back(extension);
    return true;
}

std::int32_t ExtensionIconList::find(const std::string& extension) const {
    const auto it = m_positions.find(extension);
    return it == m_positions.end() ? -1 : it->second;
}

// The empty pixmap pushed alongside keeps both vectors the same length; a null pixmap marks a
// position not drawn yet, which image() fills on first use.
void IconImageList::append(const QIcon& icon) {
    m_icons.push_back(icon);
    m_images.emplace_back();
}

const QPixmap& IconImageList::image(int i) const {
    const auto at = static_cast<std::size_t>(i);
    // A const method that fills the mutable cache. Copies of one QIcon share its cacheKey, so two
    // extensions that resolveSlice gave the same theme icon get one pixmap drawn, not two.
    QPixmap& image = m_images[at];
    if (image.isNull()) {
        const QIcon& icon = m_icons[at];
        auto it = m_byIcon.find(icon.cacheKey());
        if (it == m_byIcon.end()) {
            it = m_byIcon.emplace(icon.cacheKey(), icon.pixmap(QSize(Size, Size))).first;
        }
        image = it->second;
        // Counts positions filled, not distinct pixmaps drawn: the second extension of a shared
        // icon adds one without drawing.
        ++m_rendered;
    }
    return image;
}

bool IconImageList::renderSome(qint64 budgetMs) {
    QElapsedTimer clock;
    clock.start();
    // The time is checked after drawing, so each call draws at least one picture even when the
    // budget is zero.
    while (m_next < count()) {
        (void)image(m_next++);
        if (clock.hasExpired(budgetMs)) {
            break;
        }
    }
    return m_next < count();
}

std::string ExtensionOfGlob(const QString& pattern) {
    // "*." alone names no extension.
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() == 2) {
        return {};
    }
    const QString rest = pattern.mid(2);
    for (const QChar c : rest) {
        // A dot in the rest rejects multi-part globs such as "*.tar.gz", and bracket or wildcard
        // characters reject patterns such as "*.[ch]".
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '.' || c == '/' || c == '\\') {
            return {};
        }
    }
    return "." + LowerAscii(rest.toStdString());
}

namespace {

// The key=value lines of one group of a desktop-entry style file (mimeapps.list, .desktop).
std::vector<std::pair<QString, QString>> GroupEntries(const QString& path, const QString& group) {
    std::vector<std::pair<QString, QString>> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return entries;
    }
    // Only an exact header match enters the group; any other header line leaves it, so keys of
    // later groups are ignored.
    const QString header = '[' + group + ']';
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith('[')) {
            inGroup = line == header;
            continue;
        }
        const auto equals = line.indexOf('=');
        // equals > 0 skips lines without a key before the "=".
        if (inGroup && equals > 0) {
            entries.emplace_back(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return entries;
}

// The mimeapps.list files in the order the desktop reads them: the user's own first.
QStringList MimeappsListFiles(const QStringList& dataDirs) {
    QStringList desktops;
    // The desktop names are split on ":" and lowered, so "X:Y" gives "x-mimeapps.list" and then
    // "y-mimeapps.list" before the plain "mimeapps.list" of each folder.
    for (const QByteArray& desktop : qgetenv("XDG_CURRENT_DESKTOP").split(':')) {
        if (!desktop.isEmpty()) {
            desktops << QString::fromUtf8(desktop).toLower();
        }
    }
    // The config folders come before the data folders' applications subfolders, and QStandardPaths
    // lists the user's own folder first in each.
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString& data : dataDirs) {
        dirs << data + "/applications";
    }
    QStringList files;
    for (const QString& dir : dirs) {
        for (const QString& desktop : desktops) {
            files << dir + '/' + desktop + "-mimeapps.list";
        }
        files << dir + "/mimeapps.list";
    }
    return files;
}

// The Icon= of an installed application; none when no desktop entry of that id is found, or
// when the first one found is hidden (the user's way of removing a system entry).
std::optional<QString> ApplicationIcon(const QString& id, const QStringList& dataDirs) {
    // The first folder that has the entry decides: a hidden entry there hides any later one of the
    // same id.
    for (const QString& dir : dataDirs) {
        const QString path = dir + "/applications/" + id;
        if (!QFileInfo(path).isFile()) {
            continue;
        }
        // An entry without an Icon key yields an empty string, not nullopt, so it still counts as
        // an installed application.
        QString icon;
        bool hidden = false;
        for (const auto& [key, value] : GroupEntries(path, QStringLiteral("Desktop Entry"))) {
            if (key == QLatin1String("Icon")) {
                icon = value;
            } else if (key == QLatin1String("Hidden")) {
                // Only the exact value "true" hides the entry.
                hidden = value == QLatin1String("true");
            }
        }
        if (hidden) {
            return std::nullopt;
        }
        return icon;
    }
    return std::nullopt;
}

// A theme icon by name, or an icon file by absolute path; null when neither is there.
QIcon IconNamed(const QString& name) {
    if (QDir::isAbsolutePath(name)) {
        // A missing file gives a null icon, so resolveSlice moves on to the next name.
        return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    }
    return QIcon::fromTheme(name);
}

} // namespace

std::unordered_map<std::string, QString> DefaultApplicationIcons() {
    const QStringList dataDirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    std::unordered_map<std::string, QString> icons;
    // Remembers each id's result, found or not, since the same id is listed for many types and in
    // several files.
    std::unordered_map<QString, std::optional<QString>> applications;
    for (const QString& list : MimeappsListFiles(dataDirs)) {
        for (const auto& [type, ids] : GroupEntries(list, QStringLiteral("Default Applications"))) {
            const std::string key = type.toStdString();
            // An earlier file (or earlier line) that found an application for this type wins; a
            // type for which no listed application was installed stays open for the later files.
            if (icons.count(key) != 0) {
                continue;
            }
            // The ids are tried in order, e.g. "a.desktop;b.desktop;": if a.desktop is not
            // installed, b.desktop's icon is taken, even an empty one.
            for (const QString& id : ids.split(';', Qt::SkipEmptyParts)) {
                auto app = applications.find(id);
                if (app == applications.end()) {
                    app = applications.emplace(id, ApplicationIcon(id, dataDirs)).first;
                }
                if (app->second) {
                    icons.emplace(key, *app->second);
                    break;
                }
            }
        }
    }
    return icons;
}

std::vector<RegisteredType> ReadRegisteredTypes() {
    const std::unordered_map<std::string, QString> appIcons = DefaultApplicationIcons();
    const auto appIcon = [&appIcons](const QMimeType& type) -> QString {
        // mimeapps.list may name a type by an alias, so the canonical name and then each alias are
        // tried.
        for (const QString& name : QStringList(type.name()) + type.aliases()) {
            if (const auto it = appIcons.find(name.toStdString()); it != appIcons.end()) {
                return it->second;
            }
        }
        return {};
    };
    const QMimeDatabase db;
    std::vector<RegisteredType> types;
    std::unordered_set<std::string> seen;
    for (const QMimeType& listed : db.allMimeTypes()) {
        for (const QString& pattern : listed.globPatterns()) {
            std::string extension = ExtensionOfGlob(pattern);
            // Each extension is kept once, from the first glob met in allMimeTypes order; any
            // later glob for it is skipped before a lookup.
            if (extension.empty() || !seen.insert(extension).second) {
                continue;
            }
            // Several types may claim an extension: the one files of it get wins.
            const QMimeType type = db.mimeTypeForFile("x" + QString::fromStdString(extension),
                                                      QMimeDatabase::MatchExtension);
            // The default type, given when no glob matches, would add only the generic fallback
            // icon, so such extensions are left out.
            if (!type.isValid() || type.isDefault()) {
                continue;
            }
            RegisteredType registered{std::move(extension), type.name(), {}};
            if (const QString app = appIcon(type); !app.isEmpty()) {
                registered.icons << app;
            }
            // The order here is the order resolveSlice tries: application icon, type icon, generic
            // icon.
            registered.icons << type.iconName() << type.genericIconName();
            types.push_back(std::move(registered));
        }
    }
    return types;
}

void UseFallbackIconTheme() {
    const QString fallback = QStringLiteral("Adwaita");
    QIcon::setFallbackThemeName(fallback);
    // Without a desktop's platform theme (a bare X session, offscreen) Qt searches its own
    // resources only.
    QStringList themePaths = QIcon::themeSearchPaths();
    QStringList pixmapPaths = QIcon::fallbackSearchPaths();
    const QStringList dataDirs =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // Only existing folders are added, and none twice.
    QStringList iconDirs{QDir::homePath() + "/.icons"};
    for (const QString& data : dataDirs) {
        iconDirs << data + "/icons";
        const QString pixmaps = data + "/pixmaps";
        if (!pixmapPaths.contains(pixmaps) && QFileInfo(pixmaps).isDir()) {
            pixmapPaths << pixmaps;
        }
    }
    for (const QString& dir : iconDirs) {
        if (!themePaths.contains(dir) && QFileInfo(dir).isDir()) {
            themePaths << dir;
        }
    }
    QIcon::setThemeSearchPaths(themePaths);
    QIcon::setFallbackSearchPaths(pixmapPaths);
    // The fallback becomes the theme only when no platform theme set one.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(fallback);
    }
}

namespace {
// Carries the time measured on the pool thread along with the types.
struct ReadResult {
    std::vector<RegisteredType> types;
    qint64 ms = 0;
};
} // namespace

SystemIconLoader::SystemIconLoader(QObject* parent) : QObject(parent) {}

void SystemIconLoader::start() {
    if (m_started) {
        return;
    }
    // Set before anything else so a second call returns at once.
    m_started = true;
    UseFallbackIconTheme();
    // images() now returns the list being filled; extensions() keeps the empty default until
    // m_building is moved into m_list.
    m_building = std::make_shared<ExtensionIconList>();
    m_images = std::make_shared<IconImageList>();
    // The watcher goes with the loader, so a result that arrives after it is dropped.
    auto* watcher = new QFutureWatcher<ReadResult>(this);
    // Taken when the result is there: a finished signal alone does not promise one.
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher](int index) {
        ReadResult read = watcher->resultAt(index);
        // Disconnected and deleted after the first result, so any later signal of the watcher
        // cannot run this handler again.
        watcher->disconnect(this);
        watcher->deleteLater();
        m_types = std::move(read.types);
        m_times.readMs = read.ms;
        m_times.types = static_cast<int>(m_types.size());
        m_times.resolveMs = 0;
        resolveSlice();
    });
    // The shared_ptr keeps the promise alive for the pool task even if the loader and the watcher
    // are gone.
    auto promise = std::make_shared<QPromise<ReadResult>>();
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        QElapsedTimer clock;
        clock.start();
        ReadResult read;
        try {
            read.types = ReadRegisteredTypes();
        } catch (const std::exception&) {
            // Out of memory: no registered icons in this run, the class icons remain.
            read.types.clear();
        }
        // The result is added and the promise finished even after the catch, so the GUI side still
        // gets an empty list and emits loaded.
        read.ms = clock.elapsed();
        promise->addResult(std::move(read));
        promise->finish();
    });
}

void SystemIconLoader::resolveSlice() {
    QElapsedTimer slice;
    slice.start();
    // The time is checked before each type, so a slice resolves at least one type before yielding.
    while (m_next < m_types.size() && !slice.hasExpired(SliceMs)) {
        const RegisteredType& type = m_types[m_next++];
        for (const QString& name : type.icons) {
            // Many types share a generic icon name, so each name is looked up once; null results
            // are remembered too, so a missing name is not searched again.
            auto it = m_themeIcons.find(name);
            if (it == m_themeIcons.end()) {
                it = m_themeIcons.emplace(name, IconNamed(name)).first;
            }
            if (!it->second.isNull()) {
                // An extension with no icon found is never appended, so positions count only
                // extensions that have a picture; the image goes in only with its extension,
                // keeping position i of both lists matched.
                if (m_building->append(type.extension)) {
                    m_images->append(it->second);
                }
                break;
            }
        }
    }
    m_times.resolveMs += slice.elapsed();
    m_times.longestSliceMs = std::max(m_times.longestSliceMs, slice.elapsed());
    if (m_next < m_types.size()) {
        // A zero-time timer hands the thread back to the event loop between slices.
        QTimer::singleShot(0, this, &SystemIconLoader::resolveSlice);
        return;
    }
    // m_building is left empty here, and the type list and name memo are freed.
    m_list = std::move(m_building);
    m_types.clear();
    m_themeIcons.clear();
    m_loaded = true;
    m_times.renderMs = 0;
    emit loaded();
    QTimer::singleShot(0, this, &SystemIconLoader::renderSlice);
}

void SystemIconLoader::renderSlice() {
    QElapsedTimer slice;
    slice.start();
    // The budget is what remains of the total, capped at a slice: with 45 ms spent it is min(8, 5)
    // = 5.
    const bool more = m_images->renderSome(std::min(SliceMs, RenderBudgetMs - m_times.renderMs));
    m_times.renderMs += slice.elapsed();
    m_times.longestSliceMs = std::max(m_times.longestSliceMs, slice.elapsed());
    m_times.rendered = m_images->renderedCount();
    // Stops when all pictures are drawn or the total budget is spent; the rest are drawn by
    // image() on first paint.
    if (more && m_times.renderMs < RenderBudgetMs) {
        QTimer::singleShot(0, this, &SystemIconLoader::renderSlice);
        return;
    }
    qCInfo(lcSystemIcons,
           "%d extensions read in %lld ms, %d with an icon found in %lld ms, %d of them drawn "
           "up front in %lld ms%s; the GUI thread was held %lld ms at most",
           m_times.types, m_times.readMs, m_images->count(), m_times.resolveMs, m_times.rendered,
           m_times.renderMs, more ? ", the rest drawn when first painted" : "",
           m_times.longestSliceMs);
}

struct FileIconCache::Shared {
    std::mutex mutex;
    // Read and written only under the mutex; the reader stops as soon as it finds this null.
    QObject* owner = nullptr; // cleared when the cache goes
    std::deque<QString> queue;
    std::vector<std::pair<QString, QImage>> read;
    bool reading = false;
};

FileIconCache::FileIconCache(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
}

FileIconCache::~FileIconCache() {
    // Under the lock, the reader sees owner cleared before it can post another takeRead to a gone
    // cache.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->queue.clear();
}

QPixmap FileIconCache::icon(const QString& path) {
    // m_kept also holds null pixmaps for files without a picture, so those are not queued again.
    if (const auto it = m_kept.find(path); it != m_kept.end()) {
        return it->second;
    }
    // A path already queued returns null without a second queue entry.
    if (!m_asked.insert(path).second) {
        return {};
    }
    const std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back(path);
    // At most one reader runs: it clears reading under this lock when the queue is empty, so a
    // path pushed after that starts a new task.
    if (!m_shared->reading) {
        m_shared->reading = true;
        QThreadPool::globalInstance()->start([shared = m_shared] { readQueued(shared); });
    }
    return {};
}

void FileIconCache::takeRead() {
    std::vector<std::pair<QString, QImage>> read;
    {
        const std::lock_guard lock(m_shared->mutex);
        read.swap(m_shared->read);
    }
    // The whole cache is dropped when it would overflow, e.g. 4090 kept plus 10 read is over 4096;
    // paths painted again are simply asked for anew.
    if (m_kept.size() + read.size() > MaxKept) {
        m_kept.clear();
    }
    for (auto& [path, image] : read) {
        m_asked.erase(path);
        m_kept[path] = QPixmap::fromImage(image);
    }
    // One signal for the whole batch taken.
    emit iconRead();
}

// One reader at a time, so that icon files never crowd the pool.
void FileIconCache::readQueued(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        QString path;
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->queue.empty() || shared->owner == nullptr) {
                shared->reading = false;
                return;
            }
            path = shared->queue.front();
            shared->queue.pop_front();
        }
        // Read outside the lock so the GUI thread can queue more paths meanwhile.
        QImage image = FileIconCache::ReadOwnIcon(path);
        const std::lock_guard lock(shared->mutex);
        if (shared->owner == nullptr) {
            shared->reading = false;
            return;
        }
        shared->read.emplace_back(std::move(path), std::move(image));
        // Only the result that starts a batch posts takeRead; later ones join the same vector
        // until takeRead swaps it out.
        if (shared->read.size() == 1) {
            // The owner is alive while the lock is held; a call still queued when it goes is
            // dropped with it.
            auto* owner = static_cast<FileIconCache*>(shared->owner);
            QMetaObject::invokeMethod(
                owner, [owner] { owner->takeRead(); }, Qt::QueuedConnection);
        }
    }
}

namespace {
// Of the images `reader` holds, the smallest at least 16 pixels wide (else the largest),
// scaled to fit 16 x 16.
QImage NearestSixteen(QImageReader& reader) {
    // Formats that report no count still hold one image, so at least one is read.
    const int count = std::max(1, reader.imageCount());
    QImage best;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) {
            break;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            continue;
        }
        // With best 8 wide, a 32 wide image is better; with best 32, a 16 wide one is better; with
        // best 16, a 48 wide one is not.
        const bool better = best.isNull() || (best.width() < IconImageList::Size
                                                  ? image.width() > best.width()
                                                  : image.width() >= IconImageList::Size &&
                                                        image.width() < best.width());
        if (better) {
            best = image;
        }
    }
    // Only larger images are scaled down; a smaller one, or a null one of width 0, stays as it is.
    if (best.width() > IconImageList::Size || best.height() > IconImageList::Size) {
        best = best.scaled(IconImageList::Size, IconImageList::Size, Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
    }
    return best;
}

// The extension as the list compares it: from the last dot, ASCII case ignored.
bool IsExecutable(const std::string& path) {
    const auto dot = path.find_last_of('.');
    return dot != std::string::npos && LowerAscii(std::string_view(path).substr(dot)) == ".exe";
}
} // namespace

QImage FileIconCache::ReadOwnIcon(const QString& path) {
    // The path's local 8-bit bytes are used for the extension test and for ExecutableIconOf.
    const QByteArray name = QFile::encodeName(path);
    if (IsExecutable(name.toStdString())) {
        return ReadExecutableIcon(path);
    }
    const QFileInfo info(path);
    // The size limit applies only to icon files; programs were handed off above.
    if (!info.isFile() || info.size() > MaxBytes) {
        return {};
    }
    QImageReader reader(path);
    return NearestSixteen(reader);
}

QImage FileIconCache::ReadExecutableIcon(const QString& path) {
    const std::vector<std::uint8_t> ico = ExecutableIconOf(QFile::encodeName(path).toStdString());
    if (ico.empty()) {
        return {};
    }
    // fromRawData does not copy, so the vector must outlive the buffer and the reader, which it
    // does as they all end here.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(ico.data()),
                                               static_cast<qsizetype>(ico.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    return NearestSixteen(reader);
}
