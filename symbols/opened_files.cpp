/*
 * Records each "#f" marker as an index into a list of distinct paths, with pathIndex_ finding a
 * path's slot. markersByName_ lists each name's marker positions in ascending order, so follow can
 * binary-search them from a reader's cursor.
 */
#include "symbols/opened_files.h"

#include <algorithm>

namespace vortel {

void OpenedFiles::clear() {
    entries_.clear();
    paths_.clear();
    pathIndex_.clear();
    markersByName_.clear();
}

void OpenedFiles::add(const std::string& name, const std::string& path) {
    // Returns to an including file mark it again: paths are kept once.
    const auto [place, isNew] =
        pathIndex_.try_emplace(path, static_cast<std::uint32_t>(paths_.size()));
    if (isNew) paths_.push_back(path);
    // Positions only grow until clear(), which keeps each list ascending for lower_bound. A name's
    // list is created with its first position, so it is never empty.
    markersByName_[name].push_back(entries_.size());
    entries_.push_back(place->second);
}

const std::string* OpenedFiles::follow(std::string_view name, std::size_t& cursor) const {
    const auto found = markersByName_.find(std::string(name));
    if (found == markersByName_.end()) return nullptr;
    const std::vector<std::size_t>& markers = found->second;
    // With markers for "a.s" at positions 0 and 3, cursor 1 finds 3 and moves to 4; no position at
    // or past the cursor gives nullptr and leaves the cursor alone.
    const auto next = std::lower_bound(markers.begin(), markers.end(), cursor);
    if (next == markers.end()) return nullptr;
    cursor = *next + 1;
    return &paths_[entries_[*next]];
}

const std::string* OpenedFiles::last() const {
    return entries_.empty() ? nullptr : &paths_[entries_.back()];
}

const std::string* OpenedFiles::firstNamed(std::string_view name) const {
    const auto found = markersByName_.find(std::string(name));
    if (found == markersByName_.end()) return nullptr;
    // front() is the name's earliest marker.
    return &paths_[entries_[found->second.front()]];
}

}  // namespace vortel
