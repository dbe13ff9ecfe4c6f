// Answers of the features still being written: nothing found.
#include "lsp/features/requests.h"

namespace vortel::lsp {

Json definition(const DocumentRequest&) { return nullptr; }
Json references(const DocumentRequest&) { return Json::array(); }
Json prepareRename(const DocumentRequest&) { return nullptr; }
Json rename(const DocumentRequest&) { return nullptr; }
Json documentSymbols(const DocumentRequest&) { return Json::array(); }
Json workspaceSymbols(const std::vector<std::shared_ptr<const ProgramView>>&, const Json&) {
    return Json::array();
}

}  // namespace vortel::lsp
