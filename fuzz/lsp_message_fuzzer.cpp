// The language server's message layer on arbitrary bytes: framing, JSON,
// lifecycle, document edits and positions, with stand-in features. Checks
// that every message out is a well-formed response or notification, that a
// request is answered at most once, and that positions map back and forth
// consistently.
//
// Input: one byte of options, then the bytes as the editor would send them.
// Options bit 0: an initialize request comes first; bits 1-7: the size of the
// reads the stream is cut into, less one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <string>

#include "lsp/dispatcher.h"
#include "lsp/server.h"
#include "lsp/text_positions.h"

namespace {

using vortel::lsp::CancelFlag;
using vortel::lsp::DocumentSnapshot;
using vortel::lsp::Json;
using vortel::lsp::Position;

Position positionFrom(const Json& position) {
    const auto number = [&](const char* name) {
        const Json& value = position.at(name);
        const std::int64_t n = value.get<std::int64_t>();
        return n < 0 ? 0u : n > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
    };
    return {number("line"), number("character")};
}

// Answers any "textDocument/..." request about an open document with the
// offset of params.position, checked against its position.
class StandInFeatures : public vortel::lsp::LanguageFeatures {
public:
    Json initialize(const std::vector<std::string>&, const Json&) override { return {{"hoverProvider", true}}; }

    std::optional<vortel::lsp::PublishedDiagnostics> diagnose(const DocumentSnapshot& snapshot,
                                                              const CancelFlag&) override {
        vortel::lsp::PublishedDiagnostics result;
        for (const auto& [path, document] : snapshot.documents)
            result[document.uri] = Json::array({{{"message", document.text.substr(0, 40)}}});
        return result;
    }

    std::optional<Json> answer(const std::string& method, const Json& params, const DocumentSnapshot& snapshot,
                               const CancelFlag&) override {
        if (method.rfind("textDocument/", 0) != 0) return std::nullopt;
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        const auto document = snapshot.documents.find(vortel::lsp::pathFromUri(uri).value_or(uri));
        if (document == snapshot.documents.end()) return Json(nullptr);
        const std::string& text = document->second.text;
        const std::size_t offset = vortel::lsp::offsetOfPosition(text, positionFrom(params.at("position")));
        if (offset > text.size()) std::abort();
        const Position back = vortel::lsp::positionOfOffset(text, offset);
        if (vortel::lsp::offsetOfPosition(text, back) != offset) std::abort();
        return Json{{"offset", offset}, {"line", back.line}, {"character", back.character}};
    }

    void filesChanged(const std::vector<std::string>&) override {}
};

class CheckingSink : public vortel::lsp::MessageSink {
public:
    void send(const Json& message) override {
        // What would go on the wire must be JSON again.
        const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
        if (!Json::accept(body)) std::abort();
        if (message.value("jsonrpc", "") != "2.0") std::abort();
        if (message.contains("method")) {
            if (message["method"] != "textDocument/publishDiagnostics") std::abort();
            return;
        }
        if (message.contains("result") == message.contains("error")) std::abort();
        answers.push_back(message.at("id"));
    }

    std::vector<Json> answers;
};

// The answers one message may get: a request exactly one with its id, a
// notification none, a body that is no JSON one with a null id.
void checkAnswers(const vortel::lsp::IncomingMessage& message, const std::vector<Json>& answers) {
    using Kind = vortel::lsp::IncomingMessage::Kind;
    if (message.kind != Kind::Message) {
        if (answers.size() != 1 || !answers[0].is_null()) std::abort();
        return;
    }
    if (message.requestId) {
        if (answers.size() != 1 || answers[0] != *message.requestId) std::abort();
        return;
    }
    const bool notification = message.json.is_object() && !message.json.contains("id") &&
                              message.json.value("jsonrpc", "") == "2.0" && message.json.contains("method") &&
                              message.json["method"].is_string();
    if (notification ? !answers.empty() : answers.size() > 1) std::abort();
}

void dispatch(vortel::lsp::Dispatcher& dispatcher, CheckingSink& sink,
              const vortel::lsp::IncomingMessage& message) {
    using Kind = vortel::lsp::IncomingMessage::Kind;
    sink.answers.clear();
    switch (message.kind) {
    case Kind::Message: dispatcher.handle(message.json, *message.cancel); break;
    case Kind::Unparsable: dispatcher.handleUnparsable(message.problem); break;
    case Kind::Invalid: dispatcher.handleInvalid(message.problem); break;
    case Kind::End: return;
    }
    if (!dispatcher.finished()) checkAnswers(message, sink.answers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t options = data[0];
    std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (options & 1) {
        stream.insert(0, vortel::lsp::frameMessage(
                             R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"capabilities":{}}})"));
    }

    StandInFeatures features;
    vortel::lsp::FeatureGate gate(features);
    CheckingSink sink;
    vortel::lsp::Log log(-1);
    vortel::lsp::ImmediateDiagnostics diagnostics(gate, sink, log);
    vortel::lsp::Dispatcher dispatcher(gate, sink, diagnostics, log, vortel::lsp::ServerInfo{});
    vortel::lsp::MessageQueue queue;
    std::size_t queued = 0;
    const std::size_t batch = static_cast<std::size_t>(options >> 6) + 1;

    vortel::lsp::MemoryByteSource source(stream, static_cast<std::size_t>((options >> 1) & 31) + 1);
    vortel::lsp::FrameReader reader(source, 1 << 16);
    bool ended = false;
    while (!ended && !dispatcher.finished()) {
        const vortel::lsp::Frame frame = reader.next();
        if (frame.kind == vortel::lsp::Frame::Kind::BadHeader) continue;
        ended = frame.kind == vortel::lsp::Frame::Kind::End;
        if (!ended) {
            vortel::lsp::IncomingMessage message = vortel::lsp::parseMessage(frame.body);
            const auto cancelled = message.kind == vortel::lsp::IncomingMessage::Kind::Message
                                       ? vortel::lsp::cancelledIdOf(message.json)
                                       : std::nullopt;
            if (cancelled) {
                queue.cancel(*cancelled);
            } else {
                queue.push(std::move(message));
                ++queued;
            }
        }
        if (queued < batch && !ended) continue;
        for (; queued > 0; --queued) {
            if (dispatcher.finished()) break;
            dispatch(dispatcher, sink, queue.pop());
        }
        queued = 0;
    }
    if (ended) dispatcher.endOfInput();
    if (!dispatcher.finished()) std::abort();
    if (dispatcher.exitStatus() != 0 && dispatcher.exitStatus() != 1) std::abort();
    return 0;
}
