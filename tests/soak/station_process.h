#pragma once
// A station of the soak tests running as a process of its own: started
// with its arguments, its standard output read line by line through a
// pipe, killed or waited for. A process still running when the object goes
// is killed and reaped, so no test leaves one behind.
#include <sys/types.h>

#include <string>
#include <vector>

namespace soak {

class StationProcess {
 public:
  // Starts the program; running() is false when it could not be started.
  explicit StationProcess(const std::vector<std::string>& arguments);
  ~StationProcess();
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  bool running() const { return pid_ > 0 && !reaped_; }
  // The next line of its output without the newline; false at its end.
  bool readLine(std::string& line);
  void kill();
  // Its exit code, or 128 + the signal that ended it; -1 when it never ran.
  int wait();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  int status_ = -1;
  std::string pending_;
};

// The program the soak tests start as their stations, and the program
// itself (opened on its browse) for the check that the database still works.
std::string stationProgram();
std::string applicationStation();

}  // namespace soak
