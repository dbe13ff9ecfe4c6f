#pragma once
// The requests the language features answer, each from a program view and
// the document the request is about. Positions in `params` are LSP's (0-based
// lines, UTF-16 columns); answers are LSP JSON, null where nothing is found.

#include <memory>
#include <string>
#include <vector>

#include "lsp/features/program_view.h"
#include "lsp/features/source_text.h"
#include "lsp/language_features.h"

namespace vortel::lsp {

struct DocumentRequest {
    const ProgramView* program = nullptr;  // null: the document belongs to no program
    std::string path;                      // the document's
    const SourceText& text;                // the document's text as the editor has it
    const Json& params;
};

// Navigation (navigation.cpp).
Json definition(const DocumentRequest& request);
Json references(const DocumentRequest& request);
Json prepareRename(const DocumentRequest& request);
Json rename(const DocumentRequest& request);  // throws RequestError when refused
Json documentSymbols(const DocumentRequest& request);
Json workspaceSymbols(const std::vector<std::shared_ptr<const ProgramView>>& programs,
                      const Json& params);

// What a line holds and becomes (hover.cpp, inlay_hints.cpp).
Json hover(const DocumentRequest& request);
Json inlayHints(const DocumentRequest& request);

// Writing (completion.cpp).
Json completion(const DocumentRequest& request);
Json signatureHelp(const DocumentRequest& request);

// Colouring (semantic_tokens.cpp): the legend announced in the capabilities,
// and the tokens of the whole document.
Json semanticTokensLegend();
Json semanticTokens(const DocumentRequest& request);

}  // namespace vortel::lsp
