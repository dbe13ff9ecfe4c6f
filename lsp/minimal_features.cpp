// Placeholder features until the language side exists: documents are kept in
// sync and every open document has no diagnostics; no request is a feature.

#include "lsp/make_features.h"

namespace vortel::lsp {

namespace {

class MinimalFeatures : public LanguageFeatures {
public:
    Json initialize(const std::vector<std::string>&, const Json&) override {
        return {{"textDocumentSync", {{"openClose", true}, {"change", 2}}}};
    }

    std::optional<PublishedDiagnostics> diagnose(const DocumentSnapshot& snapshot,
                                                 const CancelFlag& cancel) override {
        PublishedDiagnostics result;
        for (const auto& [path, document] : snapshot.documents) {
            if (cancel) return std::nullopt;
            result[document.uri] = Json::array();
        }
        return result;
    }

    std::optional<Json> answer(const std::string&, const Json&, const DocumentSnapshot&,
                               const CancelFlag&) override {
        return std::nullopt;
    }

    void filesChanged(const std::vector<std::string>&) override {}
};

}  // namespace

std::unique_ptr<LanguageFeatures> makeLanguageFeatures(const std::string&) {
    return std::make_unique<MinimalFeatures>();
}

}  // namespace vortel::lsp
