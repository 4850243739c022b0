// Compares two pictures of the same size pixel by pixel, for screenshots of a
// scene taken before and after a renderer change. A pixel differs when any
// channel differs by more than the tolerance; the pictures match when at most
// the allowed share of pixels differs (software rasterisers may round the odd
// edge pixel differently once a draw is reordered or its blending dropped).
//
//   image_diff A.png B.png [--tolerance T (0-255, default 8)] [--max-share S (default 0.001)]
//
// Prints the largest channel difference, the count and share of differing
// pixels and MATCH or DIFFER; exits 0 on a match, 1 on a difference, 2 on bad input.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stb/stb_image.h>

namespace {

[[noreturn]] void bad(const std::string& why) {
    std::fprintf(stderr, "image_diff: %s\nusage: image_diff A.png B.png [--tolerance T] [--max-share S]\n",
                 why.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) bad("two pictures wanted");
    int tolerance = 8;
    double maxShare = 0.001;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) bad(a + " needs a value");
        char* end = nullptr;
        if (a == "--tolerance")
            tolerance = static_cast<int>(std::strtol(argv[++i], &end, 10));
        else if (a == "--max-share")
            maxShare = std::strtod(argv[++i], &end);
        else
            bad("unknown argument " + a);
        if (*end || tolerance < 0 || tolerance > 255 || maxShare < 0 || maxShare > 1) bad("bad value for " + a);
    }
    int w1 = 0, h1 = 0, n1 = 0, w2 = 0, h2 = 0, n2 = 0;
    unsigned char* a = stbi_load(argv[1], &w1, &h1, &n1, 3);
    if (!a) bad(std::string(argv[1]) + ": " + stbi_failure_reason());
    unsigned char* b = stbi_load(argv[2], &w2, &h2, &n2, 3);
    if (!b) bad(std::string(argv[2]) + ": " + stbi_failure_reason());
    if (w1 != w2 || h1 != h2)
        bad("sizes differ: " + std::to_string(w1) + "x" + std::to_string(h1) + " and " + std::to_string(w2) + "x" +
            std::to_string(h2));
    const long long pixels = static_cast<long long>(w1) * h1;
    long long differing = 0;
    int largest = 0;
    for (long long p = 0; p < pixels; ++p) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[p * 3 + c] - b[p * 3 + c]));
        largest = std::max(largest, d);
        if (d > tolerance) ++differing;
    }
    stbi_image_free(a);
    stbi_image_free(b);
    const double share = static_cast<double>(differing) / static_cast<double>(pixels);
    const bool match = share <= maxShare;
    std::printf("%s: largest difference %d, %lld of %lld pixels beyond %d (%.4f%%): %s\n", argv[2], largest, differing,
                pixels, tolerance, share * 100, match ? "MATCH" : "DIFFER");
    return match ? 0 : 1;
}
