#pragma once
// The files include expansion opened, one entry per "#f" line it wrote, in
// stream order: the name the marker carries (as written in the source) and
// the path that opened the file. Readers of the stream follow the markers
// through it to know where the file of the current line lies, the third
// place its incbin files are looked for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vortel {

class OpenedFiles {
public:
    void clear();
    void add(const std::string& name, const std::string& path);

    // The path behind the "#f" marker naming `name` that a reader meets at
    // `cursor` (0 at the start of the stream), which moves past it. A marker
    // that include expansion did not write (a macro can make one) has no
    // path and leaves the cursor alone.
    const std::string* follow(std::string_view name, std::size_t& cursor) const;

    // The file of the last marker written: the one include expansion is in.
    const std::string* last() const;

    // The path the first file marked `name` was opened by.
    const std::string* firstNamed(std::string_view name) const;

private:
    std::vector<std::uint32_t> entries_;  // per marker, an index into paths_
    std::vector<std::string> paths_;      // each path once
    std::unordered_map<std::string, std::uint32_t> pathIndex_;
    std::unordered_map<std::string, std::vector<std::size_t>> markersByName_;  // ascending
};

}  // namespace vortel
