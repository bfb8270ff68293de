#!/usr/bin/env python3
"""End-to-end tests of the game: each runs varnok headless in a temporary
copy of a data folder (the demo's, or a variant built from it with its own
Config or GameInit) and reads what it leaves: the exit status, standard
error (the log channels with VARNOK_LOG=1, fatal errors' texts), "error.log",
"res_ban.log", and the record device's call log, which tells whether a
window and device were made and how many frames were drawn."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
BUILD_MESSAGE = "Incorrect executable build number. (197 found, least 198 needed)"


def version_message(found):
    return "Incorrect distribution version. (%s found, v1.22 needed)" % found


def field_message(kind, field):
    return "!vm_get_%s_field: unknown field: LConfig;/%s" % (kind, field)


class Run:
    """One run of varnok in a fresh copy of a data folder."""

    def __init__(self, test, source, frames=5, remove=(), device="record", films=(), over=None):
        temp = tempfile.TemporaryDirectory()
        test.addCleanup(temp.cleanup)
        self.folder = os.path.join(temp.name, "data")
        shutil.copytree(source, self.folder)
        # A variant's packages over the demo's data folder.
        if over is not None:
            for name in ("system.rpk", "frontend.rpk"):
                shutil.copy(os.path.join(over, name), self.folder)
        for name in remove:
            os.remove(os.path.join(self.folder, name))
        if films:
            os.makedirs(os.path.join(self.folder, "Data", "FMV"))
        for name in films:
            shutil.copy(os.path.join(ARGS.films, name), os.path.join(self.folder, "Data", "FMV"))
        self.before = sorted(os.listdir(self.folder))
        device_log = os.path.join(temp.name, "device.log")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   ALSOFT_DRIVERS="null", VARNOK_LOG="1", VARNOK_FRAMES=str(frames),
                   VARNOK_D3D=device, VARNOK_D3D_LOG=device_log)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        started = time.monotonic()
        result = subprocess.run([ARGS.varnok], cwd=self.folder, env=env, capture_output=True,
                                text=True, timeout=300)
        self.seconds = time.monotonic() - started
        self.status = result.returncode
        self.stderr = result.stderr
        self.device = []
        if os.path.exists(device_log):
            with open(device_log) as f:
                self.device = f.read().splitlines()

    def file(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def script_lines(self):
        """The texts GameInit logged, a line each after the channel's name."""
        return re.findall(r"^Script log: GameInit: (.*)$", self.stderr, re.MULTILINE)

    def frames(self):
        return self.device.count("BeginScene()")

    def film_frames(self):
        """The colours of the film frames shown before the first frame."""
        start = self.device.index("BeginScene()") if "BeginScene()" in self.device else None
        return [re.match(r"FilmFrame\(\d+, \d+, 0x(\w+)\)$", line).group(1)
                for line in self.device[:start] if line.startswith("FilmFrame(")]


def fixture(name):
    return os.path.join(ARGS.fixtures, name)


class Varnok(unittest.TestCase):
    def test_headless_run_ends_after_its_frames_without_logs(self):
        for device in ("record", "gl"):
            with self.subTest(device=device):
                run = Run(self, ARGS.data, frames=5, device=device)
                self.assertEqual(run.status, 0, run.stderr)
                self.assertIsNone(run.file("error.log"))
                self.assertIsNone(run.file("res_ban.log"))
                self.assertIsNone(run.file("texture.log"))
                # The demo builds its city and opens its menu.
                self.assertEqual(run.script_lines(), ["started", "city built", "menu"])
                if device == "record":
                    self.assertEqual(run.frames(), 5)
                    # Video sizes of 0: a 640 x 480 window.
                    self.assertIn("SetViewport(0, 0, 640, 480, 0, 1)", run.device)

    def test_without_system_package_nothing_starts(self):
        run = Run(self, ARGS.data, remove=["system.rpk"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(sorted(os.listdir(run.folder)), run.before)
        self.assertEqual(run.device, [])
        self.assertNotIn("VirtualMachine", run.stderr)
        self.assertNotIn("Script log", run.stderr)

    def test_start_up_checks_and_settings_in_their_order(self):
        rows = [
            # (data folder, files removed, fatal text, device made first)
            (fixture("build_198"), [], BUILD_MESSAGE, False),
            (fixture("version_case"), [], version_message("V1.22"), False),
            (fixture("version_blank"), [], version_message("v1.22 "), False),
            (fixture("version_null"), [], version_message(""), False),
            (ARGS.data, ["frontend.rpk"], version_message(""), False),
            (fixture("no_shadow_detail"), [], field_message("float", "shadow_detail"), False),
            (fixture("no_video_x_198"), [], BUILD_MESSAGE, False),
            (fixture("no_fog_near"), [], field_message("float", "fog_near"), True),
            (fixture("no_shadows"), [], field_message("int", "shadows"), True),
        ]
        for source, remove, message, device in rows:
            with self.subTest(source=os.path.basename(source), remove=remove):
                run = Run(self, source, remove=remove)
                self.assertEqual(run.status, 255, run.stderr)
                self.assertEqual(run.file("error.log"), message.encode() + b"\r\n")
                self.assertIn(message, run.stderr)
                self.assertEqual(any(l.startswith("CreateDevice(") for l in run.device), device)
                self.assertEqual(run.frames(), 0)
                self.assertEqual(run.script_lines(), [])

    def test_missing_config_reads_log_and_give_nothing(self):
        # Each of the 16 start-up settings, then "acceptBuild" (0 passes)
        # and "version" (none fails).
        run = Run(self, ARGS.data, remove=["frontend.rpk"])
        self.assertEqual(run.stderr.count("GetConfigData: Config data not present"), 18)
        self.assertNotIn("build number", run.stderr)

    def test_exit_in_the_constructor_runs_no_frame(self):
        run = Run(self, fixture("exit_constructor"), frames=20)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.script_lines(), ["exit"])
        self.assertEqual(run.frames(), 0)
        self.assertIsNone(run.file("error.log"))

    def test_exit_in_a_control_pass_finishes_that_frame(self):
        # The frames before the first control pass only animate.
        run = Run(self, fixture("exit_control"), frames=1000000)
        self.assertEqual(run.status, 0, run.stderr)
        lines = run.script_lines()
        self.assertEqual(lines.count("control"), 1)
        self.assertEqual(lines[-2:], ["control", "animate"])
        self.assertEqual(run.frames(), lines.count("animate"))
        self.assertIsNone(run.file("error.log"))

    def test_control_passes_get_the_frame_lag(self):
        run = Run(self, fixture("record"), frames=1000000)
        self.assertEqual(run.status, 0, run.stderr)
        lags = [int(line.split()[1]) for line in run.script_lines()]
        self.assertEqual(len(lags), 3)
        # A control pass runs only for more than 5 ms due and gets at most
        # the capped 100 ms (as whole milliseconds).
        for lag in lags:
            self.assertGreaterEqual(lag, 5)
            self.assertLessEqual(lag, 100)

    def test_start_up_films_play_before_the_main_loop_in_their_order(self):
        red, green, blue = "FFFF0000", "FF00FF00", "FF0000FF"
        rows = [
            # (films present, colours of the frames shown)
            (["Varnok.avi"], [blue] * 3),
            (["Varnok.avi", "Brisolde.avi", "Ostrel.avi"], [red] * 3 + [green] * 3 + [blue] * 3),
            ([], []),
        ]
        for films, shown in rows:
            with self.subTest(films=films):
                run = Run(self, ARGS.data, frames=2, films=films)
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(run.film_frames(), shown)
                self.assertEqual(len([l for l in run.device if l.startswith("FilmFrame(")]),
                                 len(shown))
                self.assertEqual(run.frames(), 2)

    def test_sleeping_inside_a_script_call_completes_the_call(self):
        run = Run(self, fixture("sleep"), frames=1000000)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.script_lines(), ["control 1", "control 2"])
        self.assertIsNone(run.file("error.log"))

    def test_a_script_renders_on_demand_and_saves_the_screen(self):
        # The variant runs full screen at 640 x 480; its GameInit renders,
        # saves "shot.tga" and quits in its first animate pass. No viewport
        # draws into the frame, so it holds the cleared frame: black.
        run = Run(self, fixture("screenshot"), frames=20, device="gl")
        self.assertEqual(run.status, 0, run.stderr)
        self.assertIsNone(run.file("error.log"))
        shot = run.file("shot.tga")
        self.assertIsNotNone(shot)
        width, height = 640, 480
        header = bytes([0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + bytes(
            [width & 0xFF, width >> 8, height & 0xFF, height >> 8, 24, 0x20])
        self.assertEqual(shot[:18], header)
        self.assertEqual(len(shot), 18 + width * height * 3)
        self.assertEqual(shot[18:], bytes(width * height * 3))

    def test_the_demo_leaves_its_menu_for_the_city_and_shows_it_in_a_screenshot(self):
        # The variant leaves the menu after 10 frames for "Drive" (the camera's
        # tour of the city) and saves frame 120 as "shot.tga" (full screen
        # at 640 x 480, so the shot is the frame alone).
        frames = 200
        run = Run(self, ARGS.data, frames=frames, device="gl", over=fixture("demo_shot"))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertIsNone(run.file("error.log"))
        self.assertIsNone(run.file("res_ban.log"))
        lines = run.script_lines()
        self.assertEqual(lines[:4], ["started", "city built", "menu", "Drive started"])
        self.assertIn("shot.tga at frame 120", lines)
        self.assertEqual([l for l in lines if l.startswith("frames drawn")],
                         ["frames drawn 100", "frames drawn 200"])
        print("demo: %d frames in %.2f s (%.1f frames/s, GL)" % (
            frames, run.seconds, frames / run.seconds), file=sys.stderr)
        shot = run.file("shot.tga")
        self.assertIsNotNone(shot)
        width, height = 640, 480
        self.assertEqual(shot[12:18], bytes([width & 0xFF, width >> 8, height & 0xFF,
                                              height >> 8, 24, 0x20]))
        self.assertEqual(len(shot), 18 + width * height * 3)
        sky = band_mean(shot, width, 0, height // 5)
        ground = band_mean(shot, width, height * 4 // 5, height)
        # The sky band: light and blue above all; the ground band (street
        # and grass): darker, its blue not far above its red and green.
        self.assertGreater(sky[2], 180, sky)
        self.assertGreater(sky[2], sky[0] + 40, sky)
        self.assertLess(sum(ground), sum(sky) - 150, (sky, ground))
        self.assertLess(ground[2], (ground[0] + ground[1]) / 2 + 20, ground)
    def test_the_menus_quit_ends_the_game(self):
        run = Run(self, ARGS.data, frames=1000, over=fixture("demo_quit"))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertIsNone(run.file("error.log"))
        self.assertEqual(run.script_lines(), ["started", "city built", "menu", "Quit"])
        self.assertEqual(run.frames(), 5)


def band_mean(shot, width, top, bottom):
    """The mean (red, green, blue) of the screenshot's rows top to bottom - 1
    (pixels of 3 bytes, blue first, rows from the top)."""
    pixels = shot[18 + top * width * 3:18 + bottom * width * 3]
    count = len(pixels) // 3
    return tuple(sum(pixels[channel::3]) / count for channel in (2, 1, 0))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--varnok", "--data", "--fixtures", "--films"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
