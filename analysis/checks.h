#pragma once
// The names of the linter's checks, which -Wno-NAME and "; lint: allow NAME"
// refer to.

#include <array>
#include <optional>
#include <string_view>

namespace vortel::analysis {

enum Check : unsigned {
    CHECK_COLUMN_LABEL,
    CHECK_TRUNCATED_IMMEDIATE,
    CHECK_LI_RANGE,
    CHECK_DELAY_SLOT,
    CHECK_MACRO_IN_WORD,
    CHECK_LOAD_WITHOUT_BASE,
    CHECK_JALR_ORDER,
    CHECK_PRECEDENCE,
    CHECK_MISALIGNED_CODE,
    CHECK_BOOT_LOAD_SIZE,
    CHECK_DELAY_SLOT_LABEL,
    CHECK_EXTENSION,
    CHECK_REGISTER_KIND,
    CHECK_COUNT,
};

inline constexpr std::array<std::string_view, CHECK_COUNT> CHECK_NAMES{
    "column-label",     "truncated-immediate", "li-range",   "delay-slot",
    "macro-in-word",    "load-without-base",   "jalr-order", "precedence",
    "misaligned-code",  "boot-load-size",      "delay-slot-label", "extension",
    "register-kind",
};

std::optional<Check> findCheck(std::string_view name);

// Which checks run; all start enabled but boot-load-size, which -r turns on,
// and extension, which only -Wextension turns on.
struct EnabledChecks {
    std::array<bool, CHECK_COUNT> enabled{};
    bool operator[](Check check) const { return enabled[check]; }
};

// The checks that run unless told otherwise, with or without a ROM image.
EnabledChecks defaultChecks(bool romImage);

}  // namespace vortel::analysis
