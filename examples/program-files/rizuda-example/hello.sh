#!/bin/sh
# The program the example's first answer starts: EXECUTABLE in config.xml names it
# relative to the Program Files folder ($RIZUDA_PROGRAM_FILES, else /opt). rizuda
# starts it in its own folder and does not wait for it.
note_dir="${RIZUDA_EXAMPLE_NOTES:-${TMPDIR:-/tmp}}"
echo "Hello from the rizuda example, started in $(pwd)." > "$note_dir/hello-ran.txt"
