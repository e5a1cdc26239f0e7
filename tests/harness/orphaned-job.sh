#!/bin/sh
# orphaned-job.sh FOLDER COMMAND...: runs COMMAND as a background job of a
# job-control shell that exits 1.5 s later, while COMMAND runs on; the job's
# process group is then orphaned, as when a CI step's wrapper ends before the
# runner it started. Waits for COMMAND and exits with its status.
set -eu
folder=$1
shift
for tool in setsid bash; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skip - needs $tool"
        exit 77
    fi
done
mkdir -p "$folder"
rm -f "$folder/status"
setsid -w bash -c 'set -m; ( "$@"; echo $? > "$0/status" ) & sleep 1.5' "$folder" "$@"
# The job outlives the shell, and is no child of this script.
waited=0
while [ ! -s "$folder/status" ]; do
    if [ "$waited" -ge 300 ]; then
        echo "FAIL - the job left no status within 30 s"
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done
exit "$(cat "$folder/status")"
