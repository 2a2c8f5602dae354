#!/usr/bin/python3
"""The browser game in headless Chromium, as a player uses it.

  browser_test.py --web build/web --game path/to/korvalin --out DIR

Serves build/web on 127.0.0.1 (a free port), drives Debian's chromium
through chromium-driver (selenium), and checks:
  - the page starts and draws its first frame;
  - the tutorial's first taps in level 1 (taps at screen points on the canvas);
  - a level played by the autoplay (?autoplay&level=1) is won and kept: after
    a reload the progress is still there (IndexedDB);
  - a second tab on the same save is refused with a message;
  - the Back gesture quits in the launch scene, and the store's copy to fall
    back on, kept at that end, is there after a reload;
  - the canvas at a phone's pixel density, following the page's size;
  - the menu and a battle look as the desktop game draws them (screenshots in
    DIR, compared with the desktop's, each closer to its own scene than to
    the other one).
Prints the figures it measured on the way (first frame, sizes).
"""
import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

WIDTH, HEIGHT = 1280, 720
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def serve(web_dir):
    here = os.path.dirname(os.path.abspath(__file__))
    script = os.path.join(here, "..", "..", "scripts", "web-serve")
    server = subprocess.Popen([sys.executable, script, "--port", "0", "--dir", web_dir],
                              stdout=subprocess.PIPE, text=True, env={**os.environ, "KORVALIN_SERVE_QUIET": "1"})
    line = server.stdout.readline()
    if "http://127.0.0.1:" not in line:
        server.kill()
        sys.exit("browser test: the server did not start: " + line)
    return server, line.split("at ")[1].split(" ")[0]


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--window-size=%d,%d" % (WIDTH, HEIGHT), "--autoplay-policy=no-user-gesture-required"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium's sandbox refuses to run as root
    for flag in flags:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    # The page's viewport exactly the game's reference size, at one pixel per point.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False})
    driver.set_script_timeout(30)
    return driver


def until(driver, script, seconds, step=0.1):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(step)
    return driver.execute_script(script)


def state(driver):
    return driver.execute_script("return window.Module && Module.korvalinState")


def started(driver, seconds=30):
    return until(driver, "return window.Module && Module.korvalinState && Module.korvalinState !== 'started' "
                         "? Module.korvalinState : (window.Module && Module.korvalinFirstFrame ? 'drawn' : null)",
                 seconds)


def shown(driver, path):
    return driver.execute_script("return Module.ccall('korvalin_shown', 'number', ['string'], [arguments[0]])", path)


def read_int(driver, key):
    return driver.execute_script("return Module.ccall('korvalin_read_int', 'number', ['string'], [arguments[0]])", key)


def game_time(driver):
    return driver.execute_script("return Module._korvalin_game_time()")


def tap(driver, x, y):
    """A tap at a point of the 1280 x 720 reference view (origin at the centre, y up), by the browser's own
    pointer input (what a player's press makes), not a script's event."""
    canvas = driver.find_element(By.ID, "canvas")
    width, height = canvas.size["width"], canvas.size["height"]
    scale = min(width / 1280, height / 720)
    ActionChains(driver).move_to_element_with_offset(canvas, round(x * scale), round(-y * scale)) \
        .click_and_hold().pause(0.05).release().perform()
    time.sleep(0.15)  # a few frames for the tap to be routed


def synced(driver):
    return until(driver, "return !Module.korvalinSaveSyncPending()", 10)


def screenshot(driver, path):
    driver.save_screenshot(path)
    return Image.open(path).convert("RGB").resize((WIDTH, HEIGHT))


def difference(a, b):
    """Mean difference of two pictures, 0 (the same) to 255, at a quarter size (anti-aliasing aside)."""
    small = (WIDTH // 4, HEIGHT // 4)
    diff = ImageChops.difference(a.resize(small, Image.BILINEAR), b.resize(small, Image.BILINEAR))
    return sum(ImageStat.Stat(diff).mean) / 3


def desktop_shot(game, args, path, saves):
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", game, "--save-dir", saves, "--window",
               "%dx%d" % (WIDTH, HEIGHT), "--screenshot", path] + args
    env = {**os.environ, "SDL_RENDER_DRIVER": "software",
           # leaks of the X and GL libraries at exit are not the game's
           "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
    # xvfb-run -a picks a free display number, and two programs starting at
    # once can pick the same one: a failed start is tried again.
    for attempt in range(3):
        shutil.rmtree(saves, ignore_errors=True)
        run = subprocess.run(command, timeout=120, capture_output=True, text=True, env=env)
        if run.returncode == 0:
            return Image.open(path).convert("RGB").resize((WIDTH, HEIGHT))
        time.sleep(1 + attempt)
    sys.exit("browser test: the desktop game's screenshot failed: " + run.stderr[-2000:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True)
    parser.add_argument("--game", required=True, help="the desktop game, for its screenshots")
    parser.add_argument("--out", required=True, help="where the screenshots go")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.web, "korvalin.wasm")):
        print("browser test: no browser game in %s (make web builds it)" % args.web)
        return 77
    os.makedirs(args.out, exist_ok=True)
    size = sum(len(gzip.compress(open(os.path.join(args.web, f), "rb").read(), 9))
               for f in ("korvalin.wasm", "korvalin.data", "korvalin.js", "index.html"))
    print("figure: page, gzipped: %.2f MB" % (size / 1e6))

    server, address = serve(args.web)
    work = tempfile.mkdtemp(prefix="korvalin-browser-")
    seed = "seed=3"
    drivers = []

    def fresh_browser(name):
        """A browser with a profile of its own: a first visit, as on a new phone."""
        driver = browser(os.path.join(work, name))
        drivers.append(driver)
        return driver

    try:
        # The menu on a first visit, drawn; the first frame's time.
        driver = fresh_browser("menu")
        driver.get(address + "?frames=60&" + seed)
        check(until(driver, "return window.Module && Module.korvalinState === 'ended'", 60) is True,
              "the menu ran its 60 frames")
        load = driver.execute_script("return Module.korvalinFirstFrame")
        print("figure: page load to the first frame: %.0f ms" % load)
        web_menu = screenshot(driver, os.path.join(args.out, "browser-menu.png"))
        driver.quit()

        # A phone's screen: drawn at its own pixel density, and following the page when it turns.
        driver = fresh_browser("phone")
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 915, "height": 412, "deviceScaleFactor": 2.5, "mobile": True})
        driver.get(address + "?" + seed)
        check(started(driver) == "drawn", "the game started on a phone-sized page")
        sizes = "const c = Module.canvas; return [c.width, c.height, c.clientWidth, c.clientHeight]"
        got = until(driver, "const c = Module.canvas; return c.clientWidth === 915 && [c.width, c.height]", 5)
        check(got == [2288, 1030] or got == [2287, 1030], "the canvas fills the page at 2.5 pixels a point: %s" % got)
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 800, "height": 380, "deviceScaleFactor": 2.5, "mobile": True})
        got = until(driver, "const c = Module.canvas; return c.clientWidth === 800 && c.clientHeight === 380", 5)
        check(got is True, "the canvas follows the page's new size: %s" % driver.execute_script(sizes))
        driver.quit()

        # A battle on a first visit (level 1 with its tutorial), drawn.
        driver = fresh_browser("battle")
        driver.get(address + "?level=1&frames=120&" + seed)
        check(until(driver, "return window.Module && Module.korvalinState === 'ended'", 60) is True,
              "the battle ran its 120 frames")
        web_battle = screenshot(driver, os.path.join(args.out, "browser-battle.png"))
        driver.quit()

        # The tutorial's first taps in level 1, on a first visit.
        driver = fresh_browser("player")
        driver.get(address + "?level=1&" + seed)
        check(started(driver) == "drawn", "level 1 started")
        until(driver, "return Module._korvalin_game_time() > 3.7", 30)
        tap(driver, -360, -250)  # the player's floor
        tap(driver, 360, -250)   # the enemy's floor
        check(until(driver, "return Module.ccall('korvalin_shown', 'number', ['string'], ['Tutorial/Pages/P6'])", 40)
              == 1, "the tutorial reached its item pages")
        tap(driver, 300, -15)    # "Next"
        check(until(driver, "return Module.ccall('korvalin_shown', 'number', ['string'], ['Tutorial/Pages/P7'])", 5)
              == 1, "a tap on Next turned the tutorial's page")
        tap(driver, -96, 222)    # the heal slot
        check(until(driver, "return Module.ccall('korvalin_shown', 'number', ['string'], ['Tutorial/Pages/P8'])", 5)
              == 1, "a tap on the heal slot went on to the next page")

        # A level played by the autoplay, kept across a reload.
        driver.get(address + "?autoplay&level=1&" + seed)
        check(started(driver) == "drawn", "the autoplay's level started")
        won = until(driver, "return Module.ccall('korvalin_read_int', 'number', ['string'], ['Level']) >= 1", 90, 0.5)
        check(won is True, "the autoplay won level 1 (Level is %s)" % read_int(driver, "Level"))
        check(synced(driver) is True, "the saves were copied to the browser's storage")
        driver.get(address + "?" + seed)
        check(started(driver) == "drawn", "the game started again after the reload")
        check(read_int(driver, "Level") >= 1, "after the reload the progress is still there (Level %s)"
              % read_int(driver, "Level"))

        # A second tab on the same save.
        first = driver.current_window_handle
        driver.switch_to.new_window("tab")
        driver.get(address)
        refused = until(driver, "return window.Module && Module.korvalinState", 20)
        text = driver.execute_script("return document.getElementById('status').textContent")
        check(refused == "refused" and "another tab" in text, "a second tab is refused: " + str(text))
        driver.close()
        driver.switch_to.window(first)

        # The same where the browser has no Web Locks (a phone on plain http is not a secure context).
        plain = fresh_browser("plain-http")
        plain.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                              {"source": "delete Navigator.prototype.locks;"})
        plain.get(address + "?" + seed)
        check(started(plain) == "drawn" and plain.execute_script("return !navigator.locks"),
              "without Web Locks the first tab plays")
        plain.switch_to.new_window("tab")
        plain.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                              {"source": "delete Navigator.prototype.locks;"})
        plain.get(address)
        refused = until(plain, "return window.Module && Module.korvalinState", 20)
        check(refused == "refused" and plain.execute_script("return !navigator.locks"),
              "without Web Locks a second tab is refused too (%s)" % refused)
        plain.quit()

        # The Back gesture in the launch scene quits, as Escape does on the desktop; the store's
        # copy to fall back on is kept at that end and is still there after a reload.
        files = "return FS.readdir('/save').join(' ')"
        check("last-good" not in driver.execute_script(files), "no copy to fall back on before a clean end")
        driver.back()
        check(until(driver, "return Module.korvalinState === 'ended'", 10) is True, "the Back gesture ended the game")
        check(synced(driver) is True, "the saves were copied to the browser's storage at the end")
        driver.get(address + "?" + seed)
        check(started(driver) == "drawn" and "Saves.sqlite.last-good" in driver.execute_script(files),
              "the copy kept at the end is there after a reload: " + driver.execute_script(files))
    finally:
        for driver in drivers:
            try:
                driver.quit()
            except Exception:  # already closed
                pass
        server.kill()
        server.wait()

    # The desktop game's pictures of the same frames, from fresh saves with the same seed.
    try:
        desk_menu = desktop_shot(args.game, ["--frames", "60", "--seed", "3"],
                                 os.path.join(args.out, "desktop-menu.png"), os.path.join(work, "d1"))
        desk_battle = desktop_shot(args.game, ["--level", "1", "--frames", "120", "--seed", "3"],
                                   os.path.join(args.out, "desktop-battle.png"), os.path.join(work, "d2"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    menu, battle = difference(web_menu, desk_menu), difference(web_battle, desk_battle)
    crossed = min(difference(web_menu, desk_battle), difference(web_battle, desk_menu))
    print("figure: difference to the desktop's picture: menu %.1f, battle %.1f, menu to battle %.1f (of 255)"
          % (menu, battle, crossed))
    check(menu < 8 and battle < 8, "the browser draws the menu and the battle as the desktop does")
    check(max(menu, battle) * 2 < crossed, "each picture is far closer to its own scene than to the other")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
