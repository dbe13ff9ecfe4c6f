/*
 * Drives a Dispatcher one JSON-RPC message at a time through handle() and checks what reaches the
 * RecordingSink and what FakeFeatures recorded. The cases cover the lifecycle (initialize,
 * shutdown, exit, end of input), the error code each malformed or failing request gets, document
 * open, change and close with the diagnostics published for them, how workspace folders are read
 * from initialize, and the free functions parseMessage and cancelledIdOf. Most tests call
 * initialize() first, since before it the dispatcher answers almost nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lsp/dispatcher.h"
#include "lsp/server.h"
#include "lsp_fake_features.h"

namespace vortel::lsp {
namespace {

using testing::FakeFeatures;
using testing::RecordingSink;

// The dispatcher with checks that run at once, so every answer and every
// published diagnostic is there when send() returns.
class DispatcherTest : public ::testing::Test {
protected:
    // take() empties the sink, so the returned messages are exactly those produced by this one
    // message; cancelled sets the flag before handling starts.
    std::vector<Json> send(const Json& message, bool cancelled = false) {
        const CancelFlag cancel{cancelled};
        dispatcher.handle(message, cancel);
        return sink.take();
    }

    static Json request(const Json& id, const std::string& method, Json params = Json::object()) {
        return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
    }

    static Json notification(const std::string& method, Json params = Json::object()) {
        return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
    }

    // Builds didOpen params; the uri's path, not the uri, is what later keys the document store.
    static Json openParams(const std::string& uri, const std::string& text, int version) {
        return {{"textDocument", {{"uri", uri}, {"languageId", "vortel"}, {"version", version}, {"text", text}}}};
    }

    // Asserts one answer holding a result, then that the initialized notification produces
    // nothing.
    void initialize() {
        const auto answers = send(request(0, "initialize", {{"capabilities", Json::object()}}));
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0].contains("result"));
        EXPECT_TRUE(send(notification("initialized")).empty());
    }

    // Flushes and rewinds first, so the read starts at the beginning and sees everything logged so
    // far.
    std::string logText() {
        std::fflush(logFile);
        std::rewind(logFile);
        std::string text;
        for (int c; (c = std::fgetc(logFile)) != EOF;) text += static_cast<char>(c);
        return text;
    }

    // tmpfile() storage is removed by fclose, so nothing is left behind.
    void TearDown() override { std::fclose(logFile); }

    // Members are built in declaration order, so each one here can take references to those above
    // it: the gate wraps the features, log writes to logFile's descriptor, and the dispatcher gets
    // gate, sink, diagnostics and log.
    FakeFeatures features;
    FeatureGate gate{features};
    RecordingSink sink;
    std::FILE* logFile = std::tmpfile();
    Log log{fileno(logFile)};
    ImmediateDiagnostics diagnostics{gate, sink, log};
    Dispatcher dispatcher{gate, sink, diagnostics, log, ServerInfo{"vortel-lsp", "9.8.7"}};
};

// Requires exactly one message: a 2.0 error with the given id (null where none could be read), no
// result, the given code and a string message.
void expectError(const std::vector<Json>& answers, const Json& id, int code) {
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["jsonrpc"], "2.0");
    EXPECT_EQ(answers[0]["id"], id);
    EXPECT_FALSE(answers[0].contains("result"));
    EXPECT_EQ(answers[0]["error"]["code"], code) << answers[0].dump();
    EXPECT_TRUE(answers[0]["error"]["message"].is_string());
}

// Before initialize, requests fail with SERVER_NOT_INITIALIZED and didOpen is dropped; nothing is
// checked and, after initialize, no document is stored. An exit without shutdown finishes with
// status 1.
TEST_F(DispatcherTest, BeforeInitializeOnlyInitializeAndExitCount) {
    expectError(send(request(1, "textDocument/hover")), 1, SERVER_NOT_INITIALIZED);
    expectError(send(request("s", "shutdown")), "s", SERVER_NOT_INITIALIZED);
    EXPECT_TRUE(send(notification("textDocument/didOpen", openParams("file:///a.asm", "x", 1))).empty());
    EXPECT_TRUE(features.checked.empty());
    initialize();
    EXPECT_TRUE(dispatcher.documents().snapshot().documents.empty());
    EXPECT_TRUE(send(notification("exit")).empty());
    EXPECT_TRUE(dispatcher.finished());
    EXPECT_EQ(dispatcher.exitStatus(), 1);
}

// The fake features offer textDocumentSync 1, yet the answer carries the core's sync object; the
// client's only position encoding comes back, and the capabilities reach the features unchanged. A
// second initialize is INVALID_REQUEST.
TEST_F(DispatcherTest, InitializeAnnouncesIncrementalSyncOverWhatTheFeaturesSay) {
    const Json capabilities = {{"general", {{"positionEncodings", {"utf-16"}}}}};
    const auto answers = send(request(7, "initialize", {{"capabilities", capabilities}}));
    ASSERT_EQ(answers.size(), 1u);
    const Json& result = answers[0]["result"];
    EXPECT_EQ(answers[0]["id"], 7);
    EXPECT_EQ(result["capabilities"]["hoverProvider"], true);
    EXPECT_EQ(result["capabilities"]["textDocumentSync"]["change"], 2);
    EXPECT_EQ(result["capabilities"]["textDocumentSync"]["openClose"], true);
    EXPECT_EQ(result["capabilities"]["positionEncoding"], "utf-16");
    EXPECT_EQ(result["serverInfo"], (Json{{"name", "vortel-lsp"}, {"version", "9.8.7"}}));
    EXPECT_EQ(features.clientCapabilities, capabilities);
    expectError(send(request(8, "initialize")), 8, INVALID_REQUEST);
}

struct FolderCase {
    const char* label;
    Json params;
    std::vector<std::string> folders;
};

// Order of precedence: workspaceFolders beats rootUri; a null workspaceFolders falls back to
// rootUri, a null rootUri to rootPath; "%20" is decoded to a space; a non-file uri gives no
// folder. Each case builds a fresh dispatcher so no state carries over.
TEST(DispatcherFolders, WorkspaceFoldersThenRootUriThenRootPath) {
    const FolderCase cases[] = {
        {"folders", {{"workspaceFolders", {{{"uri", "file:///w/a"}, {"name", "a"}}, {{"uri", "file:///w/b%20c"}}}},
                     {"rootUri", "file:///ignored"}},
         {"/w/a", "/w/b c"}},
        {"folders null", {{"workspaceFolders", nullptr}, {"rootUri", "file:///r"}}, {"/r"}},
        {"root path", {{"rootUri", nullptr}, {"rootPath", "/p"}}, {"/p"}},
        {"nothing", Json::object(), {}},
        {"not a file uri", {{"rootUri", "vscode-vfs://x/y"}}, {}},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeFeatures features;
        FeatureGate gate(features);
        RecordingSink sink;
        Log log(-1);
        ImmediateDiagnostics diagnostics(gate, sink, log);
        Dispatcher dispatcher(gate, sink, diagnostics, log, ServerInfo{});
        Json params = c.params;
        params["capabilities"] = Json::object();
        dispatcher.handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", params}},
                          CancelFlag{false});
        EXPECT_EQ(features.workspaceFolders, c.folders);
    }
}

struct ErrorCase {
    const char* label;
    Json message;
    Json id;
    int code;
};

// A batch or a bare number gives a null id; an object, fractional or null id is invalid and also
// answered with null. Otherwise the id is echoed. The last codes come from FakeFeatures: no answer
// gives METHOD_NOT_FOUND, RequestError keeps its code, runtime_error becomes INTERNAL_ERROR, and a
// numeric path, which get<std::string>() rejects, gives INVALID_PARAMS.
TEST_F(DispatcherTest, MessagesThatAreNoGoodRequestsGetTheirError) {
    const ErrorCase cases[] = {
        {"a batch", Json::array({request(1, "test/echo")}), nullptr, INVALID_REQUEST},
        {"a number", 5, nullptr, INVALID_REQUEST},
        {"no jsonrpc", {{"id", 1}, {"method", "test/echo"}}, 1, INVALID_REQUEST},
        {"jsonrpc 1.0", {{"jsonrpc", "1.0"}, {"id", 2}, {"method", "test/echo"}}, 2, INVALID_REQUEST},
        {"object id", {{"jsonrpc", "2.0"}, {"id", Json::object()}, {"method", "test/echo"}}, nullptr,
         INVALID_REQUEST},
        {"fraction id", {{"jsonrpc", "2.0"}, {"id", 1.5}, {"method", "test/echo"}}, nullptr, INVALID_REQUEST},
        {"null id", {{"jsonrpc", "2.0"}, {"id", nullptr}, {"method", "test/echo"}}, nullptr, INVALID_REQUEST},
        {"method a number", {{"jsonrpc", "2.0"}, {"id", 3}, {"method", 5}}, 3, INVALID_REQUEST},
        {"params a string", request(4, "test/echo", "p"), 4, INVALID_REQUEST},
        {"no method", {{"jsonrpc", "2.0"}, {"id", 5}}, 5, INVALID_REQUEST},
        {"unknown method", request(6, "textDocument/nothing"), 6, METHOD_NOT_FOUND},
        {"string id", request("x-1", "nothing/here"), "x-1", METHOD_NOT_FOUND},
        {"refused", request(7, "test/refuse"), 7, REQUEST_FAILED},
        {"failed", request(8, "test/throw"), 8, INTERNAL_ERROR},
        {"params of the wrong type", request(9, "test/text", {{"path", 5}}), 9, INVALID_PARAMS},
        {"initialize again", request(10, "initialize"), 10, INVALID_REQUEST},
    };
    initialize();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        expectError(send(c.message), c.id, c.code);
    }
    // The server is as it was after all of them.
    const auto answers = send(request(11, "test/echo", {{"a", 1}}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], (Json{{"a", 1}}));
}

// Responses and notifications get nothing back; an unknown notification is logged by name, but
// $/setTrace is not.
TEST_F(DispatcherTest, ResponsesAndUnknownNotificationsGetNoAnswer) {
    initialize();
    EXPECT_TRUE(send({{"jsonrpc", "2.0"}, {"id", 3}, {"result", nullptr}}).empty());
    EXPECT_TRUE(send({{"jsonrpc", "2.0"}, {"id", 4}, {"error", {{"code", 1}, {"message", "m"}}}}).empty());
    EXPECT_TRUE(send(notification("$/setTrace", {{"value", "off"}})).empty());
    EXPECT_TRUE(send(notification("custom/thing")).empty());
    const std::string logged = logText();
    EXPECT_NE(logged.find("custom/thing"), std::string::npos);
    EXPECT_EQ(logged.find("$/setTrace"), std::string::npos);
}

// A request whose flag is already set is answered REQUEST_CANCELLED, even echo, which would finish
// at once; test/wait returns promptly because waitForCancel sees the flag.
TEST_F(DispatcherTest, ACancelledRequestIsAnsweredCancelled) {
    initialize();
    expectError(send(request(1, "test/echo"), true), 1, REQUEST_CANCELLED);
    expectError(send(request(2, "test/wait"), true), 2, REQUEST_CANCELLED);
}

// After shutdown every request is INVALID_REQUEST, shutdown included, and didOpen is ignored; exit
// then gives status 0, and once finished a request gets no answer at all.
TEST_F(DispatcherTest, AfterShutdownRequestsAreInvalidAndExitSucceeds) {
    initialize();
    const auto answers = send(request(1, "shutdown"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["id"], 1);
    EXPECT_TRUE(answers[0]["result"].is_null());
    expectError(send(request(2, "test/echo")), 2, INVALID_REQUEST);
    expectError(send(request(3, "shutdown")), 3, INVALID_REQUEST);
    EXPECT_TRUE(send(notification("textDocument/didOpen", openParams("file:///a.asm", "x", 1))).empty());
    EXPECT_TRUE(features.checked.empty());
    EXPECT_FALSE(dispatcher.finished());
    EXPECT_TRUE(send(notification("exit")).empty());
    EXPECT_TRUE(dispatcher.finished());
    EXPECT_EQ(dispatcher.exitStatus(), 0);
    EXPECT_TRUE(send(request(4, "test/echo")).empty());
}

// Input ending without shutdown is a failure, status 1.
TEST_F(DispatcherTest, EndOfInputEndsWithFailureUnlessShutDown) {
    initialize();
    dispatcher.endOfInput();
    EXPECT_TRUE(dispatcher.finished());
    EXPECT_EQ(dispatcher.exitStatus(), 1);
}

// Input ending after shutdown gives status 0, as exit would.
TEST_F(DispatcherTest, EndOfInputAfterShutdownSucceeds) {
    initialize();
    send(request(1, "shutdown"));
    dispatcher.endOfInput();
    EXPECT_TRUE(dispatcher.finished());
    EXPECT_EQ(dispatcher.exitStatus(), 0);
}

// Returns the params of the first publishDiagnostics for uri, or null when there is none.
Json publishedFor(const std::vector<Json>& messages, const std::string& uri) {
    for (const Json& message : messages)
        if (message["method"] == "textDocument/publishDiagnostics" && message["params"]["uri"] == uri)
            return message["params"];
    return nullptr;
}

TEST_F(DispatcherTest, EditsReachTheFeaturesAndTheirDiagnosticsArePublished) {
    initialize();
    const std::string uri = "file:///w/a%20b.asm";
    auto published = publishedFor(send(notification("textDocument/didOpen", openParams(uri, "l1\nl2", 3))), uri);
    ASSERT_FALSE(published.is_null());
    EXPECT_EQ(published["version"], 3);
    EXPECT_EQ(published["diagnostics"][0]["message"], "l1\nl2");

    const Json change = {{"textDocument", {{"uri", uri}, {"version", 4}}},
                         {"contentChanges", {{{"range", {{"start", {{"line", 1}, {"character", 1}}},
                                                         {"end", {{"line", 1}, {"character", 2}}}}},
                                              {"text", "\xC3\xA9"}}}}};
    published = publishedFor(send(notification("textDocument/didChange", change)), uri);
    ASSERT_FALSE(published.is_null());
    EXPECT_EQ(published["version"], 4);
    EXPECT_EQ(published["diagnostics"][0]["message"], "l1\nl\xC3\xA9");

    const auto answers = send(request(5, "test/text", {{"path", "/w/a b.asm"}}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], "l1\nl\xC3\xA9");

    send(notification("textDocument/didClose", {{"textDocument", {{"uri", uri}}}}));
    ASSERT_FALSE(features.checked.empty());
    EXPECT_TRUE(features.checked.back().documents.empty());
}

// A change to an unopened uri is logged and starts no check; test/text then takes the fake's
// not-found branch and answers null.
TEST_F(DispatcherTest, AChangeOfADocumentThatIsNotOpenIsLoggedAndIgnored) {
    initialize();
    const Json change = {{"textDocument", {{"uri", "file:///w/never.asm"}, {"version", 2}}},
                         {"contentChanges", {{{"text", "x"}}}}};
    EXPECT_TRUE(send(notification("textDocument/didChange", change)).empty());
    EXPECT_TRUE(features.checked.empty());
    EXPECT_NE(logText().find("file:///w/never.asm"), std::string::npos);
    // A request about it still reaches the features.
    const auto answers = send(request(1, "test/text", {{"path", "/w/never.asm"}}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0]["result"].is_null());
}

// The changes are malformed: contentChanges a string, a range that is a number, a numeric uri, or
// no textDocument. Each is answered with nothing, and the unchanged generation and text show none
// was half-applied.
TEST_F(DispatcherTest, BadDocumentNotificationsAreLoggedAndChangeNothing) {
    initialize();
    send(notification("textDocument/didOpen", openParams("file:///a.asm", "abc", 1)));
    const std::uint64_t generation = dispatcher.documents().snapshot().generation;
    const Json badChanges[] = {
        {{"textDocument", {{"uri", "file:///a.asm"}}}, {"contentChanges", "x"}},
        {{"textDocument", {{"uri", "file:///a.asm"}}}, {"contentChanges", {{{"range", 1}, {"text", "q"}}}}},
        {{"textDocument", {{"uri", 5}}}},
        {{"nothing", true}},
    };
    for (const Json& params : badChanges) {
        SCOPED_TRACE(params.dump());
        EXPECT_TRUE(send(notification("textDocument/didChange", params)).empty());
    }
    EXPECT_EQ(dispatcher.documents().snapshot().generation, generation);
    EXPECT_EQ(dispatcher.documents().snapshot().documents.at("/a.asm").text, "abc");
}

// Only the file uri reaches the features, as a path; the http uri is dropped, and one check runs
// for the change.
TEST_F(DispatcherTest, ChangedFilesReachTheFeaturesAndAreCheckedAgain) {
    initialize();
    send(notification("workspace/didChangeWatchedFiles",
                      {{"changes", {{{"uri", "file:///w/inc.asm"}, {"type", 2}}, {{"uri", "http://x/y"}, {"type", 1}}}}}));
    EXPECT_EQ(features.changedFiles, std::vector<std::string>{"/w/inc.asm"});
    EXPECT_EQ(features.checked.size(), 1u);
}

struct ParseCase {
    const char* label;
    std::string body;
    IncomingMessage::Kind kind;
    std::optional<Json> requestId;
};

// bytes equals the body's size in every case. Nesting too deep is Invalid, not Unparsable, but
// brackets inside a string do not count toward depth. Only a request, which has both id and
// method, yields a requestId; the response's id 1 yields none.
TEST(ParseMessage, TellsBadJsonFromTooDeepJsonFromMessages) {
    const ParseCase cases[] = {
        {"not JSON", "{\"jsonrpc\":", IncomingMessage::Kind::Unparsable, std::nullopt},
        {"empty", "", IncomingMessage::Kind::Unparsable, std::nullopt},
        {"two values", "{} {}", IncomingMessage::Kind::Unparsable, std::nullopt},
        {"too deep", std::string(100000, '['), IncomingMessage::Kind::Invalid, std::nullopt},
        {"deep brackets inside a string", "{\"a\":\"" + std::string(1000, '[') + "\"}",
         IncomingMessage::Kind::Message, std::nullopt},
        {"a request", R"({"jsonrpc":"2.0","id":"r","method":"m"})", IncomingMessage::Kind::Message, Json("r")},
        {"a notification", R"({"jsonrpc":"2.0","method":"m"})", IncomingMessage::Kind::Message, std::nullopt},
        {"a response", R"({"jsonrpc":"2.0","id":1,"result":2})", IncomingMessage::Kind::Message, std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        const IncomingMessage message = parseMessage(c.body);
        EXPECT_EQ(message.kind, c.kind);
        EXPECT_EQ(message.requestId, c.requestId);
        EXPECT_EQ(message.bytes, c.body.size());
    }
}

// An id is named only for a $/cancelRequest notification that has no id of its own and whose
// params object holds a number or string id; a null id, array params, a request form or another
// method give nullopt.
TEST(CancelledId, OnlyACancelNotificationWithAGoodIdNamesOne) {
    EXPECT_EQ(cancelledIdOf(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":4}})"_json), Json(4));
    EXPECT_EQ(cancelledIdOf(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":"a"}})"_json), Json("a"));
    for (const char* text : {R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":null}})",
                             R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":[4]})",
                             R"({"jsonrpc":"2.0","id":1,"method":"$/cancelRequest","params":{"id":4}})",
                             R"({"jsonrpc":"2.0","method":"$/progress","params":{"id":4}})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cancelledIdOf(Json::parse(text)), std::nullopt);
    }
}

}  // namespace
}  // namespace vortel::lsp
