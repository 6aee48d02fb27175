#!/usr/bin/env python3
"""The result schema and its validator: a hand-written good sample passes, and each bad
line is refused with its file and line named.

usage: validate_result_test.py VALIDATOR SCHEMA GOOD_SAMPLE
"""
import copy
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

VALIDATOR, SCHEMA, SAMPLE = sys.argv[1:4]


def validate(*paths):
    """Runs the validator as a program."""
    return subprocess.run([sys.executable, VALIDATOR, SCHEMA, *paths],
                          capture_output=True, text=True, check=False)


# The validator in this process too, for the faults of one file: a program start each
# costs the time of loading jsonschema.
_spec = importlib.util.spec_from_file_location("validate_result", VALIDATOR)
validate_result = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(validate_result)
with open(SCHEMA, encoding="utf-8") as _stream:
    _schema = json.load(_stream)
VALIDATOR_OBJECT = validate_result.jsonschema.validators.validator_for(_schema)(_schema)


def faults(path):
    return list(validate_result.faults_of(path, VALIDATOR_OBJECT))


def good():
    with open(SAMPLE, encoding="utf-8") as stream:
        return json.loads(stream.readline())


def changed(change):
    result = good()
    change(result)
    return json.dumps(result, ensure_ascii=False)


def delete(keys):
    def change(result):
        *path, last = keys
        for key in path:
            result = result[key]
        del result[last]
    return change


def assign(keys, value):
    def change(result):
        *path, last = keys
        for key in path:
            result = result[key]
        result[last] = copy.deepcopy(value)
    return change


# Each bad line, put after a good one, and a word the fault must name.
BAD_LINES = [
    ("key missing", changed(delete(["runs"])), "'runs' is a required property"),
    ("misspelt key", changed(assign(["socre"], 1.0)), "socre"),
    ("nested key missing", changed(delete(["machine", "processor"])), "processor"),
    ("cores a string", changed(assign(["cores"], "2")), "cores"),
    ("cores 0", changed(assign(["cores"], 0)), "cores"),
    ("nine runs", changed(lambda r: r["runs"].pop()), "runs"),
    ("run time a string", changed(assign(["runs", 3, "seconds"], "0.68")), "runs[3].seconds"),
    ("unknown clock", changed(assign(["runs", 9, "clock"], "wall")), "runs[9].clock"),
    ("grade 8", changed(assign(["grade"], 8)), "grade"),
    ("grade a fraction", changed(assign(["grade"], 1.5)), "grade"),
    ("stats without cv", changed(delete(["stats", "cv"])), "'cv' is a required property"),
    ("disturbed a number", changed(assign(["disturbed"], 0)), "disturbed"),
    ("started not UTC", changed(assign(["started"], "2026-12-13 18:20:05")), "started"),
    ("bar not of #", changed(assign(["bar"], "==")), "bar"),
    ("system line a number", changed(assign(["system", 1], 2)), "system[1]"),
    ("result file a number", changed(assign(["result_file"], 1)), "result_file"),
    ("a list", "[1, 2]", "the object"),
    ("not JSON", '{"version": "1.6",', "not JSON"),
    ("blank line", "", "not JSON"),
]


class ValidateResult(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def put(self, data):
        path = os.path.join(self.folder.name, "result.jsonl")
        with open(path, "wb") as stream:
            stream.write(data)
        return path

    def test_good_sample_is_valid(self):
        run = validate(SAMPLE)
        self.assertEqual((run.returncode, run.stderr), (0, ""))

    def test_each_bad_line_is_named(self):
        first = json.dumps(good(), ensure_ascii=False)
        for name, line, word in BAD_LINES:
            with self.subTest(name):
                path = self.put(f"{first}\n{line}\n".encode())
                found = faults(path)
                self.assertTrue(found)
                for fault in found:
                    self.assertTrue(fault.startswith(f"{path}:2: "), fault)
                self.assertIn(word, "\n".join(found))

    def test_empty_file_unended_line_and_bad_utf8(self):
        first = json.dumps(good(), ensure_ascii=False).encode()
        cases = [
            ("empty", b"", ":1: empty, no result"),
            ("no last line end", first + b"\n" + first, ":2: no line end after the last line"),
            ("bad UTF-8", first.replace("处".encode(), b"\xb4\xa6"), ":1: not UTF-8 at byte"),
        ]
        for name, data, fault in cases:
            with self.subTest(name):
                path = self.put(data)
                self.assertIn(path + fault, "\n".join(faults(path)))

    # As a program: every file checked, a fault of any makes the status 1.
    def test_missing_file_and_every_file_are_checked(self):
        missing = os.path.join(self.folder.name, "missing.jsonl")
        bad = self.put(b"[]\n")
        run = validate(missing, SAMPLE, bad)
        self.assertEqual(run.returncode, 1)
        self.assertIn(missing + ": cannot open", run.stderr)
        self.assertIn(bad + ":1: ", run.stderr)
        self.assertNotIn(SAMPLE, run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
