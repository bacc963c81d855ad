#include "TypeExtensions.h"

#include "UnitFileInfo.h"

#include <string>
#include <unordered_map>

const std::array<std::string_view, 17> TypeExtensions = {
    ".3g2 .3gp .3gp2 .3gpp .3gpp2 .aaf .asf .asx .avb .avi .avp .dv .dv-avi .dvx .flv .m15 .m1v "
    ".m21 .m2t .m2ts .m2v .m2a .m4e .m4u .m4v .m75 .mkv .moov .mov .mp2v .mp4 .mp4v .mpe .mpeg "
    ".mpeg4 .mpg .mpg2 .mts .ogv .rts .swf .vob .wmv .wmx .wvx .xvid .vp6 ",
    ".aa .aa3 .aac .aiff .wav .wave .aifc .amr .cda .cdda .dts .cdr .rmi .wma .ogg .ogga .mpga "
    ".mpa .mid .midi .mp2 .mp3 .m4a .m4b .mus .bun ",
    ".bmp .jpg .jpeg .wmp .tiff .ico .gif .iff .jp2 .pcx .png .psd .ras .rsb .sgi .tga .wbmp .cr2 ",
    ".eps .cdr ",
    ".ccd .cd .e2d .cso .iso .isz .mdf .mds .nrg .vcd ",
    ".7z .bz .bz2 .bzip .bzip2 .car .deb .gz .gzip .gzi .package .rar .zip .rev .tar .tar.gz .tg "
    ".cab .pkg ",
    ".doc .docx .txt .rtf .xps .odt .odm .xls .xlsx .ptt .pttx .pdf .djvu ",
    ".apk .app .bat .bin .cgi .com .exe .shs .ws .msi ",
    ".mht .nhml .hmt .html ",
    ".264 .ddat .wpl .$$$ .vbt .dov .stf .steamstart .$db .tmp .temp .ac$ .alt .cos2 .dtf .nav2 "
    ".growlregdict .t$m ",
    ".adm .dev .reg .sys .msp .prd .ocx ",
    ".xml .dat .data .db .db- .dbd .dll .edb .wmdb .mdb .etl .vdi ",
    ".inf .ini .wms .wmz ",
    ".3d2 .3da ",
    ".adi .adt ",
    ".b .bbc .c .cc .ci .cpp .cp .cc .cxx .d .h .hh .hpp .pas ",
    ".eta ",
};

bool ExtensionInList(std::string_view extension, std::string_view list) {
    const auto at = list.find(extension);
    return at != std::string_view::npos && at + extension.size() < list.size() &&
           list[at + extension.size()] == ' ';
}

namespace {
std::uint8_t SearchLists(std::string_view lower) {
    for (std::size_t i = 0; i < TypeExtensions.size(); ++i) {
        if (ExtensionInList(lower, TypeExtensions[i])) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return Unclassified;
}

// An extension taken from the last dot of a name can only match where it ends an entry, so
// the classes of those endings, worked out once by the list search itself, answer every such
// lookup without searching the lists for each file.
const std::unordered_map<std::string, std::uint8_t>& ClassOfEnding() {
    static const auto table = [] {
        std::unordered_map<std::string, std::uint8_t> t;
        for (std::string_view list : TypeExtensions) {
            std::size_t start = 0;
            while (start < list.size()) {
                const std::size_t end = list.find(' ', start);
                const std::string_view entry = list.substr(start, end - start);
                const std::string ending(entry.substr(entry.find_last_of('.')));
                t.emplace(ending, SearchLists(ending));
                start = end + 1;
            }
        }
        return t;
    }();
    return table;
}
} // namespace

std::uint8_t TypeClassOf(std::string_view extension) {
    if (extension.empty()) {
        return Unclassified;
    }
    const std::string lower = LowerAscii(extension);
    if (lower.find('.', 1) != std::string::npos || lower.find(' ') != std::string::npos) {
        return SearchLists(lower);
    }
    const auto& table = ClassOfEnding();
    const auto it = table.find(lower);
    return it == table.end() ? static_cast<std::uint8_t>(Unclassified) : it->second;
}
