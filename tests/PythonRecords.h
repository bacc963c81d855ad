#pragma once

// What Python's json and csv modules read from an output of ours: the tests hand the list to a
// real parser, as the people who use these formats do.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The records of a JSON-lines output (mode "json": path, exact path bytes, size, type, risk,
// created, modified, accessed, whether path_bytes was given) or of a CSV file (mode "csv": its
// fields, read as utf-8-sig), as Python reads them. Python also checks that the JSON output
// is valid UTF-8 and that every object has exactly the documented keys in their order.
inline std::vector<std::vector<std::string>> ReadWithPython(const std::string& mode,
                                                            const std::filesystem::path& file) {
    // Each record comes back as its field count and a line, each field as its byte length, ":"
    // and its bytes.
    static const char* const kScript = R"(import base64, csv, json, sys
mode, name = sys.argv[1], sys.argv[2]
out = sys.stdout.buffer
def put(row):
    out.write(b'%d\n' % len(row))
    for x in row:
        b = x if isinstance(x, bytes) else str(x).encode('utf-8')
        out.write(b'%d:' % len(b) + b)
if mode == 'json':
    text = open(name, 'rb').read().decode('utf-8')
    assert text.endswith('\n')
    for line in text[:-1].split('\n'):
        o = json.loads(line)
        given = 'path_bytes' in o
        keys = ['path'] + (['path_bytes'] if given else []) + \
            ['size', 'type', 'risk', 'created', 'modified', 'accessed']
        assert list(o) == keys, list(o)
        assert type(o['size']) is int and (o['risk'] is None or type(o['risk']) is int)
        raw = base64.b64decode(o['path_bytes'], validate=True) if given else o['path'].encode()
        risk = 'null' if o['risk'] is None else o['risk']
        put([o['path'], raw, o['size'], o['type'], risk, o['created'], o['modified'],
             o['accessed'], given])
else:
    with open(name, newline='', encoding='utf-8-sig') as f:
        for row in csv.reader(f, strict=True):
            put(row)
)";
    const std::filesystem::path script = file.string() + ".py";
    std::ofstream(script) << kScript;
    const auto quoted = [](const std::string& text) {
        std::string out = "'";
        for (char c : text) {
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return out + "'";
    };
    const std::string command =
        "python3 " + quoted(script.string()) + " " + mode + " " + quoted(file.string());
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    EXPECT_TRUE(pipe != nullptr && ::pclose(pipe) == 0) << "python3 could not read " << file;
    std::filesystem::remove(script);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t line = text.find('\n', at);
        const std::size_t count = std::stoul(text.substr(at, line - at));
        at = line + 1;
        rows.emplace_back();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t colon = text.find(':', at);
            const std::size_t length = std::stoul(text.substr(at, colon - at));
            rows.back().push_back(text.substr(colon + 1, length));
            at = colon + 1 + length;
        }
    }
    return rows;
}
