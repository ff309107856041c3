/*
 * Starts a program as a child process with posix_spawn, its standard output sent into a pipe whose
 * read end the object keeps. readLine buffers chunks read from that pipe and hands them out as
 * whole lines. wait reaps the child once and remembers its status for later calls. The destructor
 * kills and reaps a child still running, then closes the pipe.
 */
#include "station_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace soak {

StationProcess::StationProcess(const std::vector<std::string>& arguments) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return;
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

StationProcess::~StationProcess() {
  if (running()) {
    kill();
    wait();
  }
  if (output_ >= 0) ::close(output_);
}

bool StationProcess::readLine(std::string& line) {
  for (;;) {
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    char buffer[256];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      line = std::move(pending_);
      pending_.clear();
      // A last line with no newline is still returned; an empty remainder gives false.
      return !line.empty();
    }
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

void StationProcess::kill() {
  if (running()) ::kill(pid_, SIGKILL);
}

int StationProcess::wait() {
  if (pid_ <= 0) return -1;
  if (!reaped_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // A child ended by SIGKILL (9) gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return status_;
}

std::string stationProgram() { return TARSK_SOAK_STATION; }
std::string applicationStation() { return TARSK_TEST_STATION; }

}  // namespace soak
