#pragma once
// The N64 boot checksum, shared by vortel and tarnwick.

namespace vortel {
}  // namespace vortel
