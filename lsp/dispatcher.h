#pragma once
// One message at a time, in the order they came: the lifecycle, the open
// documents and the requests the features answer.

#include <optional>
#include <string>

#include "lsp/diagnostics.h"
#include "lsp/document_store.h"
#include "lsp/feature_gate.h"
#include "lsp/json_rpc.h"

namespace vortel::lsp {

// What the server calls itself in the initialize result.
struct ServerInfo {
    std::string name = "vortel-lsp";
    std::string version;
};

// The id of a request: a number or a string; nothing for a notification or a
// message that is not a request.
std::optional<Json> requestIdOf(const Json& message);

class Dispatcher {
public:
    Dispatcher(FeatureGate& features, MessageSink& sink, DiagnosticsScheduler& diagnostics, Log& log,
               ServerInfo info);

    // A parsed message; `cancel` is set once the editor cancels this request.
    void handle(const Json& message, const CancelFlag& cancel);
    // A message whose body is not JSON.
    void handleUnparsable(const std::string& problem);
    // A body that is JSON but too deeply nested to be a message.
    void handleInvalid(const std::string& problem);
    // The input ended without "exit".
    void endOfInput();

    // After "exit" or the end of the input; the process ends with exitStatus().
    bool finished() const { return state_ == State::Exited; }
    int exitStatus() const { return shutdownReceived_ ? 0 : 1; }
    const DocumentStore& documents() const { return documents_; }

private:
    enum class State { Uninitialized, Running, ShutDown, Exited };

    void handleRequest(const Json& id, const std::string& method, const Json& params,
                       const CancelFlag& cancel);
    Json answerRequest(const std::string& method, const Json& params, const CancelFlag& cancel);
    Json initialize(const Json& params);
    void handleNotification(const std::string& method, const Json& params);
    void documentNotification(const std::string& method, const Json& params);
    void filesChanged(const Json& params);
    void scheduleCheck();

    void respond(const Json& id, Json result);
    void respondError(const Json& id, int code, const std::string& message);

    FeatureGate& features_;
    MessageSink& sink_;
    DiagnosticsScheduler& diagnostics_;
    Log& log_;
    ServerInfo info_;
    DocumentStore documents_;
    State state_ = State::Uninitialized;
    bool shutdownReceived_ = false;
};

}  // namespace vortel::lsp
