#!/bin/sh
# Runs one test executable in a fresh state folder that is removed afterwards.
home=$(mktemp -d "${TMPDIR:-/tmp}/folioman-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
FOLIOMAN_HOME="$home"
export FOLIOMAN_HOME
"$@"
