#pragma once
// Thunar's uca.xml, the file of the user's custom actions, edited in place: only our action
// (the one with kThunarActionId as its unique-id) is taken out or put in, so the user's actions
// keep every byte, the line ends and a byte-order mark included.

#include "FileManagerEntries.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// Where the parts that matter sit in the text, in characters.
struct UcaLayout {
    qsizetype rootBegin = -1;                          // "<actions"
    qsizetype rootOpenEnd = -1;                        // after its ">" (or "/>")
    qsizetype rootClose = -1;                          // "</actions>", where a new action goes
    bool rootEmptyTag = false;                         // "<actions/>"
    std::vector<std::pair<qsizetype, qsizetype>> ours; // our <action> elements
};

// Where the root and our actions sit in `text`; empty, with `error` set, when it does not parse
// or its root is not <actions>.
[[nodiscard]] std::optional<UcaLayout> ParseUca(const QString& text, QString& error);

// Takes out the elements with the blanks before them on their line and the line's end.
[[nodiscard]] QString WithoutSpans(QString text,
                                   const std::vector<std::pair<qsizetype, qsizetype>>& spans);

// `text` with `action` added as the last child of the root, in the text's own line ends.
[[nodiscard]] QString WithAction(const QString& text, const UcaLayout& layout, QString action);

// A uca.xml we make: once our action is out of it again, nothing is left that is anyone's.
inline constexpr char kNewUca[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

struct UcaFile {
    bool exists = false;
    bool bom = false;
    QString text;
};

// Reads `path` into `uca` (a link is followed); a missing file is no problem and leaves
// `uca.exists` false. A file that is not regular, too large, or not UTF-8 is a problem.
[[nodiscard]] std::optional<FileManagerProblem> ReadUca(const QString& path, UcaFile& uca);
// Writes `uca` whole, with its byte-order mark when it had one.
[[nodiscard]] std::optional<FileManagerProblem> WriteUca(const QString& path, const UcaFile& uca);
