"""Wall times of commands started in turn, one run of each at a time.

Usage: python3 in_turn.py RUNS WARMUP OUT DIR COMMAND [DIR COMMAND ...]
  Each COMMAND is a program and its words, separated by '|', started from
  its DIR with this process's environment, its output discarded. After
  WARMUP rounds, RUNS rounds each start every command once; OUT gets one
  line per round: each command's wall time in milliseconds, in the order
  given.

Figures as close as the floor's and the program's, or the script's and the
bare shell's that it stands for, move apart by more than their difference
when each is timed in a block of its own on a shared machine. Taken in
turn, a slow spell falls on every command of a round alike. Each round
takes them in an order of its own, so that no command always follows the
one that leaves the caches coldest.
"""

import os
import random
import sys
import time


def run_once(directory, words):
    os.chdir(directory)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(words[0], words, os.environ, file_actions=DISCARD)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"in_turn: {' '.join(words)} failed in {directory}")
    return elapsed / 1e6


def main():
    runs, warmup, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    pairs = sys.argv[4:]
    commands = [(pairs[i], pairs[i + 1].split("|")) for i in range(0, len(pairs), 2)]
    order = list(range(len(commands)))
    shuffled = random.Random(0)
    with open(out, "w", encoding="ascii") as rounds:
        for i in range(warmup + runs):
            shuffled.shuffle(order)
            times = [0.0] * len(commands)
            for which in order:
                times[which] = run_once(*commands[which])
            if i >= warmup:
                print(" ".join(f"{t:.4f}" for t in times), file=rounds)


DISCARD = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
main()
