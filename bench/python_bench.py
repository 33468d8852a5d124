#!/usr/bin/python3
"""The Python module's speed beside the command-line tools', side by side in
one run, repetitions alternating so that the machine's load falls on both:

  run      zelca.run of G generations (default 100,000) at 158 by 158 from
           random (seed 1), rule 31718, against zelca-batch doing the same
           (a whole process: start, run, RLE output to /dev/null)
  atlas    zelca.atlas() of all 65536 rules against zelca-atlas -q with the
           same threads (default: every core this process may use) and
           topology (--topology, default bounded)
  threads  four Python threads each running its own universe against one
           thread running one: the speed-up of the four (the GIL released)

Each figure is the median of the repetitions, with the fastest and the
slowest. Run from the top of the tree after building:

  PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py
  PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py --only atlas --threads 2 --repetitions 5
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import zelca


def timed(call):
    t = time.perf_counter()
    call()
    return time.perf_counter() - t


def spread(times):
    return f"median {statistics.median(times):.4f} s (min {min(times):.4f}, max {max(times):.4f})"


def side_by_side(label, ours, theirs, repetitions):
    """Alternating repetitions of both; prints and returns the ratio of the medians."""
    mine, tool = [], []
    for _ in range(repetitions):
        mine.append(timed(ours))
        tool.append(timed(theirs))
    ratio = statistics.median(mine) / statistics.median(tool)
    print(f"{label}")
    print(f"  zelca (Python)  {spread(mine)}")
    print(f"  command line    {spread(tool)}")
    print(f"  Python / command line: {ratio:.3f}")
    return ratio


def bench_run(args):
    start = zelca.start("random", 158, 158, seed=1)
    command = [args.batch, "158", "158", "31718", "-s", "random", "--seed", "1", "-g", str(args.generations),
               "-o", "/dev/null"]
    side_by_side(f"run: {args.generations} generations of rule 31718 at 158 by 158 from random (seed 1)",
                 lambda: zelca.run(start, 31718, args.generations),
                 lambda: subprocess.run(command, check=True, stderr=subprocess.DEVNULL), args.repetitions)


def bench_atlas(args):
    threads = args.threads or len(os.sched_getaffinity(0))
    with tempfile.TemporaryDirectory() as folder:
        command = [args.atlas, "-q", "-j", str(threads), "-r", args.rules, "-g", str(args.atlas_generations),
                   "--topology", args.topology, "-o", os.path.join(folder, "atlas")]
        side_by_side(f"atlas: rules {args.rules}, {args.atlas_generations} generations, 158 by 158 {args.topology}, "
                     f"{threads} threads",
                     lambda: zelca.atlas(rules=args.rules, generations=args.atlas_generations, threads=threads,
                                         topology=args.topology),
                     lambda: subprocess.run(command, check=True, stderr=subprocess.DEVNULL), args.repetitions)


def bench_threads(args):
    universes = [zelca.start("random", 158, 158, seed=s) for s in range(4)]
    n = args.thread_generations

    def four():
        workers = [threading.Thread(target=zelca.run, args=(u, 31718, n)) for u in universes]
        for w in workers:
            w.start()
        for w in workers:
            w.join()

    one, all_four = [], []
    for _ in range(args.repetitions):
        one.append(timed(lambda: zelca.run(universes[0], 31718, n)))
        all_four.append(timed(four))
    speedup = 4 * statistics.median(one) / statistics.median(all_four)
    print(f"threads: {n} generations at 158 by 158, one universe on one thread, then four on four threads")
    print(f"  one thread      {spread(one)}")
    print(f"  four threads    {spread(all_four)}")
    print(f"  speed-up of the four: {speedup:.2f}")


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--only", choices=["run", "atlas", "threads"], action="append")
    parser.add_argument("--batch", default=os.path.join(top, "build", "app", "zelca-batch"))
    parser.add_argument("--atlas", default=os.path.join(top, "build", "app", "atlas", "zelca-atlas"))
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--generations", type=int, default=100_000, help="of the run")
    parser.add_argument("--threads", type=int, default=0, help="of the atlas (default: every core)")
    parser.add_argument("--rules", default="0-65535", help="of the atlas")
    parser.add_argument("--atlas-generations", type=int, default=1000)
    parser.add_argument("--topology", choices=["bounded", "torus"], default="bounded", help="of the atlas")
    parser.add_argument("--thread-generations", type=int, default=1_000_000)
    args = parser.parse_args()
    print(f"zelca {zelca.__version__}, Python {sys.version.split()[0]} ({sys.executable}), "
          f"{len(os.sched_getaffinity(0))} cores usable, load average {os.getloadavg()[0]:.1f}")
    for part in args.only or ["run", "atlas", "threads"]:
        {"run": bench_run, "atlas": bench_atlas, "threads": bench_threads}[part](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
