# Shared by the reliability scripts (sourced, not run). See README.md,
# "Reliability".
#
# campaign_programs TARGET...  installs the packages the project needs and
#   sets $build to a build folder holding the targets: $HTONAL_BUILD_DIR as it
#   is when set (the CTest runs set it to their own build, already built), else
#   build/ of the repository, configured if needed, with the targets built.
# campaign_workdir  sets $work to a fresh private folder (0700, under
#   $XDG_RUNTIME_DIR when there is one, else $TMPDIR or /tmp), removed when the
#   script ends.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

campaign_programs() {
  "$root/scripts/install-deps.sh"
  if [ -n "${HTONAL_BUILD_DIR:-}" ]; then
    build=$HTONAL_BUILD_DIR
    return
  fi
  build=$root/build
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" --parallel --target "$@"
}

campaign_workdir() {
  local base=${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}
  [ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
  work=$(mktemp -d "$base/htonal-campaign.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}
