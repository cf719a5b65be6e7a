// ezdxf audit through posix_spawn: a fixed program and arguments, no shell.
#include "ezdxfaudit.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

int runProgram(const std::vector<std::string>& args, std::string& output) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

bool ezdxfAvailable() {
    static const bool available = [] {
        std::string out;
        return runProgram({"/usr/bin/python3", "-c", "import ezdxf"}, out) == 0;
    }();
    return available;
}

bool ezdxfAuditPasses(const std::filesystem::path& file, std::string& output) {
    const int rc = runProgram({"/usr/bin/python3", "-m", "ezdxf", "audit", file.string()}, output);
    if (rc != 0) return false;
    return output.find("No errors found") != std::string::npos || output.find("Found 0 errors") != std::string::npos;
}
