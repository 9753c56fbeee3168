// The checks in forked worker processes: a worker runs a batch of checks and sends each outcome
// back over a pipe; the phase it is in, and since when, it keeps in memory shared with the parent,
// so that saying a phase costs no system call. The parent waits on the pipe with a time limit: a
// worker that stays in a phase past it is killed, one that dies by a signal in a phase is a
// finding of the block, and the next worker goes on with the check after. A worker that fails
// outside a phase (in the check's own code) ends the check with an error instead: that fault is
// never the block's.
//
// A worker leaves with _exit after flushing its own output: no atexit handler, no static
// destructor and no GoogleTest teardown runs in it, and the parent's buffers, flushed before the
// fork, are not written twice. What a check does to the host (the ledger, warnings, registered
// types) stays in the worker; a check gives back what it took, so the parent loses nothing.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "isolation.h"
#include "isolation_common.h"
#include "kelvo_host/conformance.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVO_CONFORMANCE_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define KELVO_CONFORMANCE_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVO_CONFORMANCE_ASAN 1
#endif
#endif

namespace kelvo::host::conformance_detail {

namespace {

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What a worker shows its parent as it runs, in memory both share. Only the worker writes it; the
// parent reads the times while the worker runs and the names once it is gone.
struct Progress {
  static constexpr std::size_t kPhaseBytes = 480;
  std::atomic<std::int64_t> since{0};     // steady clock, ns: the last check start or phase change
  std::atomic<std::int64_t> running{-1};  // the check that runs, -1 between checks
  std::atomic<bool> inPhase{false};       // a phase of the block runs (else the check's own code)
  std::size_t phaseLength = 0;
  char phase[kPhaseBytes] = {};
};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Set in a worker process only: where phaseBegins writes.
Progress* workerProgress = nullptr;

// --- messages from a worker: a kind byte, a 32-bit length, the bytes ---------------------------

enum class Message : char {
  outcome = 'O',    // a check's outcome
  failure = 'F',    // a GoogleTest failure the check recorded
  kitError = 'C',   // the check threw ConformanceError
  exception = 'X',  // the check threw another exception
  done = 'D',       // the batch is over: the worker leaves (the parent need not wait for it)
};

void putU32(std::string& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xffU));
}
void putText(std::string& out, std::string_view text) {
  putU32(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Reads what putU32 and putText wrote; a short message throws (a worker that breaks its own
// protocol is the check's fault).
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::uint32_t u32() {
    need(4);
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + k])) << (8 * k);
    at_ += 4;
    return v;
  }
  char byte() {
    need(1);
    return bytes_[at_++];
  }
  std::string text() {
    const std::uint32_t n = u32();
    need(n);
    std::string t(bytes_.substr(at_, n));
    at_ += n;
    return t;
  }

 private:
  void need(std::size_t n) const {
    if (bytes_.size() - at_ < n)
      throw std::runtime_error("conformance check: a worker process sent a truncated message");
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

std::string outcomeMessage(std::size_t index, const Outcome& o) {
  std::string body;
  putU32(body, static_cast<std::uint32_t>(index));
  const unsigned flags = (o.violation ? 1U : 0U) | (o.passedSetUp ? 2U : 0U) |
                         (o.stepped ? 4U : 0U) | (o.tuned ? 8U : 0U) | (o.swept ? 16U : 0U);
  body.push_back(static_cast<char>(flags));
  putText(body, o.violation ? o.violation->invariant : std::string());
  putText(body, o.violation ? o.violation->detail : std::string());
  putText(body, o.endedAt);
  return body;
}

Outcome outcomeOf(Reader& r, std::size_t& index) {
  index = r.u32();
  const auto flags = static_cast<unsigned char>(r.byte());
  Outcome o;
  std::string invariant = r.text();
  std::string detail = r.text();
  if ((flags & 1U) != 0) o.violation = Violation{std::move(invariant), std::move(detail)};
  o.endedAt = r.text();
  o.passedSetUp = (flags & 2U) != 0;
  o.stepped = (flags & 4U) != 0;
  o.tuned = (flags & 8U) != 0;
  o.swept = (flags & 16U) != 0;
  return o;
}

// --- the worker ----------------------------------------------------------------------------------

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(120);  // the parent is gone: nobody is left to tell
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void send(int fd, Message kind, std::string_view body) {
  std::string framed;
  framed.push_back(static_cast<char>(kind));
  putText(framed, body);
  writeAll(fd, framed);
}

// A worker starts with the default action for the signals a faulting block raises (a sanitizer's
// or a debugger's handler would turn them into an exit or a stop), and none blocked.
void resetSignals() {
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE, SIGALRM,
                        SIGTERM, SIGINT, SIGXCPU, SIGXFSZ})
    std::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// GoogleTest failures a check records in the worker are caught there (nothing prints them) and
// sent to the parent, which records them in the test that runs.
void sendFailures(int fd, const ::testing::TestPartResultArray& parts, int& seen) {
  for (; seen < parts.size(); ++seen) {
    const ::testing::TestPartResult& part = parts.GetTestPartResult(seen);
    if (!part.failed()) continue;
    std::string body;
    putText(body, part.file_name() != nullptr ? part.file_name() : "");
    putU32(body, static_cast<std::uint32_t>(std::max(part.line_number(), 0)));
    putText(body, part.message() != nullptr ? part.message() : "");
    send(fd, Message::failure, body);
  }
}

[[noreturn]] void work(int fd, Progress* progress, std::size_t first, std::size_t end,
                       const std::function<Outcome(std::size_t)>& check,
                       const std::function<bool(const Outcome&)>& stopAt) {
  workerProgress = progress;
  resetSignals();
  ::testing::TestPartResultArray failures;
  const ::testing::ScopedFakeTestPartResultReporter reporter(
      ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
  int seen = 0;
  for (std::size_t i = first; i < end; ++i) {
    progress->inPhase.store(false, std::memory_order_relaxed);
    progress->since.store(nowNs(), std::memory_order_relaxed);
    progress->running.store(static_cast<std::int64_t>(i), std::memory_order_release);
    Outcome outcome;
    Message kind = Message::outcome;
    std::string thrown;
    try {
      outcome = check(i);
    } catch (const ConformanceError& e) {
      kind = Message::kitError;
      thrown = e.what();
    } catch (const std::exception& e) {
      kind = Message::exception;
      thrown = e.what();
    } catch (...) {
      kind = Message::exception;
      thrown = "an exception of unknown type";
    }
    progress->inPhase.store(false, std::memory_order_relaxed);
    progress->running.store(-1, std::memory_order_release);
    sendFailures(fd, failures, seen);
    if (kind != Message::outcome) {
      send(fd, kind, thrown);
      break;
    }
    send(fd, Message::outcome, outcomeMessage(i, outcome));
    std::fflush(nullptr);
    if (stopAt(outcome)) break;
  }
  std::fflush(nullptr);
  send(fd, Message::done, {});
  _exit(0);
}

// --- the parent ----------------------------------------------------------------------------------

// Whether this process may fork workers: not under ThreadSanitizer, not with other threads running
// (a fork copies only the calling thread, and a lock another thread holds would stay locked in the
// worker), not inside a worker already.
bool canFork() {
#if defined(KELVO_CONFORMANCE_TSAN)
  return false;
#else
  if (workerProgress != nullptr) return false;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  int threads = 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++threads;
  ::closedir(tasks);
  return threads == 1;
#endif
}

std::string signalText(int sig) {
  static constexpr std::pair<int, const char*> kNames[] = {
      {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
      {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}, {SIGSYS, "SIGSYS"},   {SIGKILL, "SIGKILL"},
      {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},   {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},
      {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
      {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}};
  const char* description = ::strsignal(sig);
  const std::string said = description != nullptr ? description : "no description";
  for (const auto& [number, name] : kNames)
    if (number == sig)
      return std::string(name) + " (signal " + std::to_string(sig) + ", " + said + ")";
  return "signal " + std::to_string(sig) + " (" + said + ")";
}

// Reaps workers that said they are done while the next one runs: a process's exit (its memory
// given back) takes a good part of a fork's cost, and nothing need wait for it.
class Reaper {
 public:
  Reaper() = default;
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;
  ~Reaper() {
    for (const pid_t pid : exiting_) wait(pid, 0);
  }
  void later(pid_t pid) {
    exiting_.push_back(pid);
    std::erase_if(exiting_, [](pid_t p) { return wait(p, WNOHANG); });
  }
  // Whether `pid` is gone (reaped).
  static bool wait(pid_t pid, int flags) {
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(pid, &status, flags)) < 0 && errno == EINTR) {
    }
    return got != 0;
  }

 private:
  std::vector<pid_t> exiting_;
};

// One worker: its process, its pipe and the shared progress; killed and reaped however the
// parent leaves, unless it said it is done.
class Worker {
 public:
  Worker(Reaper& reaper, Progress* progress, std::size_t first, std::size_t end,
         const std::function<Outcome(std::size_t)>& check,
         const std::function<bool(const Outcome&)>& stopAt)
      : reaper_(reaper), progress_(progress) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error(std::string("conformance check: no pipe for a worker process: ") +
                               std::strerror(errno));
    progress_->since.store(nowNs());
    progress_->running.store(-1);
    progress_->inPhase.store(false);
    progress_->phaseLength = 0;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      work(fds[1], progress_, first, end, check, stopAt);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      throw std::runtime_error(std::string("conformance check: cannot fork a worker process: ") +
                               std::strerror(errno));
    }
    fd_ = fds[0];
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0 && done_) {
      reaper_.later(pid_);
    } else if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reap();
    }
  }

  // Reads the next complete message into kind/body; false once the worker is gone (its status is
  // then in status()) or has been killed for staying in a phase (hung() is then true).
  bool next(Message& kind, std::string& body, double timeLimit) {
    for (;;) {
      if (const std::size_t n = complete(); n > 0) {
        kind = static_cast<Message>(buffer_[0]);
        body = buffer_.substr(5, n - 5);
        buffer_.erase(0, n);
        if (kind != Message::done) return true;
        done_ = true;
        ::close(fd_);
        fd_ = -1;
        return false;
      }
      if (fd_ < 0) return false;
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, waitMs(timeLimit));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        if (overdue(timeLimit)) {
          hung_ = true;
          ::kill(pid_, SIGKILL);
          finish();
          return false;
        }
        continue;
      }
      char chunk[65536];
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        finish();
        return false;
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  bool hung() const { return hung_; }
  int status() const { return status_; }
  bool inPhase() const { return progress_->inPhase.load(); }
  std::int64_t running() const { return progress_->running.load(); }
  std::string phase() const { return {progress_->phase, progress_->phaseLength}; }

 private:
  // The length of the first complete message in the buffer, 0 for none yet.
  std::size_t complete() const {
    if (buffer_.size() < 5) return 0;
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k)
      n |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer_[1 + k])) << (8 * k);
    return buffer_.size() - 5 >= n ? 5 + static_cast<std::size_t>(n) : 0;
  }

  // A phase has its time limit; the check's own code between phases a generous one of its own,
  // so that a check that hangs there ends with an error instead of never. inPhase is read first:
  // phaseBegins stores `since` before it releases inPhase, so a phase seen begun is timed from its
  // own start, never from the start of the check's code before it (which may have run longer
  // than a phase may).
  std::int64_t deadline(double timeLimit) const {
    const bool inPhase = progress_->inPhase.load(std::memory_order_acquire);
    const double limit = watchedLimit(inPhase ? timeLimit : std::max(timeLimit, 60.0));
    return progress_->since.load(std::memory_order_relaxed) +
           static_cast<std::int64_t>(limit * 1e9);
  }
  bool overdue(double timeLimit) const { return nowNs() >= deadline(timeLimit); }
  // Until the deadline, but at most a quarter of the time limit: a phase that begins while the
  // parent waits out the check's own longer limit is then noticed soon enough.
  int waitMs(double timeLimit) const {
    const std::int64_t left = deadline(timeLimit) - nowNs();
    if (left <= 0) return 0;
    const auto quarter = static_cast<std::int64_t>(watchedLimit(timeLimit) * 250) + 1;
    return static_cast<int>(std::min((left + 999'999) / 1'000'000, quarter));
  }

  void finish() {
    ::close(fd_);
    fd_ = -1;
    reap();
  }
  void reap() {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  Reaper& reaper_;
  Progress* progress_;
  pid_t pid_ = -1;
  bool done_ = false;
  int fd_ = -1;
  int status_ = 0;
  bool hung_ = false;
  std::string buffer_;
};

// The memory a worker shares with its parent, for one runChecks.
class SharedProgress {
 public:
  SharedProgress() {
    void* memory = ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
      throw std::runtime_error(std::string("conformance check: no shared memory for workers: ") +
                               std::strerror(errno));
    progress_ = new (memory) Progress;
  }
  SharedProgress(const SharedProgress&) = delete;
  SharedProgress& operator=(const SharedProgress&) = delete;
  ~SharedProgress() {
    progress_->~Progress();
    ::munmap(progress_, sizeof(Progress));
  }
  Progress* get() const { return progress_; }

 private:
  Progress* progress_;
};

// A sanitizer that finds a fault (a bad access, undefined behaviour) reports it and ends the
// process with status 1: the report is in the test's output above.
std::string sanitizerHint(int status) {
#if defined(__SANITIZE_ADDRESS__) || defined(KELVO_CONFORMANCE_ASAN)
  if (status == 1) return " (a sanitizer's report of the fault may be in the output above)";
#endif
  static_cast<void>(status);
  return {};
}

// How a worker that ended before its batch did went: a finding of the block in its phase, or an
// error of the check itself.
Outcome lostCheck(const Worker& worker, std::size_t index, double timeLimit,
                  const std::function<std::string(std::size_t)>& describe) {
  const int status = worker.status();
  std::string how;
  if (worker.hung())
    how = "ran past the time limit of " + secondsText(timeLimit) + " s";
  else if (WIFSIGNALED(status))
    how = "died by " + signalText(WTERMSIG(status));
  else
    how = "exited with status " + std::to_string(WEXITSTATUS(status));
  if (!worker.inPhase())
    throw std::runtime_error(
        "conformance check: the check's own code (not the block's) failed: "
        "its worker process " +
        how + " outside any phase of the block, in configuration " + std::to_string(index) + ":\n" +
        describe(index));
  const std::string phase = worker.phase();
  Outcome lost;
  if (worker.hung()) {
    lost = Outcome{Violation{"withinTimeLimit", phase + " " + how}, phase + " ran too long"};
  } else if (WIFSIGNALED(status)) {
    lost = Outcome{Violation{"noCrash", "the block's process " + how + " in " + phase},
                   phase + " crashed"};
  } else {
    lost = Outcome{Violation{"noCrash", "the block's process " + how + " in " + phase +
                                            ", before the check of its configuration finished" +
                                            sanitizerHint(WEXITSTATUS(status))},
                   phase + " exited"};
  }
  // The simulation's phases (simulation.cpp names them) run only once set-up passed: the report's
  // counts say how far the configuration got, as for one whose check finished.
  const std::string_view p = phase;
  lost.stepped = p == "start" || p.starts_with("step ") || p.starts_with("tuning ");
  lost.passedSetUp = lost.stepped;
  lost.tuned = p.starts_with("tuning ");
  return lost;
}

std::vector<Outcome> runInWorkers(std::size_t count,
                                  const std::function<Outcome(std::size_t)>& check,
                                  const std::function<std::string(std::size_t)>& describe,
                                  const std::function<bool(const Outcome&)>& stopAt,
                                  const IsolationOptions& options) {
  SharedProgress shared;
  Reaper reaper;
  std::vector<Outcome> outcomes;
  std::size_t next = 0;
  while (next < count) {
    const std::size_t first = next;
    const std::size_t end = std::min(count, next + options.batch);
    Worker worker(reaper, shared.get(), next, end, check, stopAt);
    Message kind{};
    std::string body;
    while (worker.next(kind, body, options.timeLimit)) {
      Reader reader(body);
      switch (kind) {
        case Message::outcome: {
          std::size_t index = 0;
          outcomes.push_back(outcomeOf(reader, index));
          next = index + 1;
          if (stopAt(outcomes.back())) return outcomes;
          break;
        }
        case Message::failure: {
          const std::string file = reader.text();
          const auto line = static_cast<int>(reader.u32());
          ADD_FAILURE_AT(file.c_str(), line) << reader.text();
          break;
        }
        case Message::kitError:
          throw ConformanceError(body);
        case Message::exception:
          throw std::runtime_error(body);
        default:
          throw std::runtime_error("conformance check: a worker process sent a message of no kind");
      }
    }
    if (worker.hung() || worker.running() >= 0 || worker.status() != 0) {
      const std::int64_t running = worker.running();
      const std::size_t index = running >= 0 ? static_cast<std::size_t>(running) : next;
      outcomes.push_back(lostCheck(worker, index, options.timeLimit, describe));
      next = index + 1;
      if (stopAt(outcomes.back())) return outcomes;
    }
    if (next == first)
      throw std::runtime_error(
          "conformance check: a worker process ended without checking "
          "configuration " +
          std::to_string(first));
  }
  return outcomes;
}

}  // namespace

bool isolatesInProcesses(const IsolationOptions& options) {
  return processesWanted(options) && canFork();
}

std::vector<Outcome> runChecks(std::size_t count, const std::function<Outcome(std::size_t)>& check,
                               const std::function<std::string(std::size_t)>& describe,
                               const std::function<bool(const Outcome&)>& stopAt,
                               const IsolationOptions& options) {
  if (!isolatesInProcesses(options) || count == 0) return runChecksInProcess(count, check, stopAt);
  return runInWorkers(count, check, describe, stopAt, options);
}

void phaseBegins(std::string_view phase) {
  Progress* p = workerProgress;
  if (p == nullptr) return;
  p->phaseLength = std::min(phase.size(), Progress::kPhaseBytes);
  std::memcpy(p->phase, phase.data(), p->phaseLength);
  p->since.store(nowNs(), std::memory_order_relaxed);
  p->inPhase.store(true, std::memory_order_release);
}

void phaseEnds() {
  Progress* p = workerProgress;
  if (p == nullptr) return;
  p->since.store(nowNs(), std::memory_order_relaxed);
  p->inPhase.store(false, std::memory_order_release);
}

}  // namespace kelvo::host::conformance_detail
