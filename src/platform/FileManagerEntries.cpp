#include "FileManagerEntries.h"

#include "ErrorText.h"
#include "WriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// The second line of our scripts: their names are translated texts, so this tells ours apart.
constexpr char kScriptMarker[] = "# brontelix-folder-menu-entry";
constexpr char kIcon[] = "brontelix";
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
// Far above any script of ours; a larger file is someone else's.
constexpr qint64 kScriptSizeLimit = 64 * 1024;
constexpr qint64 kUcaSizeLimit = 16 * 1024 * 1024;

using Problem = std::optional<FileManagerProblem>;

QString XdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

QString WithoutAccelerator(const QString& text) {
    QString plain;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] != '&') {
            plain += text[k];
        } else if (k + 1 < text.size() && text[k + 1] == '&') {
            plain += '&';
            ++k;
        }
    }
    return plain;
}

// One word for a POSIX shell, whatever it holds.
QString ShellWord(const QString& text) {
    return '\'' + QString(text).replace('\'', "'\\''") + '\'';
}

// A quoted argument of an Exec line (Desktop Entry rules, which Nemo's shell-like parsing reads
// the same way): ", `, $ and \ escaped; a literal % is %%.
QString ExecArgument(const QString& text) {
    QString quoted = "\"";
    for (const QChar c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + '"';
}

// A key-file string value: the escapes of the Desktop Entry rules, applied after the Exec quoting.
QString KeyFileValue(const QString& text) {
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value.startsWith(' ') ? "\\s" + value.mid(1) : value;
}

QString SystemReason(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

Problem MakeFolder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error) {
        return FileManagerProblem{folder, SystemReason(error)};
    }
    return std::nullopt;
}

// Replaces the file at once (a reader sees the old one or the new one, never half of it), by
// the same rule as every file the program writes whole (WriteTarget.h).
Problem WriteWhole(const QString& path, const QByteArray& bytes, bool executable) {
    if (Problem problem = MakeFolder(QFileInfo(path).path())) {
        return problem;
    }
    std::string refused;
    if (!ReplaceWholeFile(
            QFile::encodeName(path).toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            ".brontelix-", 0666, executable ? std::optional<mode_t>(0755) : std::nullopt,
            &refused)) {
        const QString reason = QString::fromLocal8Bit(ErrorText(errno));
        return FileManagerProblem{refused.empty() ? path : QFile::decodeName(refused.c_str()),
                                  reason};
    }
    return std::nullopt;
}

bool Exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void RemoveFile(const QString& path, FileManagerRemoval& removal) {
    if (!Exists(path)) {
        return;
    }
    ++removal.found;
    QFile file(path);
    if (!file.remove()) {
        removal.problems.push_back({path, file.errorString()});
    }
}

// Dolphin (KDE Frameworks 5.85 and later, and 6): a service menu for folders, shown for one
// local folder, the clicked one or the open one. KIO passes %f as one argument.
QByteArray DolphinServiceMenu(const QString& program, const QString& name) {
    const QString exec = ExecArgument(program) + " /path %f";
    // The file and its one action both carry the name and the icon.
    const QString nameAndIcon = "Name=" + KeyFileValue(name) + "\nIcon=" + kIcon + '\n';
    return QString("[Desktop Entry]\n"
                   "Type=Service\n" +
                   nameAndIcon +
                   "MimeType=inode/directory;\n"
                   "Actions=brontelixSearch;\n"
                   "X-KDE-Priority=TopLevel\n"
                   "X-KDE-Protocols=file\n"
                   "X-KDE-RequiredNumberOfUrls=1\n"
                   "\n"
                   "[Desktop Action brontelixSearch]\n" +
                   nameAndIcon + "Exec=" + KeyFileValue(exec) + '\n')
        .toUtf8();
}

// Nemo puts the selected paths (or the open folder's, with nothing selected) in place of %F,
// each in the quotes that Quote names, then splits the line as a shell would. Several selected
// folders would arrive as several arguments, which the program would join into one path, so a
// shell passes on the first alone.
QByteArray NemoAction(const QString& program, const QString& name) {
    const QString exec =
        "/bin/sh -c \"exec \\\"\\$0\\\" /path \\\"\\$1\\\"\" " + ExecArgument(program) + " %F";
    // The label's tokens start with % and a single _ marks a mnemonic.
    const QString label = QString(name).replace('%', "%%").replace('_', "__");
    return QString("[Nemo Action]\n"
                   "Name=" +
                   KeyFileValue(label) +
                   "\n"
                   "Comment=" +
                   KeyFileValue(QString(name).replace('%', "%%")) +
                   "\n"
                   "Exec=" +
                   KeyFileValue(exec) +
                   "\n"
                   "Icon-Name=" +
                   kIcon +
                   "\n"
                   "Selection=Any\n"
                   "Extensions=dir;\n"
                   "Quote=single\n"
                   "UriScheme=file\n")
        .toUtf8();
}

// Nautilus and Caja run a script in the open folder with the selected items as arguments,
// relative to that folder (or absolute, from a search view), and none when the click was on
// the folder's empty area. `uriVariable` holds the open folder's address.
QByteArray Script(const QString& program, const QString& fileManager, const QString& uriVariable) {
    const QString start = "exec " + ShellWord(program) + " /path ";
    return QString("#!/bin/sh\n" + QString(kScriptMarker) + "\n# " + fileManager +
                   " runs this in the open folder with the selected items as arguments. The\n"
                   "# first selected folder is searched; with none, the open folder.\n"
                   "for item in \"$@\"; do\n"
                   "    case $item in\n"
                   "    /*) ;;\n"
                   "    *) item=${PWD%/}/$item ;;\n"
                   "    esac\n"
                   "    if [ -d \"$item\" ]; then\n"
                   "        " +
                   start +
                   "\"$item\"\n"
                   "    fi\n"
                   "done\n"
                   "# Only a local folder can be searched.\n"
                   "case ${" +
                   uriVariable +
                   "-file:///} in\n"
                   "file:*) " +
                   start +
                   "\"$PWD\" ;;\n"
                   "esac\n")
        .toUtf8();
}

// At most `limit` bytes of a regular file, or why not. Nothing here waits: a FIFO or a device
// (whose open or read could block the caller for good) is refused before it is read, and with
// `followLink` false a symbolic link is refused as well.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit, bool followLink,
                                          QString& reason) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return std::nullopt;
    }
    const int fd =
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    QFile file;
    // Checked again on what was opened: the name may point elsewhere by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = st.st_size > limit ? QString("larger than %1 bytes").arg(limit)
                                    : QString("not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool IsOurScript(const QString& path) {
    QString reason;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kScriptSizeLimit, false, reason);
    return bytes && bytes->startsWith(QByteArray("#!/bin/sh\n") + kScriptMarker + '\n');
}

// Our scripts in `folder` but the one named `keep`.
void RemoveOurScripts(const QString& folder, const QString& keep, FileManagerRemoval& removal) {
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : files) {
        if (info.fileName() != keep && IsOurScript(info.filePath())) {
            RemoveFile(info.filePath(), removal);
        }
    }
}

Problem WriteScript(const QString& folder, const QString& name, const QByteArray& text) {
    if (Problem problem = WriteWhole(folder + '/' + name, text, true)) {
        return problem;
    }
    FileManagerRemoval other; // ours in another language: a failure there is only a leftover
    RemoveOurScripts(folder, name, other);
    return std::nullopt;
}

// ---- Thunar's uca.xml: edited in place, so the user's actions keep every byte ----

// Where the parts that matter sit in the text, in characters.
struct UcaLayout {
    qsizetype rootBegin = -1;                          // "<actions"
    qsizetype rootOpenEnd = -1;                        // after its ">" (or "/>")
    qsizetype rootClose = -1;                          // "</actions>", where a new action goes
    bool rootEmptyTag = false;                         // "<actions/>"
    std::vector<std::pair<qsizetype, qsizetype>> ours; // our <action> elements
};

std::optional<UcaLayout> ParseUca(const QString& text, QString& error) {
    UcaLayout layout;
    QXmlStreamReader reader(text);
    // The reader's offset ends a tag exactly, but may be a character past the end of text it has
    // read; a tag starts at its own "<", which cannot occur inside it.
    const auto tagBegin = [&text, &reader] {
        return text.lastIndexOf('<', reader.characterOffset() - 1);
    };
    int depth = 0;
    qsizetype actionBegin = -1;
    bool actionIsOurs = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1 && reader.name() != QLatin1String("actions")) {
                reader.raiseError("<" + reader.name().toString() + "> where <actions> belongs");
                break;
            }
            if (depth == 1) {
                layout.rootBegin = tagBegin();
                layout.rootOpenEnd = reader.characterOffset();
            } else if (depth == 2 && reader.name() == QLatin1String("action")) {
                actionBegin = tagBegin();
                actionIsOurs = false;
            } else if (depth == 3 && actionBegin >= 0 &&
                       reader.name() == QLatin1String("unique-id")) {
                const QString id =
                    reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                actionIsOurs = actionIsOurs || id == QLatin1String(kThunarActionId);
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && actionBegin >= 0) {
                if (actionIsOurs) {
                    layout.ours.emplace_back(actionBegin, reader.characterOffset());
                }
                actionBegin = -1;
            } else if (depth == 1) {
                layout.rootEmptyTag = reader.characterOffset() == layout.rootOpenEnd &&
                                      text.mid(0, layout.rootOpenEnd).endsWith(QLatin1String("/>"));
                layout.rootClose = layout.rootEmptyTag ? layout.rootOpenEnd : tagBegin();
            }
            --depth;
        }
    }
    if (!reader.hasError() && layout.rootBegin < 0) {
        reader.raiseError("no <actions> element");
    }
    if (reader.hasError()) {
        error = QString("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        return std::nullopt;
    }
    return layout;
}

// Takes out the elements with the blanks before them on their line and the line's end.
QString WithoutSpans(QString text, const std::vector<std::pair<qsizetype, qsizetype>>& spans) {
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        auto [begin, end] = *span;
        while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t')) {
            --begin;
        }
        if (begin == 0 || text[begin - 1] == '\n') {
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
                ++end;
            }
            if (end < text.size() && text[end] == '\r') {
                ++end;
            }
            if (end < text.size() && text[end] == '\n') {
                ++end;
            }
        }
        text.remove(begin, end - begin);
    }
    return text;
}

// Our action as Thunar writes its own: one tab before each child.
QString ThunarAction(const QString& program, const QString& name) {
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1);
    writer.writeStartElement("action");
    writer.writeTextElement("icon", kIcon);
    writer.writeTextElement("name", name);
    writer.writeTextElement("submenu", QString());
    writer.writeTextElement("unique-id", kThunarActionId);
    // Run by /bin/sh -c once %f (the folder, shell-quoted by Thunar) is in; %% is a lone %.
    writer.writeTextElement("command",
                            ShellWord(QString(program).replace('%', "%%")) + " /path %f");
    writer.writeTextElement("description", name);
    writer.writeTextElement("range", QString());
    writer.writeTextElement("patterns", "*");
    writer.writeEmptyElement("directories");
    writer.writeEndElement();
    return xml.trimmed();
}

QString WithAction(const QString& text, const UcaLayout& layout, QString action) {
    const QString lineEnd = text.contains(QLatin1String("\r\n")) ? "\r\n" : "\n";
    action.replace('\n', lineEnd);
    if (layout.rootEmptyTag) {
        return text.left(layout.rootBegin) + "<actions>" + lineEnd + action + lineEnd +
               "</actions>" + text.mid(layout.rootOpenEnd);
    }
    const bool atLineStart = layout.rootClose == 0 || text[layout.rootClose - 1] == '\n';
    return text.left(layout.rootClose) + (atLineStart ? "" : lineEnd) + action + lineEnd +
           text.mid(layout.rootClose);
}

// A uca.xml we make: once our action is out of it again, nothing is left that is anyone's.
constexpr char kNewUca[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

struct UcaFile {
    bool exists = false;
    bool bom = false;
    QString text;
};

Problem ReadUca(const QString& path, UcaFile& uca) {
    if (!Exists(path)) {
        return std::nullopt;
    }
    uca.exists = true;
    // A link is followed: dotfiles kept elsewhere and linked in are common.
    QString reason;
    const std::optional<QByteArray> read = ReadRegularFile(path, kUcaSizeLimit, true, reason);
    if (!read) {
        return FileManagerProblem{path, reason};
    }
    const QByteArray& bytes = *read;
    QStringDecoder decode(QStringDecoder::Utf8);
    uca.bom = bytes.startsWith(kUtf8Bom);
    uca.text = decode(bytes);
    if (decode.hasError()) {
        return FileManagerProblem{path, "not UTF-8"};
    }
    return std::nullopt;
}

Problem WriteUca(const QString& path, const UcaFile& uca) {
    return WriteWhole(path, (uca.bom ? QByteArray(kUtf8Bom) : QByteArray()) + uca.text.toUtf8(),
                      false);
}

Problem WriteThunarAction(const QString& path, const QString& program, const QString& name) {
    UcaFile uca;
    if (Problem problem = ReadUca(path, uca)) {
        return problem;
    }
    if (uca.text.trimmed().isEmpty()) {
        uca.text = kNewUca;
    }
    QString error;
    std::optional<UcaLayout> layout = ParseUca(uca.text, error);
    if (layout && !layout->ours.empty()) {
        uca.text = WithoutSpans(uca.text, layout->ours);
        layout = ParseUca(uca.text, error);
    }
    if (!layout) {
        return FileManagerProblem{path, error};
    }
    uca.text = WithAction(uca.text, *layout, ThunarAction(program, name));
    return WriteUca(path, uca);
}

void RemoveThunarAction(const QString& path, FileManagerRemoval& removal) {
    UcaFile uca;
    if (Problem problem = ReadUca(path, uca)) {
        removal.problems.push_back(*problem);
        return;
    }
    if (!uca.exists || uca.text.trimmed().isEmpty()) {
        return;
    }
    QString error;
    const std::optional<UcaLayout> layout = ParseUca(uca.text, error);
    if (!layout) {
        removal.problems.push_back({path, error});
        return;
    }
    if (layout->ours.empty()) {
        return;
    }
    removal.found += static_cast<int>(layout->ours.size());
    uca.text = WithoutSpans(uca.text, layout->ours);
    if (!uca.bom && uca.text == QLatin1String(kNewUca)) {
        QFile file(path);
        if (!file.remove()) {
            removal.problems.push_back({path, file.errorString()});
        }
        return;
    }
    if (Problem problem = WriteUca(path, uca)) {
        removal.problems.push_back(*problem);
    }
}

// Takes away `folder` and the folders above it, `levels` in all, while they are empty: the
// first that holds anything (or that cannot go) ends it.
void RemoveEmptyFolders(QString folder, int levels) {
    for (; levels > 0; --levels) {
        if (::rmdir(QFile::encodeName(folder).constData()) != 0) {
            return;
        }
        folder = QFileInfo(folder).path();
    }
}

QString ScriptName(const QString& name) {
    QString file = name.trimmed();
    return file.replace('/', QChar(0x2215)); // a slash cannot be in a file name
}

} // namespace

FileManagerFolders FileManagerFolders::FromEnvironment() {
    const QString home = qEnvironmentVariable("HOME", QDir::homePath());
    return {XdgFolder("XDG_DATA_HOME", home + "/.local/share"),
            XdgFolder("XDG_CONFIG_HOME", home + "/.config")};
}

QString FileManagerFolders::dolphinServiceMenu() const {
    return dataHome + "/kio/servicemenus/brontelix-search.desktop";
}

QString FileManagerFolders::nautilusScripts() const {
    return dataHome + "/nautilus/scripts";
}

QString FileManagerFolders::cajaScripts() const {
    return configHome + "/caja/scripts";
}

QString FileManagerFolders::nemoAction() const {
    return dataHome + "/nemo/actions/brontelix-search.nemo_action";
}

QString FileManagerFolders::thunarActions() const {
    return configHome + "/Thunar/uca.xml";
}

std::optional<FileManagerProblem> WriteFileManagerEntries(const FileManagerFolders& folders,
                                                          const QString& program,
                                                          const QString& menuText) {
    const QString name = WithoutAccelerator(menuText);
    if (Problem problem =
            WriteWhole(folders.dolphinServiceMenu(), DolphinServiceMenu(program, name), true)) {
        return problem;
    }
    if (Problem problem = WriteScript(folders.nautilusScripts(), ScriptName(name),
                                      Script(program, "Nautilus", "NAUTILUS_SCRIPT_CURRENT_URI"))) {
        return problem;
    }
    if (Problem problem = WriteScript(folders.cajaScripts(), ScriptName(name),
                                      Script(program, "Caja", "CAJA_SCRIPT_CURRENT_URI"))) {
        return problem;
    }
    if (Problem problem = WriteWhole(folders.nemoAction(), NemoAction(program, name), false)) {
        return problem;
    }
    return WriteThunarAction(folders.thunarActions(), program, name);
}

FileManagerRemoval RemoveFileManagerEntries(const FileManagerFolders& folders) {
    FileManagerRemoval removal;
    // Each entry with the folders that activating may have made for it, below the XDG folders
    // (kio/servicemenus, nautilus/scripts, ...): where ours was, they go too once empty. What
    // made them is not recorded; a folder with anything else in it stays.
    const auto removeIn = [&removal](const QString& folder, int levels, const auto& remove) {
        const int before = removal.found;
        remove();
        if (removal.found > before) {
            RemoveEmptyFolders(folder, levels);
        }
    };
    const auto entryFolder = [](const QString& path) { return QFileInfo(path).path(); };
    removeIn(entryFolder(folders.dolphinServiceMenu()), 2,
             [&] { RemoveFile(folders.dolphinServiceMenu(), removal); });
    removeIn(folders.nautilusScripts(), 2,
             [&] { RemoveOurScripts(folders.nautilusScripts(), QString(), removal); });
    removeIn(folders.cajaScripts(), 2,
             [&] { RemoveOurScripts(folders.cajaScripts(), QString(), removal); });
    removeIn(entryFolder(folders.nemoAction()), 2,
             [&] { RemoveFile(folders.nemoAction(), removal); });
    removeIn(entryFolder(folders.thunarActions()), 1,
             [&] { RemoveThunarAction(folders.thunarActions(), removal); });
    return removal;
}
