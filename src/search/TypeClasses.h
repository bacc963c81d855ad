#pragma once
// The file-type classes: the enum and one row per class with everything that names it. Every
// other place (the lookup, the JSON and CSV records, the command line's long listing, the list's
// icons) reads the row, so a new class is a new enumerator, its row here and its icon file; the
// static_asserts below refuse a class without a row, a row out of place or a row left half empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

enum TypeClassIndex : std::uint8_t {
    Video = 0,
    Audio,
    RasterImage,
    VectorImage,
    DiscImage,
    Archive,
    Document,
    Executable,
    WebPage,
    Temporary,
    SystemFile,
    DataFile,
    Configuration,
    Model3D,
    AdiAdt,
    SourceCode,
    Eta,
    Unclassified, // stays last: the class of a file that no list names
};
inline constexpr int TypeClassCount = Unclassified + 1;

struct TypeClassRow {
    TypeClassIndex typeClass;
    // The "type" value of the JSON and CSV records: lower case, fixed, for scripts to match on.
    std::string_view key;
    // The class in brontelix-cli's long listing. The window shows no class names, only icons.
    std::string_view name;
    // The icon of the class in the list: resources/icons/<icon>.svg.
    std::string_view icon;
    // The extensions of the class, lower case, each with its dot and followed by one blank.
    // Odd and duplicate entries are kept on purpose: the lookup takes the first class that names
    // an extension, so an entry repeated in a later class is unreachable there, and the class a
    // user sees for such a file (and its exports) must not change. Empty only for Unclassified.
    std::string_view extensions;
};

inline constexpr TypeClassRow kTypeClasses[] = {
    {Video, "video", "Video", "class-00-video",
     ".3g2 .3gp .3gp2 .3gpp .3gpp2 .aaf .asf .asx .avb .avi .avp .dv .dv-avi .dvx .flv .m15 .m1v "
     ".m21 .m2t .m2ts .m2v .m2a .m4e .m4u .m4v .m75 .mkv .moov .mov .mp2v .mp4 .mp4v .mpe .mpeg "
     ".mpeg4 .mpg .mpg2 .mts .ogv .rts .swf .vob .wmv .wmx .wvx .xvid .vp6 "},
    {Audio, "audio", "Audio", "class-01-audio",
     ".aa .aa3 .aac .aiff .wav .wave .aifc .amr .cda .cdda .dts .cdr .rmi .wma .ogg .ogga .mpga "
     ".mpa .mid .midi .mp2 .mp3 .m4a .m4b .mus .bun "},
    {RasterImage, "raster_image", "RasterImage", "class-02-raster-image",
     ".bmp .jpg .jpeg .wmp .tiff .ico .gif .iff .jp2 .pcx .png .psd .ras .rsb .sgi .tga .wbmp "
     ".cr2 "},
    {VectorImage, "vector_image", "VectorImage", "class-03-vector-image", ".eps .cdr "},
    {DiscImage, "disc_image", "DiscImage", "class-04-disc-image",
     ".ccd .cd .e2d .cso .iso .isz .mdf .mds .nrg .vcd "},
    {Archive, "archive", "Archive", "class-05-archive",
     ".7z .bz .bz2 .bzip .bzip2 .car .deb .gz .gzip .gzi .package .rar .zip .rev .tar .tar.gz .tg "
     ".cab .pkg "},
    {Document, "document", "Document", "class-06-document",
     ".doc .docx .txt .rtf .xps .odt .odm .xls .xlsx .ptt .pttx .pdf .djvu "},
    {Executable, "executable", "Executable", "class-07-executable",
     ".apk .app .bat .bin .cgi .com .exe .shs .ws .msi "},
    {WebPage, "web_page", "WebPage", "class-08-web-page", ".mht .nhml .hmt .html "},
    {Temporary, "temporary", "Temporary", "class-09-temporary",
     ".264 .ddat .wpl .$$$ .vbt .dov .stf .steamstart .$db .tmp .temp .ac$ .alt .cos2 .dtf .nav2 "
     ".growlregdict .t$m "},
    {SystemFile, "system_file", "SystemFile", "class-10-system-file",
     ".adm .dev .reg .sys .msp .prd .ocx "},
    {DataFile, "data_file", "DataFile", "class-11-data-file",
     ".xml .dat .data .db .db- .dbd .dll .edb .wmdb .mdb .etl .vdi "},
    {Configuration, "configuration", "Configuration", "class-12-configuration",
     ".inf .ini .wms .wmz "},
    {Model3D, "model_3d", "Model3D", "class-13-model-3d", ".3d2 .3da "},
    {AdiAdt, "adi_adt", "AdiAdt", "class-14-adi-adt", ".adi .adt "},
    {SourceCode, "source_code", "SourceCode", "class-15-source-code",
     ".b .bbc .c .cc .ci .cpp .cp .cc .cxx .d .h .hh .hpp .pas "},
    {Eta, "eta", "Eta", "class-16-eta", ".eta "},
    {Unclassified, "unclassified", "Unclassified", "class-17-unclassified", ""},
};

// The row of a class; a value out of range (a damaged record) reads as Unclassified.
[[nodiscard]] constexpr const TypeClassRow& TypeClassRowOf(std::uint8_t typeClass) {
    return kTypeClasses[typeClass < TypeClassCount ? typeClass : std::uint8_t{Unclassified}];
}

namespace type_class_checks {

constexpr bool RowsInEnumOrder() {
    for (std::size_t k = 0; k < std::size(kTypeClasses); ++k) {
        if (kTypeClasses[k].typeClass != k) {
            return false;
        }
    }
    return true;
}

constexpr bool NamesPresent() {
    for (const TypeClassRow& row : kTypeClasses) {
        if (row.key.empty() || row.name.empty() || row.icon.empty()) {
            return false;
        }
    }
    return true;
}

constexpr bool Distinct(std::string_view TypeClassRow::*field) {
    for (std::size_t i = 0; i < std::size(kTypeClasses); ++i) {
        for (std::size_t j = i + 1; j < std::size(kTypeClasses); ++j) {
            if (kTypeClasses[i].*field == kTypeClasses[j].*field) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool KeysAreLowerCaseWords() {
    for (const TypeClassRow& row : kTypeClasses) {
        for (char c : row.key) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
                return false;
            }
        }
    }
    return true;
}

// Each list: lower-case entries (the lookup lower-cases the name's extension) that start with "."
// and end with one blank; only Unclassified has none.
constexpr bool ExtensionListsWellFormed() {
    for (const TypeClassRow& row : kTypeClasses) {
        const std::string_view list = row.extensions;
        if (list.empty() != (row.typeClass == Unclassified)) {
            return false;
        }
        if (!list.empty() && (list.front() != '.' || list.back() != ' ' ||
                              list.find("  ") != std::string_view::npos)) {
            return false;
        }
        for (char c : list) {
            if (c >= 'A' && c <= 'Z') {
                return false;
            }
        }
        for (std::size_t at = list.find(' '); at + 1 < list.size(); at = list.find(' ', at + 1)) {
            if (list[at + 1] != '.') {
                return false;
            }
        }
    }
    return true;
}

} // namespace type_class_checks

static_assert(std::size(kTypeClasses) == TypeClassCount, "every type class needs its row");
static_assert(type_class_checks::RowsInEnumOrder(), "row k must describe type class k");
static_assert(type_class_checks::NamesPresent(), "a row needs its key, name and icon");
static_assert(type_class_checks::Distinct(&TypeClassRow::key), "type keys must differ");
static_assert(type_class_checks::Distinct(&TypeClassRow::name), "type names must differ");
static_assert(type_class_checks::Distinct(&TypeClassRow::icon), "type icons must differ");
static_assert(type_class_checks::KeysAreLowerCaseWords(), "type keys: a-z, 0-9 and _ only");
static_assert(type_class_checks::ExtensionListsWellFormed(),
              "extensions: lower-case \".ext \" entries; only Unclassified has none");
