#!/bin/sh
# A compiler launcher that changes what it compiles: a wrong input.
exec "$@" -fno-omit-frame-pointer
