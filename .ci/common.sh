# shellcheck shell=bash
# What .ci/run, .ci/cross and .ci/fresh-root share: sourced by them (from the top of the
# checkout, where each of them works), never run on its own.
#   project_version            the version typed in project() in CMakeLists.txt
#   step NAME, show_times      the step timer
#   install_packages PACKAGE…  apt-get install, without recommends, after an update
#   apt_sources                this machine's apt source files, one a line
#   check_package DEB          the contents and the name of a Debian package made here

# project_version: prints the version typed in project() in CMakeLists.txt, the one place
# it is typed; fails when none is found there.
project_version() {
  local version
  version="$(sed -n 's/^project(quorvel VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)"
  if [[ -z "$version" ]]; then
    echo "no version in project() in CMakeLists.txt" >&2
    return 1
  fi
  echo "$version"
}

# step NAME: ends the step before (noting its time) and begins NAME, announced with
# $step_prefix; step "" ends the last one.  show_times: ends the last step and prints the
# time of each, then the time since the script began.
step_prefix="${step_prefix:-====}"
step_times=()
step_name=""
step_start=$SECONDS
step() {
  if [[ -n "$step_name" ]]; then
    step_times+=("$(printf '%5d s  %s' $((SECONDS - step_start)) "$step_name")")
  fi
  step_name="$1"
  step_start=$SECONDS
  [[ -z "$step_name" ]] || echo "$step_prefix $step_name"
}
show_times() {
  step ""
  echo "$step_prefix time per step"
  printf '%s\n' "${step_times[@]}" "$(printf '%5d s  in all' "$SECONDS")"
}

# install_packages PACKAGE...: installs them without their recommends, after an update;
# waits for a dpkg lock that another apt holds.  Every apt and dpkg after it asks nothing.
install_packages() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "$@"
}

# apt_sources: prints this machine's apt source files that are not empty, one a line, for
# mmdebstrap to make a root from the same mirrors.
apt_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources; do
    if [[ -f "$file" && -s "$file" ]]; then echo "$file"; fi
  done
}

# check_package DEB: lists the files of the Debian package DEB, and fails when its name is
# not quorvel_VERSION_ARCH.deb for the version of project(), or when a test program,
# benchmark, fuzzer or GoogleTest is in it.
check_package() {
  local deb="$1" version
  version="$(project_version)"
  if [[ "$(basename "$deb")" != "quorvel_${version}_"*.deb ]]; then
    echo "$deb: not named for version $version" >&2
    return 1
  fi
  dpkg-deb -c "$deb"
  if dpkg-deb -c "$deb" | grep -E '_test|_bench|fuzz_|gtest|gmock'; then
    echo "test programs in $deb" >&2
    return 1
  fi
}
