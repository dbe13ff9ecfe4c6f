#include "preprocessor/include_expansion.h"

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

// By its name first, then beside the program, then beside the file naming it;
// the path that opened the file is a prerequisite of the output. Empty when
// nothing opened.
std::string openSourceFile(const std::string& name, const std::string& namingDirectory,
                           AssemblyState& state, TextReader& reader) {
    for (const std::string& place : searchPaths(name, state.programDirectory, namingDirectory)) {
        std::string path = state.files.locate(place);
        const std::string* unsaved = state.files.unsavedText(path);
        if (unsaved != nullptr ? !reader.openText(*unsaved) : !reader.open(path)) continue;
        state.dependencies.add(path);
        return path;
    }
    return std::string();
}

// The stream names the file as written; the passes learn its path from the
// entry noted with each "#f" line.
void writeFileMarkers(IncludeRun& run, const SourceFile& file, std::uint32_t lineNumber) {
    run.output.writeLine("#f " + file.name);
    run.output.writeLine("#l " + std::to_string(lineNumber));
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
    SourceFile file{name, openSourceFile(name, namingDirectory, run.state, reader), depth, 0, {}};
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
