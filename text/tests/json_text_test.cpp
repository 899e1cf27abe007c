#include "text/json_text.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, EscapesWhatJsonRefusesAndNothingElse) {
    struct {
        std::string_view text;
        const char* json;
    } cases[] = {
        {"GPS PRN=05", R"("GPS PRN=05")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"tab\tline\n", R"("tab\u0009line\u000a")"},
        // A Latin-1 e-acute and DEL: escaped, so the text stays valid UTF-8.
        {"caf\xe9\x7f", R"("caf\u00e9\u007f")"},
        {std::string_view("\0", 1), R"("\u0000")"},
    };
    for (const auto& c : cases) {
        std::string out = "[";
        text::append_json_string(out, c.text);
        EXPECT_EQ(out, std::string("[") + c.json) << c.json;
    }
}

} // namespace
