#pragma once
// Colours that stay readable on any palette: the contrast of two colours as the Web Content
// Accessibility Guidelines define it, and a colour moved in lightness, hue kept, until it
// stands out enough from its background.

#include <QColor>

// Text needs this contrast against its background; a mark that is not text, this much less.
inline constexpr double TextContrast = 4.5;
inline constexpr double MarkContrast = 3.0;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
[[nodiscard]] double RelativeLuminance(const QColor& c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
[[nodiscard]] double ContrastRatio(const QColor& a, const QColor& b);
// `colour` itself when it reaches `ratio` against `background`; otherwise the same hue and
// saturation made darker or lighter just far enough to reach it, whichever changes it less.
[[nodiscard]] QColor ReadableOn(const QColor& colour, const QColor& background,
                                double ratio = TextContrast);
