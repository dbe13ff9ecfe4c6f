/*
 * Reports a terminal's column count through the TIOCGWINSZ ioctl.
 */
#include "platform/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vortel {

std::optional<unsigned> terminalColumns(int fd) {
    if (::isatty(fd) != 1) return std::nullopt;
    winsize size{};
    // A width reported as zero counts as unknown.
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return size.ws_col;
}

}  // namespace vortel
