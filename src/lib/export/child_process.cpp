#include "export/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "export/io_error.hpp"
#include "shell/unique_handle.hpp"

extern char** environ;

namespace image_export {
namespace {

// A pipe whose ends are closed on exec, so that no other child started at the same
// time by another thread inherits them.
struct Pipe {
  shell::UniqueFd read_end;
  shell::UniqueFd write_end;
};

shell::Status make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return shell::make_error(io_error_text(errno));
  pipe.read_end = shell::UniqueFd(fds[0]);
  pipe.write_end = shell::UniqueFd(fds[1]);
  return shell::success();
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Waits for the child, without a limit: used only after SIGKILL.
int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The child leads a process group of its own, so whatever it started (a helper that
// inherited the pipes and keeps them open) ends with it. The group is signalled before
// the leader is reaped, so its id cannot have been handed to another group meanwhile.
void kill_group_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  reap(pid);
}

// The system takes each argument as a C string: a NUL would silently cut it short and
// the program would run on a different text (a shorter path) than the caller asked for.
bool holds_nul(const std::string& program, const std::vector<std::string>& args) {
  if (program.find('\0') != std::string::npos) return true;
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& arg) { return arg.find('\0') != std::string::npos; });
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                  deadline - std::chrono::steady_clock::now())
                  .count();
  if (left <= 0) return 0;
  return static_cast<int>(std::min<long long>(left, INT_MAX));
}

}  // namespace

shell::Result<std::string> find_program(const std::string& name) {
  const char* path_variable = std::getenv("PATH");
  std::string_view search = path_variable ? path_variable : "/usr/local/bin:/usr/bin:/bin";
  int failure = ENOENT;
  while (true) {
    const std::size_t colon = search.find(':');
    std::string_view entry = search.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      std::string candidate(entry);
      if (candidate.back() != '/') candidate.push_back('/');
      candidate += name;
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        failure = EACCES;
      }
    }
    if (colon == std::string_view::npos) break;
    search.remove_prefix(colon + 1);
  }
  return shell::make_error(io_error_text(failure));
}

shell::Result<ChildOutput> run_process_collect_output(const std::string& program,
                                                      const std::vector<std::string>& args,
                                                      std::chrono::milliseconds time_limit) {
  if (holds_nul(program, args)) return shell::make_error(std::string(kNulInArgument));
  auto executable = find_program(program);
  if (!executable) return executable.error();

  Pipe out_pipe;
  Pipe err_pipe;
  if (auto made = make_pipe(out_pipe); !made) return made.error();
  if (auto made = make_pipe(err_pipe); !made) return made.error();

  SpawnSetup setup;
  ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(setup.actions(), out_pipe.write_end.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(setup.actions(), err_pipe.write_end.get(), STDERR_FILENO);
  // The child starts with no blocked signals and SIGPIPE at its default, whatever this
  // process (or the thread that runs this) has set for itself.
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigmask(setup.attributes(), &empty);
  ::posix_spawnattr_setsigdefault(setup.attributes(), &defaults);
  ::posix_spawnattr_setpgroup(setup.attributes(), 0);
  ::posix_spawnattr_setflags(
      setup.attributes(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> argv_texts;
  argv_texts.reserve(args.size() + 1);
  argv_texts.push_back(program);
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, executable.value().c_str(), setup.actions(),
                                    setup.attributes(), argv.data(), environ);
  if (spawned != 0) return shell::make_error(io_error_text(spawned));
  out_pipe.write_end.reset();
  err_pipe.write_end.reset();

  ChildOutput result;
  shell::UniqueFd* sources[2] = {&out_pipe.read_end, &err_pipe.read_end};
  std::string* sinks[2] = {&result.out, &result.err};
  char buffer[65536];
  while (out_pipe.read_end || err_pipe.read_end) {
    pollfd fds[2];
    int index_of[2];
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
      if (!*sources[i]) continue;
      fds[count] = pollfd{sources[i]->get(), POLLIN, 0};
      index_of[count] = i;
      ++count;
    }
    const int wait_ms = remaining_ms(deadline);
    if (wait_ms == 0) {
      kill_group_and_reap(pid);
      result.timed_out = true;
      return result;
    }
    const int ready = ::poll(fds, count, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      kill_group_and_reap(pid);
      return shell::make_error(io_error_text(code));
    }
    for (nfds_t k = 0; k < count; ++k) {
      if (fds[k].revents == 0) continue;
      const int i = index_of[k];
      const ssize_t n = ::read(sources[i]->get(), buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        sources[i]->reset();
      } else if (errno != EINTR && errno != EAGAIN) {
        const int code = errno;
        kill_group_and_reap(pid);
        return shell::make_error(io_error_text(code));
      }
    }
  }

  // Both outputs are closed; the child may still be running (it can close them and go
  // on), so the wait keeps to the same deadline.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return result;
    }
    if (done < 0) {
      if (errno == EINTR) continue;
      return shell::make_error(io_error_text(errno));
    }
    if (remaining_ms(deadline) == 0) {
      kill_group_and_reap(pid);
      result.timed_out = true;
      return result;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace image_export
