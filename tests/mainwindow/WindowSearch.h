// A search run in the window as the user starts it: folder and minimum size typed, Start clicked;
// and what such tests share: files of a given size, the window's English texts.
#pragma once

#include "LanguageTable.h"
#include "UnitMain.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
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
    QSignalSpy finished(&w, &TMainForm::searchFinished);
    w.ComboBoxPath->setEditText(root);
    w.ComboBoxMinSize->setEditText(minSize);
    w.ButtonStartStop->click();
    return finished.count() > 0 || finished.wait(20000);
}
