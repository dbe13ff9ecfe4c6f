/*
 * Checks parseToolArguments against a table of argument lists. Each row says whether the list is
 * accepted and, if so, which image path, read-only flag and byte order must come out. The rows
 * show three things. Options and the single file name may come in any order. Options may repeat,
 * and the last of -o and -s decides the order. Anything that is not exactly -r, -o or -s, and any
 * second file name, is refused.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "checksum_tool/tool_arguments.h"

namespace vortel {
namespace {

struct ArgumentCase {
    std::vector<std::string> arguments;
    bool accepted;
    std::string imagePath;
    bool readOnly;
    std::optional<ByteOrder> order;
};

TEST(ToolArguments, OptionsAndOneFileInAnyOrder) {
    const auto native = ByteOrder::native;
    const auto swapped = ByteOrder::swapped;
    // The lists hold no program name, so a lone "-r" has no file and is refused. An empty string
    // counts as a file name.
    const ArgumentCase cases[] = {
        {{"a.z64"}, true, "a.z64", false, std::nullopt},
        {{"-r", "a.z64"}, true, "a.z64", true, std::nullopt},
        {{"a.z64", "-r"}, true, "a.z64", true, std::nullopt},
        {{"-o", "a.z64"}, true, "a.z64", false, native},
        {{"a.v64", "-s"}, true, "a.v64", false, swapped},
        {{"-o", "-s", "a"}, true, "a", false, swapped},
        {{"-s", "a", "-o"}, true, "a", false, native},
        {{"-r", "-r", "-s", "-s", "a"}, true, "a", true, swapped},
        {{""}, true, "", false, std::nullopt},
        {{}, false, "", false, std::nullopt},
        {{"-r"}, false, "", false, std::nullopt},
        {{"a", "b"}, false, "", false, std::nullopt},
        {{"-", "a"}, false, "", false, std::nullopt},
        {{"-R", "a"}, false, "", false, std::nullopt},
        {{"-O", "a"}, false, "", false, std::nullopt},
        {{"-rs", "a"}, false, "", false, std::nullopt},
        {{"-x", "a"}, false, "", false, std::nullopt},
        {{"--", "a"}, false, "", false, std::nullopt},
    };
    for (const ArgumentCase& c : cases) {
        std::string label;
        // Each argument is put in brackets, so an empty argument shows as [] in the failure
        // message.
        for (const auto& a : c.arguments) label += "[" + a + "]";
        const auto parsed = parseToolArguments(c.arguments);
        // ASSERT ends the case on a wrong verdict, so the field checks below run only for lists
        // the parser accepted.
        ASSERT_EQ(parsed.has_value(), c.accepted) << label;
        if (!parsed) continue;
        EXPECT_EQ(parsed->imagePath, c.imagePath) << label;
        EXPECT_EQ(parsed->readOnly, c.readOnly) << label;
        EXPECT_EQ(parsed->imageOrder, c.order) << label;
    }
}

}  // namespace
}  // namespace vortel
