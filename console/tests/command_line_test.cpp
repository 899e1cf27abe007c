#include "console/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using console::CommandLine;
using console::OptionSpec;

constexpr std::array<OptionSpec, 2> specs{{{"fit", 0, false}, {"output", 'o', true}}};

CommandLine parse(std::vector<std::string> arguments) {
    return console::parse_command_line("kelbrin", arguments, specs);
}

TEST(CommandLine, WhatIsAnOption) {
    for (const char* option : {"--fit", "--", "--x", "-o", "-h", "-Z"}) EXPECT_TRUE(console::is_option(option)) << option;
    for (const char* operand : {"-", "-5", "-.5", "", "62", "a-b", "/tmp/-x"})
        EXPECT_FALSE(console::is_option(operand)) << operand;
}

TEST(CommandLine, OptionsAnywhereValuesInEveryFormAndTheEndOfOptions) {
    CommandLine line = parse({"62", "--fit", "-o", "a.tle", "-5", "--output=b.tle", "-oc.tle", "--", "--fit", "-h"});
    EXPECT_EQ(line.error, "");
    EXPECT_TRUE(line.has("fit"));
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.value("output"), "c.tle");  // the last one counts
    EXPECT_EQ(line.operands, (std::vector<std::string>{"62", "-5", "--fit", "-h"}));
    // A value that looks like an option is still the value.
    EXPECT_EQ(parse({"-o", "--fit"}).value("output"), "--fit");
    EXPECT_TRUE(parse({"149", "-h"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, Complaints) {
    struct Case { std::vector<std::string> arguments; std::string error; };
    const Case cases[] = {
        {{"--frobnicate"}, "kelbrin: unknown option '--frobnicate' (see kelbrin --help)"},
        {{"-fit"}, "kelbrin: unknown option '-fit' (see kelbrin --help)"},
        {{"--fit=yes"}, "kelbrin: option '--fit' takes no value (see kelbrin --help)"},
        {{"62", "-o"}, "kelbrin: option '-o' needs a value (see kelbrin --help)"},
        {{"--output"}, "kelbrin: option '--output' needs a value (see kelbrin --help)"},
        {{"--x", "--y"}, "kelbrin: unknown option '--x' (see kelbrin --help)"},  // the first one is named
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.arguments).error, c.error) << c.arguments[0];
}

} // namespace
