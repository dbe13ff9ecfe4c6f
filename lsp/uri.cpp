// File uris as editors write them: "file://" with an empty or "localhost"
// authority, the path percent-encoded as UTF-8 bytes.

#include <optional>
#include <string>

#include "lsp/language_features.h"

namespace vortel::lsp {

namespace {

constexpr std::string_view FILE_SCHEME = "file://";
constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a path keeps as they are: the unreserved ones and the separator,
// as VS Code writes uris, so that both name a file the same way.
bool keptInUri(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

std::string lowerScheme(const std::string& uri) {
    std::string prefix = uri.substr(0, FILE_SCHEME.size());
    for (char& c : prefix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return prefix;
}

}  // namespace

std::optional<std::string> pathFromUri(const std::string& uri) {
    if (lowerScheme(uri) != FILE_SCHEME) return std::nullopt;
    std::string rest = uri.substr(FILE_SCHEME.size());
    // Query and fragment are not part of a file's name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string authority = rest.substr(0, slash);
    if (!authority.empty() && authority != "localhost") return std::nullopt;
    std::string path;
    for (std::size_t i = slash; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size()) return std::nullopt;
        const int high = hexValue(rest[i + 1]);
        const int low = hexValue(rest[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') return std::nullopt;  // no file name holds one
        path += decoded;
        i += 2;
    }
    return path;
}

std::string uriFromPath(const std::string& path) {
    std::string uri(FILE_SCHEME);
    if (path.empty() || path.front() != '/') uri += '/';
    for (unsigned char c : path) {
        if (keptInUri(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX_DIGITS[c >> 4];
            uri += HEX_DIGITS[c & 0xF];
        }
    }
    return uri;
}

}  // namespace vortel::lsp
