/*
 * Locates the spots in uca.xml that edits need, with a streaming XML reader: the root's open and
 * close tags, and each <action> whose unique-id is ours. Every change is a splice into the text at
 * those character offsets, so the rest stays as it was. The offsets belong to the exact text that
 * was parsed, so any edit must be followed by a new ParseUca before offsets are used again.
 * ReadUca and WriteUca move between bytes on disk and that text, keeping track of a leading
 * byte-order mark.
 */
#include "ThunarUca.h"

#include "FileManagerFiles.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
// Upper bound handed to ReadRegularFile; larger files are reported as a problem instead of being
// read.
constexpr qint64 kUcaSizeLimit = 16 * 1024 * 1024;
} // namespace

std::optional<UcaLayout> ParseUca(const QString& text, QString& error) {
    UcaLayout layout;
    QXmlStreamReader reader(text);
    // The reader's offset ends a tag exactly, but may be a character past the end of text it has
    // read; a tag starts at its own "<", which cannot occur inside it.
    const auto tagBegin = [&text, &reader] {
        // Example: in "<actions><action>", after the reader reports <action> its offset is 17, and
        // searching back from 16 finds the "<" at 9.
        return text.lastIndexOf('<', reader.characterOffset() - 1);
    };
    // Open elements counted by hand, since a unique-id read as a whole skips its own end tag (see
    // below).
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
                // Child elements are taken in rather than raising an error, and surrounding blanks
                // are dropped, so "\n  id\n" still matches.
                const QString id =
                    reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                // Once set, the flag stays set, so an action with several unique-ids counts as
                // ours when any of them matches.
                actionIsOurs = actionIsOurs || id == QLatin1String(kThunarActionId);
                // readElementText has already consumed </unique-id>, so no EndElement arrives to
                // lower the depth.
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Only closes of <action> elements started at depth 2 end a span. The span runs from
            // "<action" to just after "</action>".
            if (depth == 2 && actionBegin >= 0) {
                if (actionIsOurs) {
                    layout.ours.emplace_back(actionBegin, reader.characterOffset());
                }
                actionBegin = -1;
            } else if (depth == 1) {
                // For "<actions/>" the reader reports the end at the same offset as the start,
                // with "/>" right before it. That is how an empty root is told apart.
                layout.rootEmptyTag = reader.characterOffset() == layout.rootOpenEnd &&
                                      text.mid(0, layout.rootOpenEnd).endsWith(QLatin1String("/>"));
                layout.rootClose = layout.rootEmptyTag ? layout.rootOpenEnd : tagBegin();
            }
            --depth;
        }
    }
    // A text with no element at all, such as a bare declaration, parses without error, so the
    // missing root is raised here.
    if (!reader.hasError() && layout.rootBegin < 0) {
        reader.raiseError("no <actions> element");
    }
    if (reader.hasError()) {
        // Only the message and line reach the caller; the partly filled layout is thrown away.
        error = QString("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        return std::nullopt;
    }
    return layout;
}

// Works from the last span to the first, so removing one never moves the offsets of those still to
// come; ParseUca gives spans in document order.
QString WithoutSpans(QString text, const std::vector<std::pair<qsizetype, qsizetype>>& spans) {
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        auto [begin, end] = *span;
        // Blanks before the element always go. The line's end goes only when the element began its
        // line.
        while (begin > 0 && (text[begin - 1] == ' ' || text[begin - 1] == '\t')) {
            --begin;
        }
        if (begin == 0 || text[begin - 1] == '\n') {
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) {
                ++end;
            }
            // Taken in this order, so that both "\r\n" and "\n" endings are removed whole.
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

QString WithAction(const QString& text, const UcaLayout& layout, QString action) {
    // One CRLF anywhere makes the whole inserted block use CRLF.
    const QString lineEnd = text.contains(QLatin1String("\r\n")) ? "\r\n" : "\n";
    action.replace('\n', lineEnd);
    if (layout.rootEmptyTag) {
        // "<actions/>" is opened into an open and close pair around the action. Text before and
        // after the root is kept.
        return text.left(layout.rootBegin) + "<actions>" + lineEnd + action + lineEnd +
               "</actions>" + text.mid(layout.rootOpenEnd);
    }
    // When "</actions>" starts a line, the action goes right before it and ends with its own line
    // end. Otherwise a line end is put in first, so the action starts a line.
    const bool atLineStart = layout.rootClose == 0 || text[layout.rootClose - 1] == '\n';
    return text.left(layout.rootClose) + (atLineStart ? "" : lineEnd) + action + lineEnd +
           text.mid(layout.rootClose);
}

std::optional<FileManagerProblem> ReadUca(const QString& path, UcaFile& uca) {
    // A missing file leaves `exists` false and `text` empty, which callers treat as blank.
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
    // The decoder leaves a leading mark out of the text, so it is noted here and put back by
    // WriteUca.
    uca.bom = bytes.startsWith(kUtf8Bom);
    uca.text = decode(bytes);
    // Bad bytes are reported rather than written back replaced, so a damaged file is never
    // overwritten.
    if (decode.hasError()) {
        return FileManagerProblem{path, "not UTF-8"};
    }
    return std::nullopt;
}

std::optional<FileManagerProblem> WriteUca(const QString& path, const UcaFile& uca) {
    return WriteWhole(path, (uca.bom ? QByteArray(kUtf8Bom) : QByteArray()) + uca.text.toUtf8(),
                      false);
}
