#include "console/command_line.h"
#include "console/hand_over.h"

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

namespace {

// What a producer passes on to the converter, whatever the order given.
TEST(HandOver, ProducerOptionsThatGoOnToTheConverter) {
    constexpr std::array<console::OptionSpec, 6> producer_specs{{console::fit_option, console::output_option,
                                                                 console::identify_option, console::satellites_option,
                                                                 console::omm_option, {"device", 0, true}}};
    auto passed_on = [&](std::vector<std::string> arguments) {
        return console::converter_options(console::parse_command_line("dostrup", arguments, producer_specs));
    };
    EXPECT_EQ(passed_on({"--omm=sets.xml", "--device", "/dev/ttyUSB0", "2", "--identify", "--satellites", "t.snx",
                         "-o", "gps.tle", "--fit"}),
              (std::vector<std::string>{"--fit", "-o", "gps.tle", "--identify", "--satellites", "t.snx", "--omm",
                                        "sets.xml"}));
    EXPECT_EQ(passed_on({"1"}), std::vector<std::string>{});
}

} // namespace
