#!/usr/bin/env python3
"""The web page of telmaro-server in a real browser: Debian's Chromium, headless, driven by
Selenium through chromium-driver. Starts the server over the whole country's database on a free
port between 18000 and 18999 and checks the search, the copy buttons, the form-fill demo, the
page used with the keyboard alone, the dark colours, and that nothing is loaded from elsewhere.

    web_page_test.py SERVER DATABASE [SCREENSHOT_DIR]
"""
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SERVER, DATABASE = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None


def free_port():
    ports = list(range(18000, 19000))
    random.shuffle(ports)
    for port in ports:
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
                return port
            except OSError:
                continue
    raise RuntimeError("no free port between 18000 and 18999")


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.port = free_port()
        cls.server = subprocess.Popen([SERVER, "--db", DATABASE, "--listen", "127.0.0.1:%d" % cls.port],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        cls.base = "http://127.0.0.1:%d" % cls.port
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", cls.port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.1)
        cls.profile = tempfile.mkdtemp(prefix="telmaro-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=1100,1600",
                     "--disable-dev-shm-usage",  # a container's small /dev/shm would crash the renderer
                     "--user-data-dir=" + cls.profile):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        cls.driver.set_script_timeout(20)
        cls.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": cls.base, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.send_signal(signal.SIGTERM)
        cls.server.wait(timeout=30)
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-color-scheme", "value": "light"}]})
        self.driver.get(self.base + "/")
        self.wait = WebDriverWait(self.driver, 15)
        self.wait.until(lambda d: d.find_element(By.ID, "edition").text != "")

    def el(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def clipboard(self):
        return self.driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, e => done('ERROR ' + e));")

    def focused_id(self):
        return self.driver.execute_script("return document.activeElement.id || document.activeElement.textContent;")

    def shot(self, name):
        if SHOTS:
            self.driver.save_screenshot(os.path.join(SHOTS, name + ".png"))

    def search(self, text):
        """Searches for text and waits for its own answer, not the one the page still shows."""
        self.driver.execute_script("document.getElementById('status').textContent = '';")
        box = self.el("q")
        box.clear()
        box.send_keys(text, Keys.ENTER)
        self.wait.until(lambda d: d.find_element(By.ID, "status").text not in ("", "検索しています…"))

    def field_values(self):
        return [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#fields tbody td.value")]

    def test_search_copy_and_candidates(self):
        self.assertEqual(self.driver.title, "TELMARO 郵便番号・住所検索")
        self.assertIn("2026年5月26日版", self.el("edition").text)
        cases = [
            # text, status words, first field when a record is picked (None: candidates, none picked)
            ("北海道札幌市中央区大通西25丁目3-1", "064-0820 に決まりました", "0640820"),
            ("160-0022", "に決まりました", "1600022"),
            ("しんじゅく", "件の候補があります", None),
            ("札幌市中央区大通西", "件の候補があります", None),
            ("どこにもない住所", "見つかりませんでした", None),
        ]
        for text, words, first in cases:
            with self.subTest(text=text):
                self.search(text)
                self.assertIn(words, self.el("status").text)
                if first:
                    values = self.field_values()
                    self.assertEqual(len(values), 13)
                    self.assertEqual(values[0], first)
                else:
                    self.assertTrue(self.el("picked").get_attribute("hidden"))
        self.search("北海道札幌市中央区大通西25丁目3-1")
        self.assertIn("北海道 札幌市中央区 大通西 ２５丁目", self.el("reading").text)
        self.shot("search")
        # Every copy button puts its own string on the clipboard.
        buttons = self.driver.find_elements(By.CSS_SELECTOR, "#fields tbody button")
        values = self.field_values()
        for index in (0, 1, 3, 11):
            with self.subTest(field=index):
                buttons[index].click()
                self.wait.until(lambda d: "コピーしました" in d.find_element(By.ID, "status").text)
                self.assertEqual(self.clipboard(), values[index])
        # Candidates without a decided code: picking one shows its strings.
        self.search("しんじゅく")
        candidates = self.driver.find_elements(By.CSS_SELECTOR, "#candidates button")
        self.assertGreater(len(candidates), 1)
        candidates[1].click()
        self.assertEqual(candidates[1].get_attribute("aria-current"), "true")
        self.assertEqual(len(self.field_values()), 13)
        self.assertEqual(self.field_values()[4] + self.field_values()[5], candidates[1].text.split(" ")[1])

    def test_keyboard_only(self):
        body = self.driver.switch_to.active_element
        self.assertEqual(self.focused_id(), "q", "the search box has the focus when the page opens")
        body.send_keys("しんじゅく", Keys.ENTER)
        self.wait.until(lambda d: "件の候補があります" in d.find_element(By.ID, "status").text)
        # Tab from the box: the search button, then the first candidate.
        active = self.driver.switch_to.active_element
        active.send_keys(Keys.TAB)
        self.assertEqual(self.focused_id(), "search-button")
        self.driver.switch_to.active_element.send_keys(Keys.TAB)
        first = self.driver.switch_to.active_element
        self.assertEqual(first.get_attribute("aria-current"), "false")
        self.assertTrue(first.text.startswith("〒"))
        first.send_keys(Keys.ENTER)
        # The pick moves the focus to the first copy button; Enter copies, Tab reaches the next.
        copy = self.driver.switch_to.active_element
        self.assertIn("をコピー", copy.get_attribute("aria-label"))
        copy.send_keys(Keys.ENTER)
        self.wait.until(lambda d: "コピーしました" in d.find_element(By.ID, "status").text)
        self.assertEqual(self.clipboard(), self.field_values()[0])
        copy.send_keys(Keys.TAB)
        second = self.driver.switch_to.active_element
        self.assertEqual(second.get_attribute("aria-label"), "郵便番号（ハイフン付き半角）をコピー")
        second.send_keys(" ")
        self.wait.until(lambda d: self.clipboard() == self.field_values()[1])
        # Every control has a name a screen reader reads.
        unnamed = self.driver.execute_script("""
            return [...document.querySelectorAll('input, button')].filter(e => {
              const label = e.labels && e.labels.length ? e.labels[0].textContent : '';
              return !(label || e.getAttribute('aria-label') || e.textContent.trim());
            }).map(e => e.outerHTML);""")
        self.assertEqual(unnamed, [])

    def test_form_fill_demo(self):
        cases = [
            ("1000001", ("東京都", "千代田区", "千代田"), "住所を入力しました"),
            ("060-0042", ("北海道", "札幌市中央区", "大通西"), "住所を入力しました"),
            ("１６００００１", ("東京都", "新宿区", "片町"), "住所を入力しました"),
            ("0000000", None, "見つかりませんでした"),
        ]
        for code, filled, words in cases:
            with self.subTest(code=code):
                for field in ("demo-zip", "demo-pref", "demo-city", "demo-town"):
                    self.el(field).clear()
                self.el("demo-zip").send_keys(code)
                self.wait.until(lambda d: words in d.find_element(By.ID, "demo-status").text
                                and (not filled or "".join(filled) in d.find_element(By.ID, "demo-status").text))
                if filled:
                    got = tuple(self.el(f).get_attribute("value") for f in ("demo-pref", "demo-city", "demo-town"))
                    self.assertEqual(got, filled)
        # The button says what is missing; the snippet is this server's own code, to copy.
        self.el("demo-zip").clear()
        self.el("demo-zip").send_keys("12")
        self.el("demo-fill").click()
        self.assertIn("7桁", self.el("demo-status").text)
        snippet = self.el("snippet").text
        self.assertIn('const TELMARO = "%s";' % self.base, snippet)
        self.assertIn('TELMARO + "/api/search?zipcode="', snippet)
        self.assertIn("address1", snippet)
        self.el("snippet-copy").click()
        self.wait.until(lambda d: "コードをコピーしました" in d.find_element(By.ID, "demo-status").text)
        self.assertEqual(self.clipboard(), snippet)
        self.el("demo-section").location_once_scrolled_into_view
        self.shot("demo")

    def test_dark_colours_and_nothing_from_elsewhere(self):
        def colours():
            return self.driver.execute_script("""
                const s = e => getComputedStyle(e);
                return [s(document.body).backgroundColor, s(document.body).color,
                        s(document.getElementById('search-button')).backgroundColor];""")
        light = colours()
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-color-scheme", "value": "dark"}]})
        dark = colours()
        self.assertEqual(light[0], "rgb(255, 255, 255)")
        self.assertEqual(dark[0], "rgb(22, 24, 28)")
        self.assertNotEqual(light[1], dark[1])
        self.search("北海道札幌市中央区大通西25丁目3-1")
        self.shot("dark")
        origins = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).origin);")
        self.assertTrue(all(o == self.base for o in origins), origins)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
