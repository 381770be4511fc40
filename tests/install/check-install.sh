#!/usr/bin/env bash
# cmake --install into a temporary prefix, then from a folder outside any
# tree: the installed batch host loads the add-on and the settings of the
# prefix (its menu and a setting show it), the libraries come from the
# prefix, and no file of the source or build tree is opened (strace).
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}
cmake --install "$build" --prefix "$work/prefix" >/dev/null
bin=$work/prefix/bin
libs=$(ldd "$bin/xgorun")
grep -Eq "libxgo.so => $work/prefix/(bin/\.\./)?lib/atlas/libxgo.so" <<<"$libs" || fail "xgorun does not take libxgo from the prefix: $libs"

cd "$work"
unset ATLAS_CONFIG_DIR ATLAS_ADDON_PATH ATLAS_REGISTRY XDG_CONFIG_HOME OLDPWD
export HOME=$work QT_QPA_PLATFORM=offscreen
printf 'map new "Essai"\nshow menus\nexpect "\\"&Atlas\\""\n' >menus.xgs
trace=()
command -v strace >/dev/null && trace=(strace -f -qq --seccomp-bpf -e trace=%file -o "$work/files.txt")
"${trace[@]}" "$bin/xgorun" menus.xgs || fail "the installed xgorun did not show the add-on's menu"
# (Output captured first: grep -q ending the pipe early fails it under pipefail.)
formats=$("$bin/regtool" print 'Software\KV\OrvalisV47\Formats')
grep -q 'A4\\\\210' <<<"$formats" || fail "the installed settings were not installed"
if [ ${#trace[@]} -gt 0 ]; then
  grep -q "\"$work/prefix/lib/atlas/addons/OrvalisV47.xgo\"" files.txt || fail "the add-on was not loaded from the prefix"
  grep -q "\"$work/prefix/share/atlas/config/OrvalisV47.reg\"" files.txt || fail "the settings were not read from the prefix"
  if grep -e "\"$source/" -e "\"$build/" files.txt >&2; then fail "the installed xgorun looked into the source or build tree"; fi
fi
echo "check-install: the installed programs run from $work/prefix"
