/*
 * Checks FrameReader, which cuts a byte stream into messages framed by Content-Length headers, and
 * frameMessage, which frames a body that way. readAll feeds the reader from a MemoryByteSource
 * that hands the stream out a chunk of bytes at a time. It turns each Frame the reader returns
 * into a short tag, up to and including the end frame. Each stream is read with several chunk
 * sizes, from one byte to all at once, so headers and bodies are split across reads in many
 * places. The oversized cases use a limit of 32 bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/json_rpc.h"

namespace vortel::lsp {
namespace {

// What the reader made of a stream: "M:<body>", "B" for a bad header, "E" or
// "E!" (ended inside a message) at the end.
std::vector<std::string> readAll(const std::string& stream, std::size_t chunk,
                                 std::size_t maxBytes = DEFAULT_MAX_MESSAGE_BYTES) {
    MemoryByteSource source(stream, chunk);
    FrameReader reader(source, maxBytes);
    std::vector<std::string> frames;
    // At most 100 frames are read, so a reader that never reports the end fails the test instead
    // of hanging it.
    for (int guard = 0; guard < 100; ++guard) {
        const Frame frame = reader.next();
        if (frame.kind == Frame::Kind::Message) {
            frames.push_back("M:" + frame.body);
        } else if (frame.kind == Frame::Kind::BadHeader) {
            // A bad header must always come with a description of what was wrong.
            EXPECT_FALSE(frame.problem.empty());
            frames.push_back("B");
        } else {
            // An end frame that carries a problem means the input stopped partway through a
            // message.
            frames.push_back(frame.problem.empty() ? "E" : "E!");
            return frames;
        }
    }
    ADD_FAILURE() << "the reader never reached the end";
    return frames;
}

using Frames = std::vector<std::string>;

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

TEST(FrameReader, MessagesSurviveAnySplitOfTheStream) {
    // The stream mixes header names in any case, an extra header, blanks around the value, lines
    // ended by a bare newline, and an empty body.
    const std::string stream = frameMessage("{\"a\":1}") +
                               "content-type: application/vscode-jsonrpc; charset=utf-8\r\n"
                               "CONTENT-LENGTH:5\r\n\r\nhello" +
                               "Content-Length:  3 \n\nxyz" + frameMessage("");
    // The content-type header adds no frame of its own: it belongs to the hello message.
    const Frames expected = {"M:{\"a\":1}", "M:hello", "M:xyz", "M:", "E"};
    for (std::size_t chunk : {1, 2, 3, 7, 16, 100000}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(readAll(stream, chunk), expected);
    }
}

struct BadHeaderCase {
    const char* label;
    std::string stream;
    Frames expected;
};

TEST(FrameReader, BadHeadersCostOnlyTheirOwnMessage) {
    const std::string next = frameMessage("ok");
    const BadHeaderCase cases[] = {
        {"garbage line", "garbage\r\n" + next, {"B", "M:ok", "E"}},
        {"garbage glued to the next header", "garbage" + next, {"B", "M:ok", "E"}},
        {"no length", "Content-Type: x\r\n\r\n{}" + next, {"B", "M:ok", "E"}},
        {"letters", "Content-Length: abc\r\n\r\nabc" + next, {"B", "M:ok", "E"}},
        {"negative", "Content-Length: -5\r\n\r\n" + next, {"B", "M:ok", "E"}},
        {"trailing junk", "Content-Length: 2x\r\n\r\nab" + next, {"B", "M:ok", "E"}},
        {"overflowing", "Content-Length: 99999999999999999999999\r\n\r\n" + next, {"B", "M:ok", "E"}},
        {"over the limit, body sent", "Content-Length: 40\r\n\r\n" + std::string(40, 'x') + next,
         {"B", "M:ok", "E"}},
        {"over the limit, no body", "Content-Length: 9999999999\r\n\r\n" + next, {"B", "M:ok", "E"}},
        {"endless header line", std::string(5000, 'h') + "\r\n" + next, {"B", "M:ok", "E"}},
        {"garbage, then a bad length", "a\r\nb\r\nContent-Length: q\r\n\r\n" + next, {"B", "B", "M:ok", "E"}},
        {"endless list of headers", repeated("X-Junk: 1\r\n", 2000) + next, {"B", "M:ok", "E"}},
        {"header name glued to the body", "{}Content-Length: 2\r\n\r\nok", {"B", "M:ok", "E"}},
        {"blank lines between messages", "\r\n\r\n" + next + "\n" + next, {"M:ok", "M:ok", "E"}},
    };
    for (const BadHeaderCase& c : cases) {
        for (std::size_t chunk : {1, 5, 100000}) {
            SCOPED_TRACE(std::string(c.label) + ", chunk " + std::to_string(chunk));
            // The limit here is 32 bytes, so the 40-byte body and the ten-digit length both exceed
            // it.
            EXPECT_EQ(readAll(c.stream, chunk, 32), c.expected);
        }
    }
}

TEST(FrameReader, EndOfInputSaysWhetherAMessageWasCut) {
    const BadHeaderCase cases[] = {
        {"empty input", "", {"E"}},
        {"after a whole message", frameMessage("{}"), {"M:{}", "E"}},
        {"inside the body", "Content-Length: 10\r\n\r\nabc", {"E!"}},
        {"inside the header", "Content-Length: 10\r\n", {"E!"}},
        {"inside a header line", "Content-Len", {"E!"}},
        {"before the blank line", frameMessage("{}") + "Content-Length: 2", {"M:{}", "E!"}},
    };
    for (const BadHeaderCase& c : cases) {
        for (std::size_t chunk : {1, 100000}) {
            SCOPED_TRACE(std::string(c.label) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readAll(c.stream, chunk), c.expected);
        }
    }
}

TEST(FrameReader, AHugeLengthWithoutItsBodyIsNotWaitedFor) {
    // The limit is checked before any of the body is read: the reader gives up
    // on the header at once and finds the next message.
    const std::string stream = "Content-Length: 67108865\r\n\r\n" + frameMessage("{}");
    // The stream is far shorter than 4096 bytes, so one read holds all of it. The expected frames
    // show the oversized header reported as bad and the message after it still read.
    EXPECT_EQ(readAll(stream, 4096), (Frames{"B", "M:{}", "E"}));
}

TEST(FrameMessage, WritesTheBodyLengthInBytes) {
    // é is two bytes in UTF-8, so h followed by é gives a length of 3, not the two characters.
    EXPECT_EQ(frameMessage("h\xC3\xA9"), "Content-Length: 3\r\n\r\nh\xC3\xA9");
}

}  // namespace
}  // namespace vortel::lsp
