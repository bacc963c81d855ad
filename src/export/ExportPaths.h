#pragma once
// The paths the Export dialog proposes and how a change of format changes them.

#include "ExportWriters.h"
#include "Locale.h"
#include "TDateTime.h"

#include <string>
#include <string_view>

// A date text fit for a file name: every "/" (as in "12/15/2026") becomes "-", so the name
// does not point into folders that do not exist.
[[nodiscard]] std::string DateForFileName(TDateTime today, const Locale& locale);

// "<home>/List of found files <date>.txt" (the default format's extension) in the given language.
[[nodiscard]] std::string DefaultExportPath(std::string_view home, int lang, const Locale& locale,
                                            TDateTime today);

// The name Browse proposes: "List of found files <date>", no folder, no extension.
[[nodiscard]] std::string ProposedExportName(int lang, const Locale& locale, TDateTime today);

// Keeps the extension of `path` in step with the chosen format: the same extension stays; the
// extension of one of the other formats is replaced everywhere in the text (case-sensitively, as
// "/a.txt.files/list.txt" becomes "/a.htm.files/list.htm"); anything else gets it appended.
[[nodiscard]] std::string PathForFormat(std::string_view path, ExportFormat format);
