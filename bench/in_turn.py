"""Wall times of two commands started in turn, one run of each at a time.

Usage: python3 in_turn.py RUNS WARMUP DIR_A COMMAND_A DIR_B COMMAND_B
  Each COMMAND is a program and its words, separated by '|', started from
  its DIR with this process's environment. Prints the median wall time of
  each in milliseconds and their ratio, A's to B's.

Two figures as close as a script's and the bare shell's that it stands for
move apart by more than their difference when each is timed in a block of
its own on a shared machine; taken in turn, a slow spell falls on both.
"""

import os
import statistics
import sys
import time


def run_once(directory, words):
    os.chdir(directory)
    start = time.perf_counter_ns()
    pid = os.posix_spawn(words[0], words, os.environ)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter_ns() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"in_turn: {' '.join(words)} failed in {directory}")
    return elapsed


def main():
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands = [(sys.argv[3], sys.argv[4].split("|")), (sys.argv[5], sys.argv[6].split("|"))]
    times = ([], [])
    for i in range(warmup + runs):
        for which, (directory, words) in enumerate(commands):
            elapsed = run_once(directory, words)
            if i >= warmup:
                times[which].append(elapsed / 1e6)
    a, b = statistics.median(times[0]), statistics.median(times[1])
    print(f"{a:.3f} {b:.3f} {a / b:.2f}")


main()
