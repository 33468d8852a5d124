"""Ctrl+C: SIGINT to a Python process in a long run, step, cycle search or
atlas raises
KeyboardInterrupt there, promptly, and leaves what was being stepped as it
was."""
import os
import signal
import subprocess
import sys
import time

import pytest

CHILD = r"""
import sys, zelca
u = zelca.start("random", 158, 158, seed=1)
before = u.population
print("ready", flush=True)
try:
    {call}
except KeyboardInterrupt:
    print("interrupted", u.population == before, flush=True)
    sys.exit(3)
print("finished", flush=True)
"""

CALLS = {
    "run": "zelca.run(u, 31718, 10**15)",
    "run_with_trace": "zelca.run(u, 31718, 10**8, trace=True)",
    "step": "u.step(31718, 10**15)",
    "step_on_threads": "zelca.Universe(1500, 1500).step(31718, 10**15, threads=2)",
    "atlas": "zelca.atlas(rules=range(40000, 40064), generations=4294967295, threads=2)",
    "find_cycle": "zelca.find_cycle(u, 31718, 4294967295)",
}


def start_child(call):
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(call=call)], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.3)  # well inside the call
    return child


@pytest.mark.parametrize("call", CALLS.keys())
def test_sigint_raises_keyboard_interrupt(call):
    child = start_child(CALLS[call])
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    try:
        out, err = child.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        pytest.fail("the child did not end within 60 s of SIGINT")
    assert child.returncode == 3, err
    assert out == "interrupted True\n"
    # Looked at every 50 ms of work; a generous bound for a loaded machine.
    assert time.monotonic() - sent < 10


def test_an_uncaught_interrupt_ends_python_as_sigint_does():
    child = subprocess.Popen(
        [sys.executable, "-c", "import zelca\nprint('ready', flush=True)\nzelca.run(zelca.Universe(64, 64), 5, 10**15)"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "ready\n"
    time.sleep(0.3)
    os.kill(child.pid, signal.SIGINT)
    _, err = child.communicate(timeout=60)
    assert child.returncode == -signal.SIGINT
    assert err.rstrip().endswith("KeyboardInterrupt")
