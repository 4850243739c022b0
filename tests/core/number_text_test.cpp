// The portable number text (printf and strtod, for a library without
// floating-point to_chars and from_chars) holds to the standard forms value
// for value: dumps and logs of every target are compared byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "platform/core/number_text.h"
#include "platform/core/text_line.h"

namespace sh {
namespace {

// Shortest text that reads back to the same float. to_chars writes no terminating zero, so the
// string is built from the start of the buffer to the returned end.
std::string standardText(float v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// A separate overload is needed because the shortest text depends on the type: 0.1f gives "0.1",
// but widened to a double it gives "0.10000000149011612".
std::string standardText(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Every number written in the shipped scenes and templates, read as a float.
std::vector<float> dataNumbers() {
    std::vector<float> out;
    for (const char* dir : {"scenes", "templates"}) {
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(STACKHOUSE_DATA_DIR) / dir)) {
            std::ifstream in(f.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (size_t i = 0; i < s.size(); ++i) {
                // A number starts at a digit, or at a minus with a digit behind it, so a lone dash
                // in a text is passed over.
                const bool starts =
                    std::isdigit(static_cast<unsigned char>(s[i])) ||
                    (s[i] == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])));
                // Digits inside a word are not numbers: in "x12" the 1 follows a letter and the 2
                // follows a digit, so both are skipped.
                if (!starts || (i > 0 && std::isalnum(static_cast<unsigned char>(s[i - 1])))) continue;
                char* end = nullptr;
                out.push_back(std::strtof(s.c_str() + i, &end));
                // Moves to the last character that was read, and the loop's ++i then steps past
                // it: "12.5," read at i goes on at the comma. A start always has a digit, so
                // strtof takes at least one character and the loop cannot stall.
                i = static_cast<size_t>(end - s.c_str()) - 1;
            }
        }
    }
    return out;
}

std::vector<float> floatCases() {
    std::vector<float> v = dataNumbers();
    // Stops the data part from passing unnoticed with an empty or wrong data folder.
    EXPECT_GT(v.size(), 1000u) << "the scenes hold far more numbers than this";
    for (int i = 0; i <= 50000; ++i) v.push_back(static_cast<float>(i) * 0.02f);  // game times
    for (int i = 0; i <= 3000; ++i) v.push_back(static_cast<float>(i) / 100.0f);  // prices, volumes
    // From about the smallest subnormal, 1.4e-45, to the last power of ten below the float limit.
    // The direct neighbours of a power need many more digits than the power itself, and at e = 38
    // the factor 9.999 overflows to infinity.
    for (int e = -45; e <= 38; ++e) {
        const float p = std::pow(10.0f, static_cast<float>(e));
        v.insert(v.end(), {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY), p * 1.5f, p * 9.999f});
    }
    for (int e = -149; e <= 127; ++e) v.push_back(std::ldexp(1.0f, e));  // powers of two, subnormals
    // 10000001 still fits a float exactly, while 123456789 is rounded to 123456792. These sit
    // among the limits, both zeros, the infinities and a NaN.
    v.insert(v.end(), {1e-5f, 9.9999e-6f, 1.00001e-5f, 1e7f, 9999999.0f, 10000001.0f, 1e16f, 123456789.0f,
                       std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                       std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::epsilon(), 0.0f, -0.0f,
                       INFINITY, -INFINITY, std::nanf("")});
    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937 rng(17);
    for (int i = 0; i < 200000; ++i) {
        // Random bits spread over all exponents and also hit subnormals, infinities and NaNs. The
        // second value pushed in this loop covers the ordinary range from -2000 to 2000.
        const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
        v.push_back(f);
        v.push_back(static_cast<float>(std::uniform_real_distribution<double>(-2000, 2000)(rng)));
    }
    // The size is taken before the loop because the loop appends to the same vector; testing
    // v.size() instead would never end.
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) v.push_back(-v[i]);
    return v;
}

TEST(NumberText, PortableFloatTextIsTheStandardOne) {
    int wrong = 0;
    for (float f : floatCases()) {
        const std::string want = standardText(f), got = portable::formatFloat(f);
        // wrong goes up only on a mismatch, as && stops before it otherwise. All mismatches are
        // counted, but just the first ten are printed.
        if (got != want && ++wrong <= 10)
            ADD_FAILURE() << "bits " << std::bit_cast<uint32_t>(f) << ": " << got << " vs " << want;
        float back = 0;
        // Compares bits because == takes -0 and 0 as equal and would miss a lost sign. Infinities
        // and NaNs are left out, since the parser accepts finite numbers alone.
        if (std::isfinite(f) &&
            !(portable::parseFloat(got, back) && std::bit_cast<uint32_t>(back) == std::bit_cast<uint32_t>(f)))
            if (++wrong <= 10) ADD_FAILURE() << got << " does not read back";
    }
    EXPECT_EQ(wrong, 0);
}

TEST(NumberText, PortableDoubleTextIsTheStandardOne) {
    std::vector<double> v = {0.0,
                             -0.0,
                             10.0,
                             2.5,
                             0.1,
                             1.0 / 3,
                             1e21,
                             1e22,
                             1e-7,
                             123456.789,
                             5e-324,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             200.0};
    // Steps of 7 from 1e-300 end at 1e295, all within the range of a double.
    for (int e = -300; e <= 300; e += 7) v.push_back(std::pow(10.0, e));
    std::mt19937_64 rng(17);
    for (int i = 0; i < 100000; ++i) {
        v.push_back(std::bit_cast<double>(static_cast<uint64_t>(rng())));
        v.push_back(std::uniform_real_distribution<double>(-1e4, 1e4)(rng));
    }
    int wrong = 0;
    // NaNs, which random bits do produce, are excluded before the counter goes up. As in the float
    // test, the total decides and ten examples are printed.
    for (double d : v)
        if (portable::formatDouble(d) != standardText(d) && !std::isnan(d) && ++wrong <= 10)
            ADD_FAILURE() << portable::formatDouble(d) << " vs " << standardText(d);
    EXPECT_EQ(wrong, 0);
}

TEST(NumberText, PortableParsingIsAsStrictAsTheStandardOne) {
    // Text as option values and input scripts give it: good numbers, and the near misses.
    const char* cases[] = {"0",        "-0",
                           "1",        "0.02",
                           "12.5",     "-3.25",
                           ".5",       "5.",
                           "1e3",      "1E-3",
                           "-1.5e+2",  "007",
                           "1e-50",    "1e50",
                           "3.4e38",   "3.5e38",
                           "1e-40",    "",
                           " 1",       "1 ",
                           "+1",       "-",
                           ".",        "e5",
                           "1e",       "1e+",
                           "0x10",     "0X1p3",
                           "inf",      "-inf",
                           "nan",      "infinity",
                           "1,5",      "1..2",
                           "--1",      "1.5f",
                           "0.000001", "123456789012345678901234567890"};
    // The expected verdict comes from from_chars itself and not from the table, so a new text can
    // be added without stating its result.
    for (const char* c : cases) {
        const std::string s = c;
        // Both start at -7, a value that no text in the table stands for, so a parser that reports
        // success without writing its result is caught.
        float want = -7, got = -7;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), want);
        // Good means no error, no text left over and a finite value. "1.5f" reads as 1.5 but stops
        // at the f, and "inf" is read in full but is not finite, so both must be refused.
        const bool wantOk = ec == std::errc() && p == s.data() + s.size() && std::isfinite(want);
        EXPECT_EQ(portable::parseFloat(s, got), wantOk) << '"' << s << '"';
        if (wantOk) {
            EXPECT_EQ(got, want) << s;
        }
        double wantD = -7, gotD = -7;
        // The double needs its own verdict because the ranges differ: "1e50" and "3.5e38" are too
        // large for a float but fine here.
        auto [pd, ecd] = std::from_chars(s.data(), s.data() + s.size(), wantD);
        const bool wantDOk = ecd == std::errc() && pd == s.data() + s.size() && std::isfinite(wantD);
        EXPECT_EQ(portable::parseDouble(s, gotD), wantDOk) << '"' << s << '"';
        if (wantDOk) {
            EXPECT_EQ(gotD, wantD) << s;
        }
    }
}

// Log lines put together in place read as the ones joined from strings, also when
// they outgrow their room (the text then moves to the heap, whole).
TEST(NumberText, LinePutTogetherInPlaceReadsAsJoinedText) {
    const float values[] = {30.0f, 12.5f, 0.1f, -3.25e-7f, 1.0e20f, std::numeric_limits<float>::max()};
    for (float v : values) {
        TextLine<> line;
        line << "Customer_" << 4200 << " can wait for " << v << " seconds";
        // The expected text uses formatFloat, so this checks the joining of the pieces and not the
        // digits of the number.
        EXPECT_EQ(line.view(), "Customer_4200 can wait for " + formatFloat(v) + " seconds");
    }
    TextLine<12> tight;  // every kind of piece crossing the end of the room
    // "Items " takes 6 of the 12 characters and the number needs 9 more, so the text outgrows its
    // room in the middle of the digits. The later pieces must then land behind it in the right
    // order.
    tight << "Items " << 123456789 << " = " << -42 << ' ' << 2.5f << " " << std::string(40, 'x');
    EXPECT_EQ(tight.view(), "Items 123456789 = -42 2.5 " + std::string(40, 'x'));
    TextLine<4> numbers;
    // The first piece takes 1 character and the second needs 7, so the room of 4 is exceeded at
    // once. With "0.25" and "9" appended the result is "712345670.259".
    numbers << 7 << 1234567 << 0.25f << 9ul;
    EXPECT_EQ(numbers.view(), "712345670.259");
}

}  // namespace
}  // namespace sh
