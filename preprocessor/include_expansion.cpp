#include "preprocessor/include_expansion.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "preprocessor/comment_removal.h"
#include "preprocessor/source_lines.h"
#include "symbols/symbol_table.h"

namespace vortel {

namespace {

// One open file of the include chain.
struct SourceFile {
    const std::string& name;
    unsigned depth;
    std::uint32_t lineNumber = 0;
    StringState strings;
};

// Next to the source first, then beside the program; the path that opened
// the file is a prerequisite of the output.
std::optional<std::string> openSourceFile(const std::string& name, AssemblyState& state,
                                          TextReader& reader) {
    for (std::string path : {name, state.programDirectory + name}) {
        if (!reader.open(path)) continue;
        state.dependencies.add(path);
        return path;
    }
    return std::nullopt;
}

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

bool openIncludedFile(const std::string& name, IncludeRun& run, TextReader& reader) {
    const auto found = run.included.find(name);
    if (found == run.included.end()) {
        std::optional<std::string> path = openSourceFile(name, run.state, reader);
        if (!path) return false;
        run.included.emplace(name, IncludedFile{std::move(*path), IncludedFile::Source::Disk, {}});
        return true;
    }
    IncludedFile& file = found->second;
    if (file.source == IncludedFile::Source::Disk) tryToHold(file, run);
    if (file.source != IncludedFile::Source::Held)
        return openSourceFile(name, run.state, reader).has_value();
    run.state.dependencies.add(file.path);
    reader.openBytes(file.bytes);
    return true;
}

// In pieces: a tree of includes writes two pairs of these per include.
void writeFileMarkers(TextWriter& output, const std::string& name, std::uint32_t lineNumber) {
    output.write("#f ");
    output.writeLine(name);
    char digits[16] = "#l ";
    const auto end = std::to_chars(digits + 3, digits + sizeof digits, lineNumber).ptr;
    output.writeLine(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

int expandDirective(const IncludeDirective& directive, const SourceFile& file, IncludeRun& run) {
    if (directive.name == file.name || file.depth >= MAX_INCLUDE_DEPTH)
        return reportDiagnostic(run.state.diagnostics, DIAG_SELF_INCLUDE, file.lineNumber,
                                file.name, std::nullopt);
    if (includeFile(directive.name, directive.macrosOnly, file.depth + 1, run) != 0) return 1;
    // Back in this file: the next line is numbered one past the directive.
    writeFileMarkers(run.output, file.name, file.lineNumber);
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

int includeFile(const std::string& name, bool macrosOnly, unsigned depth, IncludeRun& run) {
    TextReader reader;
    if (!openIncludedFile(name, run, reader)) {
        run.state.console() << "\nError opening input file " << name << "\n";
        return 1;
    }
    writeFileMarkers(run.output, name, 0);
    if (macrosOnly) run.output.writeLine("#m");

    SourceFile file{name, depth, 0, {}};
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
