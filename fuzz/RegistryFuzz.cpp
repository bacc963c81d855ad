// Any input either parses or is refused with HiveParseError; what a parsed hive writes reads
// back to the same hive, so saving can never make a file that the next start sets aside.
#include "RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Hive hive;
    try {
        hive = Hive::Parse(input);
    } catch (const HiveParseError&) {
        return 0;
    }
    const std::string written = hive.Serialize();
    if (Hive::Parse(written).Serialize() != written) { // throws out (a crash) if refused
        __builtin_trap();
    }
    // Lookups and deletions on whatever was read.
    const auto keys = hive.Keys();
    for (const std::string& key : keys) {
        for (const HiveValue& value : hive.Values(key)) {
            if (hive.FindValue(key, value.name) == nullptr) {
                __builtin_trap();
            }
        }
    }
    if (!keys.empty()) {
        if (!hive.DeleteKey(keys.front()) || hive.KeyExists(keys.front())) {
            __builtin_trap();
        }
        const std::string rest = hive.Serialize();
        if (Hive::Parse(rest).Serialize() != rest) {
            __builtin_trap();
        }
    }
    return 0;
}
