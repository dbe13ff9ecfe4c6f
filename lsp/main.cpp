// vortel-lsp: the language server, on standard input and output.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "lsp/make_features.h"
#include "platform/large_pages.h"
#include "lsp/server.h"

namespace {

constexpr const char* USAGE =
    "Usage: vortel-lsp [--stdio] [--debounce-ms N]\n"
    "The vortel language server: speaks the Language Server Protocol on standard\n"
    "input and output; its log goes to standard error.\n"
    "  --stdio           the only transport there is (accepted for editors that pass it)\n"
    "  --debounce-ms N   check the documents N milliseconds after the last edit (default 50)\n"
    "  --help            show this and exit\n"
    "  --version         show the version and exit\n";

constexpr int STATUS_USAGE = 2;
constexpr long MAX_DEBOUNCE_MS = 60000;

struct Options {
    vortel::lsp::ServerOptions server;
    bool help = false;
    bool version = false;
};

bool parseMilliseconds(const std::string& text, std::chrono::milliseconds& value) {
    long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0 || number > MAX_DEBOUNCE_MS)
        return false;
    value = std::chrono::milliseconds(number);
    return true;
}

// Nothing when the arguments are wrong (the message is written then).
std::optional<Options> parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--stdio") continue;
        if (argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--debounce-ms") {
            if (i + 1 >= arguments.size() || !parseMilliseconds(arguments[i + 1], options.server.debounce)) {
                std::cerr << "vortel-lsp: --debounce-ms needs a number of milliseconds from 0 to "
                          << MAX_DEBOUNCE_MS << "\n";
                return std::nullopt;
            }
            ++i;
        } else {
            std::cerr << "vortel-lsp: unknown option " << argument << "\n" << USAGE;
            return std::nullopt;
        }
    }
    return options;
}

// The protocol gets a descriptor of its own; descriptor 1 becomes standard
// error, so that whatever a library prints cannot break the framing.
int takeOverStdout() {
    const int protocol = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return -1;
    return protocol;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    const auto options = parseArguments(arguments);
    if (!options) return STATUS_USAGE;
    if (options->help) {
        std::cout << USAGE;
        return 0;
    }
    if (options->version) {
        std::cout << "vortel-lsp " << VORTEL_LSP_VERSION_TEXT << "\n";
        return 0;
    }
    // Answers and checks of a big program build blocks of megabytes each time;
    // fresh pages for every one cost more than the work.
    vortel::reuseFreedBlocksUpTo(std::size_t{32} << 20);
    // A client that went away shows as a failed write, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    const int protocolFd = takeOverStdout();
    if (protocolFd < 0) {
        std::cerr << "vortel-lsp: cannot set up standard output: " << std::strerror(errno) << "\n";
        return 1;
    }
    vortel::lsp::Log log(STDERR_FILENO);
    try {
        auto features = vortel::lsp::makeLanguageFeatures(arguments.front());
        vortel::lsp::ServerOptions serverOptions = options->server;
        serverOptions.info.version = VORTEL_LSP_VERSION_TEXT;
        return vortel::lsp::runServer(STDIN_FILENO, protocolFd, *features, serverOptions, log);
    } catch (const std::bad_alloc&) {
        log.write("out of memory");
        return 1;
    }
}
