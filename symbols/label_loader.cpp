/*
 * Reads the preprocessed stream twice: countLabelLines counts the lines that start a label so the
 * table can be sized, and loadLabels appends one symbol per such line unless the name is already
 * there. Both use startsLabel and the 255-character read limit, so the count is an upper bound on
 * the labels appended. While loading, "#" marker lines go through LineCounter and applyMarker, so
 * each diagnostic names the right file and line.
 */
#include "symbols/label_loader.h"

#include "platform/text_file.h"
#include "symbols/stream_markers.h"

namespace vortel {

namespace {
// Label readers take 255 characters at a time; the rest of a longer line is
// read as a line of its own.
constexpr std::size_t LABEL_READ_LIMIT = 255;

// Comment lines (';') and marker lines ('#') are rejected before the symbol-character test.
bool startsLabel(std::string_view line) {
    const char first = charAt(line, 0);
    return first != ';' && first != '#' && isSymbolChar(first);
}
}  // namespace

std::optional<std::uint32_t> countLabelLines(const std::string& streamName) {
    TextReader reader;
    if (!reader.open(streamName)) return std::nullopt;
    std::uint32_t count = 0;
    std::string scratch;
    while (!reader.atEnd()) {
        if (startsLabel(reader.readLineView(scratch, LABEL_READ_LIMIT))) ++count;
    }
    return count;
}

LoadResult loadLabels(const std::string& streamName, SymbolTable& symbols,
                      Diagnostics& diagnostics, bool reportEvery) {
    TextReader reader;
    if (!reader.open(streamName)) return LoadResult::CannotOpen;
    LineCounter counter;
    std::string fileName = streamName;
    std::string scratch;
    bool failed = false;
    while (!reader.atEnd()) {
        const std::string_view line = reader.readLineView(scratch, LABEL_READ_LIMIT);
        // beforeLine runs first so that counter.lineNumber, used by the reports below, belongs to
        // this line.
        counter.beforeLine();
        if (charAt(line, 0) == '#') {
            const MarkerKind marker = classifyMarker(line);
            // Only the marker kinds that isFinalStreamMarker accepts may remain in the stream; any
            // other counts as an illegal directive.
            if (!isFinalStreamMarker(marker)) {
                reportDiagnostic(diagnostics, DIAG_ILLEGAL_DIRECTIVE, counter.lineNumber, fileName,
                                 line);
                // Without reportEvery the first diagnostic ends the load; with it the line is
                // skipped and scanning goes on.
                if (!reportEvery) return LoadResult::Failed;
                failed = true;
                continue;
            }
            // The counter and fileName change here, so later diagnostics name the file the marker
            // switched to.
            applyMarker(marker, line, counter, fileName);
            continue;
        }
        if (!startsLabel(line)) continue;
        const std::string name = foldedNameAt(line, 0);
        // The table already holds the built-ins, so a label clashing with a built-in or with an
        // earlier label is reported the same way.
        if (symbols.findExact(name)) {
            reportDiagnostic(diagnostics, DIAG_SYMBOL_ALREADY_DEFINED, counter.lineNumber,
                             fileName, line);
            if (!reportEvery) return LoadResult::Failed;
            failed = true;
            continue;
        }
        symbols.appendLabel(name);
    }
    return failed ? LoadResult::Failed : LoadResult::Loaded;
}

}  // namespace vortel
