#include "console/command_line.h"

#include <cstdio>
#include <cstdlib>

namespace console {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string complaint(std::string_view program, std::string_view text) {
    std::string line(program);
    line += ": ";
    line += text;
    line += " (see ";
    line += program;
    line += " --help)";
    return line;
}

std::string quoted(std::string_view option) {
    std::string text(1, '\'');
    text += option;
    text += '\'';
    return text;
}

} // namespace

std::string join_usage(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text += part;
    return text;
}

bool CommandLine::has(std::string_view long_name) const {
    for (const Given& given : options)
        if (given.long_name == long_name) return true;
    return false;
}

std::optional<std::string> CommandLine::value(std::string_view long_name) const {
    std::optional<std::string> last;
    for (const Given& given : options)
        if (given.long_name == long_name) last = given.value;
    return last;
}

bool is_option(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    return argument[1] == '-' || is_letter(argument[1]);
}

CommandLine parse_command_line(std::string_view program, const std::vector<std::string>& arguments,
                               std::span<const OptionSpec> specs) {
    CommandLine line;
    auto fail = [&](std::string text) {
        if (line.error.empty()) line.error = complaint(program, text);
    };
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options_ended || !is_option(argument)) {
            line.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.help = true;
            continue;
        }
        if (argument == "--version") {
            line.version = true;
            continue;
        }

        // The option's name, and a value attached to it ("--output=FILE", "-oFILE").
        const OptionSpec* spec = nullptr;
        std::optional<std::string> attached;
        std::string shown = argument;
        if (argument[1] == '-') {
            std::string_view name = std::string_view(argument).substr(2);
            std::size_t equals = name.find('=');
            if (equals != std::string_view::npos) {
                attached = std::string(name.substr(equals + 1));
                name = name.substr(0, equals);
                shown = "--" + std::string(name);
            }
            for (const OptionSpec& s : specs)
                if (s.long_name == name) spec = &s;
        } else {
            for (const OptionSpec& s : specs)
                if (s.short_name == argument[1]) spec = &s;
            if (spec != nullptr && argument.size() > 2) {
                if (spec->takes_value) attached = argument.substr(2);
                else spec = nullptr;
            }
            if (spec != nullptr) shown = argument.substr(0, 2);
        }
        if (spec == nullptr) {
            fail("unknown option " + quoted(shown));
            continue;
        }
        if (!spec->takes_value) {
            if (attached) fail("option " + quoted(shown) + " takes no value");
            line.options.push_back({spec->long_name, {}});
            continue;
        }
        if (!attached) {
            if (i + 1 >= arguments.size()) {
                fail("option " + quoted(shown) + " needs a value");
                continue;
            }
            attached = arguments[++i];
        }
        line.options.push_back({spec->long_name, *attached});
    }
    return line;
}

std::string version_line(std::string_view program) {
    return std::string(program) + " (" SUITE_PACKAGE_NAME ") " SUITE_VERSION;
}

void refuse_command_line(std::string_view program, std::string_view text) {
    std::fprintf(stderr, "%s\n", complaint(program, text).c_str());
    std::exit(2);
}

CommandLine read_command_line(std::string_view program, int argc, char** argv, std::span<const OptionSpec> specs,
                              std::string_view usage) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    CommandLine line = parse_command_line(program, arguments, specs);
    if (!line.error.empty()) {
        std::fprintf(stderr, "%s\n", line.error.c_str());
        std::exit(2);
    }
    if (line.help || line.version) {
        std::string text = line.help ? std::string(usage) : version_line(program) + "\n";
        bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        std::exit(std::fflush(stdout) == 0 && written ? 0 : 1);
    }
    return line;
}

bool fits_a_form(std::span<const std::string_view> forms, std::span<const std::string_view> kinds) {
    std::string given;
    for (std::string_view kind : kinds) given += (given.empty() ? "" : " ") + std::string(kind);
    for (std::string_view form : forms)
        if (form == given) return true;
    return false;
}

} // namespace console
