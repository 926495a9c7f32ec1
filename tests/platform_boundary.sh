#!/usr/bin/env bash
# Fails when code outside src/platform/ reaches the operating system or a system library
# directly: SDL, SQLite, OpenGL, OpenAL, FreeType and the other libraries, POSIX headers
# and calls, /proc. The build already hides the libraries' own include paths; this also
# catches what lives in /usr/include for everyone. The rule holds for the tests, tools,
# benchmarks and fuzz targets as for the runner; the few files below are the only
# exceptions, each for the libraries it names (ARCHITECTURE.md says why).
set -uo pipefail
root="$1"
pattern='#include <(SDL|sqlite3|AL/|GL/|epoxy|ft2build|fontconfig|enet|ffi|png|gif_lib|jpeglib|sndfile|fluidsynth|libav|libswresample|unistd|fcntl|sys/|spawn|dlfcn|signal\.h|pthread|poll|dirent|pwd|termios|time\.h|sched)|/proc/|\b(getrlimit|setrlimit|setpriority|getpriority|localtime_r|clock_gettime|posix_spawn|fdopen|ftruncate|fstat|ftello|fseeko|getpid|dlopen|setenv|unsetenv|popen|fork|pipe|waitpid|umask|mkdtemp|mkstemp|geteuid)\('
# file (relative to the root): the library it may use
exempt='tests/runtime/Input_test.cpp:#include <SDL
tests/sound/Sound_Decode_test.cpp:#include <sndfile
tests/sound/Sound_Media_test.cpp:#include <libav
tests/graphics/Picture_Files.cpp:#include <png
tests/graphics/Picture_Files.cpp:#include <jpeglib
tests/graphics/Picture_Files.cpp:#include <gif_lib'
found=""
for folder in src tests tools bench fuzz; do
    [ -d "$root/$folder" ] || continue
    found+=$(cd "$root" && grep -rnE "$pattern" "$folder" --include='*.cpp' --include='*.h' | grep -v '^src/platform/')
    found+=$'\n'
done
while IFS= read -r line; do
    [ -z "$line" ] && continue
    file=${line%%:*}
    text=${line#*:*:}
    allowed=0
    while IFS= read -r rule; do
        [ "$file" = "${rule%%:*}" ] && [[ "$text" == "${rule#*:}"* ]] && allowed=1
    done <<< "$exempt"
    [ $allowed -eq 1 ] || offending+="$line"$'\n'
done <<< "$found"
if [ -n "${offending:-}" ]; then
    echo "operating-system use outside src/platform/:"
    printf '%s' "$offending"
    exit 1
fi
