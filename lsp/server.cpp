/*
 * Splits the server across threads. A reader thread turns each frame into an IncomingMessage with
 * parseMessage and applies each "$/cancelRequest" at once through MessageQueue::cancel; every
 * other message goes into the queue. The calling thread pops the messages one at a time and hands
 * them to the Dispatcher until it reports finished. The queue's mutex guards the deque, its byte
 * total, and the id and cancel flag of the message popped last, which is why a cancel can reach
 * both waiting and running requests. The end of input travels as a default IncomingMessage, whose
 * kind is End.
 */
#include "lsp/server.h"

#include <thread>

namespace vortel::lsp {

namespace {

// Deeper than any message of the protocol; bounds the recursion of whoever
// walks the parsed value.
constexpr int MAX_NESTING = 256;
// The queue counts as full once either limit is reached.
constexpr std::size_t MAX_QUEUED_MESSAGES = 1024;
constexpr std::size_t MAX_QUEUED_BYTES = std::size_t{128} << 20;

// Scans the raw bytes before parsing and counts brackets outside strings. Inside a string, a
// backslash skips the byte after it, so an escaped quote does not end the string.
bool nestsTooDeep(const std::string& body) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For example, the 257th open bracket makes depth 257 and rejects the message before
            // Json::parse can recurse that deep.
            if (++depth > MAX_NESTING) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

IncomingMessage parseMessage(const std::string& body) {
    IncomingMessage message;
    // The size is set before any check, so invalid and unparsable messages also count toward the
    // queue's byte limit.
    message.bytes = body.size();
    if (nestsTooDeep(body)) {
        message.kind = IncomingMessage::Kind::Invalid;
        message.problem = "the message nests deeper than " + std::to_string(MAX_NESTING) + " levels";
        return message;
    }
    try {
        message.json = Json::parse(body);
        message.kind = IncomingMessage::Kind::Message;
        // The id is kept so that a later cancel can find this message in the queue or while it
        // runs.
        message.requestId = requestIdOf(message.json);
    } catch (const Json::exception& error) {
        message.kind = IncomingMessage::Kind::Unparsable;
        message.problem = error.what();
    }
    return message;
}

std::optional<Json> cancelledIdOf(const Json& message) {
    // A message that carries an "id" is a request, not a notification, so it is never treated as a
    // cancel here.
    if (!message.is_object() || message.contains("id")) return std::nullopt;
    const auto method = message.find("method");
    if (method == message.end() || *method != "$/cancelRequest") return std::nullopt;
    const auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return std::nullopt;
    const auto id = params->find("id");
    // Ids that are neither strings nor integers give nothing, and the message is then queued like
    // any other.
    if (id == params->end() || !(id->is_string() || id->is_number_integer())) return std::nullopt;
    return *id;
}

bool MessageQueue::full() const {
    // An empty queue never counts as full, so a single message larger than MAX_QUEUED_BYTES is
    // still accepted and the reader cannot wait forever.
    return !messages_.empty() &&
           (messages_.size() >= MAX_QUEUED_MESSAGES || queuedBytes_ >= MAX_QUEUED_BYTES);
}

void MessageQueue::push(IncomingMessage message) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !full(); });
    if (closed_) return;
    queuedBytes_ += message.bytes;
    messages_.push_back(std::move(message));
    changed_.notify_all();
}

IncomingMessage MessageQueue::pop() {
    std::unique_lock lock(mutex_);
    // This is cleared before waiting, so while pop blocks nothing counts as running, and a cancel
    // that arrives then only affects queued messages.
    runningId_.reset();
    runningCancel_.reset();
    changed_.wait(lock, [this] { return !messages_.empty(); });
    IncomingMessage message = std::move(messages_.front());
    messages_.pop_front();
    queuedBytes_ -= message.bytes;
    runningId_ = message.requestId;
    runningCancel_ = message.cancel;
    // Wakes a reader that is waiting in push for room.
    changed_.notify_all();
    return message;
}

void MessageQueue::cancel(const Json& id) {
    std::lock_guard lock(mutex_);
    // Comparing with an empty runningId_ is false. Every queued message with a matching id is
    // flagged, duplicates included.
    if (runningId_ == id) *runningCancel_ = true;
    for (IncomingMessage& message : messages_)
        if (message.requestId == id) *message.cancel = true;
}

void MessageQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

namespace {

void readMessages(FrameReader& reader, MessageQueue& queue, Log& log) {
    for (;;) {
        Frame frame = reader.next();
        if (frame.kind == Frame::Kind::BadHeader) {
            log.write("skipped a message: " + frame.problem);
            continue;
        }
        if (frame.kind == Frame::Kind::End) {
            if (!frame.problem.empty()) log.write(frame.problem);
            // This push is dropped if the queue is already closed.
            queue.push(IncomingMessage{});
            return;
        }
        IncomingMessage message = parseMessage(frame.body);
        if (message.kind == IncomingMessage::Kind::Message) {
            if (auto id = cancelledIdOf(message.json)) {
                queue.cancel(*id);
                continue;
            }
        }
        // Unparsable and invalid messages are queued as well, so the dispatcher can answer them in
        // order.
        queue.push(std::move(message));
    }
}

void dispatch(Dispatcher& dispatcher, const IncomingMessage& message) {
    switch (message.kind) {
    case IncomingMessage::Kind::Message: dispatcher.handle(message.json, *message.cancel); break;
    case IncomingMessage::Kind::Unparsable: dispatcher.handleUnparsable(message.problem); break;
    case IncomingMessage::Kind::Invalid: dispatcher.handleInvalid(message.problem); break;
    case IncomingMessage::Kind::End: dispatcher.endOfInput(); break;
    }
}

}  // namespace

int runServer(int inputFd, int outputFd, LanguageFeatures& features, const ServerOptions& options,
              Log& log) {
    FdByteSource source(inputFd);
    FrameReader reader(source, options.maxMessageBytes);
    FdMessageSink sink(outputFd);
    FeatureGate gate(features);
    BackgroundDiagnostics diagnostics(gate, sink, log, options.debounce);
    Dispatcher dispatcher(gate, sink, diagnostics, log, options.info);
    MessageQueue queue;
    std::thread readerThread([&] { readMessages(reader, queue, log); });
    while (!dispatcher.finished()) dispatch(dispatcher, queue.pop());
    // The reader may be blocked reading input or waiting in push for room. The source is stopped
    // and the queue closed before the join so that it can finish.
    diagnostics.stop();
    source.stop();
    queue.close();
    readerThread.join();
    return dispatcher.exitStatus();
}

}  // namespace vortel::lsp
