#!/usr/bin/env python3
"""net_namespace_test.py NET_PEER: machines of a LAN game in network namespaces.

Each case makes its own namespaces (nothing in the test's own namespace is
touched) and runs net_peer (tests/net/net_peer.cpp) in them with the default
broadcast address 255.255.255.255, which inside a namespace reaches no other
machine:

  two peers in one namespace (lo up, a route for 255.255.255.255 on lo): the
      host on 12345, the joiner on 12346 sending to 12345; the join takes
      under 2 s and the joiner's proxy reads the host's (1.5, -2.25, 3.0)
      1 s after the host set it;
  the same with 20 % of the received datagrams lost on both (VARNOK_NET_LOSS):
      the join within 10 s, the position within 3 s;
  three peers, each in a namespace of its own on a veth pair to a bridge in a
      fourth (each with the broadcast route on its veth, else sendto fails
      with ENETUNREACH), all on 12345: each reads the other two's nodes.

Making namespaces needs root: without it (or where unshare is refused) the
test prints why and exits with 77, which ctest counts as skipped.
"""

import os
import subprocess
import sys

SKIP = 77


def run(command, check=True, **kwargs):
    return subprocess.run(command, check=check, capture_output=True, text=True, **kwargs)


def can_make_namespaces():
    try:
        return run(["unshare", "-n", "true"], check=False).returncode == 0
    except OSError:
        return False


def parse(output):
    """The peer's lines as tuples of their words."""
    return [line.split() for line in output.splitlines() if line.strip()]


def first_time(lines, word, predicate=lambda words: True):
    for words in lines:
        if words and words[0] == word and predicate(words):
            return float(words[-1])
    return None


def fixed_values(words):
    return [float(words[i]) for i in (2, 3, 4)] == [1.5, -2.25, 3.0]


def peer_env(port, dest, loss=0):
    env = dict(os.environ)
    env.pop("VARNOK_NET_BROADCAST", None)
    env["VARNOK_NET_PORT"] = str(port)
    env["VARNOK_NET_DEST_PORT"] = str(dest)
    env["VARNOK_NET_LOSS"] = str(loss)
    return env


def two_peers(peer, loss, join_limit, position_limit):
    """Host and joiner in one namespace made by unshare."""
    seconds = 8 if loss == 0 else 16
    set_at = 3 if loss == 0 else 11
    workdir = os.path.join(os.getcwd(), "net_namespace_two_%d" % loss)
    os.makedirs(workdir, exist_ok=True)
    env = dict(os.environ)
    env.pop("VARNOK_NET_BROADCAST", None)
    env["VARNOK_NET_LOSS"] = str(loss)
    script = (
        "ip link set lo up && "
        "ip route add 255.255.255.255/32 dev lo src 127.0.0.1 && "
        f"{{ VARNOK_NET_PORT=12345 VARNOK_NET_DEST_PORT=12345 {peer} host {seconds} 1 {set_at}"
        " > host.out & }; sleep 0.2; "
        f"VARNOK_NET_PORT=12346 VARNOK_NET_DEST_PORT=12345 {peer} join {seconds} 2 > join.out; "
        "wait"
    )
    run(["unshare", "-n", "sh", "-c", script], cwd=workdir, env=env)
    host = parse(open(os.path.join(workdir, "host.out")).read())
    joiner = parse(open(os.path.join(workdir, "join.out")).read())
    started = first_time(joiner, "STATE", lambda w: w[1] == "2")
    joined = first_time(joiner, "STATE", lambda w: w[1] == "3")
    assert started is not None and joined is not None, ("no join", joiner)
    assert joined - started < join_limit, ("join took", joined - started)
    set_time = first_time(host, "SET")
    seen = first_time(joiner, "SEEN", fixed_values)
    assert set_time is not None and seen is not None, ("no position", host, joiner)
    assert seen - set_time < position_limit, ("position took", seen - set_time)
    # The host saw the joiner's node too.
    assert first_time(host, "SEEN", lambda w: float(w[2]) == 2.0) is not None, host
    assert joiner[-1] == ["END"] and host[-1] == ["END"]
    print("two peers, loss %d%%: joined in %.2f s, position after %.2f s"
          % (loss, joined - started, seen - set_time))


def three_peers(peer):
    """Three namespaces on a bridge in a fourth, all on port 12345."""
    tag = "vk%d" % os.getpid()
    hub = tag + "hub"
    peers = [tag + "p%d" % i for i in (1, 2, 3)]
    made = []
    try:
        run(["ip", "netns", "add", hub])
        made.append(hub)
        run(["ip", "-n", hub, "link", "add", "br0", "type", "bridge"])
        run(["ip", "-n", hub, "link", "set", "br0", "up"])
        for i, name in enumerate(peers, 1):
            run(["ip", "netns", "add", name])
            made.append(name)
            outside, inside = "h%d" % i, "v%d" % i
            run(["ip", "-n", hub, "link", "add", outside, "type", "veth", "peer", "name",
                 inside, "netns", name])
            run(["ip", "-n", hub, "link", "set", outside, "master", "br0", "up"])
            run(["ip", "-n", name, "link", "set", "lo", "up"])
            run(["ip", "-n", name, "addr", "add", "10.77.0.%d/24" % i, "dev", inside])
            run(["ip", "-n", name, "link", "set", inside, "up"])
            run(["ip", "-n", name, "route", "add", "255.255.255.255/32", "dev", inside,
                 "src", "10.77.0.%d" % i])
        processes = []
        for i, name in enumerate(peers, 1):
            role = "host" if i == 1 else "join"
            if i > 1:
                # The joiners come after the host has started.
                subprocess.run(["sleep", "0.3"])
            processes.append(subprocess.Popen(
                ["ip", "netns", "exec", name, peer, role, "8", str(i)],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                env=peer_env(12345, 12345)))
        outputs = [parse(p.communicate(timeout=60)[0]) for p in processes]
        for i, lines in enumerate(outputs, 1):
            seen = {float(w[2]) for w in lines if w and w[0] == "SEEN"}
            others = {float(j) for j in (1, 2, 3) if j != i}
            assert others <= seen, ("peer %d saw" % i, seen, lines)
            assert lines[-1] == ["END"], lines
        print("three peers on a bridge: each read the other two")
    finally:
        for name in reversed(made):
            run(["ip", "netns", "del", name], check=False)


def main(peer):
    if os.geteuid() != 0 or not can_make_namespaces():
        print("skipped: this process may not make network namespaces (unshare -n refused)")
        return SKIP
    two_peers(peer, 0, 2.0, 1.0)
    two_peers(peer, 20, 10.0, 3.0)
    three_peers(peer)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
