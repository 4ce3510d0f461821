#!/usr/bin/env bash
# Builds the libFuzzer targets (they are part of the asan preset: clang with the address and
# undefined-behaviour sanitizers) and runs each on its seeds, taken from content/ and fuzz/seeds/.
# Usage: scripts/fuzz.sh [TARGET|all] [SECONDS]   (every target, 20 s each, by default)
# Targets: SceneFile AircraftFile NodeLabels InputScript BuildList Png Gltf Replay.
# What a run finds is kept: new inputs in build/fuzz/corpus/TARGET (the next run starts from
# them), a crashing input in build/fuzz/crashes/, shown in hex; the script then exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-20}"
all=(SceneFile AircraftFile NodeLabels InputScript BuildList Png Gltf Replay)
if [ "$target" = all ]; then
  targets=("${all[@]}")
elif [[ " ${all[*]} " == *" $target "* ]]; then
  targets=("$target")
else
  echo "fuzz: unknown target \"$target\" (one of: ${all[*]}, or all)" >&2
  exit 2
fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz: SECONDS is a whole number of seconds, not \"$seconds\"" >&2
  exit 2
fi

scripts/setup.sh asan
export ALSOFT_DRIVERS=null
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# Seeds: the content's own files, so the fuzzer starts from what the program really reads.
seed() {
  local t="$1" dir="$2"
  case "$t" in
    SceneFile) cp content/scenes/*.json "$dir"/ ;;
    AircraftFile) cp content/aircraft/*.json "$dir"/ && for f in content/prefabs/*/*.json; do cp "$f" "$dir/prefab-$(basename "$f")"; done ;;
    NodeLabels)
      local i=0
      grep -ho '"name": *"[^"]*"' content/aircraft/*.json content/prefabs/planes/*.json | sed 's/^"name": *"//; s/"$//' |
        sort -u | while IFS= read -r name; do
          i=$((i + 1))
          printf '%s' "$name" > "$dir/name-$i"
        done ;;
    InputScript) cp content/examples/*.json "$dir"/ && for f in content/inputs/*.json; do if [ -e "$f" ]; then cp "$f" "$dir"/; fi; done ;;
    BuildList) cp content/build.json "$dir"/ ;;
    Png) for f in content/textures/*.png; do if [ -e "$f" ]; then cp "$f" "$dir"/; fi; done ;;
    Gltf) for f in content/models/*.gl[tb]*; do if [ -e "$f" ]; then cp "$f" "$dir"/; fi; done ;;
  esac
  if [ -d "fuzz/seeds/$t" ]; then cp fuzz/seeds/"$t"/* "$dir"/; fi
}

mkdir -p build/fuzz/crashes
status=0
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  seed "$t" "$corpus"
  echo "fuzz: $t for $seconds s"
  # One input may take at most 10 s and 512 MB in one allocation: more is a finding too.
  if ! "build/asan/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=512 -rss_limit_mb=2048 \
      -dict="fuzz/dict/$t.dict" -artifact_prefix="build/fuzz/crashes/$t-" -print_final_stats=1 "$corpus" \
      > "build/fuzz/$t.log" 2>&1; then
    status=1
    tail -n 60 "build/fuzz/$t.log"
    for f in build/fuzz/crashes/"$t"-*; do
      [ -e "$f" ] || continue
      echo "fuzz: $t: the input that failed is kept in $f:"
      od -A x -t x1z -v "$f" | head -n 64
    done
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "build/fuzz/$t.log" | sed "s/^/fuzz: $t: /"
  fi
done
exit $status
