/*
 * Turns a HandOverMessage into a length-prefixed byte string and back, then reads the folder or
 * list file that a decoded message asks for. HandOverBodyLength lets a reader learn the body size
 * from the header before the body arrives, and DecodeHandOver checks one whole message.
 * HandOverFolder and HandOverListFile resolve relative names against the sender's working folder
 * through Resolve.
 */
#include "HandOver.h"

#include "Utf8.h"

#include <cstdint>

namespace {

constexpr std::string_view FormatTag = "brontelix-hand-over-1";

// Splits a body into its NUL-ended fields; nullopt when the last one has no end.
std::optional<std::vector<std::string>> Fields(std::string_view body) {
    // The final NUL means find never returns npos inside the loop; "a\0\0" yields "a" and then an
    // empty field.
    if (body.empty() || body.back() != '\0') {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < body.size()) {
        const std::size_t end = body.find('\0', start);
        fields.emplace_back(body.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// `base` (absolute) joined with `relative`, "." and ".." resolved by name, no trailing slash.
std::string Resolve(std::string_view base, std::string_view relative) {
    // Empty and "." parts are dropped, and ".." removes the last kept part but never climbs above
    // the root: "/home/u" with "../x/./y" gives "/home/x/y", and "/" with "../.." gives "/".
    const std::string joined = std::string(base) + "/" + std::string(relative);
    std::vector<std::string_view> parts;
    std::string_view rest = joined;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (const std::string_view part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

} // namespace

std::string EncodeHandOver(const HandOverMessage& message) {
    std::string body;
    // The field and its NUL are appended even when the field holds a NUL; the return value only
    // reports that, and the whole result is then dropped.
    const auto add = [&body](std::string_view field) {
        body.append(field).push_back('\0');
        return field.find('\0') == std::string_view::npos;
    };
    bool fieldsWhole = add(FormatTag) && add(message.workingFolder);
    for (const std::string& argument : message.arguments) {
        fieldsWhole = add(argument) && fieldsWhole;
    }
    if (!fieldsWhole || body.size() > HandOverMaxBody) {
        return {};
    }
    std::string wire(HandOverHeaderSize, '\0');
    // Big-endian length: a 300-byte body gives the header bytes 00 00 01 2C.
    for (std::size_t k = 0; k < HandOverHeaderSize; ++k) {
        wire[k] = static_cast<char>((body.size() >> (8 * (HandOverHeaderSize - 1 - k))) & 0xFF);
    }
    return wire + body;
}

std::optional<std::size_t> HandOverBodyLength(std::string_view header) {
    if (header.size() != HandOverHeaderSize) {
        return std::nullopt;
    }
    std::size_t length = 0;
    for (const char c : header) {
        length = (length << 8) | static_cast<unsigned char>(c);
    }
    // The limit is checked here too, so a reader can refuse an oversized message before reading
    // its body.
    if (length > HandOverMaxBody) {
        return std::nullopt;
    }
    return length;
}

std::optional<HandOverMessage> DecodeHandOver(std::string_view wire) {
    if (wire.size() < HandOverHeaderSize) {
        return std::nullopt;
    }
    const auto length = HandOverBodyLength(wire.substr(0, HandOverHeaderSize));
    const std::string_view body = wire.substr(HandOverHeaderSize);
    // A short body and trailing bytes are both rejected, so the input must be exactly one message.
    if (!length || body.size() != *length) {
        return std::nullopt;
    }
    auto fields = Fields(body);
    if (!fields || fields->size() < 2 || (*fields)[0] != FormatTag) {
        return std::nullopt;
    }
    HandOverMessage message;
    message.workingFolder = std::move((*fields)[1]);
    // Empty means the sender's folder is unknown; a relative one is refused, because Resolve needs
    // an absolute base.
    if (!message.workingFolder.empty() && message.workingFolder.front() != '/') {
        return std::nullopt;
    }
    message.arguments.assign(std::make_move_iterator(fields->begin() + 2),
                             std::make_move_iterator(fields->end()));
    return message;
}

std::optional<std::string> HandOverFolder(const HandOverMessage& message) {
    const std::vector<std::string>& args = message.arguments;
    if (args.empty() || args[0] != "/path") {
        return std::nullopt;
    }
    std::string folder;
    for (std::size_t k = 1; k < args.size(); ++k) {
        // {"/path", "My", "Docs"} gives "My Docs"; "/path" alone gives an empty text, which
        // empties the box.
        folder += (k > 1 ? " " : "") + args[k];
    }
    // No drive roots here: a backslash is an ordinary character of a name.
    if (folder.empty() || folder.front() == '/') {
        return folder;
    }
    if (message.workingFolder.empty()) {
        return std::nullopt; // relative to a folder we do not know
    }
    // Working folder "/home/u" and "My Docs" give "/home/u/My Docs".
    return Resolve(message.workingFolder, folder);
}

std::optional<std::string> HandOverListFile(const HandOverMessage& message) {
    const std::vector<std::string>& args = message.arguments;
    if (args.size() != 2 || args[0] != "--open" || args[1].empty()) {
        return std::nullopt;
    }
    if (args[1].front() == '/') {
        // An absolute name, like an absolute folder above, is returned without resolving "." or
        // "..".
        return args[1];
    }
    if (message.workingFolder.empty()) {
        return std::nullopt;
    }
    return Resolve(message.workingFolder, args[1]);
}
