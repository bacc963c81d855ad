#pragma once
// The system's text for an errno value, safe while other threads run (strerror is not).

#include <cstring>
#include <string>

[[nodiscard]] inline std::string ErrorText(int error) {
    char buffer[256];
    // The GNU form: returns either the buffer or a static text.
    return strerror_r(error, buffer, sizeof buffer);
}
