#!/usr/bin/env bash
# Rebuilds the PE fixtures of this folder from sources/*.rc and records exiftool's readings of them.
# Needs Debian's binutils-mingw-w64-x86-64, binutils-mingw-w64-i686 and libimage-exiftool-perl;
# the tests use the committed results and need none of these.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# build ARCH RC OUTPUT [--dll]: a PE holding only the resources of RC, without code.
build() {
    local arch=$1 rc=$2 out=$3 kind=${4:-}
    # The host cpp strips the comments; windres would otherwise look for the MinGW C compiler.
    "$arch-w64-mingw32-windres" --preprocessor=cpp --preprocessor-arg=-P -c 65001 "$here/sources/$rc" -O coff -o "$work/$rc.o"
    "$arch-w64-mingw32-ld" $kind --no-insert-timestamp -s -e 0 -o "$here/$out" "$work/$rc.o"
}

build i686 basic.rc basic32.exe
build x86_64 basic.rc basic64.dll --dll
for rc in lower_key langs_neutral langs_english langs_first two_tables no_translation translation_elsewhere \
          blank_product_version long_values version_id2 no_version; do
    build x86_64 "$rc.rc" "$rc.dll" --dll
done

# -n keeps the language and character set as hexadecimal; only the string values are recorded.
cd "$here"
exiftool -j -n -LanguageCode -CharacterSet -CompanyName -FileDescription -FileVersion -InternalName \
    -LegalCopyright -OriginalFileName -ProductName -ProductVersion -- *.exe *.dll > exiftool.json
