#pragma once
// The product's web addresses; the settings store may override them.

inline constexpr const char* DefaultWebsiteAddress = "www.brontelix.org";     // host, no scheme
inline constexpr const char* DefaultWebsiteUrl = "https://www.brontelix.org"; // scheme and host
inline constexpr const char* DefaultHelpUrl = "https://www.brontelix.org/help.html";
inline constexpr const char* DefaultSearchEngineUrl = "https://duckduckgo.com";
