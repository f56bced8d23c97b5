"""The same frame statistics as src/fps/estadisticas.cpp, written with numpy,
timed on the frames that bench_fps wrote (float64, little-endian).
  python3 bench/fps_numpy.py <cuadros.bin> [repeticiones]
Prints one line per implementation: "<nombre> <ms por pasada>".
"numpy-orden" sorts the whole copy as the definitions read; "numpy-seleccion"
uses np.partition for the lows and the median, as the C++ code selects."""
import math
import sys
import time

import numpy as np


def estadisticas_orden(t):
    n = t.size
    s = t.sum()
    orden = np.sort(t)[::-1]
    k1 = max(1, math.ceil(0.01 * n))
    k01 = max(1, math.ceil(0.001 * n))
    return n * 1000.0 / s, 1000.0 / orden[:k1].mean(), 1000.0 / orden[:k01].mean()


def estadisticas_seleccion(t):
    n = t.size
    s = t.sum()
    k1 = max(1, math.ceil(0.01 * n))
    k01 = max(1, math.ceil(0.001 * n))
    lentos = np.partition(t, n - k1)[n - k1:]
    peores = np.partition(lentos, k1 - k01)[k1 - k01:]
    return n * 1000.0 / s, 1000.0 / lentos.mean(), 1000.0 / peores.mean()


def tirones(t, mediana):
    umbral = max(mediana + 8.0, 2.5 * mediana)
    c = np.cumsum(t)
    posiciones = []
    previo = 0.0
    for i in np.nonzero(t > umbral)[0]:
        if posiciones and c[i] - previo < 300.0:
            if t[i] > t[posiciones[-1]]:
                posiciones[-1] = i
        else:
            posiciones.append(i)
        previo = c[i]
    return mediana, posiciones


def grafico(t):
    s = t.sum()
    e = np.concatenate(([0.0], np.cumsum(t)[:-1]))
    i = np.clip(np.floor(e / s * 300), 0, 299).astype(np.int64)
    b = np.zeros(300, dtype=np.float32)
    np.maximum.at(b, i, t.astype(np.float32))
    for k in range(1, 300):
        if b[k] == 0:
            b[k] = b[k - 1]
    return np.round(b * np.float32(10)) / np.float32(10)


def pasada_orden(t):
    estadisticas_orden(t)
    tirones(t, np.sort(t)[t.size // 2])
    grafico(t)


def pasada_seleccion(t):
    estadisticas_seleccion(t)
    tirones(t, np.partition(t, t.size // 2)[t.size // 2])
    grafico(t)


def medir(f, t, veces):
    mejor = float("inf")
    for _ in range(veces):
        a = time.perf_counter()
        f(t)
        mejor = min(mejor, time.perf_counter() - a)
    return mejor * 1000.0


def main():
    t = np.fromfile(sys.argv[1], dtype="<f8")
    veces = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    print("cuadros %d" % t.size)
    print("numpy-orden %.3f" % medir(pasada_orden, t, veces))
    print("numpy-seleccion %.3f" % medir(pasada_seleccion, t, veces))


if __name__ == "__main__":
    main()
