// Running programs for tests without a shell.
#include "tests/support/korspawn.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawn, collects its output and error through two pipes until both
// close, and then waits for its exit status. Failures come back as an exitStatus of -1, not as
// exceptions. Both ezdxf helpers run through korRunProgram, so a missing interpreter simply reads
// as not available.
extern char** environ;

// The first argument must be a path, since posix_spawn does not search PATH.
KorProgramRun korRunProgram(const std::vector<std::string>& args) {
    KorProgramRun result;
    if (args.empty()) return result;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input sees end of file at once and cannot hang waiting for a
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed, or the reads below would never reach end of file and
    // the loop would not end.
    close(outPipe[1]);
    close(errPipe[1]);
    // Both pipes are drained together so that neither fills up and stalls the child.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // There is no timeout: a program that keeps its output open holds up the test.
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the finished pipe is ignored
                // while the other is drained.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    // No child was started, so there is nothing to wait for.
    if (rc != 0) return result;
    int status = 0;
    // A child ended by a signal leaves exitStatus at -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

bool korEzdxfAvailable() {
    // Tried once per process; later calls reuse the answer.
    static const bool available = korRunProgram({"/usr/bin/python3", "-c", "import ezdxf"}).exitStatus == 0;
    return available;
}

bool korEzdxfAuditPasses(const std::filesystem::path& file, std::string& report) {
    const KorProgramRun r = korRunProgram({"/usr/bin/python3", "-m", "ezdxf", "audit", file.string()});
    report = r.out + r.err;
    if (r.exitStatus != 0) return false;
    return report.find("No errors found") != std::string::npos || report.find("Found 0 errors") != std::string::npos;
}
