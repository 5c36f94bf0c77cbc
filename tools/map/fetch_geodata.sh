#!/usr/bin/env bash
# Fetches the country outlines (npm world-atlas 2.0.2: Natural Earth 4.1.0, public domain) into
# build/geodata/ and checks the package's integrity. The outlines are never committed; the game
# and CI never need them.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
want="sha512-IXfV0qwlKXpckz1FhwXVwKRjiIhOnWttOskm5CtxMsjgE/MXAYRHWJqgXOpM8IkcPBoXnyTU5lFHcYa5ChG0LQ=="
mkdir -p "$top/build/geodata"
cd "$top/build/geodata"
[ -f world-atlas-2.0.2.tgz ] || npm pack world-atlas@2.0.2 >/dev/null
got="sha512-$(openssl dgst -sha512 -binary world-atlas-2.0.2.tgz | base64 -w0)"
if [ "$got" != "$want" ]; then
  echo "fetch_geodata: integrity mismatch for world-atlas-2.0.2.tgz" >&2
  rm -f world-atlas-2.0.2.tgz
  exit 1
fi
tar xzf world-atlas-2.0.2.tgz package/countries-10m.json
echo "$top/build/geodata/package/countries-10m.json"
