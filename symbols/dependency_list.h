#pragma once
// The files a run read its program from, in the order it first opened them,
// each named by the path it was opened by: the prerequisites of the output
// in a dependency file for make.

#include <string>
#include <unordered_set>
#include <vector>

namespace vortel {

class DependencyList {
public:
    // A path already met is kept at its first place.
    void add(const std::string& path) {
        if (seen_.insert(path).second) paths_.push_back(path);
    }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    std::unordered_set<std::string> seen_;
};

}  // namespace vortel
