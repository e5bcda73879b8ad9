#!/usr/bin/env python3
"""jobserver_slot.py lend|reclaim: a stage of `make test` that only runs
tests (and so mostly waits on clocks) lends make the slot it holds, so
that a compiler or another stage runs meanwhile, and takes one back before
it ends. The slots are make's job server: tokens in a pipe (make 4.3,
whose descriptors come to a recipe marked with +) or a named fifo (make
4.4). Exits 1 where there is no job server to lend to."""
import os
import re
import select
import sys


def jobserver():
    flags = os.environ.get("MAKEFLAGS", "")
    auth = re.findall(r"--jobserver-auth=(\S+)", flags)
    if not auth:
        return None
    auth = auth[-1]
    if auth.startswith("fifo:"):
        fd = os.open(auth[5:], os.O_RDWR | os.O_NONBLOCK)
        return fd, fd
    read, write = (int(fd) for fd in auth.split(","))
    try:
        os.fstat(read)
        os.fstat(write)
    except OSError:
        return None
    return read, write


def main(what):
    fds = jobserver()
    if fds is None:
        return 1
    read, write = fds
    if what == "lend":
        os.write(write, b"+")
        return 0
    # make keeps its end of the pipe non-blocking: wait until a token may
    # be there, and wait again where another process took it first.
    while True:
        select.select([read], [], [])
        try:
            if os.read(read, 1):
                return 0
        except BlockingIOError:
            pass


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
