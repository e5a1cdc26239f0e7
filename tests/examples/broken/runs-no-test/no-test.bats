#!/usr/bin/env bats
# A broken example: it runs no test, and its runner exits 0 all the same.

setup() {
    program=${STD_STREAMS:-std-streams}
}
