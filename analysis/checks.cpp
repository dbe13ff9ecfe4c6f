/*
 * Looks up a check by a linear search of CHECK_NAMES and builds the default enabled set.
 */
#include "analysis/checks.h"

namespace vortel::analysis {

std::optional<Check> findCheck(std::string_view name) {
    for (unsigned check = 0; check < CHECK_COUNT; ++check)
        if (CHECK_NAMES[check] == name) return static_cast<Check>(check);
    return std::nullopt;
}

EnabledChecks defaultChecks(bool romImage) {
    EnabledChecks checks;
    checks.enabled.fill(true);
    // Only a ROM image gets boot-load-size by default, and extension stays off either way.
    checks.enabled[CHECK_BOOT_LOAD_SIZE] = romImage;
    checks.enabled[CHECK_EXTENSION] = false;
    return checks;
}

}  // namespace vortel::analysis
