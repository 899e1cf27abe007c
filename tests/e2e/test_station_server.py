"""The station's HTTP side as trackers and browsers meet it, through
station_board (the server with the sets of a file): the query forms of the
public element-set services and the plain files against the file's sets,
OMM read by python3-sgp4 and json, Skyfield updating from the URL, ETag and
Last-Modified, refusals, HEAD, a 1 MB header, idle and surplus clients, and
the page in headless Chromium updating when new sets are published."""

import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.request

import harness

BOARD = harness.program("station_board")
# The sets kelbrin writes of a day of broadcast ephemerides of every system.
SETS = harness.data("tle", "station_sets_2020-06-25.tle")
SITE = "55.7,12.4,50"


def chunks(text):
    """The three-line sets of a text, each its three lines."""
    lines = text.splitlines(keepends=True)
    return ["".join(lines[i:i + 3]) for i in range(0, len(lines), 3)]


def catalogue_number(chunk):
    return int(chunk.splitlines()[1][2:7])


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


class StationTest(harness.ScratchTest):
    def setUp(self):
        super().setUp()
        self.copy_in(SETS, "sets.tle")
        with open(SETS, newline="") as f:  # its lines end in CR LF, as served
            self.sets_text = f.read()

    def start(self, *extra, clock=None):
        """Starts station_board on a free port, its clock set when given; the
        process is stopped at the end."""
        command = [BOARD, "--sets", self.path("sets.tle"), "--listen", "127.0.0.1:0"] + list(extra)
        env = None
        if clock:
            command = harness.faketime_prefix(clock) + command
            env = harness.faketime_env()
        # A group of its own: faketime runs the fixture as its child, and the
        # signals that stop it must reach the fixture, not faketime alone.
        self.board = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                      start_new_session=True)
        self.addCleanup(self.stop)
        line = self.board.stdout.readline()
        self.assertTrue(line.strip().isdigit(), (line, self.board.stderr.read() if self.board.poll() else b""))
        self.port = int(line)
        self.base = "http://127.0.0.1:%d" % self.port

    def stop(self):
        if self.board.poll() is None:
            os.killpg(self.board.pid, signal.SIGTERM)
            try:
                self.board.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.board.pid, signal.SIGKILL)
                self.board.wait()
        self.board.stdout.close()
        self.board.stderr.close()

    def request(self, path, method="GET", headers=None):
        """(status, headers, body) of one request on its own connection."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        try:
            connection.request(method, path, headers=headers or {})
            answer = connection.getresponse()
            return answer.status, dict(answer.getheaders()), answer.read()
        finally:
            connection.close()

    def get(self, path, **kwargs):
        status, headers, body = self.request(path, **kwargs)
        self.assertEqual(status, 200, (path, body))
        return body.decode("ascii")

    def publish(self, text):
        """Replaces the file and has the board publish it; waits until it is served."""
        generation = json.loads(self.get("/status"))["generation"]
        self.put("sets.tle", text)
        self.board.send_signal(signal.SIGUSR1)
        deadline = time.time() + 20
        while json.loads(self.get("/status"))["generation"] == generation:
            self.assertLess(time.time(), deadline, "no new snapshot")
            time.sleep(0.05)


class SetsAnswers(StationTest):
    def test_the_query_forms_and_the_plain_files_serve_the_files_sets(self):
        self.start()
        sets = chunks(self.sets_text)
        systems = {chunk[:3] for chunk in sets}
        self.assertGreaterEqual(len(systems), 4, systems)
        self.assertEqual(self.get("/gp.php?GROUP=gnss&FORMAT=tle"), self.sets_text)
        self.assertEqual(self.get("/gp.php?GROUP=GNSS&FORMAT=TLE"), self.sets_text)
        self.assertEqual(self.get("/gnss.txt"), self.sets_text)
        two_lines = "".join(chunk.split("\n", 1)[1] for chunk in sets)
        self.assertEqual(self.get("/gp.php?GROUP=gnss&FORMAT=2le"), two_lines)
        self.assertEqual(self.get("/gnss.2le"), two_lines)
        # Each group is the sets of its system, in the file's order.
        for group, prefix in (("gps-ops", "GPS"), ("glo-ops", "GLO"), ("galileo", "GAL"), ("beidou", "BDS")):
            with self.subTest(group=group):
                mine = "".join(chunk for chunk in sets if chunk.startswith(prefix))
                self.assertTrue(mine)
                self.assertEqual(self.get("/gp.php?GROUP=%s&FORMAT=tle" % group), mine)
                self.assertEqual(self.get("/%s.txt" % group), mine)
        # One catalogue number, whatever its group; one with no set gets an empty file.
        one = sets[len(sets) // 2]
        self.assertEqual(self.get("/gp.php?CATNR=%d" % catalogue_number(one)), one)
        status, headers, body = self.request("/gp.php?CATNR=99998&FORMAT=tle")
        self.assertEqual((status, body), (200, b""))
        self.assertEqual(json.loads(self.get("/gp.php?CATNR=99998&FORMAT=json")), [])

    def test_omm_forms_load_in_python_sgp4_and_json(self):
        from sgp4 import omm
        from sgp4.api import Satrec
        self.start()
        numbers = [catalogue_number(chunk) for chunk in chunks(self.sets_text)]
        status, headers, xml = self.request("/gp.php?GROUP=gnss&FORMAT=xml")
        self.assertEqual(headers["Content-Type"], "application/xml")
        self.put("sets.xml", xml)
        with open(self.path("sets.xml")) as f:
            messages = list(omm.parse_xml(f))
        self.assertEqual([int(m["NORAD_CAT_ID"]) for m in messages], numbers)
        for m, chunk in zip(messages, chunks(self.sets_text)):
            from_xml, from_lines = Satrec(), Satrec.twoline2rv(*chunk.splitlines()[1:])
            omm.initialize(from_xml, m)
            # The same orbit a day on, within what the lines' rounding leaves.
            e1, r1, _ = from_xml.sgp4(from_lines.jdsatepoch + 1, from_lines.jdsatepochF)
            e2, r2, _ = from_lines.sgp4(from_lines.jdsatepoch + 1, from_lines.jdsatepochF)
            self.assertEqual((e1, e2), (0, 0))
            self.assertLess(max(abs(a - b) for a, b in zip(r1, r2)), 0.5, m["OBJECT_NAME"])
        listed = json.loads(self.get("/gnss.json"))
        self.assertEqual([m["NORAD_CAT_ID"] for m in listed], numbers)
        self.assertEqual(self.get("/gp.php?GROUP=gnss&FORMAT=json"), self.get("/gnss.json"))
        csv_lines = self.get("/gnss.csv").split("\r\n")
        self.assertEqual(len([l for l in csv_lines if l]), len(numbers) + 1)
        self.assertEqual(self.get("/gnss.kvn").count("OBJECT_NAME"), len(numbers))

    def test_skyfield_updates_its_sets_from_the_url(self):
        from skyfield.api import Loader
        self.start()
        loader = Loader(self.path("skyfield"), verbose=False)
        satellites = loader.tle_file(self.base + "/gp.php?GROUP=gnss&FORMAT=tle", filename="gnss.tle", reload=True)
        expected = chunks(self.sets_text)
        self.assertEqual([s.model.satnum for s in satellites], [catalogue_number(c) for c in expected])
        self.assertEqual([s.name for s in satellites], [c.splitlines()[0].strip() for c in expected])
        # New sets at the same URL: a reload takes them.
        kept = [c for c in expected if not c.startswith("GLO")]
        self.publish("".join(kept))
        satellites = loader.tle_file(self.base + "/gp.php?GROUP=gnss&FORMAT=tle", filename="gnss.tle", reload=True)
        self.assertEqual([s.model.satnum for s in satellites], [catalogue_number(c) for c in kept])

    def test_validators_give_not_modified_until_the_sets_change(self):
        self.start()
        status, headers, body = self.request("/gnss.txt")
        etag, modified = headers["ETag"], headers["Last-Modified"]
        self.assertRegex(etag, r'^"[0-9a-f]{16}"$')
        self.assertRegex(modified, r"^[A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT$")
        for conditions in ({"If-None-Match": etag}, {"If-Modified-Since": modified},
                           {"If-None-Match": '"0", ' + etag}):
            status, headers, body = self.request("/gnss.txt", headers=conditions)
            self.assertEqual((status, body), (304, b""), conditions)
            self.assertEqual(headers["ETag"], etag)
        self.assertEqual(self.request("/gnss.txt", headers={"If-None-Match": '"0"'})[0], 200)
        time.sleep(1.1)  # a Last-Modified one second on
        self.publish("".join(chunks(self.sets_text)[1:]))
        status, headers, body = self.request("/gnss.txt", headers={"If-None-Match": etag})
        self.assertEqual(status, 200)
        self.assertNotEqual(headers["ETag"], etag)
        self.assertEqual(self.request("/gnss.txt", headers={"If-Modified-Since": modified})[0], 200)


class Refusals(StationTest):
    def test_bad_queries_unknown_paths_and_other_methods(self):
        self.start()
        cases = [
            ("GET", "/gp.php?GROUP=starlink&FORMAT=tle", 400, b'unknown GROUP "starlink"'),
            ("GET", "/gp.php?GROUP=gnss&FORMAT=pdf", 400, b'unknown FORMAT "pdf"'),
            ("GET", "/gp.php?CATNR=12a", 400, b'CATNR "12a" is no catalogue number'),
            ("GET", "/gp.php", 400, b"GROUP or CATNR is needed"),
            ("GET", "/etc/passwd", 404, b"no such page"),
            ("GET", "/../../../../etc/passwd", 404, b"no such page"),
            ("GET", "/sets.tle", 404, b"no such page"),
            ("POST", "/gnss.txt", 405, b"only GET and HEAD"),
            ("PUT", "/gnss.txt", 405, b"only GET and HEAD"),
            ("OPTIONS", "/", 405, b"only GET and HEAD"),
        ]
        for method, path, status, words in cases:
            with self.subTest(method=method, path=path):
                got, headers, body = self.request(path, method=method)
                self.assertEqual(got, status, body)
                self.assertIn(words, body)
                self.assertEqual(body.count(b"\n"), 1)
                if status == 405:
                    self.assertEqual(headers["Allow"], "GET, HEAD")

    def test_head_gives_the_headers_of_get_without_the_body(self):
        self.start()
        for path in ("/gnss.txt", "/gp.php?GROUP=gnss&FORMAT=xml", "/status", "/", "/nothing"):
            with self.subTest(path=path):
                get_status, get_headers, get_body = self.request(path)
                head_status, head_headers, head_body = self.request(path, method="HEAD")
                self.assertEqual(head_status, get_status)
                self.assertEqual(head_body, b"")
                self.assertEqual(head_headers["Content-Type"], get_headers["Content-Type"])
                if path != "/status":  # its ages may have moved on
                    self.assertEqual(int(head_headers["Content-Length"]), len(get_body))
                    self.assertEqual(head_headers.get("ETag"), get_headers.get("ETag"))


class HostileClients(StationTest):
    def connect(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=20)
        self.addCleanup(s.close)
        return s

    def received(self, s):
        """What the server sends until it closes the connection."""
        out = b""
        try:
            while True:
                part = s.recv(65536)
                if not part:
                    return out
                out += part
        except ConnectionResetError:
            return out

    def test_a_megabyte_header_gets_an_error_and_the_memory_stays(self):
        self.start()
        self.get("/gnss.txt")
        before = resident_kb(self.board.pid)
        for big in (b"X-Big: " + b"a" * (1 << 20) + b"\r\n", None):
            s = self.connect()
            if big is None:  # a 1 MB request line
                head = b"GET /gnss.txt?" + b"a" * (1 << 20) + b" HTTP/1.1\r\nHost: x\r\n\r\n"
            else:
                head = b"GET /gnss.txt HTTP/1.1\r\nHost: x\r\n" + big + b"\r\n"
            try:
                s.sendall(head)
            except (BrokenPipeError, ConnectionResetError):
                pass  # closed before the end: the answer, if any, is read below
            answer = self.received(s)
            if answer:
                self.assertRegex(answer.split(b"\r\n")[0], rb"^HTTP/1\.1 4\d\d ", answer[:200])
        self.assertEqual(self.get("/gnss.txt"), self.sets_text)
        self.assertLess(resident_kb(self.board.pid) - before, 1024)

    def test_an_idle_client_is_timed_out(self):
        self.start("--idle-timeout", "2")
        idle, slow = self.connect(), self.connect()
        slow.sendall(b"GET /gnss.txt HTTP/1.1\r\nHo")  # and no more
        start = time.time()
        self.assertEqual(self.received(idle), b"")
        self.assertEqual(self.received(slow), b"")
        took = time.time() - start
        self.assertGreater(took, 1.5)
        self.assertLess(took, 8)
        self.assertEqual(self.get("/gnss.txt"), self.sets_text)

    def test_clients_beyond_the_limit_are_refused_while_the_others_are_served(self):
        # One address may hold 4 connections: its fifth is closed at once.
        self.start("--connection-limit", "40", "--per-address", "4", "--idle-timeout", "30")
        two_lines = self.get("/gnss.2le").encode()
        time.sleep(0.3)  # that connection gone from the server's count too
        held = [self.connect() for _ in range(4)]
        time.sleep(0.3)
        surplus = self.connect()
        surplus.settimeout(5)
        try:
            surplus.sendall(b"GET /gnss.txt HTTP/1.1\r\nHost: x\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.assertEqual(self.received(surplus), b"")
        # Those within the limit are answered.
        for s in held:
            s.sendall(b"GET /gnss.2le HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            head, body = self.received(s).split(b"\r\n\r\n", 1)
            self.assertTrue(head.startswith(b"HTTP/1.1 200"), head)
            self.assertEqual(body, two_lines)
        for s in held:
            s.close()
        time.sleep(0.3)
        self.assertEqual(self.get("/gnss.txt"), self.sets_text)


class DevTools:
    """Headless Chromium driven over its DevTools pipe (fds 3 and 4, JSON
    messages ending in NUL): a page kept open while the test acts."""

    def __init__(self, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        self.process = subprocess.Popen(
            ["bash", "-c", 'exec /usr/bin/chromium "$@" 3<&%d 4>&%d' % (to_browser_r, from_browser_w), "chromium",
             "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
             "--user-data-dir=" + profile, "about:blank"],
            pass_fds=(to_browser_r, from_browser_w), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.pending = b""
        self.next_id = 0
        self.session = None

    def call(self, method, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            while b"\0" not in self.pending:
                part = os.read(self.from_browser, 1 << 16)
                if not part:
                    raise AssertionError("chromium closed its pipe")
                self.pending += part
            text, self.pending = self.pending.split(b"\0", 1)
            answer = json.loads(text)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise AssertionError(answer["error"])
                return answer["result"]

    def open(self, url):
        target = self.call("Target.createTarget", url=url)["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def close(self):
        os.close(self.to_browser)
        os.close(self.from_browser)
        self.process.kill()
        self.process.wait()


class PageInABrowser(StationTest):
    def profile(self):
        folder = tempfile.mkdtemp(prefix="e2e_chromium_")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def test_the_page_shows_the_sky_plot_and_the_table(self):
        from PIL import Image
        import numpy as np
        # The sky of the sets' own day, when every system stands over the site.
        self.start("--site", SITE, clock="2020-06-25 12:00:00")
        png = self.path("page.png")
        subprocess.run(["/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                        "--no-first-run", "--disable-background-networking", "--disable-component-update",
                        "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + self.profile(),
                        "--screenshot=" + png, "--window-size=1000,1600", "--virtual-time-budget=5000",
                        self.base + "/"], capture_output=True, timeout=120)
        self.assertTrue(os.path.exists(png), "chromium made no screenshot")
        # The sky plot in the systems' colours, on a white page.
        pixels = np.asarray(Image.open(png).convert("RGB"), dtype=float)
        for name, rgb in {"GPS": (31, 102, 191), "GLONASS": (204, 38, 38), "Galileo": (38, 153, 51),
                          "BeiDou": (242, 128, 13)}.items():
            near = np.linalg.norm(pixels - np.array(rgb, dtype=float), axis=2) < 40
            self.assertGreater(near.mean(), 0.0002, name)
        self.assertGreater((pixels.min(axis=2) > 245).mean(), 0.5)

    def test_the_table_follows_new_sets_without_a_reload(self):
        self.start("--site", SITE)
        sets = chunks(self.sets_text)
        browser = DevTools(self.profile())
        self.addCleanup(browser.close)
        browser.open(self.base + "/?every=1")
        shown = """JSON.stringify({updates: Number(document.body.dataset.updates || 0),
            mark: window.testMark || null,
            plot: document.getElementById("sky").naturalWidth,
            names: [...document.querySelectorAll("#sets tbody tr")].map(r => r.cells[0].textContent)})"""

        def wait_for(condition):
            deadline = time.time() + 30
            while True:
                page = json.loads(browser.evaluate(shown) or "{}")
                if page and condition(page):
                    return page
                self.assertLess(time.time(), deadline, page)
                time.sleep(0.2)

        first = wait_for(lambda page: page["updates"] >= 1 and page["plot"] > 0)
        self.assertEqual(first["names"], [c.splitlines()[0] for c in sets])
        browser.evaluate("window.testMark = 'still the same page'")
        kept = [c for c in sets if not c.startswith("GLO")]
        self.publish("".join(kept))
        after = wait_for(lambda page: len(page["names"]) != len(sets))
        self.assertEqual(after["names"], [c.splitlines()[0] for c in kept])
        self.assertEqual(after["mark"], "still the same page")
        self.assertGreater(after["updates"], first["updates"])


if __name__ == "__main__":
    unittest.main()
