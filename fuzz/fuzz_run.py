#!/usr/bin/env python3
"""fuzz_run.py TARGET --seeds DIR --work DIR [--dict FILE] [--seconds N] [--runs N]
                [--cpu-seconds N] [--smoke] [-- LIBFUZZER_OPTIONS...]

Runs one fuzz target (a program <reader>_fuzz of the fuzz tree) on its corpus:
new inputs go to WORK/corpus/<reader>/, the seeds are read from DIR, and a
crashing, leaking, slow or memory-hungry input is written to
WORK/artifacts/<reader>/. It stops after N seconds or N executions, whichever
comes first; with --cpu-seconds, once the fuzzer has used N seconds of
processor time (on a loaded machine that is later than N seconds), which
replaces --seconds. It prints one summary line: executions, processor
seconds, coverage (cov, ft) and corpus size. The exit status is the fuzzer's:
0 when it found nothing.

A finding is a crash, a sanitizer report, a leak, an input that runs over the
time limit (1 s; 10 s with --smoke, whose runs share a loaded machine) or one
allocation over 256 MB. To replay an artifact: TARGET ARTIFACT.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import threading
import time


def cpu_seconds_of(pid):
    """The processor time the process has used, in seconds."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


def watch(process, limit, used):
    """Keeps used[0] at the fuzzer's processor time; interrupts it at limit."""
    while process.poll() is None:
        seconds = cpu_seconds_of(process.pid)
        if seconds is not None:
            used[0] = seconds
            if 0 < limit <= seconds:
                process.send_signal(signal.SIGINT)
                return
        time.sleep(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target")
    parser.add_argument("--seeds", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--dict")
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--runs", type=int, default=0)
    parser.add_argument("--cpu-seconds", type=int, default=0)
    parser.add_argument("--smoke", action="store_true")
    # What follows "--" goes to the fuzzer as it is.
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:split])
    extra = argv[split + 1:]

    reader = re.sub(r"_fuzz$", "", os.path.basename(args.target))
    corpus = os.path.join(args.work, "corpus", reader)
    artifacts = os.path.join(args.work, "artifacts", reader)
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(artifacts, exist_ok=True)

    seconds = args.seconds if args.cpu_seconds == 0 else 100 * args.cpu_seconds
    command = [
        args.target,
        "-max_total_time=%d" % seconds,
        "-timeout=%d" % (10 if args.smoke else 1),
        "-malloc_limit_mb=256",
        "-rss_limit_mb=2048",
        "-print_final_stats=1",
        "-artifact_prefix=" + artifacts + os.sep,
    ]
    if args.runs > 0:
        command.append("-runs=%d" % args.runs)
    if args.dict:
        command.append("-dict=" + args.dict)
    command += extra
    command += [corpus, args.seeds]

    env = dict(os.environ)
    # Allocation failures answer null, as the system's heap does.
    env.setdefault("ASAN_OPTIONS", "allocator_may_return_null=1:detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, errors="replace")
    used = [0.0]
    watcher = threading.Thread(target=watch, args=(process, args.cpu_seconds, used), daemon=True)
    watcher.start()
    output = process.stdout.read()
    returncode = process.wait()
    watcher.join()
    # Stopped by the processor-time limit: the fuzzer's interrupt status.
    if args.cpu_seconds > 0 and returncode == 72 and used[0] >= args.cpu_seconds:
        returncode = 0
    coverage = re.findall(r"cov: (\d+) ft: (\d+) corp: (\d+)", output)
    executions = re.findall(r"stat::number_of_executed_units: (\d+)", output)
    summary = "%s: %s executions, %.0f s of processor time, cov %s, ft %s, corpus %s" % (
        reader,
        executions[-1] if executions else "?",
        used[0],
        coverage[-1][0] if coverage else "?",
        coverage[-1][1] if coverage else "?",
        coverage[-1][2] if coverage else "?",
    )
    if returncode != 0:
        sys.stdout.write(output)
    else:
        # The tail holds the final statistics; the rest is progress lines.
        sys.stdout.write("".join(output.splitlines(True)[-12:]))
    print(summary)
    return returncode


if __name__ == "__main__":
    sys.exit(main())
