#include "ReadableColours.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double RelativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, double ratio) {
    if (ContrastRatio(colour, background) >= ratio) {
        return colour;
    }
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    float alpha = 0;
    colour.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    const auto at = [&](float l) {
        // Whole 8-bit channels, as painted: the ratio is judged on what the screen shows.
        return QColor(QColor::fromHslF(hue, saturation, l, alpha).rgba());
    };
    // Lightness moves luminance one way only: towards black and towards white, halve the
    // interval between the colour (too weak) and the far end while that end is strong enough.
    // Of the two ways, the one that changes the colour least; one of them always reaches
    // 4.58:1 at least.
    const auto reach = [&](float end) -> std::optional<float> {
        if (ContrastRatio(at(end), background) < ratio) {
            return std::nullopt;
        }
        float weak = lightness;
        float strong = end;
        for (int i = 0; i < 24; ++i) {
            const float mid = (weak + strong) / 2;
            (ContrastRatio(at(mid), background) >= ratio ? strong : weak) = mid;
        }
        return strong;
    };
    const std::optional<float> darker = reach(0.0F);
    const std::optional<float> lighter = reach(1.0F);
    if (darker && (!lighter || lightness - *darker <= *lighter - lightness)) {
        return at(*darker);
    }
    return at(lighter.value_or(0.0F));
}
