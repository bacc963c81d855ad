/*
 * Adds this program's custom action to the file manager's uca.xml, or takes it out, by splicing
 * text through the ThunarUca helpers. Writing reads the file and seeds a missing or blank one with
 * kNewUca. It then strips every earlier copy of our action, parses again, appends a freshly built
 * element and writes the whole file. Removal counts our copies and strips them. It deletes the
 * file when exactly the kNewUca skeleton without a byte-order mark is left, and otherwise writes
 * it back. Problems are returned, or pushed into the removal record, not thrown.
 */
#include "ThunarAction.h"

#include "FileManagerFiles.h"
#include "ThunarUca.h"

#include <QFile>
#include <QXmlStreamWriter>

namespace {

using Problem = std::optional<FileManagerProblem>;

// Our action as Thunar writes its own: one tab before each child.
QString ThunarAction(const QString& program, const QString& name) {
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    // A negative indent counts tabs, so -1 puts one tab before each child element.
    writer.setAutoFormattingIndent(-1);
    writer.writeStartElement("action");
    writer.writeTextElement("icon", kEntryIcon);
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
    // Trimmed so that WithAction alone decides the line breaks around the element.
    return xml.trimmed();
}

} // namespace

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
        // The spans of the first parse point into the text before the strip, so WithAction needs
        // offsets taken from the new text.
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
    // A file this code made holds kNewUca plus "<action>…</action>\n" on its own line.
    // WithoutSpans removes that line with its end, leaving exactly kNewUca, so the file goes. A
    // file with a mark, or any other content, is kept.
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
