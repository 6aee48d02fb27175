#!/usr/bin/env python3
"""Validates result files of `quorvel --json` (JSON Lines) against the result schema.

usage: validate_result.py SCHEMA FILE...

Every line of every file must be one result object (a last line end is allowed; a blank
line is not, since the program writes nothing else on standard output).  Each fault is one
line on standard error, FILE:LINE: what; the status is 0 when all is valid, 1 otherwise,
2 for a wrong call or a schema that is itself not valid.
"""
import json
import sys

import jsonschema


def faults_of(path, validator):
    """Yields "FILE:LINE: what" for every fault of the file at `path`."""
    try:
        with open(path, "rb") as stream:
            data = stream.read()
    except OSError as error:
        yield f"{path}: cannot open: {error.strerror}"
        return
    if not data:
        yield f"{path}:1: empty, no result"
        return
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    else:
        yield f"{path}:{len(lines)}: no line end after the last line"
    for number, raw in enumerate(lines, start=1):
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as error:
            yield f"{path}:{number}: not UTF-8 at byte {error.start + 1}"
            continue
        try:
            value = json.loads(text)
        except ValueError as error:
            yield f"{path}:{number}: not JSON: {error}"
            continue
        for error in sorted(validator.iter_errors(value), key=lambda e: list(e.path)):
            where = "".join(f"[{part}]" if isinstance(part, int) else f".{part}"
                            for part in error.path)
            yield f"{path}:{number}: {where.lstrip('.') or 'the object'}: {error.message}"


def main(argv):
    if len(argv) < 3:
        print("usage: validate_result.py SCHEMA FILE...", file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as stream:
        schema = json.load(stream)
    validator_class = jsonschema.validators.validator_for(schema)
    try:
        validator_class.check_schema(schema)
    except jsonschema.exceptions.SchemaError as error:
        print(f"{argv[1]}: not a valid schema: {error.message}", file=sys.stderr)
        return 2
    validator = validator_class(schema)
    status = 0
    for path in argv[2:]:
        for fault in faults_of(path, validator):
            print(fault, file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
