#!/usr/bin/env bash
# Tests of the installed program. Usage: install_test.sh BUILD_DIR APP_ID CASE
#   first-start  install with DESTDIR, start the installed programs with a temporary HOME and
#                check that they write into the user's data folder and nowhere else
#   metadata     validate the desktop entry and the software-centre metadata
#   package      make the Debian package and check its files and dependencies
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

  # Without XDG_DATA_HOME the data live in ~/.local/share/duetto-meetings.
  mkdir -m 700 "$tmp/home2"
  run_installed "$tmp/home2" "" env DUETTO_QUIT_AFTER_START=1 "$stage/usr/bin/duetto-meetings" ||
    fail "duetto-meetings exited with $?"
  for f in "${data_files[@]}"; do expect_file "$tmp/home2/.local/share/duetto-meetings/$f"; done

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

  # --data chooses the folder explicitly, for both programs.
  run_installed "$tmp/home3" "" env DUETTO_QUIT_AFTER_START=1 "$stage/usr/bin/duetto-meetings" \
      --data "$tmp/chosen/meetings" || fail "duetto-meetings --data exited with $?"
  expect_file "$tmp/chosen/meetings/questions.txt"
  run_installed "$tmp/home3" "" "$stage/usr/bin/duetto-agenda" --data "$tmp/chosen/meetings" \
      --rtf "$tmp/work/agenda.rtf" >/dev/null || fail "duetto-agenda --data exited with $?"
  expect_file "$tmp/work/agenda.rtf"
  [ -z "$(ls -A "$tmp/home3")" ] || fail "--data still wrote into the home folder: $(ls -A "$tmp/home3")"
  [ "$(snapshot "$stage")" = "$before" ] || fail "the programs wrote into the install prefix"
  chmod -R u+w "$stage"
  ;;

metadata)
  desktop-file-validate "$build/packaging/$app_id.desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$build/packaging/$app_id.metainfo.xml" || fail "appstreamcli validate"
  grep -qx "Exec=duetto-meetings" "$build/packaging/$app_id.desktop" || fail "Exec line"
  grep -qx "Icon=$app_id" "$build/packaging/$app_id.desktop" || fail "Icon line"
  for page in duetto-meetings duetto-agenda; do
    # man's own check: no warnings from the formatter.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$build/packaging/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
  ;;

package)
  cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >/dev/null
  debs=("$tmp"/duetto-meetings_*.deb)
  [ -f "${debs[0]}" ] || { fail "no package made"; exit 1; }
  deb=${debs[0]}
  listing=$(dpkg-deb -c "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }')
  for f in "${installed_files[@]}"; do
    grep -qxF "./$f" <<<"$listing" || fail "package lacks $f"
  done
  # Nothing but the program's own places: no build paths, nothing under /etc, /var or /home.
  unexpected=$(grep -vE '^\./(usr/?$|usr/(bin|share)/?$|usr/bin/duetto-(meetings|agenda)$|usr/share/(duetto-meetings|applications|metainfo|icons|man|doc)(/|$))' <<<"$listing" || true)
  [ -z "$unexpected" ] || fail "unexpected files in the package: $unexpected"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libqt6widgets6 libqt6core6 libfreetype6 libcurl4 libcairo2 libharfbuzz0b libharfbuzz-subset0 libicu72 fonts-liberation2; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = duetto-meetings ] || fail "package name"
  # Stripped binaries carry no debug sections.
  dpkg-deb -x "$deb" "$tmp/x"
  if readelf -S "$tmp/x/usr/bin/duetto-meetings" | grep -q '\.debug_info'; then fail "unstripped binary"; fi
  ;;

*)
  echo "unknown case $case_name" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "ok: $case_name"
