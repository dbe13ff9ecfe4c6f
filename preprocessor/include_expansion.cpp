#include "preprocessor/include_expansion.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/program_directory.h"
#include "preprocessor/comment_removal.h"
#include "preprocessor/source_lines.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// One open file of the include chain.
struct SourceFile {
    const std::string& name;  // as written, for markers and messages
    std::string path;         // as opened; its directory is searched for what it names
    unsigned depth;
    std::uint32_t lineNumber = 0;
    StringState strings;
};

// The second time a file is included its bytes are read once and kept, if
// they fit the limits; a file that has grown past them since, or the stream
// that is being written, is read from the disk every time.
void tryToHold(IncludedFile& file, IncludeRun& run) {
    file.source = IncludedFile::Source::DiskAlways;
    if (run.streamFile && fileIdentity(file.path) == run.streamFile) return;
    const std::size_t room = run.heldBudget - run.heldBytes;
    if (readWholeFile(file.path, std::min(run.heldLimit, room), file.bytes) !=
        WholeFileRead::Read)
        return;
    file.source = IncludedFile::Source::Held;
    run.heldBytes += file.bytes.size();
}

// By its name first, then beside the program, then beside the file naming it;
// the path that opened the file is a prerequisite of the output. A name
// leads to different files from different directories, so what is held is
// kept by the path. Empty when nothing opened.
std::string openIncludedFile(const std::string& name, const std::string& namingDirectory,
                             IncludeRun& run, TextReader& reader) {
    AssemblyState& state = run.state;
    for (const std::string& place : searchPaths(name, state.programDirectory, namingDirectory)) {
        std::string path = state.files.locate(place);
        const auto found = run.included.find(path);
        if (found != run.included.end()) {
            IncludedFile& file = found->second;
            if (file.source == IncludedFile::Source::Disk) tryToHold(file, run);
            if (file.source == IncludedFile::Source::Held) {
                reader.openBytes(file.bytes);
                state.dependencies.add(path);
                return path;
            }
        }
        // The editor's unsaved text stands for the file; it is never held.
        if (const std::string* unsaved = state.files.unsavedText(path)) {
            reader.openBytes(*unsaved);
            state.dependencies.add(path);
            return path;
        }
        if (!reader.open(path)) continue;
        state.dependencies.add(path);
        if (found == run.included.end())
            run.included.emplace(path, IncludedFile{path, IncludedFile::Source::Disk, {}});
        return path;
    }
    return std::string();
}

// The stream names the file as written; the passes learn its path from the
// entry noted with each "#f" line. In pieces: a tree of includes writes two
// pairs of these per include.
void writeFileMarkers(IncludeRun& run, const SourceFile& file, std::uint32_t lineNumber) {
    run.output.write("#f ");
    run.output.writeLine(file.name);
    char digits[16] = "#l ";
    const auto end = std::to_chars(digits + 3, digits + sizeof digits, lineNumber).ptr;
    run.output.writeLine(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    run.state.openedFiles.add(file.name, file.path);
}

int expandDirective(const IncludeDirective& directive, const SourceFile& file, IncludeRun& run) {
    if (directive.name == file.name || file.depth >= MAX_INCLUDE_DEPTH)
        return reportDiagnostic(run.state.diagnostics, DIAG_SELF_INCLUDE, file.lineNumber,
                                file.name, std::nullopt);
    if (includeFile(directive.name, directoryOf(file.path), directive.macrosOnly, file.depth + 1,
                    run) != 0)
        return 1;
    // Back in this file: the next line is numbered one past the directive.
    writeFileMarkers(run, file, file.lineNumber);
    return 0;
}

int handleSourceLine(std::string& line, SourceFile& file, IncludeRun& run) {
    Diagnostics& diagnostics = run.state.diagnostics;
    if (line.size() > SOURCE_LINE_LIMIT)
        return reportDiagnostic(diagnostics, DIAG_LINE_TOO_LONG, file.lineNumber, file.name,
                                std::nullopt);
    removeComment(line, file.strings);
    if (auto directive = parseIncludeDirective(line)) return expandDirective(*directive, file, run);
    if (isDefinitionLine(line)) {
        ++run.definitionCount;
    } else if (charAt(line, 0) == '#') {
        return reportDiagnostic(diagnostics, DIAG_ILLEGAL_DIRECTIVE, file.lineNumber, file.name,
                                line);
    }
    run.output.writeLine(line);
    return 0;
}

}  // namespace

int includeFile(const std::string& name, const std::string& namingDirectory, bool macrosOnly,
                unsigned depth, IncludeRun& run) {
    TextReader reader;
    SourceFile file{name, openIncludedFile(name, namingDirectory, run, reader), depth, 0, {}};
    if (file.path.empty()) {
        run.state.console() << "\nError opening input file " << name << "\n";
        return 1;
    }
    writeFileMarkers(run, file, 0);
    if (macrosOnly) run.output.writeLine("#m");

    std::string line;
    while (!reader.atEnd()) {
        ++file.lineNumber;
        ++run.lineTotal;
        // The read that meets the end yields an empty line, handled like any other.
        reader.readLine(line, LINE_READ_LIMIT);
        if (reader.failed()) {
            run.state.console() << "\nError reading input file " << name << "\n";
            return 1;
        }
        if (const int result = handleSourceLine(line, file, run); result != 0) return result;
    }
    return 0;
}

}  // namespace vortel
