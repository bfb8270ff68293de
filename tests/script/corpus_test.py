#!/usr/bin/env python3
"""The script corpus: every program of the corpus folder runs on vmrun and,
compiled with javac, on java; both outputs must be byte-identical and both
must end with status 0. Under --memcheck, a few programs also run on vmrun
under valgrind's memcheck, which must find no error (an invalid read or
write among them) while the output stays the same. Every program of the refused folder, outside the
language subset the machine accepts, must end vmrun with status 255 and, as
the last line on standard error, the message its first line names
("// expect: MESSAGE")."""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
TIMEOUT = 120


def programs(folder):
    return sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".java"))


def run_vmrun(source, name, work, under=()):
    folder = os.path.join(work, "vmrun")
    os.makedirs(folder)
    shutil.copy(source, folder)
    shutil.copy(os.path.join(ARGS.corpus, "twin", "script", "Out.java"), folder)
    return subprocess.run(list(under) + [ARGS.vmrun, folder, name], capture_output=True,
                          timeout=TIMEOUT)


def run_java(source, name, work):
    classes = os.path.join(work, "classes")
    compiled = subprocess.run([ARGS.javac, "-nowarn", "-d", classes, source,
                               os.path.join(ARGS.corpus, "twin", "java", "Out.java")],
                              capture_output=True, timeout=TIMEOUT)
    if compiled.returncode != 0:
        return compiled
    return subprocess.run([ARGS.java, "-Xshare:auto", "-XX:TieredStopAtLevel=1", "-cp", classes,
                           name], capture_output=True, timeout=TIMEOUT)


def both(name):
    work = os.path.join(ARGS.work, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(ARGS.corpus, name + ".java")
    ours = run_vmrun(source, name, work)
    theirs = None if ARGS.no_java else run_java(source, name, work)
    return name, ours, theirs


def checked(name):
    work = os.path.join(ARGS.work, "memcheck", name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(ARGS.corpus, name + ".java")
    plain = run_vmrun(source, name, os.path.join(work, "plain"))
    memcheck = [ARGS.memcheck, "--tool=memcheck", "-q", "--error-exitcode=99"]
    return name, plain, run_vmrun(source, name, os.path.join(work, "checked"), memcheck)


def refused(name):
    work = os.path.join(ARGS.work, "refused", name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    source = os.path.join(ARGS.corpus, "refused", name + ".java")
    with open(source) as f:
        first = f.readline().rstrip("\n")
    return name, first, run_vmrun(source, name, work)


class CorpusTest(unittest.TestCase):
    def test_programs_print_what_java_prints(self):
        names = programs(ARGS.corpus)
        self.assertTrue(names)
        with concurrent.futures.ThreadPoolExecutor(ARGS.jobs) as pool:
            for name, ours, theirs in pool.map(both, names):
                with self.subTest(program=name):
                    self.assertEqual(ours.returncode, 0, ours.stderr.decode(errors="replace"))
                    self.assertEqual(ours.stderr.decode(errors="replace"), "")
                    if theirs is not None:
                        self.assertEqual(theirs.returncode, 0,
                                         theirs.stderr.decode(errors="replace"))
                        self.assertEqual(ours.stdout.decode(errors="replace"),
                                         theirs.stdout.decode(errors="replace"))
                        self.assertEqual(ours.stdout, theirs.stdout)

    def test_programs_run_clean_under_memcheck(self):
        if ARGS.memcheck is None:
            self.skipTest("no --memcheck")
        with concurrent.futures.ThreadPoolExecutor(ARGS.jobs) as pool:
            for name, plain, ours in pool.map(checked, ARGS.memcheck_programs.split(",")):
                with self.subTest(program=name):
                    self.assertEqual(ours.returncode, 0, ours.stderr.decode(errors="replace"))
                    self.assertEqual(ours.stderr.decode(errors="replace"), "")
                    self.assertEqual(ours.stdout, plain.stdout)

    def test_programs_outside_the_subset_end_with_their_message(self):
        names = programs(os.path.join(ARGS.corpus, "refused"))
        self.assertTrue(names)
        with concurrent.futures.ThreadPoolExecutor(ARGS.jobs) as pool:
            for name, first, ours in pool.map(refused, names):
                with self.subTest(program=name):
                    self.assertTrue(first.startswith("// expect: "), first)
                    self.assertEqual(ours.returncode, 255, ours.stderr.decode(errors="replace"))
                    lines = ours.stderr.decode(errors="replace").splitlines()
                    self.assertTrue(lines)
                    self.assertEqual(lines[-1], "System: " + first[len("// expect: "):])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--vmrun", required=True)
    parser.add_argument("--javac", default="javac")
    parser.add_argument("--java", default="java")
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--no-java", action="store_true")
    parser.add_argument("--memcheck", help="valgrind, to run some programs under memcheck")
    parser.add_argument("--memcheck-programs", default="Garbage,Dispatch,Strings")
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.work, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
