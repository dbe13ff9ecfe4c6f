// At the end of each line, where the last pass put it and what it wrote
// there: "$80001000: 3C088000 35080010".

#include <cstdio>

#include "lsp/features/instruction_forms.h"
#include "lsp/features/line_context.h"
#include "lsp/features/requests.h"

namespace vortel::lsp {

namespace {

// Words shown before the rest is cut to "…".
constexpr std::size_t SHOWN_WORDS = 4;

// The lines a source line became in the last pass: the first fact of the line
// and the expansion lines after it, up to the line's next appearance (an
// include read twice).
std::vector<const analysis::LineFact*> firstAppearance(
    const std::vector<const analysis::LineFact*>& facts) {
    // The first fact is taken whatever it is; each later one must be an expansion line, and the
    // first that is not ends the group. An empty list gives an empty group.
    std::vector<const analysis::LineFact*> group;
    for (const analysis::LineFact* fact : facts) {
        if (!group.empty() && !fact->inExpansion) break;
        group.push_back(fact);
    }
    return group;
}

std::string wordsText(const std::vector<std::uint8_t>& bytes,
                      const std::vector<const analysis::LineFact*>& group) {
    std::vector<std::uint8_t> written;
    for (const analysis::LineFact* fact : group) {
        // Both ends are clamped to the byte image, so a fact reaching past it adds fewer bytes or
        // none.
        const std::size_t first = std::min<std::size_t>(fact->firstByte, bytes.size());
        const std::size_t last = std::min<std::size_t>(first + fact->byteCount, bytes.size());
        written.insert(written.end(), bytes.begin() + static_cast<std::ptrdiff_t>(first),
                       bytes.begin() + static_cast<std::ptrdiff_t>(last));
        // Gathering stops once more than SHOWN_WORDS words are present, which is enough to know
        // the text must be cut.
        if (written.size() > SHOWN_WORDS * 4) break;
    }
    std::string text;
    for (std::size_t at = 0; at < written.size(); at += 4) {
        // Each four bytes print as eight hex digits after a blank: 6 bytes print as " 3C088000
        // 3508", and with 20 bytes the fifth word becomes " …".
        if (at / 4 == SHOWN_WORDS) {
            text.append(" …");
            break;
        }
        text.append(" ");
        for (std::size_t i = at; i < at + 4 && i < written.size(); ++i) {
            // Two hex digits and the terminating NUL fit.
            char digits[4];
            std::snprintf(digits, sizeof digits, "%02X", written[i]);
            text.append(digits);
        }
    }
    return text;
}

std::optional<std::uint32_t> lineNumber(const Json& position, const char* field) {
    if (!position.is_object() || !position.contains(field)) return std::nullopt;
    const Json& at = position[field];
    // Negative or non-integer lines give nullopt; lines beyond 32 bits are clamped to UINT32_MAX.
    if (!at.is_object() || !at.contains("line") || !at["line"].is_number_unsigned())
        return std::nullopt;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(at["line"].get<std::uint64_t>(),
                                                              UINT32_MAX));
}

}  // namespace

Json inlayHints(const DocumentRequest& request) {
    Json hints = Json::array();
    const auto file = documentFile(request);
    // A missing file or range gives an empty array, which LSP reads as no hints.
    if (!file || !request.params.is_object() || !request.params.contains("range")) return hints;
    const auto first = lineNumber(request.params["range"], "start");
    const auto last = lineNumber(request.params["range"], "end");
    if (!first || !last || request.text.lineCount() == 0) return hints;
    // The range end is clamped to the document's last line; a start past it leaves the loop empty.
    const std::uint32_t end = std::min(*last, request.text.lineCount() - 1);
    const std::vector<std::vector<Token>>& tokens = tokenizeText(request.text);
    const auto& facts = request.program->facts();
    for (std::uint32_t line = *first; line <= end; ++line) {
        // Line facts are numbered from one.
        const auto group = firstAppearance(request.program->linesAt(*file, line + 1));
        if (group.empty()) continue;
        const std::string_view text = request.text.line(line);
        const std::string words = wordsText(facts.bytes, group);
        if (words.empty()) {
            // A line that writes nothing still tells where its label points.
            const StatementLayout layout = layoutOf(text, tokens[line]);
            if (!layout.label) continue;
            // An assignment's label names a constant rather than the address, so no hint is shown
            // for it.
            if (layout.word && isAssignmentWord(tokenText(text, tokens[line][*layout.word])))
                continue;
        }
        const analysis::LineFact& head = *group.front();
        // An address the passes did not settle shows as question marks.
        std::string label = head.addressKnown ? hexWord(head.address) : std::string("$????????");
        label.append(":").append(words);
        // With no words the label would end in the colon, which is removed.
        if (words.empty()) label.pop_back();
        // The hint sits at the line's end, measured in UTF-16 units.
        hints.push_back({{"position", {{"line", line}, {"character", utf16Length(text)}}},
                         {"label", label},
                         {"paddingLeft", true}});
    }
    return hints;
}

}  // namespace vortel::lsp
