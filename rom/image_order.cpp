/*
 * Tells a ROM image's byte order from its first twelve bytes. The header's four-byte mark decides
 * first; failing that, whichever of bytes 8 and 9 alone holds 0x80 decides.
 */
#include "rom/image_order.h"

namespace vortel {

namespace {

constexpr std::uint8_t BOOT_ADDRESS_TOP = 0x80;

}  // namespace

std::optional<ByteOrder> detectImageOrder(const std::array<std::uint8_t, IDENTIFY_BYTES>& first,
                                          bool& certain) {
    certain = true;
    if (first[0] == NATIVE_MAGIC[0] && first[1] == NATIVE_MAGIC[1] &&
        first[2] == NATIVE_MAGIC[2] && first[3] == NATIVE_MAGIC[3])
        return ByteOrder::native;
    // The mark with each byte pair exchanged means swapped order.
    if (first[1] == NATIVE_MAGIC[0] && first[0] == NATIVE_MAGIC[1] &&
        first[3] == NATIVE_MAGIC[2] && first[2] == NATIVE_MAGIC[3])
        return ByteOrder::swapped;
    certain = false;
    const bool nativeTop = first[8] == BOOT_ADDRESS_TOP;
    const bool swappedTop = first[9] == BOOT_ADDRESS_TOP;
    if (nativeTop && !swappedTop) return ByteOrder::native;
    if (swappedTop && !nativeTop) return ByteOrder::swapped;
    // Both or neither of bytes 8 and 9 at 0x80 leave the order unknown.
    return std::nullopt;
}

}  // namespace vortel
