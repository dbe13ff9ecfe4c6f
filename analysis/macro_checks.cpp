/*
 * Reports the macro-in-word check as the preprocessor defines and expands macros. onDefinition
 * rebuilds each body with its parameter names in place and warns where a parameter stands inside a
 * string or touches word characters. onInvocation warns where a macro name being expanded sits in
 * such a place in the line being rewritten. The quote scan and the enclosing span are cached for
 * each line and reset by onLineRewrite, so the invocations within a line must come left to right.
 * noteSaid lets each warning through once, and warn adds it only when the check is enabled.
 */
#include "analysis/macro_checks.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vortel::analysis {

namespace {

// Letters, digits and '_' make up a word; any other character ends one.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isQuote(char c) { return c == '"' || c == '\''; }

// The opening quote of the string that `position` lies in, or 0, reading on
// from `from` where `open` was the quote.
char quoteAround(std::string_view text, std::size_t position, std::size_t from = 0, char open = 0) {
    // A quote closes only a string opened by the same kind, so in a "b'c" d the scan at d returns
    // 0.
    for (std::size_t i = from; i < position && i < text.size(); ++i) {
        if (open == 0 && isQuote(text[i]))
            open = text[i];
        else if (open != 0 && text[i] == open)
            open = 0;
    }
    return open;
}

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The string around [start, end), quotes included, or the word around it.
Span enclosing(std::string_view text, std::size_t start, std::size_t end, char quote) {
    // Inside a string the span runs from the opening quote to just past the closing one, or to the
    // end of the text if there is none. Outside a string it widens over word characters: FOO at
    // [1,4) in xFOOy gives [0,5).
    Span span{start, end};
    if (quote != 0) {
        // The search starts one character before start; when start is 0, rfind looks only at the
        // first character.
        span.start = text.rfind(quote, start == 0 ? 0 : start - 1);
        if (span.start == std::string_view::npos) span.start = 0;
        const std::size_t close = text.find(quote, end);
        span.end = close == std::string_view::npos ? text.size() : close + 1;
        return span;
    }
    while (span.start > 0 && isWordChar(text[span.start - 1])) --span.start;
    while (span.end < text.size() && isWordChar(text[span.end])) ++span.end;
    return span;
}

// The body of a macro without parameters as one line of text, if it is one.
std::optional<std::string> plainBody(const MacroDefinition& macro) {
    std::string text;
    for (const BodyPiece& piece : macro.body) {
        // A body holding a parameter or a line break cannot be shown as one line, so the message
        // then names the body instead of previewing it.
        if (piece.kind != BodyPieceKind::Text) return std::nullopt;
        text += piece.text;
    }
    return text;
}

std::string place(char quote) { return quote != 0 ? "string" : "word"; }

}  // namespace

void MacroChecker::warn(std::string_view fileName, std::uint32_t lineNumber, std::string text) {
    if (!checks_[CHECK_MACRO_IN_WORD]) return;
    Finding finding;
    finding.file = std::string(fileName);
    finding.line = lineNumber;
    finding.text = std::move(text);
    finding.check = std::string(CHECK_NAMES[CHECK_MACRO_IN_WORD]);
    findings_.add(std::move(finding));
}

void MacroChecker::onLineRewrite(std::string_view) {
    // A new line is being rewritten, and the quote scan and cached span belong to the old one.
    quotes_ = {};
    span_ = {};
}

bool MacroChecker::noteSaid(const SaidView& said, std::size_t hash) {
    const auto [first, last] = saidByHash_.equal_range(hash);
    for (auto at = first; at != last; ++at) {
        const Said& known = said_[at->second];
        // Two reports are the same only when all six fields match; the hash only narrows the
        // search.
        if (known.line == said.line && known.offset == said.offset && known.macro == said.macro &&
            known.quote == said.quote && known.text == said.text && known.file == said.file)
            return false;
    }
    saidByHash_.emplace(hash, said_.size());
    said_.push_back({std::string(said.file), said.line, said.macro, said.quote, said.offset,
                     std::string(said.text)});
    return true;
}

char MacroChecker::quoteAt(std::string_view line, std::size_t position) {
    // Moving backwards restarts the scan from the start of the line; moving forward scans only the
    // new characters.
    if (position < quotes_.scanned) quotes_ = {};
    quotes_.open = quoteAround(line, position, quotes_.scanned, quotes_.open);
    quotes_.scanned = position;
    return quotes_.open;
}

void MacroChecker::onInvocation(const MacroDefinition& macro, std::string_view line,
                                std::size_t start, std::size_t end, std::uint32_t lineNumber,
                                std::string_view fileName) {
    // When the check is off, the quote cache is not advanced either.
    if (!checks_[CHECK_MACRO_IN_WORD]) return;
    const char quote = quoteAt(line, start);
    const bool wordBefore = start > 0 && isWordChar(line[start - 1]);
    // Only a macro without parameters counts a word character right after its name.
    const bool wordAfter = macro.parameterCount == 0 && end < line.size() && isWordChar(line[end]);
    if (quote == 0 && !wordBefore && !wordAfter) return;
    // The cached span is reused while the invocation lies inside it with the same quote, so a long
    // word is found and hashed once.
    if (!span_.valid || span_.quote != quote || start < span_.start || end > span_.end) {
        const Span span = enclosing(line, start, end, quote);
        span_ = {true, quote, span.start, span.end,
                 std::hash<std::string_view>{}(line.substr(span.start, span.end - span.start))};
    }
    const Span span{span_.start, span_.end};
    const std::string_view before = line.substr(span.start, span.end - span.start);
    const SaidView said{fileName, lineNumber, &macro, quote, start - span.start, before};
    // The span's text hash is combined with the line, the macro's address, the quote and the
    // offset, all of which noteSaid compares; the file is left out of the hash.
    std::size_t hash = span_.textHash;
    for (const std::size_t part : {std::size_t{lineNumber}, std::hash<const void*>{}(&macro),
                                   std::size_t(quote), said.offset})
        hash = hash * 0x100000001B3ull ^ part;
    if (!noteSaid(said, hash)) return;
    std::string after = "the macro's body";
    // The preview splices the body in place of the name within the span: macro X with body 12
    // inside the word aXb reads 'a12b'.
    if (auto body = plainBody(macro); body && macro.parameterCount == 0)
        after.assign(1, '\'')
            .append(line.substr(span.start, start - span.start))
            .append(*body)
            .append(line.substr(end, span.end - end))
            .push_back('\'');
    std::string text = "macro '";
    text.append(macro.name).append("' is replaced inside the ").append(place(quote)).append(" '");
    text.append(before).append("', which becomes ").append(after);
    text.append("; rename the macro to a name that no ").append(place(quote)).append(" of the program holds");
    warn(fileName, lineNumber, std::move(text));
}

void MacroChecker::onDefinition(const DefinitionHeader& header, const MacroDefinition& macro,
                                std::string_view, std::uint32_t lineNumber,
                                std::string_view fileName) {
    if (!checks_[CHECK_MACRO_IN_WORD]) return;
    // The body as written, with where each parameter stands in it.
    std::string written;
    struct Use {
        std::size_t parameter, start, end;
    };
    std::vector<Use> uses;
    for (const BodyPiece& piece : macro.body) {
        if (piece.kind == BodyPieceKind::Text) {
            written += piece.text;
        } else if (piece.kind == BodyPieceKind::LineBreak) {
            written += '\n';
        } else {
            // Parameter pieces are numbered from 1, so subtracting 1 gives the index into the
            // header's names.
            const std::string& name = header.parameters[piece.parameter - 1];
            uses.push_back({piece.parameter - 1u, written.size(), written.size() + name.size()});
            written += name;
        }
    }
    std::vector<std::string> reported;
    for (const Use& use : uses) {
        const char quote = quoteAround(written, use.start);
        const bool inWord = (use.start > 0 && isWordChar(written[use.start - 1])) ||
                            (use.end < written.size() && isWordChar(written[use.end]));
        if (quote == 0 && !inWord) continue;
        const Span span = enclosing(written, use.start, use.end, quote);
        const std::string before = written.substr(span.start, span.end - span.start);
        const std::string& name = header.parameters[use.parameter];
        // The key joins the name and the enclosing text, so a parameter used twice in the same
        // word or string is reported once.
        if (std::find(reported.begin(), reported.end(), name + '\n' + before) != reported.end())
            continue;
        reported.push_back(name + '\n' + before);
        // The message shows the span with the parameter marked: parameter n inside the word lbl_n
        // gives 'lbl_<n>'.
        const std::string after = written.substr(span.start, use.start - span.start) + "<" +
                                  name + ">" + written.substr(use.end, span.end - use.end);
        warn(fileName, lineNumber,
             "parameter '" + name + "' of macro '" + macro.name + "' is replaced inside the " +
                 place(quote) + " '" + before + "', which becomes '" + after +
                 "' with <" + name + "> the argument; rename the parameter");
    }
}

}  // namespace vortel::analysis
