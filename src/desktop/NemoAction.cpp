/*
 * Builds an action file for folders as UTF-8 bytes; its Exec line runs a shell that starts the
 * program with "/path" and only the first of the %F paths.
 */
#include "NemoAction.h"

#include "FileManagerFiles.h"

QByteArray NemoAction(const QString& program, const QString& name) {
    // The program arrives in the shell as $0 and the first path as $1; any further paths are
    // ignored.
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
                   kEntryIcon +
                   "\n"
                   "Selection=Any\n"
                   "Extensions=dir;\n"
                   "Quote=single\n"
                   "UriScheme=file\n")
        .toUtf8();
}
