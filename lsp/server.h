#pragma once
// The whole server on a pair of file descriptors: a thread reads the messages
// into a queue (so that "$/cancelRequest" reaches requests that wait or run),
// the calling thread answers them in order, a third checks the documents.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lsp/dispatcher.h"
#include "lsp/json_rpc.h"
#include "lsp/language_features.h"

namespace vortel::lsp {

struct ServerOptions {
    std::chrono::milliseconds debounce{50};
    std::size_t maxMessageBytes = DEFAULT_MAX_MESSAGE_BYTES;
    ServerInfo info;
};

// One framed message as the reader passes it on.
struct IncomingMessage {
    enum class Kind { Message, Unparsable, Invalid, End };
    Kind kind = Kind::End;
    Json json;
    std::string problem;
    std::optional<Json> requestId;
    std::shared_ptr<CancelFlag> cancel = std::make_shared<CancelFlag>(false);
    std::size_t bytes = 0;
};

// The body parsed; too deep a nesting or bad JSON is said in `kind`.
IncomingMessage parseMessage(const std::string& body);

// "$/cancelRequest"'s id, when `message` is one.
std::optional<Json> cancelledIdOf(const Json& message);

// Messages between the reader and the dispatcher. The reader waits while it
// is full, so a flood of messages holds a bounded amount of memory.
class MessageQueue {
public:
    void push(IncomingMessage message);
    // Blocks until a message comes; it counts as running until the next pop.
    IncomingMessage pop();
    // Sets the cancel flag of the request with `id`, queued or running.
    void cancel(const Json& id);
    // Wakes a reader waiting for room; pushes are dropped from now on.
    void close();

private:
    bool full() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<IncomingMessage> messages_;
    std::size_t queuedBytes_ = 0;
    std::optional<Json> runningId_;
    std::shared_ptr<CancelFlag> runningCancel_;
    bool closed_ = false;
};

// Runs until "exit" or the end of the input; returns the exit status.
int runServer(int inputFd, int outputFd, LanguageFeatures& features, const ServerOptions& options,
              Log& log);

}  // namespace vortel::lsp
