#!/usr/bin/env bash
# The layering check on a small tree: clean, it passes; each deliberate bad include or link below
# makes it fail with its reason.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check=$here/../../scripts/check_layers.sh
conf=$here/../../scripts/layers.conf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree with one file in a few floors and subsystems, every link as the rules want it.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts"
  cp "$conf" "$work/tree/scripts/layers.conf"
  cd "$work/tree"
  mkdir -p engine/math engine/core engine/render/gl engine/physics/detail engine/services \
           game/framework game/vehicles game/content
  echo '#pragma once' > engine/math/Vector3.h
  printf '#include "engine/math/Vector3.h"\n' > engine/core/Object.h
  printf '#include "engine/core/Object.h"\n#include "engine/math/Vector3.h"\n' > engine/render/Mesh.h
  printf '#include "engine/render/Mesh.h"\n' > engine/render/gl/GLRenderer.cpp
  printf '#include "engine/core/Object.h"\n' > engine/physics/detail/WorldImpl.h
  printf '#include "engine/physics/detail/WorldImpl.h"\n' > engine/physics/Rigidbody.cpp
  printf '#include "engine/core/Object.h"\n' > engine/services/Ads.h
  echo 'zindle_library(NAME engine_math SOURCES a.cpp)' > engine/math/CMakeLists.txt
  echo 'zindle_library(NAME engine_core DEPS engine_math)' > engine/core/CMakeLists.txt
  echo 'zindle_library(NAME engine_render DEPS engine_core engine_math)' > engine/render/CMakeLists.txt
  echo 'zindle_library(NAME engine_render_gl DEPS engine_render)' > engine/render/gl/CMakeLists.txt
  echo 'zindle_library(NAME engine_physics DEPS engine_core)' > engine/physics/CMakeLists.txt
  echo 'zindle_library(NAME engine_services DEPS engine_core)' > engine/services/CMakeLists.txt
  printf '#include "engine/core/Object.h"\n#include <vector>\n' > game/framework/MonoBase.h
  printf '#include "game/framework/MonoBase.h"\n' > game/vehicles/VehicleManager.h
  printf '#include "game/framework/MonoBase.h"\n' > game/vehicles/Wheel.h
  printf '#include "game/vehicles/VehicleManager.h"\n' > game/framework/GameManager.cpp
  printf '#include "game/vehicles/Wheel.h"\n#include "engine/services/Ads.h"\n' > game/content/Scene.cpp
}

passed=0
failed=0
expect() {  # expect NAME STATUS [TEXT]: the check exits with STATUS and prints TEXT.
  local name=$1 status=$2 text=${3:-} out rc
  out=$(bash "$check" "$work/tree" 2>&1); rc=$?
  if [ "$rc" -eq "$status" ] && { [ -z "$text" ] || grep -qF -- "$text" <<<"$out"; }; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s: exit %s (wanted %s), output:\n%s\n' "$name" "$rc" "$status" "$out"
  fi
}

make_tree
expect "clean tree" 0

# name | file | include or link to add | reason the check must give
while IFS='|' read -r name file line text; do
  make_tree
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$line" >> "$file"
  expect "$name" 1 "$text"
done <<'CASES'
engine includes the game|engine/core/Object.h|#include "game/framework/MonoBase.h"|the engine never includes game/
a floor reaches up|engine/core/Object.h|#include "engine/render/Mesh.h"|core may not include render
physics reaches sideways into render|engine/physics/Rigidbody.cpp|#include "engine/render/Mesh.h"|physics may not include render
render reaches sideways into services|engine/render/gl/GLRenderer.cpp|#include "engine/services/Ads.h"|render/gl may not include services
a floor includes what it does not link|engine/render/gl/GLRenderer.cpp|#include "engine/core/Object.h"|does not link engine_core
a floor links what it does not include|engine/services/CMakeLists.txt|target_link_libraries(x engine_math)|links engine_math, which none
an earlier subsystem reaches a later one's internals|game/framework/GameManager.cpp|#include "game/vehicles/Wheel.h"|reaches a later subsystem only through its faces
the game includes the default scene|game/vehicles/VehicleManager.h|#include "game/content/Scene.h"|only game/content includes the default scene
the game includes a test|game/framework/MonoBase.h|#include "tests/support/SceneFixture.h"|the game never includes tests/
an engine folder the table does not know|engine/sound/Mixer.h|#include "engine/core/Object.h"|not in the floors table
CASES

# The repository itself keeps the rules.
out=$(bash "$check" 2>&1)
if [ $? -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); printf 'FAILED repository:\n%s\n' "$out"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
