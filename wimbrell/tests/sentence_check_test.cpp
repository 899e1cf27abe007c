#include "wimbrell/sentence_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace wimbrell {
namespace {

// body from "$" up to (not including) "*", followed by its right checksum.
std::string signed_line(const std::string& body, const char* format = "*%02X\n") {
    unsigned sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<unsigned char>(body[i]);
    char tail[16];
    std::snprintf(tail, sizeof tail, format, sum);
    return body + tail;
}

const std::string body = "$GPALM,1,1,15,135,00,441D,4E,16BE,FD5E,A10C9F,4A2DA4,686E81,58CBE1,0A4,001";

TEST(CheckSentence, Cases) {
    using enum SentenceCheck;
    struct Case { const char* what; std::string line; SentenceCheck expected; };
    const Case cases[] = {
        {"worked example", body + "*4C\n", checksum_right},
        {"checksum without line feed", body + "*4C", checksum_right},
        {"lower-case checksum", body + "*4c\n", checksum_right},
        {"leading zero in checksum", body + "*04C\n", checksum_right},
        {"many leading zeros", body + "*00000000000000000000004C\n", checksum_right},
        {"text after the checksum", body + "*4Cjunk\n", checksum_right},
        {"wrong checksum", body + "*4D\n", bad_checksum},
        {"checksum too large to match", body + "*1000000000000000000000004C\n", bad_checksum},
        {"lower-case sentence name", signed_line("$gpalm,1,1,15,135,00,441d,4e"), checksum_right},
        {"mixed-case name", signed_line("$GpAlM,1"), checksum_right},
        {"dollar summed too", body + "*68\n", bad_checksum},              // 4C ^ '$'
        {"G left out of the sum", body + "*0B\n", bad_checksum},          // 4C ^ 'G'
        {"sum stops at the first star", body + "*4C*77\n", checksum_right},
        {"blank before the dollar", " " + body + "*4C\n", skipped},
        {"another sentence", signed_line("$GPGSV,3,1,09"), skipped},
        {"no star", body + "\n", skipped},
        {"star without hex digits", body + "*\n", skipped},
        {"star then a non-hex character", body + "*G4C\n", skipped},
        {"star at the very end", body + "*", skipped},
        {"shorter than the name", "$GPAL", skipped},
        {"empty line", "", skipped},
        {"name only with checksum", signed_line("$GPALM"), checksum_right},
    };
    for (const Case& c : cases) EXPECT_EQ(check_sentence(c.line), c.expected) << c.what;
}

TEST(CheckSentence, EveryChangedCharacterAfterTheNameIsNoticed) {
    std::string line = body + "*4C\n";
    for (std::size_t i = 6; i < body.size(); ++i) {
        std::string changed = line;
        changed[i] ^= 0x01;
        EXPECT_EQ(check_sentence(changed), SentenceCheck::bad_checksum) << i;
    }
}

} // namespace
} // namespace wimbrell
