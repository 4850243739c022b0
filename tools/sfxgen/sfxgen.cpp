// sfxgen: synthesises every sound clip and music loop of the game from code.
//
//   sfxgen OUTDIR   write each clip as OUTDIR/NAME.wav (16-bit PCM, mono, 22050 Hz)
//   sfxgen --list   print the clip names, one a line
//
// The output is deterministic: every noise source is seeded in its recipe, so the same build
// writes the same bytes. Exit status 0 on success, 1 when a file cannot be written, 2 on bad
// arguments.
#include "clip_table.h"
#include "wav_writer.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kUsage = "usage: sfxgen OUTDIR | sfxgen --list | sfxgen --help";

void listClips() {
    for (const sfx::Clip& clip : sfx::allClips()) std::cout << clip.name << '\n';
}

int writeAll(const std::filesystem::path& outDir) {
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    if (error || !std::filesystem::is_directory(outDir)) {
        std::cerr << "sfxgen: cannot create output folder " << outDir.string() << ": "
                  << (error ? error.message() : "not a folder") << '\n';
        return 1;
    }
    for (const sfx::Clip& clip : sfx::allClips()) {
        const std::filesystem::path path = outDir / (std::string(clip.name) + ".wav");
        sfx::writeWav(path, sfx::finishedClip(clip));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "sfxgen: expected one argument\n" << kUsage << '\n';
        return 2;
    }
    const std::string_view argument = argv[1];
    if (argument == "--list") {
        listClips();
        return 0;
    }
    if (argument == "--help") {
        std::cout << kUsage << '\n';
        return 0;
    }
    if (argument.empty() || argument.front() == '-') {
        std::cerr << "sfxgen: unknown option '" << argument << "'\n" << kUsage << '\n';
        return 2;
    }
    try {
        return writeAll(argument);
    } catch (const std::exception& failure) {
        std::cerr << "sfxgen: " << failure.what() << '\n';
        return 1;
    }
}
