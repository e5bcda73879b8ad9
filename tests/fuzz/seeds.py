#!/usr/bin/env python3
"""Writes the starting cases of corpus/<target>/ (run once; the fuzzers
and the cases kept from their findings add to them)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    os.makedirs(os.path.join(HERE, "corpus", target), exist_ok=True)
    with open(os.path.join(HERE, "corpus", target, name), "wb") as f:
        f.write(data)


# Index file and lecture file: the first byte is the index file's length.
def topic_case(index, lecture):
    return bytes([min(len(index), 255)]) + index + lecture


def index_of(pairs):
    return b"".join(first + last + b"\r\n" for first, last in pairs)


def lecture_of(count):
    return b"".join((b"L%04d" % r).ljust(69, b" ") + b"\r\n" for r in range(1, count + 1))


good = [(b"%4d" % (2 * t - 1), b"%4d" % (2 * t)) for t in range(1, 16)]
put("topic", "seed-standard", topic_case(index_of(good), lecture_of(30)))
put("topic", "seed-empty", b"")
put("topic", "seed-no-index", topic_case(b"", lecture_of(3)))
put("topic", "seed-short-index", topic_case(index_of(good)[:37], lecture_of(3)))
odd = [(b"   1", b"   0"), (b" 100", b"  90"), (b"0000", b"   3"), (b"   3", b"  10"),
       (b"-999", b"9999"), (b" - 5", b"  +2"), (b"1 2 ", b" 2 0"), (b"\0\0\0\0", b"\0\0\0\0")]
put("topic", "seed-odd-ranges", topic_case(index_of(odd), lecture_of(5)[:300]))
# The longest topic four characters allow, from the first record on.
put("topic", "seed-longest-topic", topic_case(index_of([(b"   1", b"9999")]), lecture_of(2)))


# Terminal input: reads, each a control byte (high three bits: the time
# since the read before, low five: the length) and its bytes.
GAP = {0: 0, 0.001: 1, 0.02: 2, 0.034: 3, 0.035: 4, 0.036: 5, 0.5: 6, 1.2: 7}


def reads(*parts):
    out = b""
    for gap, data in parts:
        assert len(data) < 32
        out += bytes([(GAP[gap] << 5) | len(data)]) + data
    return out


keys = {
    "plain": reads((0, b"hello, world 123")),
    "cursor": reads((0, b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F")),
    "modified": reads((0, b"\x1b[1;5C\x1b[1;3A\x1b[5;5~\x1b[6;5~")),
    "ss3": reads((0, b"\x1bOP\x1bOQ\x1bO5A\x1bOp\x1bOM")),
    "linux-f": reads((0, b"\x1b[[A\x1b[[E\x1b[15~\x1b[21~\x1b[25~")),
    "csi-u": reads((0, b"\x1b[27;5;97~\x1b[97;3u\x1b[13;2u")),
    "alt": reads((0, b"\x1bx\x1b1\x1b0\x1b\x1b[A\x1b\xd0\xb6")),
    "cyrillic": reads((0, "привет Ёё".encode())),
    "lone-esc": reads((0, b"\x1b"), (0.036, b"x"), (0.02, b"\x1b"), (0.034, b"y")),
    "esc-then-bracket": reads((0, b"\x1b"), (1.2, b"[A"), (1.2, b"ok")),
    "split": reads((0, b"\x1b["), (0.001, b"1;5"), (0.02, b"A"), (0, b"z")),
    "answers": reads((0, b"\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t"), (0, b"\x1b[?62;4;22c"), (0.001, b"after")),
    "answer-cut": reads((0, b"\x1b[6;16;"), (1.2, b"hello"), (0, b"\x1b[?6"), (0.5, b"4c")),
    "apc-bel": reads((0, b"\x1b_Gi=31;EINVAL\x07q"), (0, b"\x1b_x")),
    "long-csi": reads((0, b"\x1b[" + b"1;" * 14), (0, b"1;" * 15), (0, b"1;" * 10 + b"A")),
}
for name, data in keys.items():
    put("keys", "seed-" + name, data)
