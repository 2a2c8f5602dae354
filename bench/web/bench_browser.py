#!/usr/bin/python3
"""The browser game's budgets, measured in headless Chromium on this machine.

  bench/web/bench_browser.py [--web build/web] [--runs 5] [--frames 1800]

Prints: the page's size gzipped (wasm + data, and with the JavaScript and
page), the time from the start of the page's load to its first drawn frame
(median of --runs fresh loads), the frame times of the busiest level (level 50
played by the autoplay, p50 and p99 of the time from one frame's start to
the next), and the tab's memory (the tab's renderer process's own resident
memory, without the program and libraries it shares with the browser; the
game's WebAssembly memory beside it).
"""
import argparse
import gzip
import os
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "web"))
import browser_test as page  # noqa: E402  (the same server and browser set-up as the test)


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def renderer_rss_mb(profile):
    """The largest renderer of the browser running on this profile (the game's tab): its own
    resident memory in MB (anonymous pages: the heap, the WebAssembly memory, the canvas)."""
    procs = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                cmd = f.read().split(b"\0")
            with open("/proc/%s/status" % pid) as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            # A child process writes its whole command line into its first argument.
            # Its own memory (anonymous pages), not the browser's program and libraries it shares.
            procs[pid] = (b" ".join(cmd), status["PPid"].strip(), int(status.get("RssAnon", "0 kB").split()[0]))
        except (OSError, KeyError, ValueError):
            continue
    browsers = {pid for pid, (cmd, _, _) in procs.items()
                if ("--user-data-dir=" + profile).encode() in cmd and b"--type=" not in cmd}

    def under_browser(pid):
        for _ in range(10):  # the renderers are a zygote's children, a few levels down
            if pid in browsers:
                return True
            if pid not in procs:
                return False
            pid = procs[pid][1]
        return False

    tabs = [rss for pid, (cmd, _, rss) in procs.items() if b"--type=renderer" in cmd and under_browser(pid)]
    return max(tabs, default=0) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", default=os.path.join(here, "..", "..", "build", "web"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=1800)
    args = parser.parse_args()
    core = gz(os.path.join(args.web, "korvalin.wasm")) + gz(os.path.join(args.web, "korvalin.data"))
    whole = core + gz(os.path.join(args.web, "korvalin.js")) + gz(os.path.join(args.web, "index.html"))
    print("size: wasm + data %.2f MB gzipped (budget 3 MB); with the page and its JavaScript %.2f MB"
          % (core / 1e6, whole / 1e6))

    server, address = page.serve(args.web)
    work = tempfile.mkdtemp(prefix="korvalin-bench-browser-")
    try:
        loads = []
        for run in range(args.runs):
            profile = os.path.join(work, "load%d" % run)
            driver = page.browser(profile)
            try:
                driver.get(address + "?seed=1")
                if page.started(driver) == "drawn":
                    loads.append(driver.execute_script("return Module.korvalinFirstFrame"))
            finally:
                driver.quit()
        print("first frame: median %.0f ms of %d fresh loads (%s) (budget 1500 ms)"
              % (statistics.median(loads), len(loads), ", ".join("%.0f" % t for t in loads)))

        profile = os.path.join(work, "level50")
        driver = page.browser(profile)
        try:
            driver.get(address + "?autoplay&level=50&stats&seed=1&frames=%d" % args.frames)
            page.until(driver, "return window.Module && Module.korvalinState === 'ended'", args.frames / 20 + 60, 0.5)
            rss = renderer_rss_mb(profile)
            heap = driver.execute_script("return Module.HEAP8.length") / 2**20
            text = driver.execute_script("return FS.readFile('/frame-stats.txt', {encoding: 'utf8'})")
        finally:
            driver.quit()
        rows = [line.split() for line in text.splitlines()[1:] if line and not line.startswith("#")]  # under a header
        times = sorted(float(row[1]) for row in rows)
        p50 = times[len(times) // 2]
        p99 = times[min(len(times) - 1, int(len(times) * 0.99))]
        print("level 50 by autoplay, %d frames: frame time p50 %.2f ms, p99 %.2f ms, worst %.2f ms "
              "(60 frames a second: 16.7 ms)" % (len(times), p50, p99, times[-1]))
        print("tab memory: the tab's renderer %.0f MB of its own resident memory, of which the game's WebAssembly memory %.0f MB "
              "(budget 150 MB)" % (rss, heap))
    finally:
        server.kill()
        server.wait()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
