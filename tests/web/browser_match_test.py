#!/usr/bin/python3
"""A match between the browser game and the desktop game, on loopback.

  browser_match_test.py --web build/web --game path/to/korvalin --server path/to/korvalin-server

Serves build/web with a korvalin-server beside it (scripts/web-serve
--room-server, free ports). First the page's lobby, pointed at an address
where nobody listens, must say that no server answered. Then it opens the
page in headless Chromium with
?autoplay&room=NAME (its lobby joins the room over WebSocket and its autoplay
plays the match), and runs a headless desktop copy with --autoplay --room NAME
on UDP. Both play until one top piece falls; the test checks that each copy
saw the match end, that they agree on the winner, and that the server's log
holds exactly one result line for the room. Bounded in time; every process it
starts is stopped at the end.
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from browser_test import browser, check, failures, started, until

MATCH_SECONDS = 240  # a fresh tower's ground floor falls in well under a minute


def closed_port():
    """A loopback port that was free a moment ago: nobody answers there."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve(web_dir, server_program):
    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "..", "..", "scripts", "web-serve")
    command = [sys.executable, script, "--port", "0", "--dir", web_dir, "--room-server", server_program,
               "--room-port", "0", "--ws-port", "0"]
    page = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env={**os.environ, "KORVALIN_SERVE_QUIET": "1"})
    # The room service's lines (its result log among them) come on web-serve's stderr.
    log = []
    threading.Thread(target=lambda: [log.append(line) for line in page.stderr], daemon=True).start()
    udp = address = None
    for line in page.stdout:
        found = re.search(r"room service on (\S+) ", line)
        if found:
            udp = found.group(1)
        if "Korvalin is at" in line:
            address = line.split("at ")[1].split(" ")[0]
            break
    if not udp or not address:
        page.kill()
        sys.exit("browser match test: the page and its room service did not start: " + "".join(log)[-2000:])
    return page, address, udp, log


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--game", required=True, help="the desktop game")
    parser.add_argument("--server", required=True, help="korvalin-server")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.web, "korvalin.wasm")):
        print("browser match test: no browser game in %s (make web builds it)" % args.web)
        return 77

    room = "duel-%d" % os.getpid()
    work = tempfile.mkdtemp(prefix="korvalin-browser-match-")
    page, address, udp, log = serve(args.web, args.server)
    driver = None
    desktop = None
    try:
        driver = browser(os.path.join(work, "profile"))
        # With no server at the address the page names, the lobby says so.
        page_only = address.split("?")[0]
        driver.get(page_only + "?scene=Lobby&server=127.0.0.1:%d" % closed_port())
        check(started(driver) == "drawn", "the browser game started in the lobby")
        why = "return Module.ccall('korvalin_shown', 'number', ['string'], ['Canvas/Lost']) && " \
              "Module.ccall('korvalin_text', 'string', ['string'], ['Canvas/Lost/Why'])"
        said = until(driver, why, 20)
        check(said == "No server answered.", "with no server at the address the lobby says so: %r" % said)

        joiner = "&" if "?" in address else "?"
        driver.get(address + joiner + "autoplay&seed=3&room=" + room)
        check(started(driver) == "drawn", "the browser game started again, in the lobby of the served room service")

        env = {**os.environ, "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
        desktop = subprocess.Popen([args.game, "--headless", "--autoplay", "--room", room, "--server", udp,
                                    "--save-dir", os.path.join(work, "desktop"), "--seed", "5"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        started_at = time.time()
        try:
            out, err = desktop.communicate(timeout=MATCH_SECONDS)
        except subprocess.TimeoutExpired:
            desktop.kill()
            out, err = desktop.communicate()
        line = next((l for l in out.splitlines() if l.startswith("match ")), "")
        print("figure: the match took %.0f s on the desktop's clock" % (time.time() - started_at))
        check(desktop.returncode == 0 and line.startswith(("match won", "match lost")),
              "the desktop copy played the match to its end: %r (exit %s) %s"
              % (line, desktop.returncode, err[-1500:] if desktop.returncode else ""))

        title = "return Module.ccall('korvalin_text', 'string', ['string'], ['Canvas/Result/Card/TitleBar'])"
        shown = "return Module.ccall('korvalin_shown', 'number', ['string'], ['Canvas/Result'])"
        check(until(driver, shown, 30) == 1, "the browser copy shows the match's result")
        browser_title = driver.execute_script(title)
        expected = {"match won": "You lose", "match lost": "You win!"}.get(line.split(":")[0])
        check(browser_title == expected, "both copies agree on the winner: desktop %r, browser %r"
              % (line, browser_title))
        # The service records the result as it relays it; a second one would come right behind.
        deadline = time.time() + 5
        while time.time() < deadline:
            time.sleep(0.5)
        results = [l.strip() for l in log if 'match result: room "%s"' % room in l]
        check(len(results) == 1, "the server logged one result for the room: %s" % results)
    finally:
        if desktop and desktop.poll() is None:
            desktop.kill()
        if driver:
            driver.quit()
        page.terminate()
        try:
            page.wait(timeout=15)
        except subprocess.TimeoutExpired:
            page.kill()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
