/*
 * Splits source text into lines and lines into tokens, and converts between byte offsets and LSP's
 * UTF-16 columns. SourceText records where each line starts; tokens() tokenizes every line once,
 * carrying a QuoteState from line to line so a string left open continues on the next line. The
 * tokenizer sorts characters into strings, comments, names, numbers and single punctuation
 * characters, skipping blanks and tabs. tokenAt, utf16Length and byteOffsetOfColumn map editor
 * positions onto those byte offsets.
 */
#include "lsp/features/source_text.h"

namespace vortel::lsp {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return isLetter(c) || c == '_' || c == '.' || c == '@'; }
bool isNamePart(char c) { return isNameStart(c) || isDigit(c); }
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns the first index at or after `at` where `part` fails, or the line's size.
std::uint32_t runWhile(std::string_view line, std::uint32_t at, bool (*part)(char)) {
    while (at < line.size() && part(line[at])) ++at;
    return at;
}

// '%' starts a binary number only where a term may start: after an operator,
// a comma, an opening bracket or a blank, never right after a term.
bool termMayStart(const std::vector<Token>& tokens, std::string_view line) {
    if (tokens.empty()) return true;
    const Token& last = tokens.back();
    // A name, number or string just before means '%' is the operator: "x%10" gives name,
    // punctuation, number, while "x,%10" gives a binary number.
    if (last.kind != TokenKind::Punctuation) return false;
    const char c = line[last.start];
    return c != ')';
}

}  // namespace

// Line starts follow each "\n", "\r\n" or lone "\r": "a\r\nb\n" gives starts 0, 3 and 5, the last
// an empty final line.
SourceText::SourceText(std::string text) : text_(std::move(text)) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
        if (text_[i] == '\n' || text_[i] == '\r') lineStarts_.push_back(i + 1);
    }
}

// An index past the last line gives an empty view; line-ending characters are trimmed from the
// end.
std::string_view SourceText::line(std::uint32_t index) const {
    if (index >= lineStarts_.size()) return {};
    const std::size_t start = lineStarts_[index];
    std::size_t end = index + 1 < lineStarts_.size() ? lineStarts_[index + 1] : text_.size();
    while (end > start && (text_[end - 1] == '\n' || text_[end - 1] == '\r')) --end;
    return std::string_view(text_).substr(start, end - start);
}

std::vector<Token> tokenizeLine(std::string_view line, QuoteState& quotes) {
    std::vector<Token> tokens;
    std::uint32_t at = 0;
    const auto size = static_cast<std::uint32_t>(line.size());
    while (at < size) {
        const std::uint32_t start = at;
        const char c = line[at];
        // A double quote inside an apostrophe string becomes the closer, so 'it"s' stays open past
        // its second apostrophe.
        if (quotes.inString || c == '"' || c == '\'') {
            // The preprocessor's rule: a double quote opens a string even inside
            // one opened by an apostrophe.
            if (!quotes.inString) {
                quotes.inString = true;
                quotes.quote = c;
                ++at;
            }
            // A string not closed on this line runs to the line's end and stays open in `quotes`
            // for the next line.
            while (at < size && quotes.inString) {
                const char d = line[at++];
                if (d == quotes.quote) quotes.inString = false;
                else if (d == '"') quotes.quote = '"';
            }
            tokens.push_back({TokenKind::String, start, at});
        } else if (c == ';') {
            tokens.push_back({TokenKind::Comment, start, size});
            break;
        } else if (c == ' ' || c == '\t') {
            ++at;
        } else if (isNameStart(c)) {
            at = runWhile(line, at, isNamePart);
            tokens.push_back({TokenKind::Name, start, at});
        } else if (isDigit(c)) {
            // A number that starts with a digit takes name characters too, so "0x1F" or "10h" is
            // one token.
            at = runWhile(line, at, isNamePart);
            tokens.push_back({TokenKind::Number, start, at});
        } else if (c == '$' && at + 1 < size && isHexDigit(line[at + 1])) {
            at = runWhile(line, at + 1, isHexDigit);
            tokens.push_back({TokenKind::Number, start, at});
        } else if (c == '%' && at + 1 < size && (line[at + 1] == '0' || line[at + 1] == '1') &&
                   termMayStart(tokens, line)) {
            at = runWhile(line, at + 1, [](char d) { return d == '0' || d == '1'; });
            tokens.push_back({TokenKind::Number, start, at});
        } else {
            ++at;
            tokens.push_back({TokenKind::Punctuation, start, at});
        }
    }
    return tokens;
}

const std::vector<std::vector<Token>>& SourceText::tokens() const {
    // call_once: the first caller tokenizes every line, and concurrent callers wait and then share
    // that result.
    std::call_once(tokens_->once, [this] {
        std::vector<std::vector<Token>>& lines = tokens_->lines;
        lines.reserve(lineCount());
        QuoteState quotes;
        for (std::uint32_t i = 0; i < lineCount(); ++i) lines.push_back(tokenizeLine(line(i), quotes));
    });
    return tokens_->lines;
}

const std::vector<std::vector<Token>>& tokenizeText(const SourceText& text) {
    return text.tokens();
}

// Prefers a token that contains the offset; otherwise the last non-punctuation token ending
// exactly there, so a cursor just after a word still finds it; null when neither.
const Token* tokenAt(const std::vector<Token>& tokens, std::uint32_t offset) {
    const Token* ending = nullptr;
    for (const Token& token : tokens) {
        if (token.start <= offset && offset < token.end) return &token;
        if (token.end == offset && token.kind != TokenKind::Punctuation) ending = &token;
    }
    return ending;
}

// Counts lead bytes: each is one UTF-16 unit, and one of 0xF0 or above starts a four-byte sequence
// needing a surrogate pair, so "é" counts 1 and a four-byte character counts 2.
std::uint32_t utf16Length(std::string_view text) {
    std::uint32_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences are surrogate pairs
    }
    return units;
}

// Steps whole characters until `character` units are covered; a column past the end gives the
// line's length, and a column inside a surrogate pair lands after the whole character.
std::uint32_t byteOffsetOfColumn(std::string_view line, std::uint32_t character) {
    std::uint32_t units = 0;
    std::size_t i = 0;
    while (i < line.size() && units < character) {
        const auto byte = static_cast<unsigned char>(line[i]);
        units += byte >= 0xF0 ? 2 : 1;
        ++i;
        while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
    }
    return static_cast<std::uint32_t>(i);
}

// Only ASCII A to Z are lowered; every other byte, including UTF-8, is kept as it is.
std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return folded;
}

}  // namespace vortel::lsp
