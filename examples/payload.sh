#!/bin/sh
# The example's payload: the file a publisher hands out, an installer say. rizuda
# runs it once its signature has passed the check, waits until it has ended, and
# only then asks its final question. This one leaves a note and takes a moment, as
# an installer would.
note_dir="${RIZUDA_EXAMPLE_NOTES:-${TMPDIR:-/tmp}}"
echo "The rizuda example payload ran in $(pwd)." > "$note_dir/payload-ran.txt"
sleep 2
exit 0
