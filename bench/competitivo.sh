#!/usr/bin/env bash
# The cost of a competitive session beside the game: a simulated session of
# 60 s (bench/competitivo_sesion.cpp) prints the backend's own CPU time as a
# share of one core; then callgrind counts the instructions of one sampler
# pass. Not a timed test: a figure to compare against the goal (0.1 % of one
# core) and between versions.
#   bench/competitivo.sh [segundos]     (default 60)
# Needs a finished `cmake --build --preset linux` and valgrind for the second part.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
SEGUNDOS="${1:-60}"
BIN="$RAIZ/build/linux/tests/competitivo/bench_competitivo"
[ -x "$BIN" ] || { echo "Falta $BIN: compilá antes con cmake --build --preset linux." >&2; exit 1; }
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
cp /bin/sleep "$TMP/juegoprueba"
export LUMO_DIR_DATOS="$TMP/datos" LUMO_DIR_LOCAL="$TMP/local" LUMO_WINDOWS_SIMULADO="$TMP/windows.json"
export LUMO_POWERSHELL="$RAIZ/build/linux/lumo-simulador" BENCH_JUEGO="$TMP/juegoprueba"
echo '{"admin": true, "segundo_ms": 1000}' > "$LUMO_WINDOWS_SIMULADO"
"$BIN" "$SEGUNDOS"
if command -v valgrind >/dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$TMP/cg" --toggle-collect=bench_pasada "$BIN" --pasada >/dev/null 2>&1
  total=$(callgrind_annotate "$TMP/cg" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
  echo "una pasada del muestreo: ${total:-?} instrucciones"
else
  echo "Sin valgrind: se omite el conteo de instrucciones." >&2
fi
