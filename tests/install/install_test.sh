#!/usr/bin/env bash
# Tests of the installed program. Usage: install_test.sh BUILD_DIR APP_ID CASE
#   first-start  install with DESTDIR, start the installed programs with a temporary HOME and
#                check that they write into the user's data folder and nowhere else
#   metadata     validate the desktop entry and the software-centre metadata
#   home-prefix  install into ~/.local as a user would without a package: the data folder stays
#                apart from the program's files and is the user's alone
#   command-line --help, --version and wrong arguments without a display; --help and the
#                manual pages name the same options
#   package      make the Debian package and its debug symbols, check their files, their
#                dependencies and lintian's verdict
#   reproducible build the package from two clones in two folders: the same bytes
set -euo pipefail
build=$1
app_id=$2
case_name=$3

tmp=$(mktemp -d "${TMPDIR:-/tmp}/duetto-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_file() { [ -f "$1" ] || fail "missing $1"; }

# Every file of a tree with its size and modification time, to tell whether anything changed.
snapshot() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }

# The installed programs run with nothing of the caller's environment but PATH and the
# sanitizer settings, so that only the given HOME and XDG_DATA_HOME can lead anywhere.
run_installed() {
  local home=$1 xdg=$2
  shift 2
  local vars=(PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen)
  [ -n "$xdg" ] && vars+=(XDG_DATA_HOME="$xdg")
  [ -n "${ASAN_OPTIONS:-}" ] && vars+=(ASAN_OPTIONS="$ASAN_OPTIONS")
  [ -n "${LSAN_OPTIONS:-}" ] && vars+=(LSAN_OPTIONS="$LSAN_OPTIONS")
  env -i "${vars[@]}" "$@"
}

installed_files=(
  usr/bin/duetto-meetings
  usr/bin/duetto-agenda
  usr/share/duetto-meetings/help/index.html
  "usr/share/duetto-meetings/Duetto Meetings.pdf"
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  "usr/share/icons/hicolor/16x16/apps/$app_id.png"
  "usr/share/icons/hicolor/48x48/apps/$app_id.png"
  "usr/share/icons/hicolor/256x256/apps/$app_id.png"
  usr/share/man/man1/duetto-meetings.1.gz
  usr/share/man/man1/duetto-agenda.1.gz
  usr/share/doc/duetto-meetings/copyright
  usr/share/doc/duetto-meetings/changelog.Debian.gz
)
data_files=(questions.txt userSettings.ini answer1_this.txt answer10_this.txt)

case "$case_name" in
first-start)
  stage=$tmp/stage
  DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
  for f in "${installed_files[@]}"; do expect_file "$stage/$f"; done
  chmod -R a-w "$stage"  # as an installed tree is for a user; root may still write it
  mkdir -m 700 "$tmp/runtime" "$tmp/home" "$tmp/work"
  before=$(snapshot "$stage")

  # First start with XDG_DATA_HOME, from an unrelated working folder.
  (cd "$tmp/work" && run_installed "$tmp/home" "$tmp/home/xdg" \
      env DUETTO_QUIT_AFTER_START=1 "$stage/usr/bin/duetto-meetings") || fail "duetto-meetings exited with $?"
  data=$tmp/home/xdg/duetto-meetings
  for f in "${data_files[@]}"; do expect_file "$data/$f"; done
  [ "$(stat -c %a "$data")" = 700 ] || fail "data folder mode $(stat -c %a "$data"), expected 700"
  grep -q '^NormalPos=' "$data/userSettings.ini" || fail "closing did not save the window placement"
  [ "$(snapshot "$stage")" = "$before" ] || fail "the program wrote into the install prefix"
  [ -z "$(ls -A "$tmp/work")" ] || fail "the program wrote into the working folder: $(ls -A "$tmp/work")"
  extra=$(cd "$tmp/home" && find . -mindepth 1 -not -path './xdg' -not -path './xdg/duetto-meetings' \
      -not -path './xdg/duetto-meetings/*')
  [ -z "$extra" ] || fail "the program wrote outside its data folder: $extra"

  # duetto-agenda from anywhere reads that folder without --data, and changes nothing in it.
  data_before=$(snapshot "$data")
  out=$(cd "$tmp/work" && run_installed "$tmp/home" "$tmp/home/xdg" "$stage/usr/bin/duetto-agenda" --pdf agenda) ||
    fail "duetto-agenda exited with $?"
  [ "$out" = "$tmp/work/agenda.pdf" ] || fail "duetto-agenda printed '$out'"
  head -c 5 "$tmp/work/agenda.pdf" | grep -q '%PDF-' || fail "no PDF written"
  [ "$(snapshot "$data")" = "$data_before" ] || fail "duetto-agenda changed the data folder"

  # Without XDG_DATA_HOME the data live in ~/.local/share/duetto-meetings. One that an earlier
  # version left readable by others is made the user's alone, its files untouched.
  mkdir -m 700 "$tmp/home2"
  mkdir -p -m 755 "$tmp/home2/.local/share/duetto-meetings"
  echo kept >"$tmp/home2/.local/share/duetto-meetings/notes.txt"
  run_installed "$tmp/home2" "" env DUETTO_QUIT_AFTER_START=1 "$stage/usr/bin/duetto-meetings" ||
    fail "duetto-meetings exited with $?"
  for f in "${data_files[@]}"; do expect_file "$tmp/home2/.local/share/duetto-meetings/$f"; done
  mode=$(stat -c %a "$tmp/home2/.local/share/duetto-meetings")
  [ "$mode" = 700 ] || fail "a data folder readable by others stays $mode"
  [ "$(cat "$tmp/home2/.local/share/duetto-meetings/notes.txt")" = kept ] || fail "a file in the folder changed"

  # A user who never started the program: duetto-agenda names the folder and creates nothing.
  mkdir -m 700 "$tmp/home3"
  if err=$(cd "$tmp/work" && run_installed "$tmp/home3" "" "$stage/usr/bin/duetto-agenda" --rtf x 2>&1); then
    fail "duetto-agenda succeeded without a data folder"
  fi
  [[ "$err" == *"$tmp/home3/.local/share/duetto-meetings"* ]] || fail "the error does not name the folder: $err"
  [ -z "$(ls -A "$tmp/home3")" ] || fail "duetto-agenda created $(ls -A "$tmp/home3")"

  # A wrong argument is refused before anything is written.
  status=0
  run_installed "$tmp/home3" "" "$stage/usr/bin/duetto-meetings" --data 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "duetto-meetings --data without a folder exited with $status, expected 2"
  [ -z "$(ls -A "$tmp/home3")" ] || fail "a refused start created $(ls -A "$tmp/home3")"

  # --data chooses the folder explicitly, for both programs; it keeps the mode its owner gave it.
  mkdir -p -m 750 "$tmp/chosen/meetings"
  run_installed "$tmp/home3" "" env DUETTO_QUIT_AFTER_START=1 "$stage/usr/bin/duetto-meetings" \
      --data "$tmp/chosen/meetings" || fail "duetto-meetings --data exited with $?"
  expect_file "$tmp/chosen/meetings/questions.txt"
  [ "$(stat -c %a "$tmp/chosen/meetings")" = 750 ] || fail "the program changed the mode of a --data folder"
  run_installed "$tmp/home3" "" "$stage/usr/bin/duetto-agenda" --data "$tmp/chosen/meetings" \
      --rtf "$tmp/work/agenda.rtf" >/dev/null || fail "duetto-agenda --data exited with $?"
  expect_file "$tmp/work/agenda.rtf"
  [ -z "$(ls -A "$tmp/home3")" ] || fail "--data still wrote into the home folder: $(ls -A "$tmp/home3")"
  [ "$(snapshot "$stage")" = "$before" ] || fail "the programs wrote into the install prefix"
  chmod -R u+w "$stage"
  ;;

home-prefix)
  # cmake --install --prefix ~/.local puts the help into ~/.local/share/duetto-meetings, the
  # usual data folder: the data must go elsewhere, or deleting one deletes the other.
  home=$tmp/home
  mkdir -m 755 "$home"  # Debian's default for a home folder: others may look inside
  mkdir -m 700 "$tmp/runtime" "$tmp/work"
  cmake --install "$build" --prefix "$home/.local" >/dev/null
  share=$home/.local/share/duetto-meetings
  expect_file "$share/help/index.html"
  [ ! -e "$home/.local/share/lintian" ] || fail "a plain install installed the package's lintian overrides"
  before=$(snapshot "$share")
  run_installed "$home" "" env DUETTO_QUIT_AFTER_START=1 "$home/.local/bin/duetto-meetings" ||
    fail "duetto-meetings exited with $?"
  [ "$(snapshot "$share")" = "$before" ] || fail "the program wrote among its own files in $share"
  data=$home/.local/share/duetto-meetings-data
  for f in "${data_files[@]}"; do expect_file "$data/$f"; done
  [ "$(stat -c %a "$data")" = 700 ] || fail "data folder mode $(stat -c %a "$data"), expected 700"
  # duetto-agenda finds the same folder.
  out=$(cd "$tmp/work" && run_installed "$home" "" "$home/.local/bin/duetto-agenda" --pdf agenda) ||
    fail "duetto-agenda exited with $?"
  [ "$out" = "$tmp/work/agenda.pdf" ] || fail "duetto-agenda printed '$out'"
  # XDG_DATA_HOME naming the install's share folder is treated alike.
  run_installed "$home" "$home/.local/share" env DUETTO_QUIT_AFTER_START=1 "$home/.local/bin/duetto-meetings" ||
    fail "duetto-meetings exited with $?"
  [ "$(snapshot "$share")" = "$before" ] || fail "with XDG_DATA_HOME the program wrote into $share"
  ;;

command-line)
  # No display at all: the arguments are read before the toolkit starts.
  no_display() { env -i PATH="$PATH" HOME="$tmp" ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
      ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} "$@"; }
  meetings=$build/app/ui/duetto-meetings
  agenda=$build/app/ui/duetto-agenda
  while IFS='|' read -r expected_status expected_out args; do
    status=0
    out=$(no_display "$meetings" $args 2>&1) || status=$?
    [ "$status" -eq "$expected_status" ] || fail "duetto-meetings $args exited with $status, expected $expected_status: $out"
    [[ "$out" == *"$expected_out"* ]] || fail "duetto-meetings $args printed: $out"
  done <<'CASES'
0|duetto-meetings 1.|--version
0|duetto-meetings 1.|-v
0|Usage: duetto-meetings|--help
0|Usage: duetto-meetings|-h
2|Try 'duetto-meetings --help'|--no-such-option
2|unexpected argument 'stray'|stray
2|Try 'duetto-meetings --help'|--data
2|given twice|--data a --data b
0|Usage: duetto-meetings|-platform offscreen --help
CASES
  [ -z "$(ls -A "$tmp")" ] || fail "the refused starts wrote $(ls -A "$tmp")"

  # --help and the manual page name the same options: every --option of one is in the other.
  long_options() { grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u; }
  for program in duetto-meetings duetto-agenda; do
    help=$(no_display "$build/app/ui/$program" --help | long_options)
    page=$(sed 's/\\-/-/g' "$build/packaging/$program.1" | long_options)
    [ -n "$help" ] || fail "$program --help names no option"
    [ "$help" = "$page" ] || fail "$program: --help and the manual page differ:
$(diff <(echo "$help") <(echo "$page"))"
  done
  # The exit status and the folders the manual pages promise.
  grep -A3 '^\.B 1$' "$build/packaging/duetto-agenda.1" | grep -q 'found nothing' ||
    fail "duetto-agenda(1) does not give status 1 for nothing found"
  grep -q '^\.I history' "$build/packaging/duetto-meetings.1" || fail "duetto-meetings(1) does not name history/"
  ;;

metadata)
  desktop-file-validate "$build/packaging/$app_id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$build/packaging/$app_id.metainfo.xml" || fail "appstreamcli validate"
  grep -qx "Exec=duetto-meetings" "$build/packaging/$app_id.desktop" || fail "Exec line"
  grep -qx "Icon=$app_id" "$build/packaging/$app_id.desktop" || fail "Icon line"
  # The software centre describes today's program: the history, its search, Markdown.
  for word in history search Markdown; do
    grep -q "$word" "$build/packaging/$app_id.metainfo.xml" || fail "the metadata do not mention $word"
  done
  for page in duetto-meetings duetto-agenda; do
    # man's own check: no warnings from the formatter.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$build/packaging/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
  ;;

package)
  # Made twice from the same build, in two folders a moment apart: with SOURCE_DATE_EPOCH the
  # same bytes (the time stamps in the archives, the staging folder's name in none of them).
  export SOURCE_DATE_EPOCH=1765000000
  cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >/dev/null
  sleep 1
  cpack -G DEB -B "$tmp/again/elsewhere" --config "$build/CPackConfig.cmake" >/dev/null
  for made in "$tmp"/*.*deb; do
    cmp "$made" "$tmp/again/elsewhere/${made##*/}" || fail "${made##*/} differs when made again elsewhere"
  done
  debs=("$tmp"/duetto-meetings_*.deb)
  ddebs=("$tmp"/duetto-meetings-dbgsym_*.ddeb)
  [ -f "${debs[0]}" ] || { fail "no package made"; exit 1; }
  deb=${debs[0]}
  listing=$(dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }')
  for f in "${installed_files[@]}" usr/share/lintian/overrides/duetto-meetings; do
    grep -qxF "./$f" <<<"$listing" || fail "package lacks $f"
  done
  # Nothing but the program's own places: no build paths, nothing under /etc, /var or /home.
  unexpected=$(grep -vE '^\./(usr/?$|usr/(bin|share)/?$|usr/bin/duetto-(meetings|agenda)$|usr/share/(duetto-meetings|applications|metainfo|icons|man|doc)(/|$)|usr/share/lintian(/|/overrides/|/overrides/duetto-meetings)?$)' <<<"$listing" || true)
  [ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libqt6widgets6 libqt6core6 libfreetype6 libcurl4 libcairo2 libharfbuzz0b libharfbuzz-subset0 libicu72 fonts-liberation2; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  # The fields: the fonts for non-Western text, a viewer, the section, a description of today's program.
  while IFS='|' read -r field expected; do
    value=$(dpkg-deb -f "$deb" "$field")
    [[ "$value" == *"$expected"* ]] || fail "$field is '$value', expected to hold '$expected'"
  done <<'FIELDS'
Package|duetto-meetings
Recommends|fonts-noto-core
Recommends|fonts-noto-cjk
Suggests|pdf-viewer
Section|utils
Description|history
Description|Markdown
FIELDS
  # No maintainer scripts (no ldconfig calls, which a private module below /usr/lib would
  # bring): removing the package leaves nothing behind (no state "rc").
  dpkg-deb -e "$deb" "$tmp/control"
  for script in preinst postinst prerm postrm triggers; do
    [ ! -e "$tmp/control/$script" ] || fail "the package has a $script: $(cat "$tmp/control/$script")"
  done
  # The change log is the package's own and names its version.
  dpkg-deb -x "$deb" "$tmp/x"
  changelog_version=$(zcat "$tmp/x/usr/share/doc/duetto-meetings/changelog.Debian.gz" | sed -n '1s/^duetto-meetings (\(.*\)) .*/\1/p')
  [ "$changelog_version" = "$(dpkg-deb -f "$deb" Version)" ] ||
    fail "changelog.Debian.gz names version '$changelog_version', the package $(dpkg-deb -f "$deb" Version)"

  # The binaries carry no debug sections but a link to their symbols, which the debug package
  # holds under their Build-IDs.
  [ -f "${ddebs[0]:-}" ] || fail "no debug-symbols package made"
  dpkg-deb -x "${ddebs[0]}" "$tmp/dbg"
  [ "$(dpkg-deb -f "${ddebs[0]}" Package)" = duetto-meetings-dbgsym ] || fail "debug package name"
  for binary in usr/bin/duetto-meetings usr/bin/duetto-agenda; do
    if readelf -S "$tmp/x/$binary" | grep -qE '\.(debug_info|symtab) '; then fail "unstripped $binary"; fi
    build_id=$(readelf -n "$tmp/x/$binary" | sed -n 's/.*Build ID: //p')
    symbols=$tmp/dbg/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    [ -n "$build_id" ] && [ -f "$symbols" ] || { fail "no symbols for $binary (Build ID '$build_id')"; continue; }
    readelf -S "$symbols" | grep -q '\.debug_info' || fail "$symbols holds no debug information"
  done

  # lintian, pedantic: no error and no warning. The overrides shipped in the package say why
  # the tags they name do not apply.
  report=$(lintian -I --pedantic --tag-display-limit 0 "$deb" 2>&1 || true)
  echo "$report"
  ! grep -qE '^[EW]: ' <<<"$report" || fail "lintian: $(grep -E '^[EW]: ' <<<"$report")"
  ;;

reproducible)
  # Two clones of the committed tree at different depths, each built as scripts/package.sh
  # builds (without the tests and benchmarks, which the package does not hold) and without
  # the compiler cache, so that each build compiles everything itself.
  source_dir=$(cd "$(dirname "$0")/../.." && pwd)
  epoch=$(git -C "$source_dir" log -1 --format=%ct)
  for clone in "$tmp/one/duetto" "$tmp/second/place/elsewhere"; do
    git clone --quiet "$source_dir" "$clone"
    (cd "$clone" && CCACHE_DISABLE=1 SOURCE_DATE_EPOCH=$epoch ./scripts/package.sh \
        -DDUETTO_BUILD_TESTS=OFF -DDUETTO_BUILD_BENCH=OFF >"$clone.log" 2>&1) ||
      { tail -20 "$clone.log" >&2; fail "the package of $clone could not be built"; exit 1; }
  done
  for made in "$tmp/one/duetto/build"/duetto-meetings*_*.*deb; do
    name=$(basename "$made")
    other=$tmp/second/place/elsewhere/build/$name
    if ! cmp "$made" "$other"; then
      fail "$name differs between the two builds"
      # Which files differ, to start from.
      mkdir -p "$tmp/a" "$tmp/b"
      dpkg-deb -R "$made" "$tmp/a/$name" && dpkg-deb -R "$other" "$tmp/b/$name"
      diff -rq "$tmp/a/$name" "$tmp/b/$name" >&2 || true
    fi
  done
  [ -n "${name:-}" ] || fail "no package made"
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "ok: $case_name"
