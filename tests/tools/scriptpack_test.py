#!/usr/bin/env python3
"""Tests of scriptpack on the demo's system classes: every class entry holds a
"KCLA" chunk of its class stream, the natives carry the descriptors the
bindings register, Native's "ptr" is the only field below Object, the build
is reproducible, and other entries pass through. Classes of further folders
resolve their superclass through the package; a compile error ends the build
with the compiler's message and leaves no package."""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def start_pack(test, extra_manifest="", sources=None, out=None, packages=None):
    """Runs scriptpack on the demo's classes plus a folder of the sources
    ({file name: text}); returns the finished process and the output folder."""
    temp = tempfile.TemporaryDirectory()
    test.addCleanup(temp.cleanup)
    manifest = os.path.join(temp.name, "system.manifest")
    with open(os.path.join(ARGS.demo, "system", "system.manifest")) as f:
        text = f.read()
    with open(manifest, "w") as f:
        f.write(text + extra_manifest)
    folders = [os.path.join(ARGS.demo, "system", "src")]
    if sources:
        folders.append(os.path.join(temp.name, "extra"))
        os.makedirs(folders[-1])
        for name, source in sources.items():
            with open(os.path.join(folders[-1], name), "w") as f:
                f.write(source)
    out = out or os.path.join(temp.name, "out")
    further = []
    for name, text in (packages or {}).items():
        further += ["--package", os.path.join(temp.name, name + ".manifest")]
        with open(further[-1], "w") as f:
            f.write(text)
    result = subprocess.run([ARGS.scriptpack, manifest, out] + folders + further,
                            capture_output=True, text=True)
    return result, out


def run_pack(test, extra_manifest="", sources=None, out=None):
    result, out = start_pack(test, extra_manifest, sources, out)
    test.assertEqual(result.returncode, 0, result.stderr)
    with open(os.path.join(out, "system.rpk"), "rb") as f:
        return f.read(), out


def entries(package):
    listing = subprocess.run([sys.executable, ARGS.rpkdump, "/dev/stdin"], input=package,
                             capture_output=True).stdout.decode()
    found = {}
    for line in listing.splitlines():
        m = re.match(r'entry \S+ parent=(\S+) id=(\S+) type=(\S+) .*data=(\S+),(\d+) '
                     r'alias="([^"]*)"', line)
        if m:
            offset, size = int(m.group(4), 16), int(m.group(5))
            found[m.group(6)] = (int(m.group(2), 16), int(m.group(1), 16),
                                 package[offset:offset + size])
    return found


def chunks(stream):
    at = 0
    while at < len(stream):
        tag, size = stream[at:at + 4].decode(), struct.unpack_from("<I", stream, at + 4)[0]
        yield tag, stream[at + 8:at + 8 + size]
        at += 8 + size


def pool_texts(cons):
    """The pool's entries: a Utf8 as its text, a resource reference or class
    as (tag, a, b), any other entry as None."""
    count, at, texts = struct.unpack_from("<I", cons, 0)[0], 4, []
    sizes = {1: 4, 2: 4, 3: 8, 4: 8, 5: 8, 7: 8}
    for _ in range(count):
        tag = struct.unpack_from("<I", cons, at)[0]
        at += 4
        if tag == 0:
            length = struct.unpack_from("<I", cons, at)[0]
            texts.append(cons[at + 4:at + 4 + length].decode())
            at += length + 5
        else:
            texts.append((tag,) + struct.unpack_from("<ii", cons, at) if tag in (3, 4) else None)
            at += sizes[tag]
    return texts


def superclass(stream):
    """The superclass of the stream's class: (descriptor, package, id)."""
    texts, index = [], -1
    for tag, data in chunks(stream):
        if tag == "CONS":
            texts = pool_texts(data)
        elif tag == "CLSS":
            index = struct.unpack_from("<ii", data, 0)[1]
    _, name, resref = texts[index]
    _, package, entry = texts[resref]
    return texts[name], texts[package], entry


def members(stream):
    """(fields, methods) of the stream's one class as (flags, name, descriptor)."""
    texts, fields, methods = [], [], []
    for tag, data in chunks(stream):
        if tag == "CONS":
            texts = pool_texts(data)
        elif tag in ("FILD", "MTHD"):
            size = 16 if tag == "FILD" else 20
            count = struct.unpack_from("<I", data, 0)[0]
            for i in range(count):
                flags, name, desc = struct.unpack_from("<III", data, 4 + i * size)
                (fields if tag == "FILD" else methods).append((flags, texts[name], texts[desc]))
    return fields, methods


class ScriptPack(unittest.TestCase):
    def test_classes_ids_and_chunks(self):
        package, out = run_pack(self)
        found = entries(package)
        ids = {name: found[name][0] for name in found}
        self.assertEqual((ids["Object"], ids["Native"], ids["String"], ids["lang"]), (43, 35, 37, 2))
        for name in ("Object", "Native", "String", "Thread", "System", "ResourceRef", "GameRef"):
            data = found[name][2]
            self.assertEqual(found[name][1], 2, name)
            self.assertEqual(data[:4], b"KCLA", name)
            self.assertEqual(struct.unpack_from("<I", data, 4)[0], len(data) - 8)
            with open(os.path.join(out, "lang", name + ".class"), "rb") as f:
                self.assertEqual(data[8:], f.read(), name)
            self.assertTrue(os.path.exists(os.path.join(out, "lang", "src", name + ".java")))
            # No class file holds a build path.
            self.assertNotIn(out.encode(), data)

    def test_fields_and_native_descriptors(self):
        found = entries(run_pack(self)[0])
        fields = {name: members(found[name][2][8:])[0] for name in found if name in (
            "Object", "Native", "String", "Thread", "ResourceRef", "GameRef")}
        self.assertEqual(fields, {"Object": [], "Native": [(0, "ptr", "I")], "String": [],
                                  "Thread": [], "ResourceRef": [], "GameRef": []})
        methods = {name: members(found[name][2][8:])[1] for name in ("Object", "String", "Thread", "System")}
        self.assertIn((0x40, "token", "(ILString;)LString;"), methods["String"])
        self.assertIn((0x40, "finalize", "()V"), methods["String"])
        self.assertIn((0, "<init>", "()"), methods["Object"])
        self.assertIn((0x40, "toString", "()LString;"), methods["Object"])
        self.assertIn((0x48, "sleep", "(F)V"), methods["Thread"])
        self.assertIn((0, "run", "()V"), methods["Thread"])
        system = methods["System"]
        self.assertEqual(len(system), 25)
        self.assertTrue(all(flags == 0x48 for flags, _, _ in system))
        self.assertIn((0x48, "setVideoOptions", "(IFIFI)V"), system)
        self.assertIn((0x48, "arraycopy", "(LObject;ILObject;II)V"), system)

    def test_reproducible_and_other_entries_pass_through(self):
        first = run_pack(self)[0]
        second, _ = run_pack(self)
        self.assertEqual(first, second)
        third = entries(run_pack(self, "entry 60 tgame 0 name=plain data=text:plain\\n\n")[0])
        self.assertEqual(third["plain"][2], b"plain\r\n\0")

    def test_classes_of_further_folders_resolve_through_the_package(self):
        # Aa sorts before its superclass, which then compiles nested as it
        # loads; both find their superclass by its entry.
        extra = ("entry 60 tgame 2 name=Zz data=text:script lang\\Zz.class\\n\n"
                 "entry 61 tgame 2 name=Aa data=text:script lang\\Aa.class\\n\n")
        sources = {"Aa.java": "class Aa extends Zz {\n    int c;\n"
                              "    int get() { return b + c; }\n}\n",
                   "Zz.java": "class Zz extends Native {\n    int a;\n    int b;\n}\n"}
        package, out = run_pack(self, extra, sources)
        found = entries(package)
        self.assertEqual(superclass(found["Aa"][2][8:]), ("LZz;", "system.rpk", 60))
        self.assertEqual(superclass(found["Zz"][2][8:]), ("LNative;", "system.rpk", 35))
        self.assertEqual(members(found["Aa"][2][8:])[0], [(0, "c", "I")])
        # A source gone from the folders is gone from the next build's tree.
        run_pack(self, out=out)
        self.assertEqual(sorted(os.listdir(os.path.join(out, "lang", "src"))),
                         sorted(os.listdir(os.path.join(ARGS.demo, "system", "src"))))

    def test_further_packages_take_their_classes_from_the_same_compile(self):
        # A class of another package's own folder finds its superclass in the
        # system package; that package's other entries pass through.
        front = ("entry 1 tgame 0 name=front data=none\n"
                 "entry 64 tgame 1 name=Menu data=text:script lang\\Menu.class\\n\n"
                 "entry 66 tgame 1 name=note data=text:note\\n\n")
        sources = {"Menu.java": "class Menu extends GameType {\n    int shown;\n}\n"}
        result, out = start_pack(self, "", sources, packages={"front": front})
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(out, "front.rpk"), "rb") as f:
            found = entries(f.read())
        self.assertEqual(found["Menu"][0], 64)
        self.assertEqual(found["Menu"][2][:4], b"KCLA")
        self.assertEqual(superclass(found["Menu"][2][8:]), ("LGameType;", "system.rpk", 10))
        self.assertEqual(members(found["Menu"][2][8:])[0], [(0, "shown", "I")])
        self.assertEqual(found["note"][2], b"note\r\n\0")

    def test_compile_error_names_its_source_and_line_and_leaves_no_package(self):
        extra = "entry 60 tgame 2 name=Bad data=text:script lang\\Bad.class\\n\n"
        result, out = start_pack(self, extra, {"Bad.java": "class Bad {\n    int f( {\n}\n"})
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual(lines[-2], 'System: !JavaMachine::compileSource: Syntax error in '
                                    '"lang\\src\\Bad.java" at line 2')
        source = os.path.join(os.path.dirname(out), "extra", "Bad.java")
        self.assertEqual(lines[-1],
                         "scriptpack: %s:2: JavaMachine::compileSource: Syntax error" % source)
        self.assertFalse(os.path.exists(os.path.join(out, "system.rpk")))
        self.assertFalse(os.path.exists(os.path.join(out, "error.log")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("--scriptpack", "--rpkdump", "--demo"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
