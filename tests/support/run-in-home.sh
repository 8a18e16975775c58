#!/bin/sh
# Runs one test executable in a fresh state folder that is removed afterwards.
home=$(mktemp -d "${TMPDIR:-/tmp}/folioman-test.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT INT TERM
FOLIOMAN_HOME="$home"
export FOLIOMAN_HOME
# A shutdown watcher that a test's server starts waits for the servers of this state folder
# only, not for those of every other test running on the machine.
FOLIOMAN_PULSEWATCH_SCOPE=home
export FOLIOMAN_PULSEWATCH_SCOPE
"$@"
