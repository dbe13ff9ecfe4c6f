/*
 * Builds and caches per-root views of an analysis for the language features. ProgramCache::get
 * returns the stored view of a root when isCurrent finds that the editor texts and disk files it
 * recorded are unchanged. Otherwise it runs analyzeProgram under analysisMutex_, passing the
 * snapshot's open documents as unsaved files, and stores the new view under mutex_. The
 * ProgramView constructor turns the analysis facts into lookup tables: file index by normalized
 * path, symbols and macros by name, and line facts sorted by source line per file. Callers share
 * each view as shared_ptr<const ProgramView> and only read it.
 */
#include "lsp/features/program_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "lsp/features/workspace.h"

namespace vortel::lsp {

namespace fs = std::filesystem;

namespace {

// Keeps the trailing slash: "/a/b.s" gives "/a/", and a path with no slash gives an empty string.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Returns the size and the modification time in nanoseconds (POSIX st_mtim), or nullopt when stat
// fails, as it does for a deleted file.
std::optional<std::pair<std::uintmax_t, std::int64_t>> stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return std::pair<std::uintmax_t, std::int64_t>(
        static_cast<std::uintmax_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec);
}

}  // namespace

ProgramView::ProgramView(std::string root, analysis::Analysis analysis,
                         const DocumentSnapshot& snapshot)
    : root_(std::move(root)), analysis_(std::move(analysis)) {
    const analysis::ProgramFacts& facts = analysis_.facts;
    // File i of the facts always becomes files_[i], even without a path, so file indices in the
    // facts also index files_.
    for (std::uint32_t i = 0; i < facts.files.size(); ++i) {
        ProgramFile file;
        // A file with no recorded path takes the root only when it is the first one; later ones
        // keep an empty path and get no entry in fileByPath_.
        if (i < facts.filePaths.size() && !facts.filePaths[i].empty())
            file.path = fs::path(facts.filePaths[i]).lexically_normal().string();
        else if (i == 0)
            file.path = root_;
        if (!file.path.empty()) {
            const auto open = snapshot.documents.find(file.path);
            file.open = open != snapshot.documents.end();
            // An open file's editor text is also kept in openTexts_, which isCurrent compares
            // against later snapshots.
            if (auto text = readSource(file.path, snapshot)) file.text = SourceText(std::move(*text));
            if (file.open) openTexts_[file.path] = open->second.text;
            fileByPath_.emplace(file.path, i);
        }
        files_.push_back(std::move(file));
    }
    // Files the analysis opened that are not open in the editor get a disk stamp; an unreadable
    // file is stamped with changed -1 so isCurrent can require that it stays absent.
    for (const std::string& path : facts.openedFiles) {
        const std::string normal = fs::path(path).lexically_normal().string();
        if (openTexts_.count(normal) != 0) continue;
        if (const auto stamp = stampOf(normal))
            diskStamps_.push_back({normal, stamp->first, stamp->second});
        else
            diskStamps_.push_back({normal, 0, -1});
    }
    // emplace keeps the first index when names repeat.
    for (std::uint32_t i = 0; i < facts.symbols.size(); ++i)
        symbolByName_.emplace(facts.symbols[i].name, i);
    for (std::uint32_t i = 0; i < facts.macros.size(); ++i)
        macroByName_.emplace(facts.macros[i].name, i);
    linesByFile_.resize(files_.size());
    // A line fact whose file index is beyond the file count is dropped.
    for (std::uint32_t i = 0; i < facts.lines.size(); ++i) {
        const analysis::LineFact& line = facts.lines[i];
        if (line.file < linesByFile_.size()) linesByFile_[line.file].emplace_back(line.line, i);
    }
    // stable_sort orders by source line but keeps facts for the same line in their facts().lines
    // order, which linesAt returns.
    for (auto& lines : linesByFile_) std::stable_sort(lines.begin(), lines.end(),
                                                      [](const auto& a, const auto& b) {
                                                          return a.first < b.first;
                                                      });
}

std::optional<std::uint32_t> ProgramView::fileIndex(const std::string& path) const {
    const auto found = fileByPath_.find(path);
    if (found == fileByPath_.end()) return std::nullopt;
    return found->second;
}

// Linear search over the facts' file names; the position found is the file index, valid for files_
// because the constructor built it index for index.
std::optional<std::string> ProgramView::pathOfName(const std::string& name) const {
    const auto& names = facts().files;
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return std::nullopt;
    const std::string& path = files_[static_cast<std::size_t>(found - names.begin())].path;
    if (path.empty()) return std::nullopt;
    return path;
}

// The query is folded to lower case before lookup, unlike macro, which matches the name exactly.
const analysis::SymbolFact* ProgramView::symbol(std::string_view name) const {
    const auto found = symbolByName_.find(foldedName(name));
    return found == symbolByName_.end() ? nullptr : &facts().symbols[found->second];
}

const analysis::MacroFact* ProgramView::macro(std::string_view name) const {
    const auto found = macroByName_.find(std::string(name));
    return found == macroByName_.end() ? nullptr : &facts().macros[found->second];
}

std::vector<const analysis::LineFact*> ProgramView::linesAt(std::uint32_t file,
                                                            std::uint32_t line) const {
    std::vector<const analysis::LineFact*> lines;
    if (file >= linesByFile_.size()) return lines;
    const auto& byLine = linesByFile_[file];
    auto it = std::lower_bound(byLine.begin(), byLine.end(), line,
                               [](const auto& entry, std::uint32_t value) {
                                   return entry.first < value;
                               });
    for (; it != byLine.end() && it->first == line; ++it)
        lines.push_back(&facts().lines[it->second]);
    return lines;
}

// Stale when an open text changed or was closed, when a disk-stamped file is now open in the
// editor, or when its size or time differs; a file missing at build time must still be missing.
bool ProgramView::isCurrent(const DocumentSnapshot& snapshot) const {
    for (const auto& [path, text] : openTexts_) {
        const auto open = snapshot.documents.find(path);
        if (open == snapshot.documents.end() || open->second.text != text) return false;
    }
    for (const DiskStamp& stamp : diskStamps_) {
        if (snapshot.documents.count(stamp.path) != 0) return false;
        const auto now = stampOf(stamp.path);
        if (!now) {
            if (stamp.changed != -1) return false;
        } else if (now->first != stamp.size || now->second != stamp.changed) {
            return false;
        }
    }
    return true;
}

// The cache is checked before and again after taking analysisMutex_, so callers waiting with the
// same snapshot reuse the first one's analysis.
std::shared_ptr<const ProgramView> ProgramCache::get(const std::string& root,
                                                     const DocumentSnapshot& snapshot,
                                                     const CancelFlag* cancel) {
    if (auto view = latest(root); view && view->isCurrent(snapshot)) return view;
    std::lock_guard analysisLock(analysisMutex_);
    // Another thread may have made it while this one waited.
    if (auto view = latest(root); view && view->isCurrent(snapshot)) return view;

    // unsaved must outlive analyzeProgram, since options holds only its address.
    std::map<std::string, std::string> unsaved;
    for (const auto& [path, document] : snapshot.documents) unsaved.emplace(path, document.text);
    analysis::AnalysisOptions options;
    options.sourceName = root;
    options.checks = analysis::defaultChecks(false);
    options.programDirectory = programDirectory_;
    options.baseDirectory = directoryOf(root);
    options.unsavedFiles = &unsaved;
    options.collectFacts = true;
    options.cancel = cancel;
    analysis::Analysis result = analysis::analyzeProgram(options);
    // A cancelled analysis returns null and leaves the previous view in the cache.
    if (result.cancelled) return nullptr;
    auto view = std::make_shared<const ProgramView>(root, std::move(result), snapshot);
    // mutex_ is held only for the store, so latest and all are not blocked while an analysis runs.
    std::lock_guard lock(mutex_);
    views_[root] = view;
    return view;
}

std::shared_ptr<const ProgramView> ProgramCache::latest(const std::string& root) const {
    std::lock_guard lock(mutex_);
    const auto found = views_.find(root);
    return found == views_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<const ProgramView>> ProgramCache::all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<const ProgramView>> views;
    for (const auto& [root, view] : views_) views.push_back(view);
    return views;
}

}  // namespace vortel::lsp
