#!/bin/sh
# Runs one test executable in a fresh state folder that is removed afterwards, with a private
# temporary folder beside it: what the test makes there (further state folders, files) goes
# with it even when the test crashes before its own clean-up runs.
home=$(mktemp -d "${TMPDIR:-/tmp}/folioman-test.XXXXXX") || exit 1
scratch="$home-tmp"
trap 'rm -rf "$home" "$scratch"' EXIT
trap 'exit 143' INT TERM
mkdir -m 700 "$scratch" || exit 1
FOLIOMAN_HOME="$home"
TMPDIR="$scratch"
export FOLIOMAN_HOME TMPDIR
# A shutdown watcher that a test's server starts waits for the servers of this state folder
# only, not for those of every other test running on the machine.
FOLIOMAN_PULSEWATCH_SCOPE=home
export FOLIOMAN_PULSEWATCH_SCOPE
"$@"
