/*
 * Starts the game binary as a child process, waits for it to end, and hands back its status with
 * what it wrote. Output goes through files rather than pipes, so a child that writes a lot can't
 * block while the parent sits in waitpid.
 */
#include "support/run_binary.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/engine_fixture.h"

extern char** environ;

namespace sh::test {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

RunResult runGame(const std::vector<std::string>& args) {
    static int counter = 0;
    // The counter gives each run in this process its own files, and tempPath keeps processes
    // apart.
    const std::string base = tempPath("run" + std::to_string(++counter));
    const std::string outFile = base + ".out", errFile = base + ".err";
    std::vector<std::string> all{STACKHOUSE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, which must stay unchanged until the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    RunResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

}  // namespace sh::test
