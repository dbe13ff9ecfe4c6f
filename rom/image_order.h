#pragma once
// Which byte order a ROM image is stored in, told from its first bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "rom/boot_checksum.h"

namespace vortel {

// The bytes the order is told from: the header's mark and its entry point.
constexpr std::size_t IDENTIFY_BYTES = 12;
constexpr std::array<std::uint8_t, 4> NATIVE_MAGIC = {0x80, 0x37, 0x12, 0x40};

// The order from the header's mark; without the mark, from the top byte of
// the entry point, and `certain` is cleared. Nothing when neither tells.
std::optional<ByteOrder> detectImageOrder(const std::array<std::uint8_t, IDENTIFY_BYTES>& first,
                                          bool& certain);

}  // namespace vortel
