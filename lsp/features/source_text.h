#pragma once
// A source file's text as the features read it: its lines, and each line cut
// into the words, numbers, strings and comments that an editor points at.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vortel::lsp {

enum class TokenKind : std::uint8_t { Name, Number, String, Comment, Punctuation };

struct Token {
    TokenKind kind = TokenKind::Punctuation;
    std::uint32_t start = 0;  // byte offsets into the line
    std::uint32_t end = 0;
};

// A quote left open at the end of a line stays open on the next one, as the
// preprocessor reads comments: the state carries from line to line.
struct QuoteState {
    bool inString = false;
    char quote = '\0';
};

class SourceText {
public:
    SourceText() = default;
    explicit SourceText(std::string text);

    const std::string& text() const { return text_; }
    std::uint32_t lineCount() const { return static_cast<std::uint32_t>(lineStarts_.size()); }
    // Line `index` (0-based) without its line end; empty past the last line.
    std::string_view line(std::uint32_t index) const;
    // The tokens of every line, the quote state carried along; cut once, on
    // first use, as a program's text serves many requests.
    const std::vector<std::vector<Token>>& tokens() const;

private:
    struct TokenCache {
        std::once_flag once;
        std::vector<std::vector<Token>> lines;
    };

    std::string text_;
    std::vector<std::size_t> lineStarts_;
    // Shared by copies, which hold the same text.
    std::shared_ptr<TokenCache> tokens_ = std::make_shared<TokenCache>();
};

// The tokens of one line. A name starts with a letter, '_', '.' or '@' and
// goes on with those and digits; a number starts with a digit or '$'
// (hexadecimal), or is '%' with binary digits where a term starts.
std::vector<Token> tokenizeLine(std::string_view line, QuoteState& quotes);

// The tokens of every line of a text (SourceText::tokens).
const std::vector<std::vector<Token>>& tokenizeText(const SourceText& text);

// The token of `tokens` that holds byte `offset`, or that ends there.
const Token* tokenAt(const std::vector<Token>& tokens, std::uint32_t offset);

// UTF-16 code units in `text` (LSP counts columns so).
std::uint32_t utf16Length(std::string_view text);
// The byte offset in `line` of the UTF-16 column `character` (clamped).
std::uint32_t byteOffsetOfColumn(std::string_view line, std::uint32_t character);

// ASCII letters folded to lower case, as the symbol table compares names.
std::string foldedName(std::string_view name);

}  // namespace vortel::lsp
