#pragma once
// The icons the desktop registers for file types: every "*.ext" glob of the shared MIME
// database, the type that wins for it (the user's own definitions and the glob weights decide,
// as in the file managers), and that type's icon from the icon theme. The icon of the type's
// default application (mimeapps.list) comes first, as the user's choice of program.
//
// Threads: ReadRegisteredTypes() runs on any thread; everything that touches QIcon or QPixmap
// runs on the GUI thread. An ExtensionIconList is read-only once built, so walker threads may
// look extensions up in it while the GUI thread goes on.

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Lower-case extensions (".txt"), each once; position i is the icon at position i of the
// IconImageList built with it.
class ExtensionIconList {
public:
    // Appends `extension`; false (and nothing added) when it is listed already.
    bool append(const std::string& extension);
    // The position of `extension`, compared exactly (case matters), or -1.
    [[nodiscard]] std::int32_t find(const std::string& extension) const;
    [[nodiscard]] const std::vector<std::string>& entries() const { return m_entries; }
    [[nodiscard]] int size() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::string> m_entries;
    std::unordered_map<std::string, std::int32_t> m_positions;
};

// The 16 x 16 pictures of the registered icons. A picture is drawn from its icon at first use
// and kept; extensions sharing an icon share the picture. GUI thread only.
class IconImageList {
public:
    static constexpr int Size = 16;

    void append(const QIcon& icon);
    [[nodiscard]] int count() const { return static_cast<int>(m_icons.size()); }
    [[nodiscard]] const QIcon& icon(int i) const { return m_icons[static_cast<std::size_t>(i)]; }
    // The picture at position i (0 <= i < count()).
    [[nodiscard]] const QPixmap& image(int i) const;
    // Draws the next pictures not drawn yet until `budgetMs` have passed; false once all are.
    bool renderSome(qint64 budgetMs);
    [[nodiscard]] int renderedCount() const { return m_rendered; }

private:
    std::vector<QIcon> m_icons;
    mutable std::vector<QPixmap> m_images;
    mutable std::unordered_map<qint64, QPixmap> m_byIcon; // by QIcon::cacheKey()
    mutable int m_rendered = 0;
    int m_next = 0;
};

// One extension of the MIME database and the icons to try for it, best first: the default
// application's icon (a theme name or an absolute file), the type's icon, its generic icon.
struct RegisteredType {
    std::string extension;
    QString mimeType;
    QStringList icons;
};

// Every "*.ext" glob of the MIME database once, in the database's order, with the icons of the
// type that files of that extension get. Thread-safe; reads the MIME database and the
// mimeapps.list files and desktop entries of the XDG folders.
[[nodiscard]] std::vector<RegisteredType> ReadRegisteredTypes();

// The extension a glob pattern names: "*.PDF" gives ".pdf"; "" for any other pattern (more
// wildcards, or a dot after the first: a file's extension runs from its last dot).
[[nodiscard]] std::string ExtensionOfGlob(const QString& pattern);

// The Icon= of the default application of each MIME type, from the mimeapps.list files in
// the XDG order (the user's config first, desktop-specific lists before the plain ones): the
// first installed application listed for a type wins. "" for a default without an icon.
[[nodiscard]] std::unordered_map<std::string, QString> DefaultApplicationIcons();

// Theme look-ups that also work on a bare desktop: the XDG icon folders are searched and,
// without a theme of the desktop's, Adwaita is used (as the last fallback in any case).
// GUI thread.
void UseFallbackIconTheme();

// The loading of the registered icons, once: the MIME database is read on a pool thread, the
// icons are looked up in the theme on the GUI thread in short slices between events, and
// `loaded` comes when every position is known. The pictures are drawn after that, up front
// while that takes less than RenderBudgetMs in all, else each on its first paint.
class SystemIconLoader : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 SliceMs = 8;
    static constexpr qint64 RenderBudgetMs = 50;

    explicit SystemIconLoader(QObject* parent = nullptr);
    // Starts the loading; later calls do nothing.
    void start();
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    // Both empty until `loaded`.
    [[nodiscard]] std::shared_ptr<const ExtensionIconList> extensions() const { return m_list; }
    [[nodiscard]] std::shared_ptr<IconImageList> images() const { return m_images; }

    // What the loading took, in milliseconds (-1 until that step has run).
    struct Times {
        qint64 readMs = -1;        // MIME database and default applications, on the pool thread
        qint64 resolveMs = -1;     // theme look-ups on the GUI thread
        qint64 renderMs = -1;      // pictures drawn up front
        int types = 0;             // extensions read
        int rendered = 0;          // pictures drawn up front
        qint64 longestSliceMs = 0; // the longest the GUI thread was held at a time
    };
    [[nodiscard]] const Times& times() const { return m_times; }

signals:
    void loaded();

private:
    void resolveSlice();
    void renderSlice();

    bool m_started = false;
    bool m_loaded = false;
    std::vector<RegisteredType> m_types;
    std::size_t m_next = 0;
    std::unordered_map<QString, QIcon> m_themeIcons;
    std::shared_ptr<ExtensionIconList> m_building;
    std::shared_ptr<const ExtensionIconList> m_list = std::make_shared<ExtensionIconList>();
    std::shared_ptr<IconImageList> m_images = std::make_shared<IconImageList>();
    QElapsedTimer m_clock;
    Times m_times;
};

// The own pictures of small icon files (".ico") and of Windows programs (".exe"), read on a
// pool thread and kept per path, so that painting never waits for a file.
class FileIconCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 MaxBytes = 256 * 1024;
    static constexpr std::size_t MaxKept = 4096;

    explicit FileIconCache(QObject* parent = nullptr);
    ~FileIconCache() override;
    // The picture of the file at `path`, 16 x 16 at most; null while it is read and when Qt
    // cannot read one (or an icon file is larger than MaxBytes). GUI thread.
    [[nodiscard]] QPixmap icon(const QString& path);

    // Reads the picture of an icon file: of the images it holds, the smallest at least 16
    // pixels wide (else the largest), scaled to fit 16 x 16; for a path ending in ".exe" (ASCII
    // case ignored), ReadExecutableIcon. Any thread.
    [[nodiscard]] static QImage ReadOwnIcon(const QString& path);
    // The program's own icon (see ExecutableIcon.h), at most 16 x 16; null when it has none,
    // whatever its size. Any thread.
    [[nodiscard]] static QImage ReadExecutableIcon(const QString& path);

signals:
    // A picture asked for has been read: paint again.
    void iconRead();

private:
    struct Shared;
    // Reads the queued files one after the other, on a pool thread.
    static void readQueued(const std::shared_ptr<Shared>& shared);
    void takeRead();

    std::shared_ptr<Shared> m_shared;
    std::unordered_map<QString, QPixmap> m_kept; // read, also those without a picture
    std::unordered_set<QString> m_asked;         // queued and not read yet
};
