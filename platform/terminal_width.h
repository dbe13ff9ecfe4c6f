#pragma once

#include <optional>

namespace vortel {

// The width in columns of the terminal that `fd` writes to; nothing when `fd`
// is no terminal (a pipe, a file) or the terminal does not tell its width.
std::optional<unsigned> terminalColumns(int fd);

}  // namespace vortel
