#pragma once
// A second local user for the tests of what another user can plant: made with useradd the first
// time (root only), so that links and files can belong to someone who is neither us nor root.

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

inline constexpr const char* kOtherUserName = "brontelix-other";

// The user's id, or nothing where it cannot be made (not root, no useradd).
[[nodiscard]] inline std::optional<uid_t> OtherUser() {
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    if (const passwd* pw = ::getpwnam(kOtherUserName)) {
        return pw->pw_uid;
    }
    if (std::system("useradd --system --no-create-home --shell /usr/sbin/nologin "
                    "brontelix-other >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    const passwd* pw = ::getpwnam(kOtherUserName);
    return pw != nullptr ? std::optional<uid_t>(pw->pw_uid) : std::nullopt;
}
