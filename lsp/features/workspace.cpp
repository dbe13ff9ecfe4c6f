/*
 * Finds the workspace's source files and the include graph between them, so that each file can be
 * checked through one program root. walk() lists candidate files under the folders. includesOf()
 * scans one file's "#include"/"#imacros" lines and resolves each name to the first path that
 * exists. reachable() takes the breadth-first closure from a root, and roots() picks the roots,
 * cached by snapshot generation. Disk include lists last until the next walk; open-document
 * include lists and reach sets are dropped whenever roots() sees a new generation.
 */
#include "lsp/features/workspace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "lsp/features/source_text.h"

namespace vortel::lsp {

namespace fs = std::filesystem;

namespace {

// Files that a program is made of: sources, includes and macro files.
bool isSourceName(const fs::path& path) {
    // The extension is folded to lower case first, so "X.ASM" counts; a name with no extension
    // yields "" and never matches.
    static const std::set<std::string> EXTENSIONS{".asm", ".inc", ".s", ".h", ".mac", ".i"};
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return EXTENSIONS.count(extension) != 0;
}

// Only ".asm" files may be roots by themselves; includes and macro files become roots only when
// open and unreached.
bool isAsmName(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return extension == ".asm";
}

// Keeps the trailing slash so a name can be appended directly: "/w/src/a.asm" gives "/w/src/". A
// path with no slash gives "", which leaves the name relative to the current directory.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An open document counts even when it has never been saved to disk.
bool exists(const std::string& path, const DocumentSnapshot& snapshot) {
    if (snapshot.documents.count(path) != 0) return true;
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

// The directive word must fill exactly columns 0 to 7 with a space in column 8. For example,
// `#INCLUDE "a b.inc" ; x` folds to "#include", sees the quote and yields "a b.inc". `#include
// m.inc;c` stops at ';' and yields "m.inc".
std::optional<std::string> includedName(std::string_view line) {
    if (line.size() < 9 || line[8] != ' ') return std::nullopt;
    const std::string word = foldedName(line.substr(0, 8));
    if (word != "#include" && word != "#imacros") return std::nullopt;
    std::size_t at = 9;
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) return std::nullopt;
    const char quote = line[at];
    std::size_t end;
    if (quote == '"' || quote == '\'') {
        ++at;
        end = line.find(quote, at);
    } else {
        end = line.find(' ', at);
        // A comment is gone before the preprocessor reads the name.
        end = std::min(end, line.find(';', at));
    }
    // An unclosed quote or an unquoted name at the end of the line runs to the line's end.
    if (end == std::string_view::npos) end = line.size();
    // Empty quotes (`""`) or an empty name name no file.
    if (end == at) return std::nullopt;
    return std::string(line.substr(at, end - at));
}

std::optional<std::string> readSource(const std::string& path, const DocumentSnapshot& snapshot) {
    if (const auto open = snapshot.documents.find(path); open != snapshot.documents.end())
        return open->second.text;
    std::error_code error;
    // With an error code, file_size reports -1 cast to unsigned on failure, which exceeds the
    // limit and so also yields nothing.
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > MAX_SCANNED_FILE_BYTES)
        return std::nullopt;
    // Binary mode keeps "\r\n" as it is; includesOf splits lines itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Workspace::setFolders(std::vector<std::string> folders) {
    folders_.clear();
    for (std::string& folder : folders) {
        if (folder.empty()) continue;
        // The trailing slash lets includesOf form "folder + name" by plain concatenation.
        if (folder.back() != '/') folder += '/';
        folders_.push_back(std::move(folder));
    }
    // Forces the next sources() or roots() to walk again with the new folders.
    walked_ = false;
}

// Clearing diskIncludes_ and rootsGeneration_ makes the next roots() rescan every file, even for
// an unchanged snapshot.
void Workspace::walk() {
    sources_.clear();
    diskIncludes_.clear();
    rootsGeneration_.reset();
    for (const std::string& folder : folders_) {
        std::error_code error;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                            error);
        // Any iterator or status error quietly ends the walk of that folder; the other folders are
        // still walked.
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const fs::path& path = it->path();
            const std::string name = path.filename().string();
            if (it->is_directory(error)) {
                // Hidden folders and the npm's hold no sources of the user's.
                if (!name.empty() && (name[0] == '.' || name == "node_modules" ||
                                      it.depth() >= static_cast<int>(MAX_WORKSPACE_DEPTH)))
                    it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file(error) || !isSourceName(path)) continue;
            // Normalized so that these paths compare equal to the ones includesOf produces.
            sources_.push_back(path.lexically_normal().string());
            if (sources_.size() >= MAX_WORKSPACE_FILES) break;
        }
    }
    // Sorted and deduplicated: overlapping folders can list a file twice, and roots()
    // binary-searches this list.
    std::sort(sources_.begin(), sources_.end());
    sources_.erase(std::unique(sources_.begin(), sources_.end()), sources_.end());
    walked_ = true;
}

const std::vector<std::string>& Workspace::includesOf(const std::string& path,
                                                      const DocumentSnapshot& snapshot) {
    // A file on disk is read once until the files change; an open one each time.
    const bool open = snapshot.documents.count(path) != 0;
    // unordered_map keeps references to its elements valid across insertions, so the returned
    // reference survives later calls.
    auto& cache = open ? openIncludes_ : diskIncludes_;
    if (!open) {
        if (const auto known = cache.find(path); known != cache.end()) return known->second;
    }
    std::vector<std::string>& found = cache[path];
    found.clear();
    // An open document is read where it stands, not copied: this runs before
    // every check.
    std::optional<std::string> diskText;
    std::string_view text;
    if (const auto document = snapshot.documents.find(path); document != snapshot.documents.end()) {
        text = document->second.text;
    } else {
        diskText = readSource(path, snapshot);
        // An unreadable disk file keeps an empty include list until the next walk.
        if (!diskText) return found;
        text = *diskText;
    }
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // "\r\n" is one line end; a lone '\r' or '\n' is one too. At the text's end, compare() at
        // size() is allowed and fails, so start passes size() and the loop ends.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (line.empty() || line[0] != '#') continue;
        const auto name = includedName(line);
        if (!name) continue;
        // Where vortel would find it for some root: the includer's folder
        // (its own root's current directory, or the file beside it), then
        // each workspace folder.
        std::vector<std::string> candidates;
        // An absolute name is tried only as given. A relative one is tried beside the includer,
        // then in each folder, and the first that exists wins. For example, "/w/src/a.asm"
        // including "../inc/m.inc" gives "/w/inc/m.inc".
        if (!name->empty() && (*name)[0] == '/') {
            candidates.push_back(*name);
        } else {
            candidates.push_back(directoryOf(path) + *name);
            for (const std::string& folder : folders_) candidates.push_back(folder + *name);
        }
        for (const std::string& candidate : candidates) {
            const std::string normal = fs::path(candidate).lexically_normal().string();
            // A name found nowhere is dropped, so a missing include is not an edge in the graph.
            if (exists(normal, snapshot)) {
                found.push_back(normal);
                break;
            }
        }
    }
    return found;
}

const std::vector<std::string>& Workspace::reachable(const std::string& root,
                                                     const DocumentSnapshot& snapshot) {
    // Cached per root until roots() sees a new generation.
    if (const auto known = reach_.find(root); known != reach_.end()) return known->second;
    std::vector<std::string>& order = reach_[root];
    order = {root};
    std::set<std::string> seen{root};
    // Breadth-first: order doubles as the queue, and seen stops cycles. With a.asm including b.inc
    // and b.inc including a.asm, the result is {a.asm, b.inc}. Expansion stops once the file limit
    // is reached, though the last file's includes are all added.
    for (std::size_t i = 0; i < order.size() && order.size() < MAX_WORKSPACE_FILES; ++i) {
        for (const std::string& next : includesOf(order[i], snapshot))
            if (seen.insert(next).second) order.push_back(next);
    }
    return order;
}

const std::vector<std::string>& Workspace::roots(const DocumentSnapshot& snapshot) {
    if (!walked_) walk();
    if (rootsGeneration_ == snapshot.generation) return roots_;
    // Open documents may have changed since the cached generation, so their include lists and
    // every closure are recomputed.
    openIncludes_.clear();
    reach_.clear();
    std::set<std::string> included;
    // Open documents outside the folders join the walked sources as candidates.
    std::vector<std::string> candidates = sources_;
    for (const auto& [path, document] : snapshot.documents)
        if (!path.empty() && !std::binary_search(sources_.begin(), sources_.end(), path))
            candidates.push_back(path);
    std::sort(candidates.begin(), candidates.end());
    for (const std::string& path : candidates)
        for (const std::string& name : includesOf(path, snapshot))
            if (name != path) included.insert(name);
    std::vector<std::string> roots;
    for (const std::string& path : candidates)
        if (isAsmName(path) && included.count(path) == 0) roots.push_back(path);
    // An open document that no root reaches is a program of its own.
    std::set<std::string> reached;
    for (const std::string& root : roots) {
        const auto& files = reachable(root, snapshot);
        reached.insert(files.begin(), files.end());
    }
    // Any open document, whatever its extension, becomes a root when no root reaches it.
    for (const auto& [path, document] : snapshot.documents)
        if (!path.empty() && reached.count(path) == 0) roots.push_back(path);
    // Sorted for rootOf's binary search; unique guards against a path added twice.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    roots_ = std::move(roots);
    rootsGeneration_ = snapshot.generation;
    return roots_;
}

// A file reached by several roots gets the first in name order. A closed file that no root reaches
// gets nothing.
std::optional<std::string> Workspace::rootOf(const std::string& path,
                                             const DocumentSnapshot& snapshot) {
    const std::vector<std::string>& all = roots(snapshot);
    if (std::binary_search(all.begin(), all.end(), path)) return path;
    for (const std::string& root : all) {
        const auto& files = reachable(root, snapshot);
        if (std::find(files.begin(), files.end(), path) != files.end()) return root;
    }
    return std::nullopt;
}

}  // namespace vortel::lsp
