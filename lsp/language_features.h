#pragma once
// What the protocol core asks of the language: the core owns the connection,
// the lifecycle, the open documents and the scheduling; the features answer
// from what the assembler learned. Every call with a snapshot may run on a
// worker thread, one call at a time.

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vortel::lsp {

using Json = nlohmann::json;

// JSON-RPC and LSP error codes a feature may answer with.
enum ErrorCode : int {
    PARSE_ERROR = -32700,
    INVALID_REQUEST = -32600,
    METHOD_NOT_FOUND = -32601,
    INVALID_PARAMS = -32602,
    INTERNAL_ERROR = -32603,
    SERVER_NOT_INITIALIZED = -32002,
    REQUEST_FAILED = -32803,
    REQUEST_CANCELLED = -32800,
    CONTENT_MODIFIED = -32801,
};

// Thrown by a feature to answer a request with an error.
struct RequestError : std::runtime_error {
    RequestError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

// An open document as the editor last sent it.
struct OpenDocument {
    std::string uri;
    std::string path;  // the file the uri names ("file:" uris only)
    std::string text;
    std::int64_t version = 0;
};

// The open documents at one moment, by path; the features read files that are
// not open from disk.
struct DocumentSnapshot {
    std::map<std::string, OpenDocument> documents;
    std::uint64_t generation = 0;  // grows with every change the core applies
};

// Set by the core when the work is no longer wanted: a newer edit, a
// $/cancelRequest, shutdown. Long work polls it and gives up early.
using CancelFlag = std::atomic<bool>;

// Diagnostics to publish: for each file uri, the full list (an empty list
// clears what was published before).
using PublishedDiagnostics = std::map<std::string, Json>;

class LanguageFeatures {
public:
    virtual ~LanguageFeatures() = default;

    // From the initialize request: the workspace folders as paths (the root
    // path when the client sends no folders) and the client's capabilities.
    // Returns the server capabilities to announce.
    virtual Json initialize(const std::vector<std::string>& workspaceFolders,
                            const Json& clientCapabilities) = 0;

    // Checks everything that `snapshot` touches; called after the core's
    // debounce, on a worker thread. Returns nothing when cancelled.
    virtual std::optional<PublishedDiagnostics> diagnose(const DocumentSnapshot& snapshot,
                                                         const CancelFlag& cancel) = 0;

    // Answers one request ("textDocument/hover", ...); nothing when the method
    // is not a feature (the core answers "method not found"). Throws
    // RequestError for a request it refuses.
    virtual std::optional<Json> answer(const std::string& method, const Json& params,
                                       const DocumentSnapshot& snapshot,
                                       const CancelFlag& cancel) = 0;

    // A file on disk changed or was created or deleted (workspace/didChangeWatchedFiles).
    virtual void filesChanged(const std::vector<std::string>& paths) = 0;
};

// "file:///a%20b/c.asm" <-> "/a b/c.asm"; nothing for other schemes or malformed escapes.
std::optional<std::string> pathFromUri(const std::string& uri);
std::string uriFromPath(const std::string& path);

}  // namespace vortel::lsp
