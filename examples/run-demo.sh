#!/usr/bin/env bash
# Demo: until the atlas programs are complete this shows the installed
# settings through the registry tool. Usage: run-demo.sh <build-dir>
set -euo pipefail
build=${1:?build dir}
out="$(cd "$(dirname "$0")/.." && pwd)/demo-out"
mkdir -p "$out"
export ATLAS_REGISTRY=${ATLAS_REGISTRY:-$out/registry.reg}
"$build/apps/regtool/regtool" get 'HKEY_CURRENT_USER\Software\KV\OrvalisV47\Types' TypeAtlas
echo "Registry file: $ATLAS_REGISTRY"
