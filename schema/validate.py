#!/usr/bin/env python3
"""Validates each JSON document on standard input (one a line) against a JSON Schema file.

Usage: validate.py SCHEMA < output
Prints the first error of each invalid line and exits 1 when any line is invalid.
"""
import json
import sys

import jsonschema


def main() -> int:
    with open(sys.argv[1], encoding="utf-8") as file:
        schema = json.load(file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    failed = False
    lines = [line for line in sys.stdin.read().splitlines() if line.strip()]
    if not lines:
        print("no JSON document on standard input", file=sys.stderr)
        return 1
    for number, line in enumerate(lines, 1):
        errors = sorted(validator.iter_errors(json.loads(line)), key=lambda error: error.path)
        for error in errors[:1]:
            failed = True
            print(f"line {number}: {error.message} at {list(error.absolute_path)}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
