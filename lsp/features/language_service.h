#pragma once
// The language features of vortel-lsp: the workspace's programs analysed as
// vortel and vortel-lint see them, and every request answered from there.

#include <mutex>
#include <set>
#include <string>

#include "lsp/features/program_view.h"
#include "lsp/features/workspace.h"
#include "lsp/language_features.h"

namespace vortel::lsp {

class LanguageService : public LanguageFeatures {
public:
    // `programDirectory`: where vortel looks beside itself, with its '/'.
    explicit LanguageService(std::string programDirectory) : programs_(std::move(programDirectory)) {}

    Json initialize(const std::vector<std::string>& workspaceFolders,
                    const Json& clientCapabilities) override;
    std::optional<PublishedDiagnostics> diagnose(const DocumentSnapshot& snapshot,
                                                 const CancelFlag& cancel) override;
    std::optional<Json> answer(const std::string& method, const Json& params,
                               const DocumentSnapshot& snapshot,
                               const CancelFlag& cancel) override;
    void filesChanged(const std::vector<std::string>& paths) override;

private:
    std::optional<std::string> rootOf(const std::string& path, const DocumentSnapshot& snapshot);
    std::vector<std::string> rootsOfOpenDocuments(const DocumentSnapshot& snapshot);
    Json answerForDocument(const std::string& method, const Json& params,
                           const DocumentSnapshot& snapshot, const CancelFlag& cancel);

    std::mutex workspaceMutex_;  // the workspace is asked from both threads
    Workspace workspace_;
    ProgramCache programs_;
    std::set<std::string> published_;  // uris whose last diagnostics were not empty
};

}  // namespace vortel::lsp
