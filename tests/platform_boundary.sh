#!/usr/bin/env bash
# Fails when code outside src/platform/ reaches the operating system or a system library
# directly: SDL, SQLite, OpenGL, OpenAL, FreeType and the other libraries, POSIX headers
# and calls, /proc. The build already hides the libraries' own include paths; this also
# catches what lives in /usr/include for everyone.
set -uo pipefail
src="$1/src"
pattern='#include <(SDL|sqlite3|AL/|GL/|epoxy|ft2build|fontconfig|enet|ffi|png|gif_lib|jpeglib|sndfile|fluidsynth|unistd|fcntl|sys/|spawn|dlfcn|signal\.h|pthread|poll|dirent|pwd|termios|time\.h|sched)|/proc/|\b(getrlimit|setrlimit|setpriority|localtime_r|clock_gettime|posix_spawn|fdopen|ftruncate|fstat|ftello|fseeko|getpid|dlopen)\('
found=$(grep -rnE "$pattern" "$src" --include='*.cpp' --include='*.h' | grep -v "^$src/platform/")
if [ -n "$found" ]; then
    echo "operating-system use outside src/platform/:"
    echo "$found"
    exit 1
fi
