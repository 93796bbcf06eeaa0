#!/usr/bin/env python3
"""The performance table in one run: builds what it needs (benchmarks on),
runs every row beside its peer, each side a process of its own, and prints
one Markdown table: row, ours, peer or target, ratio, met.

    python3 bench/run-table.py [--build DIR] [--rounds 7] [--no-build]
                               [--rows start,memory,regenerate,listing,mail,pages,paint,publish,photos,zoom,extra]
                               [--cores 2,3]

Everything runs pinned to two cores, 2 and 3 unless --cores says otherwise,
as on a two-core machine. Every process started gets a private HOME and
XDG_RUNTIME_DIR. A row that cannot run says why and counts as not met.
Rows and their peers:
  start       the very first start (empty cache and config) to the first
              painted window, and later starts of one home, against a Qt
              window with a line of text at the welcome window's size
              (760x480), which reads the system's fonts before its first
              paint as ours must (at most 1.3x); beside a bare Qt window and
              a one-line window at its own size (reported); offscreen and on
              Xvfb (bench_app, interleaved round by round);
  memory      the peak resident memory (VmHWM) of the real photo-grid road
              with 20 distinct 4000x3000 photos, one process a round
              (bench_e2e), and what is left after that page is closed;
              the peak of Chronalia's collection of the same photos built
              through its window (bench_e2e --chronalia-collection), its
              originals checked byte for byte in the day pages;
  regenerate  `zib --regenerate-site SITE --force` on sites of 100 and 1,000
              fresh copies of each shipped theme's page (Meadow, Harbour),
              every page rewritten by each timed run, the whole process, beside
              `--threads 1` on the same pages (1,000 pages: at most 5 s, and
              9 s on one thread);
  listing     a fresh process opening a site folder of 1,000 and 5,000 pages
              to the first paint of its window (`zib SITE
              --exit-when-painted`);
  mail        a mailing page sent to 1,000 addresses through the mail
              window (review, Send) in a fresh process, against Python
              smtplib sending the same message bytes to the same envelope,
              both over STARTTLS with AUTH to the same sink (which offers
              PIPELINING, as real servers do), interleaved; personalised
              copies have no road of the product's (the row says so);
  pages       40 page documents named at once on the command line of a fresh
              Brask (every one opened, each in its window), then 40 more
              handed over to it by a second start: wall time of each 40
              (at most 6 s each, the second at most 1.5x the first: a page
              costs the same however many windows are open), offscreen;
  paint       `zib PAGE --exit-when-painted` on a 1,000-graphic page: the
              time from the open to the canvas's first paint, and from the
              launch, each a row, whole process;
  publish     a site opened as `zib SITE` opens it and published with
              Publish > Publish Website in a fresh process (bench_e2e
              --publish-site), against `lftp mirror -R` of the same files, to
              the same pyftpdlib server over FTP and FTPS, interleaved;
  photos      40 camera photos of 4000x3000 (the 20 distinct ones, each
              twice) inserted into one page by a script over the session bus
              (`gdbus call ... org.zib.Document.Insert images`), then Save, in
              HTML Zib Pro and in Hierra Pro: the time from the first insert
              to the end of the save and the peak resident memory (VmHWM) of
              the program, one fresh process a round (at most 2 s and 600 MB); and
              200 of them (the 20, each ten times) chosen at once in Add New >
              Photo... of an HTML Zib Pro and of a Hierra Pro page, then
              File > Save (bench_e2e
              --insert-photos): time (at most 8 s), the longest the window
              went without its events from the menu choice to the end of
              the save (at most 1 s), and the peak (at most 1 GB);
  zoom        a camera photo of 4000x3000 placed through Add New > Photo...
              of an HTML Zib Pro page and shown at the zoom pop-up's 400 %
              (bench_e2e --zoom-photo): the mean channel difference (0 to
              255) of the canvas from a sharp rendering of the photo at the
              size shown, beside that of its held copy enlarged (at most
              0.8 of that);
  extra       20 distinct camera photos into a photo grid, and the gallery
              HTML of 10,000 paths (no photo read: a cost per page written,
              not per photo), reported.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORES = {2, 3}
ALL_ROWS = ["start", "memory", "regenerate", "listing", "mail", "pages", "paint", "publish", "photos", "zoom",
            "extra"]
# The most a photo at 400 % may differ from a sharp rendering of it, as a
# part of what its held copy enlarged differs (mean channel differences):
# resampling alone leaves some.
ZOOM_SHARP_AT_MOST = 0.8
PEERS = os.path.join(ROOT, "tests", "peers")
# The system interpreter: the peers need Debian's python3-* modules.
SYSTEM_PYTHON = "/usr/bin/python3"


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def run(cmd, env=None, timeout=1800, check=True, cwd=None):
    proc = subprocess.run(cmd, env=env, cwd=cwd, capture_output=True, text=True, timeout=timeout)
    if check and proc.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s\n%s" % (" ".join(cmd), proc.returncode,
                                                       proc.stdout[-2000:], proc.stderr[-2000:]))
    return proc


def build(build_dir):
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        run(["bash", os.path.join(ROOT, "scripts", "npm-deps.sh")])
        run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DZIB_BUILD_BENCH=ON"])
    else:
        run(["cmake", "-DZIB_BUILD_BENCH=ON", build_dir])
    targets = ["zib", "bench_app", "bench_app_bare_window", "bench_e2e", "bench_site", "bench_canvas",
               "bench_media"]
    log("building", " ".join(targets))
    run(["cmake", "--build", build_dir, "-j6", "--target"] + targets, timeout=7200)


def home_env(home, **extra):
    env = dict(os.environ)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=runtime)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.update(extra)
    return env


def benchmark(exe, name, env=None, extra_args=()):
    """Runs one Google Benchmark case in its own process; its JSON record."""
    # The name as registered; Google Benchmark adds "/iterations:N" and the like.
    proc = run([exe, "--benchmark_filter=^%s(/|$)" % name, "--benchmark_format=json"] + list(extra_args),
               env=env, timeout=3600, check=False)
    try:
        data = json.loads(proc.stdout[proc.stdout.index("{"):])
    except (ValueError, json.JSONDecodeError):
        raise RuntimeError("%s %s gave no result:\n%s" % (exe, name, proc.stderr[-2000:]))
    records = [b for b in data.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    if not records:
        raise RuntimeError("%s %s: no benchmark ran" % (exe, name))
    record = records[0]
    if record.get("error_occurred"):
        raise RuntimeError("%s %s: %s" % (exe, name, record.get("error_message")))
    return record


class Table:
    def __init__(self):
        self.rows = []

    def add(self, row, ours, peer, ratio, met):
        self.rows.append((row, ours, peer, ratio, met))

    def failed(self, row, why):
        self.rows.append((row, "failed: " + why.strip().splitlines()[-1][:160], "", "", "not measured"))

    def markdown(self):
        lines = ["| row | ours | peer / target | ratio | met |", "|---|---|---|---|---|"]
        lines += ["| %s |" % " | ".join(r) for r in self.rows]
        return "\n".join(lines)


def yes(ok):
    return "met" if ok else "NOT met"


def ms(v):
    return "%.1f ms" % v


def mib(v):
    return "%.0f MiB" % v


def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    raise RuntimeError("no free X display")


def make_cert(folder):
    """A self-signed certificate for 127.0.0.1 and localhost; (cert, key)."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key, "-out", cert])
    return cert, key


class Peer:
    """A peer script of tests/peers, started with the system interpreter and
    stopped by its own process; it prints a first line once it listens (the
    port, when `port_from_line`)."""

    def __init__(self, args, port_from_line=True):
        self.proc = subprocess.Popen([SYSTEM_PYTHON] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        line = self.proc.stdout.readline().strip()
        if not line:
            self.stop()
            raise RuntimeError("peer %s did not start" % os.path.basename(args[0]))
        self.port = int(line) if port_from_line else None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def files_below(folder):
    out = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            out[os.path.relpath(path, folder)] = path
    return out


def same_tree(a, b):
    """Whether folders a and b hold the same files with the same bytes."""
    fa, fb = files_below(a), files_below(b)
    if sorted(fa) != sorted(fb):
        return False
    for rel, path in fa.items():
        with open(path, "rb") as x, open(fb[rel], "rb") as y:
            if x.read() != y.read():
                return False
    return True


def timed(cmd, env=None, timeout=1800):
    """Runs a process to its end; (wall seconds, its standard output)."""
    t = time.perf_counter()
    out = run(cmd, env=env, timeout=timeout).stdout
    return time.perf_counter() - t, out


def start_row(table, b, env_home):
    """First and later starts against the same window with a line of text at
    our window's size (760x480), which reads the system's fonts before its
    first paint as ours must: the goal. Beside a bare Qt window, which draws
    no text, and a one-line window at its own size: reported."""
    exe = os.path.join(b, "bench", "bench_app")
    first = "first start to the first painted window, empty cache"
    later = "later start (the same home) to the first painted window"
    same_size = "Qt window with a line of text, 760x480 as ours"
    cases = (("FirstStartToFirstWindowBesideTextSameSize/HTML Zib Pro", first, same_size, True),
             ("FirstStartToFirstWindow/HTML Zib Pro", first, "bare Qt window", False),
             ("FirstStartToFirstWindowBesideText/HTML Zib Pro", first, "Qt window with a line of text", False),
             ("StartToFirstWindowBesideTextSameSize/HTML Zib Pro", later, same_size, True),
             ("StartToFirstWindow/HTML Zib Pro", later, "bare Qt window", False))
    for label in ("offscreen", "Xvfb"):
        xvfb = None
        try:
            env = home_env(env_home, QT_QPA_PLATFORM="offscreen")
            if label == "Xvfb":
                display = free_display()
                # -noreset: with no client left, Xvfb otherwise resets itself
                # for about 30 ms, and the start that follows at once waits
                # for it; a desktop's server, with its window manager always
                # connected, never does.
                xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                         "-noreset"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for _ in range(100):
                    if os.path.exists("/tmp/.X11-unix/X%d" % display):
                        break
                    time.sleep(0.05)
                env.update(QT_QPA_PLATFORM="xcb", DISPLAY=":%d" % display)
            for name, what, floor, goal in cases:
                row = "%s, %s, beside a %s" % (what, label, floor)
                try:
                    r = benchmark(exe, name, env)
                    ours, bare = r["median_ms"], r["bare_median_ms"]
                    table.add(row, ms(ours), "%s %s; %s" % (floor, ms(bare), "target ≤ 1.3x" if goal else "reported"),
                              "%.2fx" % (ours / bare), yes(ours <= 1.3 * bare) if goal else "reported")
                except Exception as e:  # a row that fails is named in the table
                    table.failed(row, str(e))
        except Exception as e:
            table.failed("starts, " + label, str(e))
        finally:
            if xvfb:
                xvfb.terminate()
                xvfb.wait()


def camera_photos(b, env_home):
    """The 20 distinct 4000x3000 camera-like photos the benchmarks keep
    beside them (benchsupport::cameraPhotos), made once when missing."""
    folder = os.path.join(b, "bench", "bench-photos", "4000x3000-q96")
    names = sorted(f for f in os.listdir(folder) if f.endswith(".jpg")) if os.path.isdir(folder) else []
    if len(names) < 20:
        log("making the 20 photos once (kept in %s)" % folder)
        benchmark(os.path.join(b, "bench", "bench_e2e"), "photogridmemory::BM_PhotoGridResidentMemory",
                  home_env(env_home))
        names = sorted(f for f in os.listdir(folder) if f.endswith(".jpg"))
    return [os.path.join(folder, n) for n in names[:20]]


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def memory_rows(table, b, env_home, rounds):
    """Peaks (VmHWM) of whole processes, one a round: the photo-grid road,
    and Chronalia's collection of the same 20 photos, whose originals must
    come back byte for byte from the day pages it wrote."""
    target = "target ≤ 300 MB (%.0f MiB)" % (300e6 / 2**20)
    try:
        photos = camera_photos(b, env_home)
    except Exception as e:
        table.failed("peak resident memory, 20 distinct 4000×3000 photos", str(e))
        return
    exe = os.path.join(b, "bench", "bench_e2e")
    try:
        peak, before, closed = [], [], []
        for i in range(rounds):
            with tempfile.TemporaryDirectory(prefix="zibmem-") as home:
                r = benchmark(exe, "photogridmemory::BM_PhotoGridResidentMemory", home_env(home))
            peak.append(r["peak_MiB"])
            before.append(r["before_MiB"])
            closed.append(r["closed_MiB"])
            grid = "%.0f×%.0f" % (r["grid_width"], r["grid_height"])
        m = statistics.median(peak)
        table.add("peak resident memory (VmHWM) of the photo-grid road: 20 distinct 4000×3000 photos into a "
                  "%s-point photo grid of 5×4, painted, the page closed (median of %d processes, highest %s)"
                  % (grid, rounds, mib(max(peak))), mib(m), target, "", yes(m * 2**20 <= 300e6))
        mb, mc = statistics.median(before), statistics.median(closed)
        table.add("resident memory after that page is closed", mib(mc),
                  "before it was opened %s; target ≤ 1.3x" % mib(mb), "%.2fx" % (mc / mb), yes(mc <= 1.3 * mb))
    except Exception as e:
        table.failed("peak resident memory of the photo-grid road", str(e))
    row = ("Chronalia's collection of 20 distinct 4000×3000 photos (a new collection, Select Photos Folder..., "
           "Next, Add), peak resident memory (VmHWM) of the process")
    try:
        wanted = set()
        for p in photos:
            with open(p, "rb") as f:
                wanted.add(sha256(f.read()))
        peaks, times = [], []
        for i in range(max(1, rounds)):
            with tempfile.TemporaryDirectory(prefix="zibchron-") as root:
                folder = os.path.join(root, "photos")
                os.makedirs(folder)
                for p in photos:
                    shutil.copy(p, folder)
                with tempfile.TemporaryDirectory(prefix="zibhome-") as home:
                    _, out = timed([exe, "--chronalia-collection", folder, root], env=home_env(home))
                m = re.search(r"Collected the photos in ([0-9.]+) ms, peak resident ([0-9.]+) MiB, site (.*)", out)
                if not m:
                    raise RuntimeError("no collection figure: " + out[-300:])
                times.append(float(m.group(1)) / 1000)
                peaks.append(float(m.group(2)))
                # Every original, byte for byte, in the day pages written.
                found = set()
                site = m.group(3).strip()
                for page in os.listdir(site):
                    if zipfile.is_zipfile(os.path.join(site, page)):
                        with zipfile.ZipFile(os.path.join(site, page)) as z:
                            for entry in z.namelist():
                                if entry.lower().endswith((".jpg", ".jpeg")):
                                    found.add(sha256(z.read(entry)))
                if not wanted <= found:
                    raise RuntimeError("%d of the 20 originals are not in the pages byte for byte"
                                       % len(wanted - found))
        m = statistics.median(peaks)
        table.add(row + " (median of %d, highest %s; %.1f s from Add to the end; originals byte-identical)"
                  % (len(peaks), mib(max(peaks)), statistics.median(times)), mib(m), target, "",
                  yes(m * 2**20 <= 300e6))
    except Exception as e:
        table.failed(row, str(e))


THEMES = ("Meadow", "Harbour")


def theme_page(b, theme):
    """The largest page document of a shipped theme (its pictures included)."""
    folder = os.path.join(b, "resources", "templates", "websiteLevel", theme)
    pages = [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".varudid")]
    if not pages:
        raise RuntimeError("the theme %s has no pages in %s" % (theme, folder))
    return max(pages, key=os.path.getsize)


def copy_theme_page(page, site, pages):
    """A site of `pages` copies of the theme page, as a user makes one from a
    theme and duplicates its page."""
    os.makedirs(site)
    for n in range(pages):
        shutil.copyfile(page, os.path.join(site, "page%04d.varudid" % (n + 1)))


def regenerate_row(table, b, env_home, rounds):
    """Whole processes of `zib --regenerate-site SITE --force` on sites of
    fresh copies of each shipped theme's page, which every run rewrites,
    the pages worked on at once (one per core the run is pinned to) against
    one thread through the same pages, the two alternating round by round
    (the site tests check that both write the same bytes)."""
    zib = os.path.join(b, "zib")
    for theme in THEMES:
        for pages, target, one_target in ((100, 0.8, None), (1000, 5.0, 9.0)):
            row = "regenerate %d copies of a %s page, every page rewritten (`zib --regenerate-site SITE --force`, whole process)" % (pages, theme)
            try:
                page = theme_page(b, theme)
                with tempfile.TemporaryDirectory(prefix="zibregen-") as root:
                    times = {"parallel": [], "one": []}
                    cpu = []
                    env = home_env(env_home)
                    n = rounds if pages <= 100 else max(3, rounds // 2)
                    for i in range(n):
                        for mode in (("parallel", "one") if i % 2 == 0 else ("one", "parallel")):
                            # Fresh copies each run: every page is rewritten
                            # under its own name.
                            site = os.path.join(root, "%s-%d" % (mode, i))
                            copy_theme_page(page, site, pages)
                            cmd = [zib, "--regenerate-site", site, "--force"]
                            if mode == "one":
                                cmd += ["--threads", "1"]
                            before = os.times()
                            t = time.perf_counter()
                            out = run(cmd, env=env).stdout
                            wall = time.perf_counter() - t
                            after = os.times()
                            if "rewrote %d of %d" % (pages, pages) not in out:
                                raise RuntimeError("not every page was rewritten: " + out[-300:])
                            shutil.rmtree(site)
                            times[mode].append(wall)
                            if mode == "parallel":
                                cpu.append(after.children_user + after.children_system
                                           - before.children_user - before.children_system)
                m, one = statistics.median(times["parallel"]), statistics.median(times["one"])
                met = m <= target and (one_target is None or one <= one_target)
                peer = "one thread %.2f s%s; target ≤ %.1f s" % (
                    one, "" if one_target is None else " (target ≤ %.1f s)" % one_target, target)
                table.add(row + " (median of %d, interleaved; %.2f s processor, %s KB a page)"
                          % (n, statistics.median(cpu), round(os.path.getsize(page) / 1024)),
                          "%.2f s" % m, peer, "%.2fx" % (m / one), yes(met))
            except Exception as e:
                table.failed(row, str(e))


MAIL_RECIPIENTS = 1000
MAIL_TARGET = 1.5  # times smtplib's

SMTPLIB_SEND = """
import json, smtplib, ssl, sys, time
port, eml, envelope, ca = sys.argv[1:5]
message = open(eml, 'rb').read()
e = json.load(open(envelope))
start = time.perf_counter()
s = smtplib.SMTP('127.0.0.1', int(port))
s.starttls(context=ssl.create_default_context(cafile=ca))
s.login('ann', 'pw-bench')
refused = s.sendmail(e['mail_from'], e['rcpt_tos'], message)
s.quit()
print('%.1f %d' % ((time.perf_counter() - start) * 1000, len(e['rcpt_tos']) - len(refused)))
"""


def mail_rows(table, b, env_home, rounds):
    """The mail window's send of one page to MAIL_RECIPIENTS addresses (BCC),
    a fresh process each round, timed from the review's Send to the end of
    the send, against smtplib sending the same message bytes (what our first,
    untimed send delivered) to the same envelope, timed from its connection
    to QUIT; both over STARTTLS with AUTH to one sink, taking turns. The sink
    offers PIPELINING as real servers do (smtplib does not use it)."""
    row = ("send a mailing page to %d addresses through the mail window (review > Send, a fresh process)"
           % MAIL_RECIPIENTS)
    sink = None
    try:
        with tempfile.TemporaryDirectory(prefix="zibmail-") as root:
            cert, key = make_cert(root)
            out = os.path.join(root, "sink")
            os.makedirs(out)
            port = free_port()
            sink = Peer([os.path.join(PEERS, "smtp_sink.py"), str(port), out, "--auth", "ann:pw-bench",
                         "--starttls", cert, key, "--pipelining"], port_from_line=False)
            e2e = os.path.join(b, "bench", "bench_e2e")

            def stored():
                return sorted(f for f in os.listdir(out) if f.endswith(".json"))

            def delivered(before):
                new = [f for f in stored() if f not in before]
                rcpts = 0
                for f in new:
                    with open(os.path.join(out, f)) as j:
                        rcpts += len(json.load(j)["rcpt_tos"])
                if rcpts < MAIL_RECIPIENTS:
                    raise RuntimeError("the sink got %d of %d recipients" % (rcpts, MAIL_RECIPIENTS))

            def ours():
                before = stored()
                with tempfile.TemporaryDirectory(prefix="zibhome-") as home:
                    _, text = timed([e2e, "--send-mail", str(port), cert, str(MAIL_RECIPIENTS)], env=home_env(home))
                m = re.search(r"Sent to \d+ recipients in ([0-9.]+) ms", text)
                if not m:
                    raise RuntimeError("no send figure: " + text[-300:])
                delivered(before)
                return float(m.group(1))

            before = stored()
            ours()
            first = [f for f in stored() if f not in before]
            if len(first) != 1:
                raise RuntimeError("the first send gave %d messages" % len(first))
            envelope = os.path.join(out, first[0])
            message = envelope[:-len(".json")] + ".eml"
            with open(envelope) as j:
                envelope_size = len(json.load(j)["rcpt_tos"])
            mine, peer = [], []
            for i in range(rounds):
                for side in (("ours", "smtplib") if i % 2 == 0 else ("smtplib", "ours")):
                    if side == "ours":
                        mine.append(ours())
                    else:
                        before = stored()
                        _, text = timed([SYSTEM_PYTHON, "-c", SMTPLIB_SEND, str(port), message, envelope, cert])
                        peer.append(float(text.split()[0]))
                        delivered(before)
            m, p = statistics.median(mine), statistics.median(peer)
            table.add(row + " (%d in the envelope, %.0f kB; the sink offers PIPELINING; median of %d, interleaved)"
                      % (envelope_size, os.path.getsize(message) / 1e3, rounds),
                      ms(m), "smtplib, the same message to the same envelope %s; target ≤ %.1fx" % (ms(p), MAIL_TARGET),
                      "%.2fx" % (m / p), yes(m <= MAIL_TARGET * p))
    except Exception as e:
        table.failed(row, str(e))
    finally:
        if sink:
            sink.stop()
    # The product sends one message to the whole envelope; its merge tags
    # fill printed copies only, so there is no road of its own to time.
    table.failed("send personalised copies of a mailing page to 1,000 people, against a smtplib loop of the same "
                 "copies", "cannot run: the product has no road that sends personalised copies (a send fills no "
                 "merge tags; personalised copies are made for printing)")


def paint_row(table, b, env_home, rounds):
    zib = os.path.join(b, "zib")
    row = "first paint after opening a 1,000-graphic page (`zib PAGE --exit-when-painted`)"
    try:
        with tempfile.TemporaryDirectory(prefix="zibpaint-") as root:
            page = os.path.join(root, "page1.varudid")
            run([os.path.join(b, "bench", "bench_canvas"), "--make-page", page, root], env=home_env(env_home))
            home = os.path.join(root, "home")
            os.makedirs(home)
            after_open, whole = [], []
            for i in range(rounds + 1):
                t = time.perf_counter()
                out = run([zib, "--edition", "HTML Zib Pro", page, "--exit-when-painted"], env=home_env(home),
                          timeout=120).stdout
                wall = (time.perf_counter() - t) * 1000
                m = re.search(r"Canvas painted ([0-9.]+) ms after the open began", out)
                if not m:
                    raise RuntimeError("no paint: " + out[-300:])
                if i == 0:
                    continue  # the first start of a new home fills its caches
                after_open.append(float(m.group(1)))
                whole.append(wall)
        m = statistics.median(after_open)
        table.add(row + " (median of %d)" % rounds, ms(m), "target ≤ 250 ms", "", yes(m <= 250))
        w = statistics.median(whole)
        table.add("launch to the first paint of that page (a fresh process, median of %d)" % rounds, ms(w),
                  "reported", "", "reported")
    except Exception as e:
        table.failed(row, str(e))
    row = "the same page read and painted inside one process (bench_canvas)"
    try:
        r = benchmark(os.path.join(b, "bench", "bench_canvas"), "BM_FirstPaintAfterOpening1000", home_env(env_home))
        table.add(row, ms(r["real_time"]), "target ≤ 250 ms", "", yes(r["real_time"] <= 250))
    except Exception as e:
        table.failed(row, str(e))

PAGES_AT_ONCE = 40
PAGES_TARGET_S = 6.0


def pages_rows(table, b, env_home, rounds):
    """40 pages named at once at a fresh start of Brask, then 40 more handed
    over to it by a second start; each to the last page's "Opened" line."""
    zib = os.path.join(b, "zib")
    template = os.path.join(b, "resources", "BraskTemplates1", "templates", "Starter.qmt")
    first_row = "%d pages named at once open (`zib P1 .. P%d`, fresh Brask, each in its window)" % (
        PAGES_AT_ONCE, PAGES_AT_ONCE)
    second_row = "%d more handed over to it by a second start, beside the %d open" % (PAGES_AT_ONCE, PAGES_AT_ONCE)
    try:
        with tempfile.TemporaryDirectory(prefix="zibpages-") as root:
            pages = []
            for i in range(2 * PAGES_AT_ONCE):
                page = os.path.join(root, "page%02d.qmt" % i)
                shutil.copyfile(template, page)
                pages.append(page)
            firsts, seconds = [], []
            n = max(3, rounds // 2)
            for i in range(n):
                home = os.path.join(root, "home%d" % i)
                os.makedirs(home)
                env = home_env(home)
                t = time.perf_counter()
                proc = subprocess.Popen([zib, "--edition", "Brask"] + pages[:PAGES_AT_ONCE], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                try:
                    def wait_opened(count, deadline):
                        seen = 0
                        while seen < count:
                            line = proc.stdout.readline()
                            if not line:
                                raise RuntimeError("the instance ended after %d pages" % seen)
                            if line.startswith("Opened "):
                                seen += 1
                            elif line.startswith("Could not open"):
                                raise RuntimeError(line.strip())
                            if time.perf_counter() > deadline:
                                raise RuntimeError("only %d of %d pages opened" % (seen, count))
                    wait_opened(PAGES_AT_ONCE, t + 120)
                    first = time.perf_counter() - t
                    t = time.perf_counter()
                    second = run([zib, "--edition", "Brask"] + pages[PAGES_AT_ONCE:], env=env, timeout=120,
                                 check=False)
                    if second.returncode != 0:
                        raise RuntimeError("the second start ended with %d: %s" % (second.returncode,
                                                                                  second.stderr[-300:]))
                    wait_opened(PAGES_AT_ONCE, t + 120)
                    seconds.append(time.perf_counter() - t)
                    firsts.append(first)
                finally:
                    proc.terminate()
                    try:
                        proc.wait(30)
                    except subprocess.TimeoutExpired:
                        proc.kill()
                        proc.wait()
        f, s = statistics.median(firsts), statistics.median(seconds)
        table.add(first_row + " (median of %d)" % n, "%.2f s" % f, "target ≤ %.0f s" % PAGES_TARGET_S, "",
                  yes(f <= PAGES_TARGET_S))
        table.add(second_row + " (median of %d)" % n, "%.2f s" % s,
                  "target ≤ %.0f s and ≤ 1.5x the first 40" % PAGES_TARGET_S, "%.2fx" % (s / f),
                  yes(s <= PAGES_TARGET_S and s <= 1.5 * f))
    except Exception as e:
        table.failed(first_row, str(e))


def listing_row(table, b, env_home, rounds):
    """A fresh process opening a site folder of 1,000 and 5,000 pages (copies
    of one page), to the first paint of its window's canvas."""
    zib = os.path.join(b, "zib")
    maker = os.path.join(b, "bench", "bench_site")
    for pages, target in ((1000, 300), (5000, 600)):
        row = "open a site of %d pages in the window (`zib SITE --exit-when-painted`), to the first paint" % pages
        try:
            with tempfile.TemporaryDirectory(prefix="ziblist-") as root:
                site = run([maker, "--make-site", root, str(pages), "1"], env=home_env(env_home),
                           timeout=3600).stdout.strip()
                home = os.path.join(root, "home")
                os.makedirs(home)
                after_open = []
                n = max(3, rounds // 2)
                for i in range(n + 1):
                    out = run([zib, "--edition", "HTML Zib Pro", site, "--exit-when-painted"], env=home_env(home),
                              timeout=600).stdout
                    m = re.search(r"Canvas painted ([0-9.]+) ms after the open began", out)
                    if not m:
                        raise RuntimeError("no paint: " + out[-300:])
                    if i:
                        after_open.append(float(m.group(1)))
            m = statistics.median(after_open)
            table.add(row + " (median of %d)" % n, ms(m), "target ≤ %d ms" % target, "", yes(m <= target))
        except Exception as e:
            table.failed(row, str(e))


PUBLISH_PAGES = 200
PUBLISH_TARGET = 1.5  # times lftp's


def publish_rows(table, b, env_home, rounds):
    """Publish > Publish Website of a site of PUBLISH_PAGES pages, a fresh
    process each round (its figure: from the menu choice to the end of the
    upload, as the user waits), against `lftp mirror -R` of the same files
    (what our first, untimed run stored) as a whole process, the two taking
    turns at going first; every run goes to a new remote folder, and each
    stored tree is checked against the first."""
    e2e = os.path.join(b, "bench", "bench_e2e")
    labels = ("FTP", "FTPS")
    rows = {label: "publish a site of %d pages over %s: Publish > Publish Website in a fresh process (menu to the "
                   "end of the upload)" % (PUBLISH_PAGES, label) for label in labels}
    if not shutil.which("lftp"):
        for label in labels:
            table.failed(rows[label], "lftp is not installed")
        return
    servers = []
    try:
        with tempfile.TemporaryDirectory(prefix="zibpublish-") as root:
            cert, key = make_cert(root)
            server_root = os.path.join(root, "server")
            os.makedirs(server_root)
            script = os.path.join(PEERS, "ftp_server.py")
            ports = {"FTP": Peer([script, server_root, "u1", "bench-pw"])}
            servers.append(ports["FTP"])
            ports["FTPS"] = Peer([script, server_root, "u1", "bench-pw", "--tls", cert, key, "--tls-required"])
            servers.append(ports["FTPS"])
            site = run([os.path.join(b, "bench", "bench_site"), "--make-site", root, str(PUBLISH_PAGES), "1"],
                       env=home_env(env_home)).stdout.strip()
            # A site a user publishes has been regenerated.
            run([os.path.join(b, "zib"), "--regenerate-site", site], env=home_env(env_home))
            for label in labels:
                row = rows[label]
                try:
                    port, tls = ports[label].port, "1" if label == "FTPS" else "0"

                    def ours(remote):
                        with tempfile.TemporaryDirectory(prefix="zibhome-") as home:
                            wall, out = timed([e2e, "--publish-site", site, str(port), tls, cert, remote],
                                              env=home_env(home))
                        m = re.search(r"Published (\d+) files in ([0-9.]+) ms, the progress window shown "
                                      r"after ([-0-9.]+) ms", out)
                        if not m:
                            raise RuntimeError("no publish figure: " + out[-300:])
                        prepared.append(float(m.group(3)) / 1000)
                        return float(m.group(2)) / 1000, wall, int(m.group(1))

                    prepared = []
                    first = "first-" + label
                    _, _, files = ours(first)
                    reference = os.path.join(root, "published-" + label)
                    shutil.copytree(os.path.join(server_root, first), reference)
                    size = sum(os.path.getsize(p) for p in files_below(reference).values())
                    settings = ("set ftp:ssl-force yes; set ftp:ssl-protect-data yes; set ssl:ca-file %s; " % cert
                                if tls == "1" else "set ftp:ssl-allow no; ")
                    step, whole, peer = [], [], []
                    for i in range(rounds):
                        for side in (("ours", "lftp") if i % 2 == 0 else ("lftp", "ours")):
                            remote = "%s-%s-%d" % (side, label, i)
                            if side == "ours":
                                t, wall, _ = ours(remote)
                                step.append(t)
                                whole.append(wall)
                            else:
                                with tempfile.TemporaryDirectory(prefix="ziblftp-") as home:
                                    wall, _ = timed(["lftp", "-u", "u1,bench-pw", "-p", str(port), "-e",
                                                     settings + "mirror -R '%s' /%s; bye" % (reference, remote),
                                                     "127.0.0.1"], env=home_env(home))
                                peer.append(wall)
                            if not same_tree(reference, os.path.join(server_root, remote)):
                                raise RuntimeError("%s stored other files than the first publish" % side)
                    m, p = statistics.median(step), statistics.median(peer)
                    table.add(row + " (%d files, %.1f MB; median of %d, interleaved; the progress window shown after "
                              "%.2f s; whole process %.2f s)" % (files, size / 1e6, rounds,
                                                                 statistics.median(prepared[1:]),
                                                                 statistics.median(whole)),
                              "%.2f s" % m, "`lftp mirror -R` of the same files %.2f s; target ≤ %.1fx"
                              % (p, PUBLISH_TARGET), "%.2fx" % (m / p), yes(m <= PUBLISH_TARGET * p))
                except Exception as e:
                    table.failed(row, str(e))
    except Exception as e:
        for label in labels:
            if not any(r[0].startswith(rows[label]) for r in table.rows):
                table.failed(rows[label], str(e))
    finally:
        for server in servers:
            server.stop()


def extra_rows(table, b, env_home):
    media = os.path.join(b, "bench", "bench_media")
    cases = (("BM_PhotosIntoAGrid", "20 distinct 6000×4000 camera photos into a photo grid", "s_per_photo", "s a photo"),
             ("BM_GalleryHtmlForTenThousandPathsNoPhotoRead",
              "gallery HTML for 10,000 paths (no photo read; per page written)", None, None))
    for name, label, counter, unit in cases:
        try:
            env = home_env(env_home, ZIB_BENCH_PHOTOS="40")
            r = benchmark(media, name, env)
            if counter:
                value = "%.3f %s" % (r[counter], unit)
            else:
                value = "%.0f ms for %d pages" % (r["real_time"], r.get("pages", 0))
            table.add(label, value, "—", "", "reported")
        except Exception as e:
            table.failed(label, str(e))


def peak_of(pid):
    """VmHWM of a running process, in MiB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    raise RuntimeError("no VmHWM for process %d" % pid)


def gdbus(env, dest, path, method, *args):
    proc = subprocess.run(["gdbus", "call", "--session", "--dest", dest, "--object-path", path, "--method", method]
                          + list(args), env=env, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        raise RuntimeError("%s: %s" % (method, proc.stderr.strip()))
    return proc.stdout.strip()


def scripted_photos_round(b, photos, edition, page, dest):
    """One fresh program on a copy of `page`: every photo inserted at 400x300
    points over the bus, then Save. (seconds, peak MiB, images in the
    saved page)."""
    with tempfile.TemporaryDirectory(prefix="zibphotos-") as home:
        env = home_env(home)
        copy = os.path.join(home, "Photos" + os.path.splitext(page)[1])
        shutil.copy(page, copy)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--address=unix:path=%s/bus" % home, "--print-address=1"],
                               stdout=subprocess.PIPE, text=True)
        app = None
        try:
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
            app = subprocess.Popen([os.path.join(b, "zib"), "--edition", edition, copy], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 60
            while True:
                try:
                    if "/documents/1" in gdbus(env, dest, "/", "org.zib.Application.Documents"):
                        break
                except RuntimeError:
                    pass
                if time.time() > deadline or app.poll() is not None:
                    raise RuntimeError("the program did not answer on the bus")
                time.sleep(0.1)
            t = time.perf_counter()
            for i, photo in enumerate(photos):
                gdbus(env, dest, "/documents/1", "org.zib.Document.Insert", "images", str(i),
                      "{'bounds': <[%d.0, %d.0, 400.0, 300.0]>, 'imageName': <'%s'>}" % (i % 4 * 410, i // 4 * 310, photo))
            gdbus(env, dest, "/documents/1", "org.zib.Document.Save")
            seconds = time.perf_counter() - t
            peak = peak_of(app.pid)
            count = gdbus(env, dest, "/documents/1", "org.zib.Document.Count", "images")
            return seconds, peak, count
        finally:
            for p in (app, bus):
                if p and p.poll() is None:
                    p.terminate()
                    try:
                        p.wait(20)
                    except subprocess.TimeoutExpired:
                        p.kill()
                        p.wait()


def photos_rows(table, b, env_home, rounds):
    """40 camera photos inserted into one page over the scripting interface
    and saved, in the web designer and in an edition that skips the
    background image save: time and the program's peak."""
    try:
        distinct = camera_photos(b, env_home)
    except Exception as e:
        table.failed("photos inserted into a page", str(e))
        return
    with tempfile.TemporaryDirectory(prefix="zibphotofiles-") as folder:
        # Each insert reads a file of its own.
        photos = []
        for i in range(40):
            path = os.path.join(folder, "IMG_%d.jpg" % (7000 + i))
            shutil.copy(distinct[i % len(distinct)], path)
            photos.append(path)
        for edition, page, dest in (
                ("HTML Zib Pro", os.path.join(b, "resources", "templates", "blank", "Blank.varudid"), "org.zib.htmlzibpro"),
                ("Hierra Pro", os.path.join(b, "resources", "orgchart_templates", "blank", "Blank.pressvane"),
                 "org.zib.hierrapro")):
            row = ("40 camera photos of 4000×3000 inserted into one page over the scripting interface, then Save, "
                   "%s: from the first insert to the end of the save (median of %d processes)" % (edition, rounds))
            try:
                secs, peaks = [], []
                for _ in range(rounds):
                    s, p, count = scripted_photos_round(b, photos, edition, page, dest)
                    if count != "(40,)":
                        raise RuntimeError("the page holds %s images" % count)
                    secs.append(s)
                    peaks.append(p)
                t = statistics.median(secs) * 1000
                table.add(row, ms(t), "target ≤ 2000 ms", "", yes(t <= 2000))
                m = statistics.median(peaks)
                table.add("peak resident memory (VmHWM) of that program, %s (highest %s)" % (edition, mib(max(peaks))),
                          mib(m), "target ≤ 600 MB (%.0f MiB)" % (600e6 / 2**20), "", yes(m * 2**20 <= 600e6))
            except Exception as e:
                table.failed(row, str(e))
    for edition, page in (
            ("HTML Zib Pro", os.path.join(b, "resources", "templates", "blank", "Blank.varudid")),
            ("Hierra Pro", os.path.join(b, "resources", "orgchart_templates", "blank", "Blank.pressvane"))):
        added_photos_row(table, b, distinct, edition, page, rounds)


def added_photos_row(table, b, distinct, edition, page, rounds):
    """200 camera photos chosen at once in Add New > Photo... of a page of
    `edition`, then Save: time, the longest stall and the process's peak."""
    row = ("200 camera photos of 4000×3000 chosen at once in Add New › Photo… of a %s page, then File › Save: "
           "from the menu choice to the end of the save (median of %d processes)" % (edition, rounds))
    try:
        secs, peaks, stills = [], [], []
        for _ in range(rounds):
            with tempfile.TemporaryDirectory(prefix="zibaddnew-") as root:
                folder = os.path.join(root, "photos")
                os.makedirs(folder)
                for i in range(200):
                    shutil.copy(distinct[i % len(distinct)], os.path.join(folder, "IMG_%d.jpg" % (8000 + i)))
                copy = os.path.join(root, "Photos" + os.path.splitext(page)[1])
                shutil.copy(page, copy)
                with tempfile.TemporaryDirectory(prefix="zibhome-") as home:
                    _, out = timed([os.path.join(b, "bench", "bench_e2e"), "--insert-photos", edition, copy, folder],
                                   env=home_env(home))
                m = re.search(r"Inserted 200 photos in ([0-9.]+) ms, saved in ([0-9.]+) ms, longest still ([0-9]+) ms, "
                              r"peak resident ([0-9.]+) MiB", out)
                if not m:
                    raise RuntimeError("no insert figure: " + out[-300:])
                with zipfile.ZipFile(copy) as z:
                    kept = sum(1 for n in z.namelist() if re.search(r"image\d+o\.JPG$", n))
                if kept != 200:
                    raise RuntimeError("the saved page holds %d of the 200 photos' files" % kept)
                secs.append(float(m.group(2)))
                stills.append(int(m.group(3)))
                peaks.append(float(m.group(4)))
        table.add(row, ms(statistics.median(secs)), "target ≤ 8000 ms", "", yes(statistics.median(secs) <= 8000))
        table.add("the longest the window went without its events meanwhile, %s (highest of the rounds)" % edition,
                  ms(max(stills)), "target ≤ 1000 ms", "", yes(max(stills) <= 1000))
        m = statistics.median(peaks)
        table.add("peak resident memory (VmHWM) of that process, %s (highest %s)" % (edition, mib(max(peaks))), mib(m),
                  "target ≤ 1 GB (%.0f MiB)" % (1e9 / 2**20), "", yes(m * 2**20 <= 1e9))
    except Exception as e:
        table.failed(row, str(e))


def zoom_row(table, b, env_home, rounds):
    """A camera photo placed in this session and shown at 400 %: how far
    the canvas is from a sharp rendering, one process a round."""
    row = ("a 4000×3000 camera photo placed through Add New › Photo… and shown at 400 %%: mean channel difference "
           "from a sharp rendering at that size (median of %d processes)" % rounds)
    try:
        photo = camera_photos(b, env_home)[0]
        page = os.path.join(b, "resources", "templates", "blank", "Blank.varudid")
        errors, held = [], []
        for _ in range(rounds):
            with tempfile.TemporaryDirectory(prefix="zibzoom-") as root:
                copy = os.path.join(root, "Zoom.varudid")
                shutil.copy(page, copy)
                with tempfile.TemporaryDirectory(prefix="zibhome-") as home:
                    _, out = timed([os.path.join(b, "bench", "bench_e2e"), "--zoom-photo", "HTML Zib Pro", copy, photo],
                                   env=home_env(home))
            m = re.search(r"At 400 % the photo is ([0-9.]+) from a sharp rendering \(its held copy enlarged: ([0-9.]+)\)",
                          out)
            if not m:
                raise RuntimeError("no zoom figure: " + out[-300:])
            errors.append(float(m.group(1)))
            held.append(float(m.group(2)))
        e, h = statistics.median(errors), statistics.median(held)
        table.add(row, "%.2f" % e, "its held copy enlarged: %.2f; target ≤ %.1fx that" % (h, ZOOM_SHARP_AT_MOST),
                  "%.2fx" % (e / h if h else 0), yes(h > 0 and e <= ZOOM_SHARP_AT_MOST * h))
    except Exception as ex:
        table.failed(row, str(ex))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--rows", default=",".join(ALL_ROWS))
    parser.add_argument("--cores", default=",".join(map(str, sorted(CORES))))
    args = parser.parse_args()
    rows = args.rows.split(",")
    unknown = set(rows) - set(ALL_ROWS)
    if unknown:
        parser.error("unknown rows: " + ", ".join(sorted(unknown)))
    b = os.path.abspath(args.build)
    if not args.no_build:
        build(b)
    # The build may use the machine; the timing runs on the pinned cores.
    cores = {int(c) for c in args.cores.split(",")}
    os.sched_setaffinity(0, cores & os.sched_getaffinity(0) or cores)
    commit = run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], check=False).stdout.strip()
    table = Table()
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="zibtable-") as env_home:
        if "start" in rows:
            start_row(table, b, env_home)
        if "memory" in rows:
            memory_rows(table, b, env_home, max(3, args.rounds // 2))
        if "regenerate" in rows:
            regenerate_row(table, b, env_home, args.rounds)
        if "listing" in rows:
            listing_row(table, b, env_home, args.rounds)
        if "mail" in rows:
            mail_rows(table, b, env_home, args.rounds)
        if "pages" in rows:
            pages_rows(table, b, env_home, args.rounds)
        if "paint" in rows:
            paint_row(table, b, env_home, args.rounds)
        if "publish" in rows:
            publish_rows(table, b, env_home, args.rounds)
        if "photos" in rows:
            photos_rows(table, b, env_home, max(3, args.rounds // 2))
        if "zoom" in rows:
            zoom_row(table, b, env_home, max(3, args.rounds // 2))
        if "extra" in rows:
            extra_rows(table, b, env_home)
    load = os.getloadavg()
    print("Commit %s, cores %s, load %.1f %.1f %.1f at the end, %.0f s in all\n" %
          (commit, ",".join(map(str, sorted(os.sched_getaffinity(0)))), load[0], load[1], load[2],
           time.time() - started))
    print(table.markdown())
    return 0 if all(r[4] in ("met", "reported") for r in table.rows) else 1


if __name__ == "__main__":
    sys.exit(main())
