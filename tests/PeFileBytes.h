// Small Windows programs written byte by byte: an MZ stub, the PE headers (PE32 or PE32+) and
// one ".rsrc" section holding a group icon and its pictures; with the places of the fields that
// tests spoil on purpose. Plain C++, shared by the reader's tests and the window's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// One picture of the group icon: its entry in the group and its stored bytes.
struct PePicture {
    std::uint8_t width = 16; // 0 stands for 256
    std::uint8_t height = 16;
    std::uint16_t bits = 32;
    std::uint16_t id = 1;
    std::vector<std::uint8_t> data;
};

struct PeFileBytes {
    std::vector<std::uint8_t> bytes;
    // File offsets of what the tests change.
    std::size_t peOffsetField = 0x3C;
    std::size_t sectionCountField = 0;
    std::size_t optionalMagic = 0;
    std::size_t resourceAddressField = 0; // RVA of the resource tree, in the data directories
    std::size_t sectionOffsetField = 0;   // PointerToRawData of ".rsrc"
    std::size_t root = 0;                 // the resource tree's root directory
    std::size_t rootGroupEntry = 0;       // the root's entry for RT_GROUP_ICON
    std::size_t groupLanguageEntry = 0;   // the language entry under the group icon
    std::size_t groupData = 0;            // the group icon's bytes
    std::vector<std::size_t> pictureDataEntries; // each picture's data entry (RVA, size)
    std::vector<std::size_t> pictureData;        // each picture's bytes

    void set16(std::size_t at, std::uint32_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void set32(std::size_t at, std::uint32_t v) {
        set16(at, v);
        set16(at + 2, v >> 16);
    }
    void save(const std::string& path) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
};

// A 32-bit DIB as icons store it (the height doubled for the mask), of one colour 0xAARRGGBB.
inline std::vector<std::uint8_t> SolidDib(int size, std::uint32_t argb) {
    std::vector<std::uint8_t> out;
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    const auto side = static_cast<std::uint32_t>(size);
    const std::uint32_t maskRow = (side + 31) / 32 * 4;
    put(40, 4);
    put(side, 4);
    put(side * 2, 4);
    put(1, 2);
    put(32, 2);
    put(0, 4);
    put(side * side * 4 + maskRow * side, 4);
    put(0, 16);
    for (std::uint32_t i = 0; i < side * side; ++i) {
        put(argb, 4);
    }
    out.insert(out.end(), static_cast<std::size_t>(maskRow) * side, 0);
    return out;
}

// A program whose first group icon (ID 1, one language) lists `pictures`, each an RT_ICON of
// its ID. Without pictures, a program with no resources at all.
inline PeFileBytes BuildPe(bool plus, const std::vector<PePicture>& pictures) {
    constexpr std::size_t PeAt = 0x80;
    constexpr std::size_t SectionAt = 0x200;
    constexpr std::uint32_t SectionAddress = 0x1000;
    PeFileBytes pe;
    std::vector<std::uint8_t>& b = pe.bytes;
    b.assign(SectionAt, 0);
    b[0] = 'M';
    b[1] = 'Z';
    pe.set32(pe.peOffsetField, PeAt);
    const std::size_t optionalBytes = plus ? 240 : 224;
    const std::size_t optional = PeAt + 24;
    b[PeAt] = 'P';
    b[PeAt + 1] = 'E';
    pe.set16(PeAt + 4, plus ? 0x8664 : 0x14C);
    pe.sectionCountField = PeAt + 6;
    pe.set16(pe.sectionCountField, 1);
    pe.set16(PeAt + 20, static_cast<std::uint32_t>(optionalBytes));
    pe.optionalMagic = optional;
    pe.set16(optional, plus ? 0x20B : 0x10B);
    const std::size_t directories = optional + (plus ? 112 : 96);
    pe.set32(directories - 4, 16);
    pe.resourceAddressField = directories + 2 * 8;
    const std::size_t section = optional + optionalBytes;
    std::copy_n(".rsrc", 5, b.begin() + static_cast<std::ptrdiff_t>(section));
    pe.sectionOffsetField = section + 20;

    // The tree: root, the two name directories, a language directory for each resource, the
    // data entries, then the data.
    std::vector<std::uint8_t> t;
    const auto put16 = [&t](std::size_t at, std::uint32_t v) {
        t[at] = static_cast<std::uint8_t>(v);
        t[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v);
        put16(at + 2, v >> 16);
    };
    const auto newDirectory = [&](std::uint32_t ids) {
        const std::size_t at = t.size();
        t.resize(at + 16 + 8 * ids);
        put16(at + 14, ids);
        return at;
    };
    const auto entry = [&](std::size_t directory, std::size_t i, std::uint32_t id,
                           std::uint32_t target) {
        put32(directory + 16 + 8 * i, id);
        put32(directory + 16 + 8 * i + 4, target);
        return directory + 16 + 8 * i;
    };
    const std::size_t n = pictures.size();
    std::size_t rootGroupEntry = 0;
    std::size_t groupLanguageEntry = 0;
    std::vector<std::size_t> pictureEntries;
    std::vector<std::size_t> dataAt;
    std::size_t groupAt = 0;
    if (n > 0) {
        const std::size_t root = newDirectory(2);
        const std::size_t iconNames = newDirectory(static_cast<std::uint32_t>(n));
        const std::size_t groupNames = newDirectory(1);
        entry(root, 0, 3, 0x80000000U | static_cast<std::uint32_t>(iconNames));
        rootGroupEntry = entry(root, 1, 14, 0x80000000U | static_cast<std::uint32_t>(groupNames));
        std::vector<std::size_t> languages;
        for (std::size_t i = 0; i <= n; ++i) {
            languages.push_back(newDirectory(1));
            entry(i < n ? iconNames : groupNames, i < n ? i : 0, i < n ? pictures[i].id : 1,
                  0x80000000U | static_cast<std::uint32_t>(languages.back()));
        }
        std::vector<std::size_t> dataEntries;
        for (std::size_t i = 0; i <= n; ++i) {
            dataEntries.push_back(t.size());
            const std::size_t e =
                entry(languages[i], 0, 0x409, static_cast<std::uint32_t>(dataEntries.back()));
            if (i == n) {
                groupLanguageEntry = e;
            }
            t.resize(t.size() + 16);
        }
        std::vector<std::uint8_t> group(6 + 14 * n, 0);
        group[2] = 1;
        group[4] = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i <= n; ++i) {
            const std::vector<std::uint8_t>& data = i < n ? pictures[i].data : group;
            if (i < n) {
                std::uint8_t* g = group.data() + 6 + 14 * i;
                g[0] = pictures[i].width;
                g[1] = pictures[i].height;
                g[4] = 1;
                g[6] = static_cast<std::uint8_t>(pictures[i].bits);
                const auto size = static_cast<std::uint32_t>(data.size());
                for (int k = 0; k < 4; ++k) {
                    g[8 + k] = static_cast<std::uint8_t>(size >> (8 * k));
                }
                g[12] = static_cast<std::uint8_t>(pictures[i].id);
                g[13] = static_cast<std::uint8_t>(pictures[i].id >> 8);
            }
            t.resize((t.size() + 3) / 4 * 4);
            dataAt.push_back(t.size());
            put32(dataEntries[i], SectionAddress + static_cast<std::uint32_t>(t.size()));
            put32(dataEntries[i] + 4, static_cast<std::uint32_t>(data.size()));
            t.insert(t.end(), data.begin(), data.end());
        }
        groupAt = dataAt.back();
        dataAt.pop_back();
        pictureEntries = std::move(dataEntries);
        pictureEntries.pop_back();
        pe.set32(pe.resourceAddressField, SectionAddress);
        pe.set32(pe.resourceAddressField + 4, static_cast<std::uint32_t>(t.size()));
    }
    t.resize((t.size() + 511) / 512 * 512);
    pe.set32(section + 8, static_cast<std::uint32_t>(t.size()));
    pe.set32(section + 12, SectionAddress);
    pe.set32(section + 16, static_cast<std::uint32_t>(t.size()));
    pe.set32(pe.sectionOffsetField, SectionAt);
    b.insert(b.end(), t.begin(), t.end());

    pe.root = SectionAt;
    pe.rootGroupEntry = SectionAt + rootGroupEntry;
    pe.groupLanguageEntry = SectionAt + groupLanguageEntry;
    pe.groupData = SectionAt + groupAt;
    for (std::size_t i = 0; i < n; ++i) {
        pe.pictureDataEntries.push_back(SectionAt + pictureEntries[i]);
        pe.pictureData.push_back(SectionAt + dataAt[i]);
    }
    return pe;
}
