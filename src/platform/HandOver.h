#pragma once
// The message a second start of the program sends to the running one, and what the running one
// makes of it. Plain C++: the socket that carries it is in SingleInstance.h.
//
// On the wire: a 4-byte big-endian length of the body, then the body. The body is a list of
// fields, each ending in a NUL byte: the format tag "brontelix-hand-over-1", the sender's working
// folder (absolute, or empty when the sender could not tell), then its arguments without the
// program name. Fields are bytes as the command line gave them (a folder's name need not be UTF-8).
// The body is at most HandOverMaxBody bytes; anything else is not a hand-over.

#include "Utf8.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t HandOverMaxBody = 64 * 1024;
inline constexpr std::size_t HandOverHeaderSize = 4;

struct HandOverMessage {
    std::string workingFolder;
    std::vector<std::string> arguments;
    bool operator==(const HandOverMessage&) const = default;
};

// The message with its length in front; empty when the body would be longer than
// HandOverMaxBody or a field holds a NUL byte.
[[nodiscard]] std::string EncodeHandOver(const HandOverMessage& message);

// The body length announced by a header of HandOverHeaderSize bytes; nullopt when it is over
// HandOverMaxBody.
[[nodiscard]] std::optional<std::size_t> HandOverBodyLength(std::string_view header);

// A whole message (header and body, nothing more) in exactly the form above, else nullopt.
[[nodiscard]] std::optional<HandOverMessage> DecodeHandOver(std::string_view wire);

// What the message puts into the path box: nullopt leaves the box alone, an empty text empties
// it. Only the switch "/path" (exactly, as on the program's own command line) counts; everything
// after it is one folder, so a folder with blanks that reached us unquoted, split into several
// arguments, is joined again with single blanks; a backslash is an ordinary character of a name.
// A relative folder is taken from the sender's working folder, with
// "." and ".." resolved by name.
[[nodiscard]] std::optional<std::string> HandOverFolder(const HandOverMessage& message);

// The list file of "--open FILE" (exactly two arguments, as on the program's own command line),
// a relative name taken from the sender's working folder; nullopt for anything else.
[[nodiscard]] std::optional<std::string> HandOverListFile(const HandOverMessage& message);
