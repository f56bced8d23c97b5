#!/usr/bin/env bash
# Start-up cost of the program against a bare GTK 3 + WebKitGTK 4.1 window
# that loads the same built page (served under the same lumo://app/ scheme),
# both under one Xvfb and one session bus, a few times each, in turns. Builds nothing but the small bare window
# (bench/ventana_simple.c, into build/bench/): the program and the web folder
# come from a finished `cmake --build --preset linux`.
#
# For each run it prints the time from start to the window shown (the
# process's top-level window mapped and viewable, polled with xdotool: the
# same signal for both), and, after the run has settled, the threads and the
# proportional memory (PSS, /proc/<pid>/smaps_rollup) of the host process and
# of its web processes apart. Then the medians and the ratios program/bare.
#
#   bench/arranque.sh [veces]      (default 3 runs of each)
# Environment: BENCH_ASENTAR seconds to wait after the window shows before
# sampling (default 12: longer than the blocking pool's idle wait, so the
# sample is the idle program), BENCH_NOMBRES=1 lists the host's threads by name.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
PROGRAMA="${BENCH_PROGRAMA:-$RAIZ/build/linux/ombrevale-lumo}"
WEB="$RAIZ/build/linux/web/index.html"
VECES="${1:-3}"
ASENTAR="${BENCH_ASENTAR:-12}"

if [ "${1:-}" != "--dentro" ]; then
  for f in "$PROGRAMA" "$WEB"; do
    [ -e "$f" ] || { echo "Falta $f: compilá antes con cmake --build --preset linux." >&2; exit 1; }
  done
  for p in xvfb-run dbus-run-session xdotool pkg-config cc; do
    command -v "$p" >/dev/null || { echo "Falta $p (ver scripts/paquetes-debian.txt)." >&2; exit 1; }
  done
  mkdir -p "$RAIZ/build/bench"
  SIMPLE="$RAIZ/build/bench/ventana_simple"
  if [ ! -x "$SIMPLE" ] || [ "$RAIZ/bench/ventana_simple.c" -nt "$SIMPLE" ]; then
    # shellcheck disable=SC2046
    cc -O2 -o "$SIMPLE" "$RAIZ/bench/ventana_simple.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
  fi
  exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$0" --dentro "$VECES" "$SIMPLE"
fi
VECES="$2"
SIMPLE="$3"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

ahora_ms() { echo $(($(date +%s%N) / 1000000)); }

pss_kb() { awk '/^Pss:/ {print $2; exit}' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
hilos() { ls "/proc/$1/task" 2>/dev/null | wc -l; }

# The WebKit processes a host started: its children named WebKit*.
hijos_webkit() {
  local padre="$1" d
  for d in /proc/[0-9]*; do
    [ "$(awk '{print $4}' "$d/stat" 2>/dev/null)" = "$padre" ] || continue
    case "$(cat "$d/comm" 2>/dev/null)" in WebKit*) echo "${d#/proc/}" ;; esac
  done
}

# medir NOMBRE COMANDO...: one run; appends "nombre ms hilos pss web_hilos web_pss" to $TMP/datos.
medir() {
  local nombre="$1"; shift
  local datos="$TMP/run-$nombre-$RANDOM"
  mkdir -p "$datos/datos" "$datos/local" "$datos/windows"
  local t0; t0=$(ahora_ms)
  LUMO_DIR_DATOS="$datos/datos" LUMO_DIR_LOCAL="$datos/local" LUMO_WINDOWS_SIMULADO="$datos/windows" \
    "$@" >"$datos/salida.txt" 2>&1 &
  local pid=$!
  local t=""
  for _ in $(seq 1 3000); do  # 60 s at most
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then t=$(($(ahora_ms) - t0)); break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  if [ -z "$t" ]; then
    echo "$nombre: la ventana no apareció (salida en $datos/salida.txt):" >&2
    tail -5 "$datos/salida.txt" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
  fi
  sleep "$ASENTAR"
  local h p wh=0 wp=0 w wn=""
  h=$(hilos "$pid"); p=$(pss_kb "$pid")
  for w in $(hijos_webkit "$pid"); do
    wh=$((wh + $(hilos "$w"))); wp=$((wp + $(pss_kb "$w")))
    wn+="$(cat "/proc/$w/comm" 2>/dev/null) "
  done
  if [ "${BENCH_NOMBRES:-}" = "1" ]; then
    echo "  hilos de $nombre:" $(cat /proc/"$pid"/task/*/comm | sort | uniq -c | awk '{printf "%s×%s ", $2, $1}')
  fi
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  printf '%-10s %6d ms  host: %3d hilos %7d kB PSS   web: %3d hilos %7d kB PSS  (%s)\n' \
    "$nombre" "$t" "$h" "$p" "$wh" "$wp" "${wn% }"
  echo "$nombre $t $h $p $wh $wp" >>"$TMP/datos"
}

echo "Programa: $PROGRAMA"
echo "Base: ventana GTK + WebKitGTK que sirve $(dirname "$WEB") como lumo://app/"
echo "$VECES corridas de cada una; muestra a los ${ASENTAR} s de aparecer la ventana."
for i in $(seq 1 "$VECES"); do
  medir simple "$SIMPLE" "$(dirname "$WEB")" index.html
  medir programa "$PROGRAMA"
done

# Medians per column and the ratios program/bare.
awk '
  function mediana(arr, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (arr[j] < arr[i]) { t = arr[i]; arr[i] = arr[j]; arr[j] = t }
    return (n % 2) ? arr[(n + 1) / 2] : (arr[n / 2] + arr[n / 2 + 1]) / 2
  }
  { n[$1]++; for (c = 2; c <= 6; c++) v[$1, c, n[$1]] = $c }
  END {
    split("ms hilos_host pss_host_kB hilos_web pss_web_kB", nombres, " ")
    printf "\n%-14s %12s %12s %8s\n", "mediana", "programa", "simple", "razón"
    for (c = 2; c <= 6; c++) {
      for (s in n) { k = 0; delete a; for (i = 1; i <= n[s]; i++) a[++k] = v[s, c, i]; m[s] = mediana(a, k) }
      printf "%-14s %12.0f %12.0f %8.2f\n", nombres[c - 1], m["programa"], m["simple"], (m["simple"] ? m["programa"] / m["simple"] : 0)
    }
  }' "$TMP/datos"
