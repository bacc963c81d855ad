#pragma once
// Lists written elsewhere read back into a found-files store: the JSON lines of
// brontelix-cli --print json (see MachineRecords.h for the fields), from this machine or from
// others. Nothing named in a list is looked at on this machine: no path is opened or examined,
// and the type and risk are the ones the list gives.
//
// A line is a JSON object (strings, numbers, null, true, false; nested values only in fields
// that are not read). Read: "path" (and "path_bytes", which gives the exact bytes when
// present), "size" (a whole number of bytes, at most 2^63 - 1), "type", "risk" (null or 0..10),
// "created", "modified", "accessed" (ISO 8601 with the UTC offset, to the second), all
// required, and "host" (optional). Other fields are ignored; a field given twice, a value of the
// wrong kind, a string that is not UTF-8 or has a lone surrogate, and anything after the object
// are errors. Empty lines and the "summary" lines of --summary are skipped.

#include "DateFilters.h"
#include "FoundFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One record of a list.
struct ListRecord {
    std::string path; // the exact bytes
    std::string host; // empty: none named
    FoundRow fields;  // size, type, risk and dates; identity and icon unknown
};

enum class ListLine { Record, Skipped, Bad };

// Reads one line (without its line feed). Bad: `error` says what is wrong.
[[nodiscard]] ListLine ParseListLine(std::string_view line, ListRecord& out, std::string& error);

// What a list read keeps: the filters of a search, applied to the records as a walk applies
// them to files (minimum size, exclude patterns on the path's folders below "/" and its name,
// date periods seen at `now`).
struct ListFilters {
    std::int64_t minSizeBytes = 0;
    std::vector<std::string> excludes;
    DateFilterSettings dateFilters;
    TDateTime now = 0;
    std::string host; // given to the records that name no machine; empty: none
};

struct ListReadResult {
    enum class State { Done, Bad, Interrupted };
    State state = State::Done;
    // When Bad: "NAME:LINE: what is wrong", or "NAME: " and why it could not be read.
    std::string error;
    std::size_t records = 0;    // the records kept
    std::int64_t totalSize = 0; // their sizes added up
};

// Reads the lines of `fd` (a file or a pipe; `name` is what messages call it) and appends the
// records that pass `filters` to `into`. Stops at the first bad line: `into` then holds the
// records before it, for the caller to drop. `interrupted` is asked when a read is interrupted
// by a signal and after each block read, and stops the reading when it says so.
[[nodiscard]] ListReadResult ReadList(int fd, std::string_view name, const ListFilters& filters,
                                      FoundFiles& into,
                                      const std::function<bool()>& interrupted = {});
// The same for the file at `path` ("-": standard input).
[[nodiscard]] ListReadResult ReadListFile(const std::string& path, const ListFilters& filters,
                                          FoundFiles& into,
                                          const std::function<bool()>& interrupted = {});
