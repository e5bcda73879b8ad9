#pragma once
// Locking a file against the other copies of the program, for a while at
// most: a copy that holds the lock and never lets go (stopped, or hung)
// must not keep another from its work for good.
namespace platform {

// How long a copy waits for another to let go of a file it wants locked.
// A holder writes what it has in one go and lets go at once, so a wait
// this long means the holder is going nowhere.
inline constexpr double kLockWait = 3.0;

// Locks the open file `fd` whole and exclusively (flock), waiting at most
// `seconds` for a copy that holds it to let go; whether it is locked. On a
// file system without locks it is not, at once. Any other failure raises
// the run-time error of its cause.
bool lockWithin(int fd, double seconds);

}  // namespace platform
