#!/usr/bin/env bash
# scripts/build.sh takes no word, all, gtk or win. Any other call prints its usage to stderr and
# fails before it configures or builds anything; a word it takes configures and builds its own
# folders. Each call runs from a copy of the script in a tree of its own, with a cmake on PATH
# that only records what it was asked, so nothing is built. Usage: build_script_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: build_script_test.sh SOURCE_DIR}
tmp=$(mktemp -d /tmp/flintwise-build-script.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$tmp/bin"
cat >"$tmp/bin/cmake" <<'STUB'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  case $1 in
    -B) echo "configure $2" >>"$CMAKE_CALLS" ;;
    --build) echo "build $2" >>"$CMAKE_CALLS" ;;
  esac
  shift
done
STUB
chmod +x "$tmp/bin/cmake"

# run_build NAME ARGS...: runs the copied script; leaves its tree, status, output and cmake calls.
run_build() {
  local name=$1
  shift
  tree=$tmp/$name
  mkdir -p "$tree/scripts"
  cp "$source_dir/scripts/build.sh" "$tree/scripts/build.sh"
  : >"$tmp/$name.calls"
  status=0
  (cd "$tmp" && CMAKE_CALLS=$tmp/$name.calls PATH="$tmp/bin:$PATH" \
     bash "$tree/scripts/build.sh" "$@") >"$tmp/$name.out" 2>"$tmp/$name.err" || status=$?
  calls=$(cat "$tmp/$name.calls")
}

# Calls the script refuses: a word it does not know, a request for help, more than one word.
refused_rows=(
  "native|native"
  "help|--help"
  "two-words|gtk win"
)
for row in "${refused_rows[@]}"; do
  name=${row%%|*}
  read -r -a args <<<"${row#*|}"
  run_build "$name" "${args[@]}"
  [ "$status" != 0 ] || fail "$name: build.sh ${args[*]} exits 0"
  [ -z "$calls" ] || fail "$name: build.sh ${args[*]} ran cmake: $calls"
  extra=$(cd "$tree" && find . -mindepth 1 ! -path ./scripts ! -path ./scripts/build.sh)
  [ -z "$extra" ] || fail "$name: build.sh ${args[*]} left $extra"
  [ ! -s "$tmp/$name.out" ] || fail "$name: the usage went to stdout: $(cat "$tmp/$name.out")"
  err=$(cat "$tmp/$name.err")
  if ! grep -qi 'usage' <<<"$err"; then
    fail "$name: no usage on stderr, only: $err"
    continue
  fi
  for word in all gtk win; do
    grep -qw -- "$word" <<<"$err" || fail "$name: the usage does not name '$word': $err"
  done
done

# Calls it takes, and the build folders each configures and builds, in order.
all_calls="configure build/win
build build/win
configure build/native
build build/native
configure build/asan
build build/asan"
accepted_rows=(
  "none||$all_calls"
  "all|all|$all_calls"
  "gtk|gtk|configure build/native
build build/native"
  "win|win|configure build/win
build build/win"
)
for row in "${accepted_rows[@]}"; do
  name=${row%%|*}
  rest=${row#*|}
  word=${rest%%|*}
  expected=${rest#*|}
  if [ -n "$word" ]; then run_build "$name" "$word"; else run_build "$name"; fi
  [ "$status" = 0 ] || fail "$name: build.sh $word exits $status: $(cat "$tmp/$name.err")"
  [ "$calls" = "$expected" ] || fail "$name: build.sh $word ran cmake as
$calls
and not as
$expected"
done

[ "$failures" = 0 ] || exit 1
echo "PASS"
