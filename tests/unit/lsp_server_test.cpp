/*
 * Runs the LSP server end to end over OS pipes, the way an editor would talk to it. RunningServer
 * starts runServer on its own thread, writes framed JSON into the input pipe and reads framed
 * replies back from the output pipe with FrameReader. FakeFeatures supplies the test methods and
 * the document checks, and it records what happened under its mutex. The tests cover cancelling
 * queued and running requests, edits that supersede or are debounced into one check, the exit
 * status after shutdown or exit, and recovery from bad frames.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "lsp/server.h"
#include "lsp_fake_features.h"

namespace vortel::lsp {
namespace {

using testing::FakeFeatures;

// ends[0] is the read end and ends[1] the write end, and both stay -1 if pipe2 fails. Pipe never
// closes them, because RunningServer's destructor does.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    int ends[2] = {-1, -1};
};

// runServer on two pipes, on a thread of its own, spoken to as an editor would.
class RunningServer {
public:
    // The thread reads the members input_, output_, features and log_. status_ is set in the body,
    // so all of them are already built when the thread starts.
    explicit RunningServer(std::chrono::milliseconds debounce = std::chrono::milliseconds(0)) {
        ServerOptions options;
        options.debounce = debounce;
        status_ = std::async(std::launch::async, [this, options] {
            const int status = runServer(input_[0], output_[1], features, options, log_);
            ::close(output_[1]);
            return status;
        });
    }

    // Ending the server's input makes runServer return. The thread is waited for before the read
    // ends it uses are closed.
    ~RunningServer() {
        closeInput();
        if (status_.valid()) status_.wait();
        ::close(input_[0]);
        ::close(output_[0]);
    }

    void send(const Json& message) { sendRaw(frameMessage(message.dump())); }

    void sendRaw(const std::string& bytes) {
        // A short write fails the test and returns from send.
        ASSERT_EQ(::write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Setting -1 makes a second call, and the destructor's call, do nothing.
    void closeInput() {
        if (input_[1] >= 0) ::close(input_[1]);
        input_[1] = -1;
    }

    // The next message from the server; null once its output ended.
    Json receive() {
        // Any frame that is not a message, such as the end of output, yields null.
        const Frame frame = reader_.next();
        return frame.kind == Frame::Kind::Message ? Json::parse(frame.body) : Json(nullptr);
    }

    // The next answer or publication, skipping nothing.
    Json receiveAnswer(const Json& id) {
        // Reads exactly one message, so an unexpected notification or reply fails the id check
        // instead of being skipped.
        const Json message = receive();
        EXPECT_EQ(message["id"], id) << message.dump();
        return message;
    }

    // Returns -1 if the server has not finished within 20 seconds. get() consumes the future's
    // value.
    int exitStatus() {
        if (status_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return -1;
        return status_.get();
    }

    // Sends request id 0 and waits for its result before sending the initialized notification.
    void initialize() {
        send(request(0, "initialize", {{"capabilities", Json::object()}}));
        ASSERT_TRUE(receive().contains("result"));
        send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    }

    static Json request(const Json& id, const std::string& method, Json params = Json::object()) {
        return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
    }

    static Json cancel(const Json& id) {
        return {{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", id}}}};
    }

    FakeFeatures features;

private:
    Pipe inputPipe_;
    Pipe outputPipe_;
    // Declared after the pipes, so these point into arrays that are already built.
    int* input_ = inputPipe_.ends;
    int* output_ = outputPipe_.ends;
    Log log_{-1};
    std::future<int> status_;
    // Declared after output_, so the source reads the built read end, and reader_ after source_
    // for the same reason.
    FdByteSource source_{output_[0]};
    FrameReader reader_{source_};
};

Json document(const std::string& uri, const std::string& text, int version) {
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params", {{"textDocument", {{"uri", uri}, {"languageId", "vortel"}, {"version", version}, {"text", text}}}}}};
}

// A content change without a range replaces the whole document.
Json fullChange(const std::string& uri, const std::string& text, int version) {
    return {{"jsonrpc", "2.0"},
            {"method", "textDocument/didChange"},
            {"params", {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}}}};
}

// Request 1 occupies the server, so 2 and 3 can only queue. Cancelling 99 must produce no message,
// or receiveAnswer(1) would read it and fail on the id.
TEST(Server, CancellingReachesQueuedAndRunningRequests) {
    RunningServer server;
    server.initialize();
    // Request 1 runs until it is cancelled; 2 and 3 wait behind it. 3 is
    // cancelled while it waits, 1 afterwards, so the order is fixed.
    server.send(RunningServer::request(1, "test/wait"));
    server.send(RunningServer::request(2, "test/echo", {{"n", 2}}));
    server.send(RunningServer::request(3, "test/echo", {{"n", 3}}));
    server.send(RunningServer::cancel(3));
    server.send(RunningServer::cancel(1));
    server.send(RunningServer::cancel(99));  // unknown: nothing happens
    EXPECT_EQ(server.receiveAnswer(1)["error"]["code"], REQUEST_CANCELLED);
    EXPECT_EQ(server.receiveAnswer(2)["result"], (Json{{"n", 2}}));
    EXPECT_EQ(server.receiveAnswer(3)["error"]["code"], REQUEST_CANCELLED);
    server.send(RunningServer::request(4, "shutdown"));
    EXPECT_TRUE(server.receiveAnswer(4)["result"].is_null());
    // Shutdown came before exit, so the status is 0, and the closed output then reads as null.
    server.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    EXPECT_EQ(server.exitStatus(), 0);
    EXPECT_TRUE(server.receive().is_null());
}

// Waiting until the first check has started makes the edit cancel a running check rather than a
// queued one. The first publication already carries version 2, so the cancelled check published
// nothing.
TEST(Server, ANewerEditCancelsTheRunningCheck) {
    RunningServer server;
    server.initialize();
    server.send(document("file:///w/a.asm", "slow", 1));
    ASSERT_TRUE(server.features.waitUntil([&] { return server.features.checked.size() == 1; }));
    server.send(fullChange("file:///w/a.asm", "fast", 2));
    const Json published = server.receive();
    EXPECT_EQ(published["method"], "textDocument/publishDiagnostics");
    EXPECT_EQ(published["params"]["version"], 2);
    EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "fast");
    // The server thread updates these counters, so they are read under the fake's mutex.
    std::lock_guard lock(server.features.mutex);
    EXPECT_EQ(server.features.cancelledChecks, 1);
}

// The open and four full changes arrive well within 300 ms, so only the last text, "v5", is
// checked.
TEST(Server, EditsWithinTheDebounceAreCheckedOnce) {
    RunningServer server(std::chrono::milliseconds(300));
    server.initialize();
    server.send(document("file:///w/a.asm", "v1", 1));
    for (int version = 2; version <= 5; ++version) {
        // Appended: GCC 12 misreads "literal" + std::string at -O3 (-Wrestrict).
        std::string text = "v";
        text += std::to_string(version);
        server.send(fullChange("file:///w/a.asm", text, version));
    }
    const Json published = server.receive();
    EXPECT_EQ(published["params"]["version"], 5);
    EXPECT_EQ(published["params"]["diagnostics"][0]["message"], "v5");
    std::lock_guard lock(server.features.mutex);
    EXPECT_EQ(server.features.checked.size(), 1u);
}

// The shutdown answer must come within 10 seconds while the "slow" check is running, so shutdown
// has to stop it. Closing the input without sending exit still gives 0, because shutdown came
// first.
TEST(Server, ShutdownStopsARunningCheck) {
    RunningServer server(std::chrono::milliseconds(0));
    server.initialize();
    server.send(document("file:///w/a.asm", "slow", 1));
    ASSERT_TRUE(server.features.waitUntil([&] { return server.features.checked.size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    server.send(RunningServer::request(1, "shutdown"));
    EXPECT_TRUE(server.receiveAnswer(1)["result"].is_null());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    server.closeInput();
    EXPECT_EQ(server.exitStatus(), 0);
}

struct EndCase {
    const char* label;
    std::string input;
    int status;
};

// Status 0 only when a shutdown request came before the input ended or exit arrived. The third
// case announces 50 body bytes and sends 1 before the end.
TEST(Server, ExitStatusSaysWhetherShutdownCameFirst) {
    const std::string shutdown = frameMessage(RunningServer::request(1, "shutdown").dump());
    const std::string exit = frameMessage(R"({"jsonrpc":"2.0","method":"exit"})");
    const EndCase cases[] = {
        {"exit without shutdown", exit, 1},
        {"end of input", "", 1},
        {"end inside a message", "Content-Length: 50\r\n\r\n{", 1},
        {"shutdown then end of input", shutdown, 0},
        {"shutdown then exit", shutdown + exit, 0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.label);
        RunningServer server;
        server.initialize();
        server.sendRaw(c.input);
        server.closeInput();
        EXPECT_EQ(server.exitStatus(), c.status);
    }
}

// Without initialize and with the input still open, exit alone ends runServer, and the status is 1
// because no shutdown came first.
TEST(Server, ExitEndsTheServerWhileTheEditorKeepsItsEndOpen) {
    RunningServer server;
    server.send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    EXPECT_EQ(server.exitStatus(), 1);
}

// A bad frame or bad JSON is answered or dropped, and the server still answers the well-formed
// request that follows.
TEST(Server, BadFramesAndBadJsonLeaveTheServerAnswering) {
    RunningServer server;
    server.initialize();
    // The body is exactly 12 bytes but not valid JSON, so the error has a null id because no id
    // could be read.
    server.sendRaw("Content-Length: 12\r\n\r\n{\"jsonrpc\":}");
    const Json parseError = server.receive();
    EXPECT_TRUE(parseError["id"].is_null());
    EXPECT_EQ(parseError["error"]["code"], PARSE_ERROR);
    // The junk header and the "[1]" frame together must yield exactly one reply, an
    // INVALID_REQUEST, since the next message read has to be request 5's answer.
    server.sendRaw("nonsense\r\nContent-Length: 999999999999\r\n\r\n");
    server.sendRaw(frameMessage("[1]"));
    EXPECT_EQ(server.receive()["error"]["code"], INVALID_REQUEST);
    // Params given as a string rather than an object are an invalid request.
    server.send(RunningServer::request(5, "test/echo", "x"));
    EXPECT_EQ(server.receiveAnswer(5)["error"]["code"], INVALID_REQUEST);
    server.send(RunningServer::request(6, "test/echo", {{"still", "here"}}));
    EXPECT_EQ(server.receiveAnswer(6)["result"], (Json{{"still", "here"}}));
}

}  // namespace
}  // namespace vortel::lsp
