#!/bin/sh
# Runs a test program on a private session bus of its own, never the user's.
exec dbus-run-session -- "$@"
