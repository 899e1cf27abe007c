#include "console/console.h"
#include "console/environment.h"
#include "console/log_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(Colours, TextModeNumbersMapToAnsi) {
    // Text-mode 1 is blue and 4 red, the reverse of ANSI's order; 8..15 bright.
    const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(console::ansi_colour_code(colour), expected[colour]) << colour;
}

// Runs body in a child without a controlling terminal and with standard
// output and standard error on two pipes; returns what each received.
struct Captured { std::string out, err; int status; };

template <typename Body>
Captured run_without_terminal(Body body) {
    int out_pipe[2], err_pipe[2];
    EXPECT_EQ(pipe(out_pipe), 0);
    EXPECT_EQ(pipe(err_pipe), 0);
    pid_t child = fork();
    if (child == 0) {
        setsid();
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        body();
        std::exit(0);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    auto drain = [](int fd) {
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        close(fd);
        return text;
    };
    Captured result;
    result.out = drain(out_pipe[0]);
    result.err = drain(err_pipe[0]);
    waitpid(child, &result.status, 0);
    return result;
}

TEST(Channels, WithoutTerminalBothChannelsBecomeOneLogOfWholeLines) {
    // Standard output a pipe: the texts of both channels join into whole
    // lines; a line holding red text goes to standard error, the rest to
    // standard output; no CR, bell, colour or blank line.
    Captured got = run_without_terminal([] {
        console::set_text_colour(console::green);
        console::clear_screen();
        console::move_cursor(1, 12);
        console::output_write("one\n");
        console::set_text_colour(console::red);
        console::bell();
        console::console_write("\r\nNo < ID: > found\r\n");
        console::set_text_colour(console::green);
        console::console_write("\r\nEnd - Output file =");
        console::set_text_colour(console::white);
        console::console_printf(" %s ", "GPS.TLE");
        console::output_write("with ");
        console::console_printf("%d ", 31);
        console::output_write("satellite(s).\n\n\n");
        console::failure_write("\n\nError ---> ended");  // still open at exit
        if (console::key_waiting()) console::output_write("key?");
        if (console::read_key() != -1) console::output_write("read?");
        console::drain_keys();
    });
    EXPECT_EQ(got.out, "one\nEnd - Output file = GPS.TLE with 31 satellite(s).\n");
    EXPECT_EQ(got.err, "No < ID: > found\nError ---> ended\n");
    EXPECT_TRUE(WIFEXITED(got.status));
}

TEST(LogLine, LinesTheirChannelsAndWhatIsDropped) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> texts;  // text, written as a failure
        std::string expected;                              // lines, "E:" before a failure line
    };
    const Case cases[] = {
        {"blank lines and CR dropped", {{"\r\n\r\n  a\r\n \t \n", false}}, "  a\n"},
        {"a failure text makes its line a failure", {{"sum = ", false}, {"bad", true}, {"!\n", false}},
         "E:sum = bad!\n"},
        {"line ends in a failure colour do not", {{"prompt > ", false}, {"\r\n\r\n", true}, {"next\n", false}},
         "prompt > \nnext\n"},
        {"the bell is no character", {{"\a", true}, {"text\n", false}}, "text\n"},
    };
    for (const Case& c : cases) {
        console::LogLine line;
        std::string got;
        auto finished = [&got](std::string_view text, console::LogChannel channel) {
            got += channel == console::LogChannel::failure ? "E:" : "";
            got += text;
            got += "\n";
        };
        for (const auto& [text, failure] : c.texts) line.add(text, failure, finished);
        line.end(finished);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A line longer than the buffer is handed on in pieces, nothing lost.
    console::LogLine line;
    std::string got;
    line.add(std::string(console::LogLine::capacity + 5, 'x') + "\n", false,
             [&got](std::string_view text, console::LogChannel) { got += std::string(text) + "|"; });
    EXPECT_EQ(got, std::string(console::LogLine::capacity, 'x') + "|xxxxx|");
}

TEST(Channels, ReadLineTakesOneLineWithoutItsLineFeed) {
    int in_pipe[2];
    ASSERT_EQ(pipe(in_pipe), 0);
    ASSERT_EQ(write(in_pipe[1], "62abc\nrest", 10), 10);
    close(in_pipe[1]);
    Captured got = run_without_terminal([&] {
        dup2(in_pipe[0], 0);
        std::string line;
        bool first = console::read_line(line);
        console::output_write(std::string(first ? "1" : "0") + "[" + line + "]");
        bool second = console::read_line(line);
        console::output_write(std::string(second ? "1" : "0") + "[" + line + "]");
        bool third = console::read_line(line);
        console::output_write(std::string(third ? "1" : "0") + "[" + line + "]");
    });
    close(in_pipe[0]);
    // Each read ends the log's open line first, so a question is seen whole.
    EXPECT_EQ(got.out, "1[62abc]\n1[rest]\n0[]\n");
}

TEST(Environment, TimeZoneIsFixedTwelveHoursBehindUtc) {
    ASSERT_TRUE(console::set_time_zone());
    EXPECT_STREQ(std::getenv("TZ"), "NZT12");
    std::time_t noon_utc = 1712836800;  // 2024-04-11 12:00:00 UTC
    std::tm local{};
    localtime_r(&noon_utc, &local);
    EXPECT_EQ(local.tm_hour, 0);
    EXPECT_EQ(local.tm_isdst, 0);
    int year = console::read_clock_year();
    EXPECT_GE(year, 2024);
}

} // namespace

namespace {

// A key of several bytes (a UTF-8 character, an arrow key's escape
// sequence) is one key press, and the keys typed after it stay keys of
// their own.
TEST(Keys, AKeyOfSeveralBytesIsOneKey) {
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(5);  // a key swallowed by another would leave the last read waiting
        console::start();
        const char ready = 'R';
        if (write(STDOUT_FILENO, &ready, 1) != 1) _exit(2);
        std::string keys;
        for (int i = 0; i < 4; ++i) keys += std::to_string(console::read_key()) + " ";
        keys += console::key_waiting() ? "more" : "none";
        if (write(STDOUT_FILENO, keys.data(), keys.size()) < 0) _exit(2);
        // Stay until the answer has been read: a pseudo-terminal whose other
        // side has gone may drop what was still on its way.
        console::read_key();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(master, &c, 1), 1);
    ASSERT_EQ(c, 'R');
    const char typed[] = "\xC3\xA9" "\x1B[A" "\x1B[15~" "x";
    ASSERT_EQ(write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    std::string shown;
    char buffer[128];
    ssize_t n;
    auto answered = [&shown] { return shown.ends_with("none") || shown.ends_with("more"); };
    while (!answered() && (n = read(master, buffer, sizeof buffer)) > 0) shown.append(buffer, static_cast<size_t>(n));
    ASSERT_EQ(write(master, "q", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(shown, "195 27 27 120 none");
    close(master);
}

} // namespace
