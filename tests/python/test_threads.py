"""Long calls release the GIL: a pure-Python loop on the main thread goes on
while another thread runs, steps or makes an atlas (with the GIL held it
could not run at all until the call returns); several threads give the same
results as one; two steps of one universe take turns."""
import threading
import time

import numpy as np

import zelca


def main_thread_progress(call):
    """Runs call on another thread while this one counts in Python; returns
    the call's time and how often this thread counted in its middle third."""
    span = {}

    def work():
        span["start"] = time.perf_counter()
        call()
        span["end"] = time.perf_counter()

    worker = threading.Thread(target=work)
    samples = []
    worker.start()
    while worker.is_alive():
        samples.append(time.perf_counter())
    worker.join()
    third = (span["end"] - span["start"]) / 3
    middle = [s for s in samples if span["start"] + third <= s <= span["end"] - third]
    return span["end"] - span["start"], len(middle)


def generations_for(seconds, universe, rule):
    """Generations of the rule on the universe that take about that long here."""
    n = 200
    while True:
        t = time.perf_counter()
        zelca.run(universe, rule, n)
        took = time.perf_counter() - t
        if took > 0.05:
            return max(n, int(n * seconds / took))
        n *= 4


def test_run_and_step_release_the_gil():
    u = zelca.start("random", 158, 158, seed=3)
    n = generations_for(0.4, u, 31718)
    for call in (lambda: zelca.run(u, 31718, n), lambda: u.copy().step(31718, n),
                 lambda: zelca.run(u, 31718, n, trace=True)):
        took, counted = main_thread_progress(call)
        assert counted > 1000, f"the main thread counted {counted} times in the middle of a call of {took:.2f} s"


def test_the_atlas_releases_the_gil():
    took, counted = main_thread_progress(
        lambda: zelca.atlas(rules=range(0, 65536, 16), rows=64, columns=64, generations=1500, threads=2))
    assert counted > 1000, f"the main thread counted {counted} times in the middle of an atlas of {took:.2f} s"


def test_threads_at_once_give_what_one_gives():
    starts = [zelca.start("random", 100 + 7 * i, 120, seed=i) for i in range(6)]
    rules = [31718, 40000, 2, 65000, 12345, 54321]
    alone = [zelca.run(u, r, 2000, trace=True) for u, r in zip(starts, rules)]
    together = [None] * len(starts)

    def work(i):
        together[i] = zelca.run(starts[i], rules[i], 2000, trace=True)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(starts))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for (a, live_a), (b, live_b) in zip(alone, together):
        assert a == b
        np.testing.assert_array_equal(live_a, live_b)


def test_two_steps_of_one_universe_take_turns():
    u = zelca.start("random", 158, 158, seed=9)
    expected = zelca.run(u, 31718, 2 * 30000)
    threads = [threading.Thread(target=u.step, args=(31718, 30000)) for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert u == expected


def test_new_cells_wait_for_a_step_in_progress():
    u = zelca.start("random", 158, 158, seed=2)
    n = generations_for(0.3, u, 31718)
    cells = zelca.start("all", 158, 158).cells
    stepping = threading.Thread(target=u.step, args=(31718, n))
    stepping.start()
    time.sleep(0.05)
    u.cells = cells  # after the step's result, never inside it
    stepping.join()
    assert u.cells.tolist() == cells.tolist() or u == zelca.run(cells, 31718, n)
