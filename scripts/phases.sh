# Sourced by ./test and .ci/run: `phase NAME COMMAND...` runs a step and notes its wall time and
# the CPU time of everything it ran, and the outermost script prints the table when it ends (also
# when a step fails), so that a slow run shows which step grew. CPU seconds tell more than wall
# time on a loaded machine; the load average is printed beside them.
if [ -z "${PINFOLD_PHASES:-}" ]; then
  PINFOLD_PHASES="$(mktemp)"
  export PINFOLD_PHASES
  _phases_load0="$(cut -d' ' -f1 /proc/loadavg)"
  _phases_print() {
    local rc=$?
    {
      echo "time per step on $(nproc) cores (load average $_phases_load0 at the start, $(cut -d' ' -f1 /proc/loadavg) at the end):"
      printf '  %-14s %9s %9s\n' step "wall s" "CPU s"
      awk '{ printf "  %-14s %9.1f %9.1f\n", $1, $2, $3; w += $2; c += $3 } END { printf "  %-14s %9.1f %9.1f\n", "total", w, c }' "$PINFOLD_PHASES"
    } >&2
    rm -f "$PINFOLD_PHASES"
    return $rc
  }
  trap _phases_print EXIT
fi

# The CPU time (user + system, in clock ticks) of this shell's finished children.
_phases_ticks() {
  local s
  s="$(cat /proc/$$/stat)"
  s="${s##*) }"
  # After the command name: state is field 3 of the file, cutime and cstime are 16 and 17.
  set -- $s
  echo $((${14} + ${15}))
}

phase() {
  local name="$1"
  shift
  local t0 c0 rc=0
  t0="$(date +%s.%N)"
  c0="$(_phases_ticks)"
  "$@" || rc=$?
  local t1 c1
  t1="$(date +%s.%N)"
  c1="$(_phases_ticks)"
  awk -v n="$name" -v a="$t0" -v b="$t1" -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%s %.1f %.1f\n", n, b - a, c / hz }' >>"$PINFOLD_PHASES"
  return $rc
}
