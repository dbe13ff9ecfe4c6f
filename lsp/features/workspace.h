#pragma once
// The workspace's sources and who includes whom: a program root is a ".asm"
// file that no other file includes, or an open document that no root
// includes; every other file is checked through the first root, in name
// order, that includes it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lsp/language_features.h"

namespace vortel::lsp {

// Bounds of the walk over the workspace folders.
constexpr std::size_t MAX_WORKSPACE_FILES = 5000;
constexpr unsigned MAX_WORKSPACE_DEPTH = 12;
constexpr std::uintmax_t MAX_SCANNED_FILE_BYTES = std::uintmax_t{16} << 20;

// The include directive of a line, as the preprocessor reads it: "#include "
// or "#imacros " in column 0, any case, and the name after it.
std::optional<std::string> includedName(std::string_view line);

// The file's text: the editor's when it is open, else the disk's; nothing
// when it cannot be read or is too large to scan.
std::optional<std::string> readSource(const std::string& path, const DocumentSnapshot& snapshot);

class Workspace {
public:
    void setFolders(std::vector<std::string> folders);
    const std::vector<std::string>& folders() const { return folders_; }
    // The files on disk changed: walk the folders again next time.
    void forgetFiles() { walked_ = false; }
    // Every source file found in the folders, in name order.
    const std::vector<std::string>& sources() {
        if (!walked_) walk();
        return sources_;
    }

    // The roots, in name order.
    const std::vector<std::string>& roots(const DocumentSnapshot& snapshot);
    // The files `root` includes, itself first, as far as their include lines tell.
    const std::vector<std::string>& reachable(const std::string& root,
                                              const DocumentSnapshot& snapshot);
    // The root that `path` is checked through: itself when it is one.
    std::optional<std::string> rootOf(const std::string& path, const DocumentSnapshot& snapshot);

private:
    void walk();
    // The files `path` names in its include directives that exist.
    const std::vector<std::string>& includesOf(const std::string& path,
                                               const DocumentSnapshot& snapshot);

    std::vector<std::string> folders_;
    bool walked_ = false;
    std::vector<std::string> sources_;  // every file that may be a source or an include
    using Includes = std::unordered_map<std::string, std::vector<std::string>>;
    Includes diskIncludes_;  // until the files change
    Includes openIncludes_;  // for one snapshot
    std::unordered_map<std::string, std::vector<std::string>> reach_;  // for one snapshot
    std::optional<std::uint64_t> rootsGeneration_;
    std::vector<std::string> roots_;
};

}  // namespace vortel::lsp
