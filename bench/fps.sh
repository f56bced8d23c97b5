#!/usr/bin/env bash
# The cost of a frame-rate measurement's numbers and of the meter's reading
# of PresentMon's output, on 600,000 frames: Google Benchmark of the C++ code
# (bench/fps_bench.cpp) beside numpy on the same frames, with the ratios.
# Goals: the statistics at least 20 times faster than the faster numpy form,
# the CSV read at 2 million lines per second or more. Then, when it is built,
# the overlay loop for 60 s with the backend's own CPU. Not a timed test.
#   bench/fps.sh [segundos de la superposición]     (default 60)
# Needs a finished `cmake --build --preset linux` and python3-numpy.
set -euo pipefail
RAIZ="$(cd "$(dirname "$0")/.." && pwd)"
SEGUNDOS="${1:-60}"
BIN="$RAIZ/build/linux/tests/fps/bench_fps"
[ -x "$BIN" ] || { echo "Falta $BIN: compilá antes con cmake --build --preset linux." >&2; exit 1; }
# Debian's Python, where python3-numpy installs (a python3 earlier on PATH may
# be another one); PYTHON overrides it.
PY="${PYTHON:-/usr/bin/python3}"
[ -x "$PY" ] || PY=python3
"$PY" -c 'import numpy' 2>/dev/null || { echo "Falta numpy para $PY (python3-numpy)." >&2; exit 1; }
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

"$BIN" --cuadros="$TMP/cuadros.bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$TMP/cpp.json" --benchmark_out_format=json
"$PY" "$RAIZ/bench/fps_numpy.py" "$TMP/cuadros.bin" 10 | tee "$TMP/numpy.txt"

"$PY" - "$TMP/cpp.json" "$TMP/numpy.txt" <<'PY'
import json, sys
cpp = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
numpy = dict(l.split() for l in open(sys.argv[2]))
def ms(b):
    f = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * f
est = ms(cpp["BM_estadisticas"])
lec = cpp["BM_lectura_csv"]
n = int(numpy["cuadros"])
print()
print("estadísticas C++: %.3f ms por pasada (%d cuadros)" % (est, n))
for nombre in ("numpy-orden", "numpy-seleccion"):
    v = float(numpy[nombre])
    print("  %s: %.3f ms  ->  C++ es %.1f veces más rápido" % (nombre, v, v / est))
lps = lec["items_per_second"]
print("lectura del CSV: %.2f millones de líneas por segundo (%.3f ms por %d líneas)" % (lps / 1e6, ms(lec), n + 1))
# The goal is measured against the faster numpy form: beating only the
# sorting one would flatter the C++ code.
rapido = min(("numpy-orden", "numpy-seleccion"), key=lambda nombre: float(numpy[nombre]))
print("metas: estadísticas >= 20x numpy (%s, el más rápido): %s; lectura >= 2 M líneas/s: %s" % (
    rapido, "sí" if float(numpy[rapido]) / est >= 20 else "no", "sí" if lps >= 2e6 else "no"))
PY

SUP="$RAIZ/build/linux/tests/superposicion/bench_superposicion"
if [ -x "$SUP" ]; then
  echo
  echo "Superposición durante $SEGUNDOS s:"
  "$SUP" "$SEGUNDOS"
else
  echo
  echo "No está $SUP: se omite la medición de la superposición (compilá el módulo superposicion)."
fi
