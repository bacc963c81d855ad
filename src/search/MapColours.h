#pragma once
// The colours of the map of where the space goes: one per type class, and one per risk score
// when the files were analysed. Mid-tone and saturated, so a tile reads on a light background
// and on a dark one alike; "#rrggbb".

#include "TypeClasses.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

inline constexpr std::string_view kTypeClassMapColours[] = {
    "#4e79a7", // video
    "#f28e2b", // audio
    "#e15759", // raster_image
    "#76b7b2", // vector_image
    "#59a14f", // disc_image
    "#edc948", // archive
    "#b07aa1", // document
    "#ff9da7", // executable
    "#9c755f", // web_page
    "#bab0ac", // temporary
    "#d37295", // system_file
    "#86bcb6", // data_file
    "#8cd17d", // configuration
    "#b6992d", // model_3d
    "#499894", // adi_adt
    "#f1ce63", // source_code
    "#a0cbe8", // eta
    "#79706e", // unclassified
};
static_assert(std::size(kTypeClassMapColours) == TypeClassCount,
              "every type class needs its map colour");

// Risk 0 (safe to delete) to 10 (the system needs it): green through yellow to red.
inline constexpr std::string_view kRiskMapColours[] = {
    "#2e9e44", "#4fa83d", "#71b236", "#93bb2f", "#b5c428", "#d6c821",
    "#e0aa1e", "#e28a1d", "#e2691c", "#df481c", "#d9261c",
};
static_assert(std::size(kRiskMapColours) == 11, "a colour for each risk score 0..10");

// The colour of a tile: by risk when the file was scored, else by its class.
[[nodiscard]] constexpr std::string_view MapColourOf(std::uint8_t typeClass,
                                                     std::uint8_t riskScore) {
    if (riskScore < std::size(kRiskMapColours)) {
        return kRiskMapColours[riskScore];
    }
    return kTypeClassMapColours[TypeClassRowOf(typeClass).typeClass];
}
