// Windows has no fork: the checks run in the test's own process, and a crash or a hang of the block
// cannot be survived. It can be told, though: while runChecks runs, a vectored exception handler
// (first in line, before any catch (...) that would take a hardware exception for a foreign C++
// one), an unhandled-exception filter, a SIGABRT handler and a watchdog thread each print the
// phase and the configuration (the snippet describe(i) gave before the check began) to stderr and
// end the process with exit code 3. A block that calls exit in a phase is told on its way out.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "isolation.h"
#include "isolation_common.h"

namespace kelvo::host::conformance_detail {

namespace {

constexpr UINT kDiedExitCode = 3;

std::int64_t nowMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

// The check that runs, as the handlers and the watchdog read it. The texts are written between
// phases (the configuration) and as a phase begins (its name), under the lock; a handler on the
// crashing thread reads them without it, since that thread may be the one holding it.
struct Watched {
  std::mutex lock;
  std::string configuration;
  std::string phase;
  std::atomic<bool> inPhase{false};
  std::atomic<std::int64_t> since{0};
  double timeLimit = 5;
};

Watched* watched = nullptr;  // set while runChecks runs with isolation on
std::atomic<bool> ending{false};

void writeStderr(std::string_view text) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  while (!text.empty() && err != nullptr && err != INVALID_HANDLE_VALUE &&
         ::WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
         written > 0)
    text.remove_prefix(written);
}

// Prints what ended the check, and the configuration, and ends the process; the first of the
// handlers to get here wins.
[[noreturn]] void endWith(const std::string& headline) {
  if (!ending.exchange(true)) {
    std::fflush(nullptr);
    writeStderr("\nconformance check: " + headline + "; the configuration:\n" +
                watched->configuration +
                "\nThe test's process ends here: on Windows the check cannot survive a crash or "
                "a hang.\n");
  }
  ::TerminateProcess(::GetCurrentProcess(), kDiedExitCode);
  ::_exit(static_cast<int>(kDiedExitCode));
}

// "the block crashed (...) in step 3", or, outside a phase, the check's own fault.
[[noreturn]] void died(const std::string& how) {
  if (watched->inPhase.load()) endWith("the block " + how + " in " + watched->phase);
  endWith("the check's own code (not the block's) " + how + " outside any phase of the block");
}

bool isFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_STACK_OVERFLOW:
      return true;
    default:
      return false;
  }
}

const char* faultName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "an access violation";
    case EXCEPTION_STACK_OVERFLOW:
      return "a stack overflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "an integer division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "an illegal instruction";
    default:
      return "a hardware exception";
  }
}

[[noreturn]] void crashed(DWORD code) {
  char what[96];
  std::snprintf(what, sizeof what, "crashed (%s, exception 0x%08lX)", faultName(code),
                static_cast<unsigned long>(code));
  died(what);
}

// Only faults in a phase of the block: other first-chance exceptions may well be handled.
LONG CALLBACK firstChance(EXCEPTION_POINTERS* info) {
  if (watched != nullptr && watched->inPhase.load() &&
      isFault(info->ExceptionRecord->ExceptionCode))
    crashed(info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI unhandled(EXCEPTION_POINTERS* info) {
  if (watched != nullptr) crashed(info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_CONTINUE_SEARCH;
}

// A block that calls exit in a phase: the process ends with the block's exit code, but says why.
void exitedInPhase() {
  if (watched != nullptr && watched->inPhase.load() && !ending.exchange(true))
    writeStderr("\nconformance check: the block's process exited in " + watched->phase +
                ", before the check of its configuration finished; the configuration:\n" +
                watched->configuration + "\n");
}

void aborted(int /*sig*/) {
  if (watched != nullptr) died("aborted (SIGABRT)");
  ::_exit(static_cast<int>(kDiedExitCode));
}

// Wakes at the deadline of the phase that runs (at most every quarter of the time limit, so that a
// phase that begins while it sleeps is seen), and ends the process when a phase is overdue.
DWORD WINAPI watchdog(LPVOID stopEvent) {
  const auto limitMs = static_cast<std::int64_t>(watchedLimit(watched->timeLimit) * 1000);
  const std::int64_t quarter = limitMs / 4 + 1;
  for (;;) {
    std::int64_t wait = quarter;
    if (watched->inPhase.load()) {
      const std::int64_t left = watched->since.load() + limitMs - nowMs();
      if (left <= 0) {
        // Held to the end: the configuration and the phase cannot change while they print.
        const std::lock_guard<std::mutex> hold(watched->lock);
        if (watched->inPhase.load() && watched->since.load() + limitMs <= nowMs())
          endWith(watched->phase + " ran past the time limit of " +
                  secondsText(watched->timeLimit) + " s (the block hangs)");
        continue;
      }
      wait = std::min(wait, left);
    }
    if (::WaitForSingleObject(static_cast<HANDLE>(stopEvent), static_cast<DWORD>(wait)) ==
        WAIT_OBJECT_0)
      return 0;
  }
}

// Installs the handlers and the watchdog for one runChecks, and takes them away after.
class Guard {
 public:
  explicit Guard(Watched& w) {
    watched = &w;
    static const bool exitNoticed = std::atexit(exitedInPhase) == 0;
    static_cast<void>(exitNoticed);
    vectored_ = ::AddVectoredExceptionHandler(1, firstChance);
    previousFilter_ = ::SetUnhandledExceptionFilter(unhandled);
    previousAbort_ = std::signal(SIGABRT, aborted);
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = stop_ != nullptr ? ::CreateThread(nullptr, 0, watchdog, stop_, 0, nullptr) : nullptr;
    if (thread_ == nullptr) {
      restore();
      throw std::runtime_error("conformance check: cannot start the watchdog thread");
    }
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() {
    ::SetEvent(stop_);
    ::WaitForSingleObject(thread_, INFINITE);
    ::CloseHandle(thread_);
    restore();
  }

 private:
  void restore() {
    if (stop_ != nullptr) ::CloseHandle(stop_);
    std::signal(SIGABRT, previousAbort_);
    ::SetUnhandledExceptionFilter(previousFilter_);
    if (vectored_ != nullptr) ::RemoveVectoredExceptionHandler(vectored_);
    watched = nullptr;
  }

  PVOID vectored_ = nullptr;
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
  void (*previousAbort_)(int) = nullptr;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
};

}  // namespace

bool isolatesInProcesses(const IsolationOptions& options) {
  processesWanted(options);
  return false;
}

std::vector<Outcome> runChecks(std::size_t count, const std::function<Outcome(std::size_t)>& check,
                               const std::function<std::string(std::size_t)>& describe,
                               const std::function<bool(const Outcome&)>& stopAt,
                               const IsolationOptions& options) {
  if (!processesWanted(options) || watched != nullptr || count == 0)
    return runChecksInProcess(count, check, stopAt);
  Watched w;
  w.timeLimit = options.timeLimit;
  const Guard guard(w);
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < count; ++i) {
    std::string configuration = describe(i);
    {
      const std::lock_guard<std::mutex> hold(w.lock);
      w.configuration = std::move(configuration);
      w.phase = "the check's preparation";
    }
    outcomes.push_back(check(i));
    w.inPhase.store(false);
    if (stopAt(outcomes.back())) break;
  }
  return outcomes;
}

void phaseBegins(std::string_view phase) {
  Watched* w = watched;
  if (w == nullptr) return;
  {
    const std::lock_guard<std::mutex> hold(w->lock);
    w->phase.assign(phase);
  }
  w->since.store(nowMs());
  w->inPhase.store(true);
}

void phaseEnds() {
  Watched* w = watched;
  if (w == nullptr) return;
  w->inPhase.store(false);
}

}  // namespace kelvo::host::conformance_detail
