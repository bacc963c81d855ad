// A search run in the window as the user starts it (WindowDriver::search), and what such tests
// share: files of a given size, the window's English texts.
#pragma once

#include "LanguageTable.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QFile>
#include <cstdint>
#include <filesystem>
#include <fstream>

inline constexpr std::int64_t MiB = 1048576;

// Creates `path` as a file of `size` bytes, written as a hole: no disk space needed.
inline void Sized(const QString& path, std::int64_t size) {
    std::ofstream(QFile::encodeName(path).toStdString()).close();
    std::filesystem::resize_file(QFile::encodeName(path).toStdString(),
                                 static_cast<std::uintmax_t>(size));
}

// Row `row` of the language table in `lang`.
inline QString Row(int row, int lang = LangEnglish) {
    return QString::fromUtf8(LanguageText(row, lang));
}

// Whether the search ended within 20 s.
inline bool SearchTo(TMainForm& w, const QString& root, const QString& minSize) {
    return WindowDriver(w).search(root, minSize);
}
