#!/usr/bin/env bash
# Checks that the commands of README.md and docs/*.md work as written, in a
# fresh clone of this checkout's last commit, right after the README's
# first command (the demo) on a virtual screen:
#   docs-check.sh [--keep]
# The commands are the lines of the fenced blocks marked ```sh:
#   ```sh          each command runs and must succeed, and print TEXT when
#                  it ends in a comment "# prints: TEXT"; one ending in &
#                  runs in the background until its file's commands are
#                  done, and has started once it printed its first line;
#   ```sh window   the command must show the LumeyeGUI window, which is then
#                  closed as a user closes it (Ctrl+Q), and end with status 0;
#   ```sh no-run   needs a camera or other hardware, a keyboard, changes the
#                  machine, or takes many minutes: its programs must exist.
# A command is one line (a line ending in \ goes on on the next); lines
# starting with # are comments.  The README's first command must be a
# window command; it runs first, with HOME a fresh folder (the compiler
# cache stays the shared one).  Then the rest of README.md and each of
# docs/*.md, in name order, run from the state it left (the clone with its
# build folder, and HOME, as they were right after it), each file in a
# shell of its own that starts in the clone's top folder.
# The Markdown is also checked: ```bash, ```shell and ```console blocks
# are refused (commands are marked ```sh), relative links must lead to a
# file (and a heading, with #), README.md stays within 10 KB, and lines
# outside tables within 100 characters.
# --keep keeps the clone and its logs.  Exits non-zero naming the file,
# line and command that failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
self=$root/scripts/docs-check.sh

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.5
  done
}
alive() { kill -0 "$1" 2>/dev/null; }
# Ends the process group $1: TERM, then KILL if it is still there after 10 s.
end_group() {
  kill -TERM -- "-$1" 2>/dev/null || return 0
  wait_for 10 eval "! kill -0 -- -$1 2>/dev/null" || kill -KILL -- "-$1" 2>/dev/null || true
}

# --run LIST LOGS: runs the commands of LIST (made by list_commands) in this
# shell, in order, from the clone's top folder.  Its own mode, so that the
# caller can give it a time limit and end what it left running.
if [ "${1:-}" = --run ]; then
  # As in the shell a user types into: no errexit, nounset or pipefail.
  set +euo pipefail
  list=$2
  logs=$3
  groups=$logs/groups
  status=$logs/current
  shopt -s expand_aliases
  say() { printf '%s\n' "$*"; }
  failed() {
    say "FAILED: $where: $command"
    say "  $*"
    if [ -s "$out" ]; then
      say "  its output (last 30 lines):"
      tail -n 30 "$out" | sed 's/^/  | /'
    fi
    exit 1
  }
  visible_window() { xdotool search --onlyvisible --name 'LumeyeGUI' 2>/dev/null | head -n 1; }
  # A program named in a command: a path (checked for an executable file)
  # or a name the shell knows.  Assignments before it and sudo are skipped
  # (this machine may be root's, without sudo).
  program_exists() {
    local segment word
    local -a words
    # Pipelines and lists: every part's first word.
    while IFS= read -r segment; do
      read -ra words <<<"$segment"
      for word in "${words[@]}"; do
        case "$word" in
          *=* | sudo) continue ;;
        esac
        [ "${word:0:1}" = "#" ] && break
        word=${word/#\~/$HOME}
        if [[ "$word" == */* ]]; then
          [ -f "$word" ] && [ -x "$word" ] || { echo "$word"; return 1; }
        else
          command -v "$word" >/dev/null || { echo "$word"; return 1; }
        fi
        break
      done
    done < <(sed -e 's/#.*//' -e 's/&&\|||\||\|;/\n/g' <<<"$1")
  }
  n=0
  while IFS=$'\x1f' read -r kind where command; do
    n=$((n + 1))
    out=$logs/$n.out
    printf '%s\n' "$where: $command" >"$status"
    case "$kind" in
      run)
        if [[ "$command" =~ ^(.*[^&])\&[[:space:]]*$ ]]; then
          say "$where: (background) $command"
          setsid bash -c "${BASH_REMATCH[1]}" </dev/null >"$out" 2>&1 &
          pid=$!
          echo "$pid" >>"$groups"
          wait_for 30 eval '[ -s "$out" ] || ! alive $pid' || failed "printed nothing within 30 s"
          alive "$pid" || failed "ended at once"
        else
          say "$where: $command"
          rc=0
          eval "$command" </dev/null >"$out" 2>&1 || rc=$?
          [ "$rc" -eq 0 ] || failed "exit status $rc"
          if [[ "$command" =~ \#[[:space:]]*prints:[[:space:]]*(.*[^[:space:]]) ]]; then
            grep -qF -- "${BASH_REMATCH[1]}" "$out" || failed "did not print \"${BASH_REMATCH[1]}\""
          fi
        fi
        ;;
      window)
        say "$where: (window) $command"
        setsid bash -c "$command" </dev/null >"$out" 2>&1 &
        pid=$!
        echo "$pid" >>"$groups"
        # The first command builds; later ones start in seconds.
        limit=300
        [ "$n" -eq 1 ] && [ "${where%%:*}" = README.md ] && limit=3600
        start=$SECONDS
        shown() {
          alive "$pid" || failed "ended before the LumeyeGUI window showed"
          [ -n "$(visible_window)" ]
        }
        wait_for "$limit" shown || failed "no LumeyeGUI window within $limit s"
        say "  the window showed after $((SECONDS - start)) s; closing it with Ctrl+Q"
        xdotool windowfocus --sync "$(visible_window)" key ctrl+q
        wait_for 30 eval '! alive $pid' || failed "still running 30 s after Ctrl+Q"
        rc=0
        wait "$pid" || rc=$?
        [ "$rc" -eq 0 ] || failed "exit status $rc after the window closed"
        end_group "$pid"
        ;;
      no-run)
        say "$where: (not run) $command"
        missing=$(program_exists "$command") || failed "no such program: $missing"
        ;;
    esac
  done <"$list"
  exit 0
fi

keep=0
case "${1:-}" in
  --keep) keep=1 ;;
  "") ;;
  *) echo "docs-check.sh: unknown option '$1'" >&2; exit 2 ;;
esac

# Writes FILE's commands to standard output, one a line: kind, file:line
# and command, separated by \x1f.  Fails on a malformed block.
list_commands() {
  awk -v file="$1" '
    function fail(why) { printf "%s:%d: %s\n", file, NR, why > "/dev/stderr"; bad = 1; exit 1 }
    function emit(kind, line, text) { printf "%s%c%s:%d%c%s\n", kind, 31, file, line, 31, text }
    /^[ \t]*```/ {
      if (!fence) {
        fence = 1
        info = $0
        sub(/^[ \t]*```[ \t]*/, "", info)
        split(info, word, /[ \t]+/)
        kind = ""
        if (word[1] ~ /^(bash|shell|console|zsh)$/) fail("commands are marked ```sh, not ```" word[1])
        if (word[1] == "sh") {
          kind = word[2] == "" ? "run" : word[2]
          if (kind !~ /^(window|no-run)$/ && word[2] != "") fail("unknown marker \"" word[2] "\" (window or no-run)")
        }
        next
      }
      if (pending != "") fail("a command ends in \\ at the end of its block")
      fence = 0
      next
    }
    fence && kind != "" {
      line = $0
      if (pending == "") {
        if (line ~ /^[ \t]*(#|$)/) next
        start = NR
      }
      if (line ~ /\\$/) { pending = pending substr(line, 1, length(line) - 1) " "; next }
      emit(kind, start, pending line)
      pending = ""
    }
    END { if (!bad && fence) { printf "%s: a block is not closed\n", file > "/dev/stderr"; exit 1 } }
  ' "$1"
}

# The anchors of FILE's headings, one a line, as Markdown renderers make
# them: lower case, punctuation dropped, spaces as hyphens.
anchors() {
  sed -n 's/^#\{1,6\} \(.*\)/\1/p' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

# Links, size and line widths of FILE (relative to the checkout).
check_text() {
  local file=$1 dir link target anchor problems=0
  dir=$(dirname "$file")
  while IFS= read -r link; do
    target=${link%%#*}
    anchor=
    [[ "$link" == *"#"* ]] && anchor=${link#*#}
    if [ -n "$target" ] && [ ! -e "$dir/$target" ]; then
      echo "$file: the link to $link leads nowhere" >&2
      problems=1
    elif [ -n "$anchor" ] && [[ "${target:-$file}" == *.md ]] &&
      ! anchors "${target:+$dir/}${target:-$file}" | grep -qxF -- "$anchor"; then
      echo "$file: the link to $link finds no such heading" >&2
      problems=1
    fi
  done < <(grep -o '\](\([^)]*\))' "$file" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:' || true)
  if [ "$file" = README.md ] && [ "$(wc -c <"$file")" -gt 10240 ]; then
    echo "$file: $(wc -c <"$file") bytes, more than 10 KB" >&2
    problems=1
  fi
  # Characters, not bytes (bash counts them in a UTF-8 locale).
  local LC_ALL=C.UTF-8 line n=0
  while IFS= read -r line; do
    n=$((n + 1))
    if [ "${line:0:1}" != "|" ] && [ "${#line}" -gt 100 ]; then
      echo "$file:$n: ${#line} characters, more than 100 outside a table" >&2
      problems=1
    fi
  done <"$file"
  return "$problems"
}

# The packages of this check (the virtual screen, the window driver).
"$root/scripts/setup.sh" --demo xvfb xdotool

work=$(mktemp -d /tmp/lumeye-docs-check-XXXXXX)
groups=()
cleanup() {
  local file pid
  for file in "$work"/logs/*/groups; do
    [ -f "$file" ] || continue
    while read -r pid; do end_group "$pid"; done <"$file"
  done
  for pid in ${groups[@]+"${groups[@]}"}; do end_group "$pid"; done
  if [ "$keep" = 1 ]; then
    echo "kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

# The shared compiler cache, found before HOME changes.
export LUMEYE_CACHE=${LUMEYE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumeye}
export CCACHE_DIR=${CCACHE_DIR:-$LUMEYE_CACHE/ccache}
git clone -q "$root" "$work/clone"
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME COM_PORT_DIR

exec 3>"$work/display"
setsid Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
groups+=($!)
wait_for 30 test -s "$work/display" || { echo "FAILED: Xvfb did not start" >&2; exit 1; }
exec 3>&-
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

cd "$work/clone"
files=(README.md)
while IFS= read -r file; do files+=("$file"); done < <(LC_ALL=C ls docs/*.md)

failed=0
for file in "${files[@]}"; do
  check_text "$file" || failed=1
done
[ "$failed" = 0 ] || { echo "FAILED: the Markdown above" >&2; exit 1; }

mkdir -p "$work/lists"
for file in "${files[@]}"; do
  list_commands "$file" >"$work/lists/${file//\//_}" || exit 1
done
if [ "$(head -c 6 "$work/lists/README.md")" != window ]; then
  echo "FAILED: README.md: its first command must start the window (\`\`\`sh window)" >&2
  exit 1
fi

# Runs the commands of list $1 (named $2) in the clone, in a session of its
# own with a time limit; what they leave running is ended with them.
run_list() {
  local list=$1 name=$2 logs pid rc=0 group
  logs=$work/logs/${name//[^A-Za-z0-9.-]/_}
  mkdir -p "$logs"
  echo "== $name ($(wc -l <"$list") commands, at $SECONDS s)"
  (cd "$work/clone" && exec setsid bash "$self" --run "$list" "$logs") &
  pid=$!
  groups+=("$pid")
  if ! wait_for 3600 eval '! alive $pid'; then
    echo "FAILED: $(cat "$logs/current") did not finish within an hour" >&2
    exit 1
  fi
  wait "$pid" || rc=$?
  if [ -f "$logs/groups" ]; then
    while read -r group; do end_group "$group"; done <"$logs/groups"
    rm -f "$logs/groups"
  fi
  end_group "$pid"
  [ "$rc" -eq 0 ] || exit 1
}

# The README's first command, then the state it leaves (the clone with its
# build folder, and the home folder) kept, so that every file's commands
# start from that state, as a newcomer who reads only that file would.
head -n 1 "$work/lists/README.md" >"$work/lists/first"
tail -n +2 "$work/lists/README.md" >"$work/lists/README.md.rest"
run_list "$work/lists/first" "README.md, its first command"
cd "$work"
cp -a "$work/clone" "$work/after-first"
cp -a "$HOME" "$work/home-after-first"
for file in "${files[@]}"; do
  list=$work/lists/${file//\//_}
  [ "$file" = README.md ] && list=$work/lists/README.md.rest
  rm -rf "$work/clone" "$HOME"
  cp -a "$work/after-first" "$work/clone"
  cp -a "$work/home-after-first" "$HOME"
  run_list "$list" "$file"
done
echo "== every command of README.md and docs/ works as written (in $SECONDS s)"
