// The browser toolchain's stand-ins of platform/core/portable.h. The
// fallback from_chars is checked here against the standard one, case by case,
// so the desktop's tests hold the browser's parsing to the same answers.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/core/portable.h"

namespace korvalin::test {
namespace {

// Feeds the same texts to portable::strtod_from_chars and std::from_chars, each once as float and
// once as double, and compares the error code, how far the parse got and, on success, the value. A
// second test turns known numbers into their bits and back with portable::bit_cast.
TEST(PortableTest, TheFallbackFromCharsAgreesWithTheStandardOne) {
    // "+1" and " 1" must fail, because from_chars takes neither a plus sign nor leading space,
    // though strtod takes both.
    const char* cases[] = {"0",   "1.5", "-2.25", "1e3", "1E-2",  ".5",  "5.",  "3.25xyz", "",     "+1",         " 1",
                           "\t1", "abc", "-",     "1e",  "1e999", "nan", "inf", "-inf",    "0x10", "12.5e2 rest"};
    for (const std::string text : cases) {
        for (int as_double = 0; as_double < 2; ++as_double) {
            double got_d = -7, want_d = -7;
            float got_f = -7, want_f = -7;
            const char* first = text.data();
            const char* last = text.data() + text.size();
            const auto got = as_double ? portable::strtod_from_chars(first, last, got_d)
                                       : portable::strtod_from_chars(first, last, got_f);
            const auto want = as_double ? std::from_chars(first, last, want_d) : std::from_chars(first, last, want_f);
            SCOPED_TRACE("\"" + text + "\" as " + (as_double ? "double" : "float"));
            EXPECT_EQ(got.ec, want.ec);
            // "3.25xyz" stops at 4, and "1e" at 1, since an exponent without digits is not
            // consumed.
            EXPECT_EQ(got.ptr - first, want.ptr - first);
            if (want.ec == std::errc{}) {
                // Compared as text because nan is not equal to itself.
                if (as_double) EXPECT_EQ(std::to_string(got_d), std::to_string(want_d));
                else EXPECT_EQ(std::to_string(got_f), std::to_string(want_f));
            }
        }
    }
}

TEST(PortableTest, BitCastKeepsTheBitsBothWays) {
    EXPECT_EQ(portable::bit_cast<std::uint32_t>(1.0f), 0x3f800000u);
    EXPECT_EQ(portable::bit_cast<float>(0xc0000000u), -2.0f);
    // Compiles only if bit_cast works in constant expressions.
    static_assert(portable::bit_cast<std::uint64_t>(0.0) == 0);
}

}  // namespace
}  // namespace korvalin::test
