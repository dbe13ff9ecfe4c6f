/*
 * Turns the workspace's analysed programs into LSP replies. Each document request and each
 * diagnostics pass follows the same path: the workspace names a document's root under
 * workspaceMutex_, programs_ hands back that root's analysed program (honouring the cancel flag),
 * and the features in requests.h, or the finding conversion here, build the JSON. The lock is held
 * only around workspace calls, never during analysis. diagnose keeps published_ from one call to
 * the next, so a file whose findings have all gone still gets an empty list once.
 */
#include "lsp/features/language_service.h"

#include <algorithm>
#include <filesystem>

#include "lsp/features/requests.h"

namespace vortel::lsp {

namespace {

// LSP DiagnosticSeverity values: 1 is an error, 2 a warning.
constexpr int SEVERITY_ERROR = 1;
constexpr int SEVERITY_WARNING = 2;

// Characters here are UTF-16 code units, as LSP positions count them, and the range never spans
// lines.
Json rangeJson(std::uint32_t line, std::uint32_t startCharacter, std::uint32_t endCharacter) {
    return {{"start", {{"line", line}, {"character", startCharacter}}},
            {"end", {{"line", line}, {"character", endCharacter}}}};
}

// A finding's place in its file: the word at its column, else the whole line.
Json findingRange(const analysis::Finding& finding, const SourceText* text) {
    const std::uint32_t line = finding.line == 0 ? 0 : finding.line - 1;
    // Without the file's text the line is empty, lineEnd is 0 and the range is empty at character
    // 0.
    const std::string_view lineText = text != nullptr ? text->line(line) : std::string_view();
    const std::uint32_t lineEnd = utf16Length(lineText);
    // Column 0 means the finding has no column; a column past the line's bytes also falls back to
    // the whole line.
    if (finding.column == 0 || finding.column > lineText.size()) return rangeJson(line, 0, lineEnd);
    // A fresh quote state: the line is tokenized alone, with nothing carried over from the lines
    // above.
    QuoteState quotes;
    const auto tokens = tokenizeLine(lineText, quotes);
    // Columns are 1-based bytes: column 5 is byte 4, and if a token covers byte 4 up to byte 8 the
    // range is bytes 4 to 8, else it runs to the line's end.
    const auto start = static_cast<std::uint32_t>(finding.column - 1);
    std::uint32_t end = static_cast<std::uint32_t>(lineText.size());
    if (const Token* token = tokenAt(tokens, start)) end = token->end;
    // Byte offsets become UTF-16 characters by measuring the line's prefix up to each of them.
    return rangeJson(line, utf16Length(lineText.substr(0, start)),
                     utf16Length(lineText.substr(0, end)));
}

Json diagnosticJson(const analysis::Finding& finding, const SourceText* text) {
    Json diagnostic{{"range", findingRange(finding, text)},
                    {"severity", finding.severity == analysis::Severity::Error ? SEVERITY_ERROR
                                                                               : SEVERITY_WARNING},
                    {"message", finding.text}};
    // Findings that name a check come from the linter; the check goes in "code" so the editor can
    // show it.
    if (finding.check.empty()) {
        diagnostic["source"] = "vortel";
    } else {
        diagnostic["source"] = "vortel-lint";
        diagnostic["code"] = finding.check;
    }
    return diagnostic;
}

// Normalized so that a path spelled with "." or ".." segments finds the same entry in the snapshot
// and in the program; a uri that is not a file uri throws INVALID_PARAMS.
std::string pathOfDocument(const Json& params) {
    const auto uri = params.value("/textDocument/uri"_json_pointer, std::string());
    auto path = pathFromUri(uri);
    if (!path) throw RequestError(INVALID_PARAMS, "textDocument.uri is not a file uri");
    return std::filesystem::path(*path).lexically_normal().string();
}

// The program's copy of an open document when it is the editor's text, else
// the text read now: a big document costs a copy and a line index otherwise.
const SourceText& documentText(const std::string& path, const ProgramView* program,
                               const DocumentSnapshot& snapshot, std::optional<SourceText>& read) {
    // The program's copy is used only when it holds the file open with exactly the editor's text;
    // otherwise it was analysed from other text and its offsets would not match.
    const auto open = snapshot.documents.find(path);
    if (program != nullptr && open != snapshot.documents.end())
        if (const auto index = program->fileIndex(path)) {
            const ProgramFile& file = program->files()[*index];
            if (file.open && file.text.text() == open->second.text) return file.text;
        }
    // A path neither text can supply throws INVALID_PARAMS.
    auto text = readSource(path, snapshot);
    if (!text) throw RequestError(INVALID_PARAMS, "unknown document " + path);
    // The caller owns `read`, so the returned reference stays valid for as long as that optional
    // lives.
    return read.emplace(std::move(*text));
}

}  // namespace

// Only the folder list needs the lock; the capabilities are constant, and "change": 2 asks for
// incremental document sync.
Json LanguageService::initialize(const std::vector<std::string>& workspaceFolders, const Json&) {
    {
        std::lock_guard lock(workspaceMutex_);
        workspace_.setFolders(workspaceFolders);
    }
    return {
        {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"hoverProvider", true},
        {"inlayHintProvider", true},
        {"completionProvider", {{"triggerCharacters", Json::array({"#", "$", "."})}}},
        {"signatureHelpProvider", {{"triggerCharacters", Json::array({" ", ","})}}},
        {"documentSymbolProvider", true},
        {"workspaceSymbolProvider", true},
        {"semanticTokensProvider",
         {{"legend", semanticTokensLegend()}, {"full", true}, {"range", false}}},
    };
}

std::optional<std::string> LanguageService::rootOf(const std::string& path,
                                                   const DocumentSnapshot& snapshot) {
    std::lock_guard lock(workspaceMutex_);
    return workspace_.rootOf(path, snapshot);
}

std::vector<std::string> LanguageService::rootsOfOpenDocuments(const DocumentSnapshot& snapshot) {
    // A set, so a root shared by several open documents is analysed once per call; documents with
    // an empty path are skipped.
    std::set<std::string> roots;
    for (const auto& [path, document] : snapshot.documents) {
        if (path.empty()) continue;
        if (auto root = rootOf(path, snapshot)) roots.insert(*root);
    }
    return {roots.begin(), roots.end()};
}

std::optional<PublishedDiagnostics> LanguageService::diagnose(const DocumentSnapshot& snapshot,
                                                              const CancelFlag& cancel) {
    std::map<std::string, Json> byPath;
    // An open document's own list is sent even when empty: it clears the last one.
    for (const auto& [path, document] : snapshot.documents)
        if (!path.empty()) byPath[path] = Json::array();
    for (const std::string& root : rootsOfOpenDocuments(snapshot)) {
        // Cancellation or a program that cannot be had drops the whole pass and leaves published_
        // untouched, rather than publishing part of the files.
        if (cancel) return std::nullopt;
        const auto program = programs_.get(root, snapshot, &cancel);
        if (!program) return std::nullopt;
        for (const analysis::Finding& finding : program->findings()) {
            // Findings whose file name the program cannot map are filed under the root's own path.
            const std::string path = program->pathOfName(finding.file).value_or(root);
            const SourceText* text = nullptr;
            if (const auto index = program->fileIndex(path)) text = &program->files()[*index].text;
            Json& list = byPath[path];
            // A path that is not an open document arrives here as null JSON and must become an
            // array before the push.
            if (list.is_null()) list = Json::array();
            list.push_back(diagnosticJson(finding, text));
        }
    }
    PublishedDiagnostics result;
    std::set<std::string> published;
    for (auto& [path, list] : byPath) {
        const std::string uri = uriFromPath(path);
        // Only non-empty lists enter the set that becomes published_ below.
        if (!list.empty()) published.insert(uri);
        result[uri] = std::move(list);
    }
    // Files that had findings and have none now are cleared.
    for (const std::string& uri : published_)
        if (result.count(uri) == 0) result[uri] = Json::array();
    published_ = std::move(published);
    return result;
}

Json LanguageService::answerForDocument(const std::string& method, const Json& params,
                                        const DocumentSnapshot& snapshot,
                                        const CancelFlag& cancel) {
    const std::string path = pathOfDocument(params);
    std::shared_ptr<const ProgramView> program;
    // With no root, the program stays null and the request is answered from the document text
    // alone.
    if (auto root = rootOf(path, snapshot)) program = programs_.get(*root, snapshot, &cancel);
    // Checked after get, since get may come back early once the flag is raised.
    if (cancel) throw RequestError(REQUEST_CANCELLED, "cancelled");
    std::optional<SourceText> read;
    // The request refers into `read`, which lives in this frame until the feature has answered.
    const DocumentRequest request{program.get(), path,
                                  documentText(path, program.get(), snapshot, read), params};
    if (method == "textDocument/definition") return definition(request);
    if (method == "textDocument/references") return references(request);
    if (method == "textDocument/prepareRename") return prepareRename(request);
    if (method == "textDocument/rename") return rename(request);
    if (method == "textDocument/documentSymbol") return documentSymbols(request);
    if (method == "textDocument/hover") return hover(request);
    if (method == "textDocument/inlayHint") return inlayHints(request);
    if (method == "textDocument/completion") return completion(request);
    if (method == "textDocument/signatureHelp") return signatureHelp(request);
    // Any other method reaching here is semanticTokens/full, since answer forwards only
    // DOCUMENT_METHODS.
    return semanticTokens(request);
}

std::optional<Json> LanguageService::answer(const std::string& method, const Json& params,
                                            const DocumentSnapshot& snapshot,
                                            const CancelFlag& cancel) {
    static const std::set<std::string> DOCUMENT_METHODS{
        "textDocument/definition",    "textDocument/references",     "textDocument/prepareRename",
        "textDocument/rename",        "textDocument/documentSymbol", "textDocument/hover",
        "textDocument/inlayHint",     "textDocument/completion",     "textDocument/signatureHelp",
        "textDocument/semanticTokens/full"};
    if (DOCUMENT_METHODS.count(method) != 0)
        return answerForDocument(method, params, snapshot, cancel);
    if (method == "workspace/symbol") {
        // Every program of the workspace, analysed where it was not yet.
        std::vector<std::string> roots;
        {
            std::lock_guard lock(workspaceMutex_);
            // The roots are copied under the lock and the programs fetched outside it, so a long
            // analysis does not hold the workspace.
            roots = workspace_.roots(snapshot);
        }
        std::vector<std::shared_ptr<const ProgramView>> programs;
        for (const std::string& root : roots) {
            if (cancel) throw RequestError(REQUEST_CANCELLED, "cancelled");
            // Unlike diagnose, a program that cannot be had is skipped and the others still
            // answer.
            if (auto program = programs_.get(root, snapshot, &cancel)) programs.push_back(program);
        }
        return workspaceSymbols(programs, params);
    }
    // nullopt tells the caller that this method is not handled here.
    return std::nullopt;
}

// The changed paths are ignored: any change makes the workspace forget all of its files.
void LanguageService::filesChanged(const std::vector<std::string>&) {
    std::lock_guard lock(workspaceMutex_);
    workspace_.forgetFiles();
}

}  // namespace vortel::lsp
