#!/usr/bin/env bash
# Regenerates every generated resource into a temporary folder and fails when
# any of them differs from what resources/ holds: committed content is exactly
# what its generator writes. Run by the test suite (ctest: GeneratedContent).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The sprite generator clears the PNGs of its folder first, so the progression
# generator's skin pictures come after it.
python3 tools/gen_sprites.py --out "$out" -j "${CHECK_CONTENT_JOBS:-2}" > /dev/null
bash tools/gen_sounds.sh --out "$out" > /dev/null
python3 tools/gen_levels.py --out "$out" > /dev/null
python3 tools/gen_squad_content.py --out "$out" > /dev/null
python3 tools/gen_screens.py --out "$out" > /dev/null
python3 tools/gen_progression.py --out "$out" > /dev/null
python3 tools/gen_prompts.py --out "$out" > /dev/null

status=0
count=0
while IFS= read -r -d '' file; do
  rel=${file#"$out"/}
  count=$((count + 1))
  if [ ! -f "resources/$rel" ]; then
    echo "check-content: resources/$rel is missing (its generator writes it)"
    status=1
  elif ! cmp -s "$file" "resources/$rel"; then
    echo "check-content: resources/$rel differs from what its generator writes"
    status=1
  fi
done < <(find "$out" -type f -print0 | sort -z)
[ "$status" -eq 0 ] && echo "check-content: $count generated files match their generators"
exit "$status"
