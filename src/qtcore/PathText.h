#pragma once
// File names between bytes and the text of Qt's widgets without losing a byte: a name that is
// not valid UTF-8 is carried by lone surrogates (see ByteKeepingUtf16), so the path box, the
// command line and the hand-over give back exactly the folder they were given.

#include "Utf16.h"

#include <QString>
#include <QStringList>
#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>

[[nodiscard]] inline QString ExactPathText(std::string_view bytes) {
    return QString::fromStdU16String(ByteKeepingUtf16(bytes));
}

[[nodiscard]] inline std::string ExactPathBytes(const QString& text) {
    return BytesFromByteKeepingUtf16(text.toStdU16String());
}

// The program's arguments (without its name) as the command line gave their bytes; Qt's own
// list replaces a byte that is not UTF-8.
[[nodiscard]] inline QStringList ProgramArguments(int argc, char** argv) {
    QStringList arguments;
    for (int k = 1; k < argc; ++k) {
        arguments << ExactPathText(argv[k]);
    }
    return arguments;
}

// The working folder as its bytes spell it; empty when it cannot be told.
[[nodiscard]] inline QString WorkingFolderText() {
    std::string buffer(4096, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return ExactPathText(buffer.c_str());
}
