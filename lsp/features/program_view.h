#pragma once
// One program as the last analysis saw it, ready to be asked: its files by
// path with the text the analysis read, its names, macros and lines by file
// and line. Made once per analysis and then only read, from any thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/program_analysis.h"
#include "lsp/features/source_text.h"
#include "lsp/language_features.h"

namespace vortel::lsp {

struct ProgramFile {
    std::string path;  // absolute; empty when the stream's name leads nowhere
    SourceText text;   // what the analysis read
    bool open = false;  // the editor's text
};

class ProgramView {
public:
    ProgramView(std::string root, analysis::Analysis analysis, const DocumentSnapshot& snapshot);

    const std::string& root() const { return root_; }
    const analysis::ProgramFacts& facts() const { return analysis_.facts; }
    const std::vector<analysis::Finding>& findings() const { return analysis_.findings; }

    // Files by the index the facts use.
    const std::vector<ProgramFile>& files() const { return files_; }
    std::optional<std::uint32_t> fileIndex(const std::string& path) const;
    // The absolute path behind a name as the stream writes it.
    std::optional<std::string> pathOfName(const std::string& name) const;

    const analysis::SymbolFact* symbol(std::string_view name) const;  // any case
    const analysis::MacroFact* macro(std::string_view name) const;    // exact
    // The last-pass lines that came from line `line` (1-based) of file `file`.
    std::vector<const analysis::LineFact*> linesAt(std::uint32_t file, std::uint32_t line) const;

    // Whether the text it read is still what `snapshot` and the disk hold.
    bool isCurrent(const DocumentSnapshot& snapshot) const;

private:
    std::string root_;
    analysis::Analysis analysis_;
    std::vector<ProgramFile> files_;
    std::unordered_map<std::string, std::uint32_t> fileByPath_;
    std::unordered_map<std::string, std::uint32_t> symbolByName_;
    std::unordered_map<std::string, std::uint32_t> macroByName_;
    // Per file, (line, index into facts().lines), sorted.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> linesByFile_;
    // What was read from disk: its size and change time, to tell when it changed.
    struct DiskStamp {
        std::string path;
        std::uintmax_t size = 0;
        std::int64_t changed = 0;
    };
    std::vector<DiskStamp> diskStamps_;
    std::map<std::string, std::string> openTexts_;  // by path
};

// The analyses of the workspace's programs, one per root, newest kept.
// Analyses run one at a time: they share the process's work-folder cleanup.
class ProgramCache {
public:
    explicit ProgramCache(std::string programDirectory)
        : programDirectory_(std::move(programDirectory)) {}

    // A current view of `root`'s program, analysing it again when the
    // snapshot or the disk moved on; nothing when cancelled.
    std::shared_ptr<const ProgramView> get(const std::string& root,
                                           const DocumentSnapshot& snapshot,
                                           const CancelFlag* cancel);
    // The newest view of `root`, current or not.
    std::shared_ptr<const ProgramView> latest(const std::string& root) const;
    // Every view kept, for workspace-wide questions.
    std::vector<std::shared_ptr<const ProgramView>> all() const;
    const std::string& programDirectory() const { return programDirectory_; }

private:
    std::string programDirectory_;
    mutable std::mutex mutex_;     // guards views_
    std::mutex analysisMutex_;     // one analysis at a time
    std::map<std::string, std::shared_ptr<const ProgramView>> views_;
};

}  // namespace vortel::lsp
