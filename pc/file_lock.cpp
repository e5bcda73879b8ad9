#include "pc/file_lock.h"

#include <sys/file.h>

#include <cerrno>

#include "pc/clock.h"
#include "pc/files.h"

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

bool noLocksHere(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

#ifndef __EMSCRIPTEN__

extern "C" void onLockDeadline(int) {}

// Interrupts a wait of this thread's from the deadline on: a timer sends
// the thread SIGURG (ignored by default, used for nothing else here) at the
// deadline and every few milliseconds after, so that a signal that comes
// just before the wait begins is followed by another. The signal's handler
// and the thread's mask are put back when it goes.
class Deadline {
 public:
  explicit Deadline(double seconds) {
    struct sigaction action {};
    action.sa_handler = onLockDeadline;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait returns EINTR
    if (::sigaction(SIGURG, &action, &previous_) != 0) return;
    handled_ = true;
    sigset_t urgent;
    sigemptyset(&urgent);
    sigaddset(&urgent, SIGURG);
    ::pthread_sigmask(SIG_UNBLOCK, &urgent, &mask_);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = SIGURG;
    event._sigev_un._tid = ::gettid();  // sigev_notify_thread_id, which this libc does not name
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    timed_ = true;
    itimerspec when{};
    when.it_value = toTimespec(seconds);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    when.it_interval = toTimespec(0.01);
    armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
  }
  ~Deadline() {
    if (timed_) ::timer_delete(timer_);
    if (handled_) {
      ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
      ::sigaction(SIGURG, &previous_, nullptr);
    }
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  bool armed() const { return armed_; }

 private:
  struct sigaction previous_ {};
  sigset_t mask_{};
  timer_t timer_{};
  bool handled_ = false, timed_ = false, armed_ = false;
};

#endif

}  // namespace

bool lockWithin(int fd, double seconds) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (noLocksHere(errno)) return false;
  if (errno != EWOULDBLOCK && errno != EINTR) raiseFileError(errno);
#ifdef __EMSCRIPTEN__
  // One page's copies share no file system with another's.
  (void)seconds;
  return false;
#else
  const double until = monotonicSeconds() + seconds;
  const Deadline deadline(seconds);
  // Without a timer the wait could not end: the file goes unlocked.
  if (!deadline.armed()) return false;
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return true;
    if (errno != EINTR) {
      if (noLocksHere(errno)) return false;
      raiseFileError(errno);
    }
    if (monotonicSeconds() >= until) return false;
  }
#endif
}

}  // namespace platform
