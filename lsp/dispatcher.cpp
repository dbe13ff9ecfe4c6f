/*
 * Handles the editor's JSON-RPC messages one at a time: checks each message's shape, tells
 * requests from notifications and moves the server through Uninitialized, Running, ShutDown and
 * Exited. Requests other than initialize and shutdown go through the gate to the features, with a
 * snapshot of the open documents. Document and file notifications update the DocumentStore or the
 * features and then schedule a diagnostics check of the new snapshot. Errors while answering a
 * request become error responses; errors in a notification are only logged, since notifications
 * get no reply.
 */
#include "lsp/dispatcher.h"

#include <exception>
#include <new>
#include <vector>

namespace vortel::lsp {

namespace {

// Only incremental sync (LSP value 2) is ever announced.
enum TextDocumentSyncKind { SYNC_INCREMENTAL = 2 };

const Json& member(const Json& object, const char* name) {
    // One shared null stands for every missing member and every non-object, so callers can test
    // its type without a check of their own; it is static because it is returned by reference.
    static const Json absent;
    if (!object.is_object()) return absent;
    const auto found = object.find(name);
    return found == object.end() ? absent : *found;
}

const std::string& stringMember(const Json& object, const char* name) {
    const Json& value = member(object, name);
    // RequestError is answered as invalid params in a request and logged in a notification.
    if (!value.is_string()) throw RequestError(INVALID_PARAMS, std::string("no string \"") + name + "\"");
    return value.get_ref<const std::string&>();
}

std::int64_t versionMember(const Json& textDocument) {
    const Json& value = member(textDocument, "version");
    // A missing or non-integer version counts as 0.
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

void addPath(std::vector<std::string>& paths, const Json& uri) {
    if (!uri.is_string()) return;
    // A uri that pathFromUri cannot turn into a path is skipped.
    if (auto path = pathFromUri(uri.get<std::string>())) paths.push_back(std::move(*path));
}

// The workspace folders as paths: the folders, else the root uri, else the root path.
std::vector<std::string> workspaceFolders(const Json& params) {
    std::vector<std::string> paths;
    const Json& folders = member(params, "workspaceFolders");
    if (folders.is_array())
        for (const Json& folder : folders) addPath(paths, member(folder, "uri"));
    // rootUri is used only when no folder gave a path, and rootPath only when neither did; an
    // empty rootPath adds nothing.
    if (paths.empty()) addPath(paths, member(params, "rootUri"));
    const Json& rootPath = member(params, "rootPath");
    if (paths.empty() && rootPath.is_string() && !rootPath.get<std::string>().empty())
        paths.push_back(rootPath.get<std::string>());
    return paths;
}

std::string describe(const std::string& problem, const std::string& method) {
    std::string text = problem;
    return text.append(" (").append(method).append(")");
}

}  // namespace

std::optional<Json> requestIdOf(const Json& message) {
    // A message without a method is a response or junk and has no request id.
    if (!message.is_object() || !message.contains("method")) return std::nullopt;
    const auto id = message.find("id");
    if (id == message.end() || !(id->is_string() || id->is_number_integer())) return std::nullopt;
    return *id;
}

Dispatcher::Dispatcher(FeatureGate& features, MessageSink& sink, DiagnosticsScheduler& diagnostics,
                       Log& log, ServerInfo info)
    : features_(features), sink_(sink), diagnostics_(diagnostics), log_(log), info_(std::move(info)) {}

void Dispatcher::respond(const Json& id, Json result) {
    // Built by assignment: an initializer list would copy the whole answer.
    Json response = Json::object();
    response["jsonrpc"] = "2.0";
    response["id"] = id;
    response["result"] = std::move(result);
    sink_.send(response);
}

void Dispatcher::respondError(const Json& id, int code, const std::string& message) {
    sink_.send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Dispatcher::handleUnparsable(const std::string& problem) {
    respondError(nullptr, PARSE_ERROR, problem);
}

void Dispatcher::handleInvalid(const std::string& problem) {
    respondError(nullptr, INVALID_REQUEST, problem);
}

void Dispatcher::handle(const Json& message, const CancelFlag& cancel) {
    // After exit every message is ignored, with no reply.
    if (state_ == State::Exited) return;
    if (!message.is_object()) return handleInvalid("a message is a JSON object");
    const Json& id = member(message, "id");
    const bool validId = id.is_string() || id.is_number_integer();
    // An id that is neither a string nor an integer is answered with a null id.
    const Json& replyId = validId ? id : Json(nullptr);
    // Any jsonrpc value other than the string "2.0", including a missing one, is rejected.
    if (member(message, "jsonrpc") != "2.0") return respondError(replyId, INVALID_REQUEST, "not JSON-RPC 2.0");
    const Json& method = member(message, "method");
    if (method.is_null()) {
        // A response: the server sends no requests, so there is nothing to match it with.
        if (validId && (message.contains("result") || message.contains("error"))) return;
        return respondError(replyId, INVALID_REQUEST, "a message without a method");
    }
    if (!method.is_string()) return respondError(replyId, INVALID_REQUEST, "the method is not a string");
    const Json& params = member(message, "params");
    if (!params.is_null() && !params.is_object() && !params.is_array())
        return respondError(replyId, INVALID_REQUEST, "params are neither an object nor an array");
    // An id that is present but of another type, such as 1.5 or null, is rejected rather than
    // handled as a notification.
    if (message.contains("id") && !validId)
        return respondError(nullptr, INVALID_REQUEST, "the id is neither a string nor an integer");
    if (validId)
        handleRequest(id, method.get<std::string>(), params, cancel);
    else
        handleNotification(method.get<std::string>(), params);
}

void Dispatcher::handleRequest(const Json& id, const std::string& method, const Json& params,
                               const CancelFlag& cancel) {
    // A request already cancelled when it arrives is answered without running it.
    if (cancel) return respondError(id, REQUEST_CANCELLED, "cancelled");
    if (state_ == State::ShutDown) return respondError(id, INVALID_REQUEST, "the server is shut down");
    // Before initialize only initialize itself is accepted.
    if (state_ == State::Uninitialized && method != "initialize")
        return respondError(id, SERVER_NOT_INITIALIZED, "the server is not initialized");
    try {
        Json result = answerRequest(method, params, cancel);
        // Tested again after answering: a result computed while the editor cancelled is replaced
        // by the cancellation error.
        if (cancel) return respondError(id, REQUEST_CANCELLED, "cancelled");
        respond(id, std::move(result));
    } catch (const RequestError& error) {
        respondError(id, error.code, error.what());
    } catch (const Json::exception& error) {
        // Json exceptions come from reading parameters of the wrong type, so they count as invalid
        // params.
        respondError(id, INVALID_PARAMS, error.what());
    } catch (const std::bad_alloc&) {
        respondError(id, INTERNAL_ERROR, "out of memory");
    } catch (const std::exception& error) {
        respondError(id, INTERNAL_ERROR, error.what());
    }
}

Json Dispatcher::answerRequest(const std::string& method, const Json& params, const CancelFlag& cancel) {
    if (method == "initialize") {
        if (state_ != State::Uninitialized) throw RequestError(INVALID_REQUEST, "the server is already initialized");
        return initialize(params);
    }
    if (method == "shutdown") {
        // Diagnostics stop before the reply is sent; stop waits for a running check, so nothing is
        // published after shutdown.
        diagnostics_.stop();
        state_ = State::ShutDown;
        // This alone makes exitStatus 0; an exit or end of input without it gives 1.
        shutdownReceived_ = true;
        return nullptr;
    }
    auto answer = features_.with([&](LanguageFeatures& features) {
        return features.answer(method, params, documents_.snapshot(), cancel);
    });
    // Features return no answer for a method they do not serve.
    if (!answer) throw RequestError(METHOD_NOT_FOUND, "unknown method " + method);
    return std::move(*answer);
}

Json Dispatcher::initialize(const Json& params) {
    const Json& clientCapabilities = member(params, "capabilities");
    Json capabilities = features_.with([&](LanguageFeatures& features) {
        return features.initialize(workspaceFolders(params),
                                   clientCapabilities.is_object() ? clientCapabilities : Json::object());
    });
    // Capabilities from the features that are not an object are replaced, so the keys below can be
    // set.
    if (!capabilities.is_object()) capabilities = Json::object();
    // The core keeps the documents, so it alone says how they are synchronized.
    capabilities["positionEncoding"] = "utf-16";
    // Set after the features answer, overriding whatever sync settings they gave.
    capabilities["textDocumentSync"] = {
        {"openClose", true}, {"change", SYNC_INCREMENTAL}, {"save", {{"includeText", false}}}};
    state_ = State::Running;
    Json serverInfo = {{"name", info_.name}};
    // The version is listed only when one is known.
    if (!info_.version.empty()) serverInfo["version"] = info_.version;
    return {{"capabilities", std::move(capabilities)}, {"serverInfo", std::move(serverInfo)}};
}

void Dispatcher::handleNotification(const std::string& method, const Json& params) {
    if (method == "exit") {
        diagnostics_.stop();
        state_ = State::Exited;
        return;
    }
    // Exit is handled in any state; other notifications count only while Running, and initialized
    // needs no action.
    if (state_ != State::Running || method == "initialized") return;
    try {
        if (method.rfind("textDocument/did", 0) == 0)
            documentNotification(method, params);
        else if (method == "workspace/didChangeWatchedFiles")
            filesChanged(params);
        else if (method.rfind("$/", 0) != 0)
            log_.write("ignored the notification " + method);
    } catch (const std::exception& error) {
        log_.write(describe(error.what(), method));
    }
}

void Dispatcher::documentNotification(const std::string& method, const Json& params) {
    const Json& textDocument = member(params, "textDocument");
    const std::string& uri = stringMember(textDocument, "uri");
    if (method == "textDocument/didOpen") {
        // Opening a document already open replaces its text and version.
        documents_.open(uri, stringMember(textDocument, "text"), versionMember(textDocument));
    } else if (method == "textDocument/didChange") {
        // A change to a document that is not open schedules no check.
        if (!documents_.change(uri, member(params, "contentChanges"), versionMember(textDocument))) {
            log_.write("ignored a change of " + uri + ", which is not open");
            return;
        }
    } else if (method == "textDocument/didClose") {
        documents_.close(uri);
    } else if (method != "textDocument/didSave") {
        log_.write("ignored the notification " + method);
        return;
    }
    scheduleCheck();
}

void Dispatcher::filesChanged(const Json& params) {
    std::vector<std::string> paths;
    const Json& changes = member(params, "changes");
    if (changes.is_array())
        for (const Json& change : changes) addPath(paths, member(change, "uri"));
    // The features learn of the changed files before the check is scheduled.
    features_.with([&](LanguageFeatures& features) { features.filesChanged(paths); });
    scheduleCheck();
}

void Dispatcher::scheduleCheck() {
    diagnostics_.schedule(documents_.snapshot());
}

void Dispatcher::endOfInput() {
    // An exit already handled leaves nothing to stop; otherwise exitStatus stays 1 unless shutdown
    // came first.
    if (state_ == State::Exited) return;
    diagnostics_.stop();
    state_ = State::Exited;
}

}  // namespace vortel::lsp
