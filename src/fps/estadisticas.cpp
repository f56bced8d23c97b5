#include "fps/estadisticas.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <cmath>
#include <numeric>

namespace lumo {
namespace {

// The total order of floating-point values as an order of unsigned keys:
// negative values (sign bit set) reversed, positive ones above them.
std::uint64_t clave(double x) {
  const auto b = std::bit_cast<std::uint64_t>(x);
  return (b >> 63) ? ~b : (b | 0x8000000000000000ull);
}
double de_clave(std::uint64_t k) {
  return std::bit_cast<double>((k >> 63) ? (k & 0x7FFFFFFFFFFFFFFFull) : ~k);
}

bool menor_total(double a, double b) { return clave(a) < clave(b); }

// Ranks of the increasing total order found without sorting: a histogram
// of the keys' top 16 bits tells the bucket of each rank, and only the
// values of those buckets are then ordered. Frame times crowd into a few
// buckets, so that last step works on a few percent of them.
constexpr unsigned BITS = 16;
constexpr std::size_t CUBOS_CLAVE = std::size_t{1} << BITS;

// The histogram, and on the way the sum of all frames in order (when asked).
std::vector<std::uint32_t> histograma(std::span<const double> t, double* suma = nullptr) {
  // Two interleaved counters per bucket: consecutive frames usually fall in
  // the same bucket, and one counter would make every increment wait for
  // the one before.
  std::vector<std::uint32_t> a(CUBOS_CLAVE, 0), b(CUBOS_CLAVE, 0);
  double s = 0;
  std::size_t i = 0;
  for (; i + 1 < t.size(); i += 2) {
    ++a[clave(t[i]) >> (64 - BITS)];
    ++b[clave(t[i + 1]) >> (64 - BITS)];
    s += t[i];
    s += t[i + 1];
  }
  if (i < t.size()) {
    ++a[clave(t[i]) >> (64 - BITS)];
    s += t[i];
  }
  for (std::size_t c = 0; c < CUBOS_CLAVE; ++c) a[c] += b[c];
  if (suma) *suma = s;
  return a;
}

// The bucket of rank r and how many values lie in the buckets below it.
std::pair<std::size_t, std::size_t> cubo_de(const std::vector<std::uint32_t>& h, std::size_t r) {
  std::size_t antes = 0, cubo = 0;
  while (antes + h[cubo] <= r) antes += h[cubo++];
  return {cubo, antes};
}

double rango(std::span<const double> t, std::size_t r) {
  const auto h = histograma(t);
  const auto [cubo, antes] = cubo_de(h, r);
  std::vector<std::uint64_t> c;
  c.reserve(h[cubo]);
  for (double x : t) {
    const auto k = clave(x);
    if ((k >> (64 - BITS)) == cubo) c.push_back(k);
  }
  auto n = c.begin() + static_cast<std::ptrdiff_t>(r - antes);
  std::nth_element(c.begin(), n, c.end());
  return de_clave(*n);
}

// The sum of the k largest values (1 <= k <= n) for two k at once.
struct DosSumas {
  double mayor_k1, mayor_k2;
};
DosSumas suma_de_los_mayores(std::span<const double> t, std::size_t k1, std::size_t k2) {
  const std::size_t n = t.size();
  const auto h = histograma(t);
  const auto [cubo1, antes1] = cubo_de(h, n - k1);
  const auto [cubo2, antes2] = cubo_de(h, n - k2);
  // One walk: the values of the two buckets, and the sums of the values
  // above each bucket.
  std::vector<std::uint64_t> c1, c2;
  c1.reserve(h[cubo1]);
  c2.reserve(h[cubo2]);
  double arriba1 = 0, arriba2 = 0;
  for (double x : t) {
    const auto k = clave(x);
    const auto cubo = k >> (64 - BITS);
    if (cubo < cubo1) continue;
    if (cubo == cubo1) c1.push_back(k);
    else arriba1 += x;
    if (cubo == cubo2) c2.push_back(k);
    else if (cubo > cubo2) arriba2 += x;
  }
  // Inside a bucket: the largest ones that make up k.
  const auto completar = [](std::vector<std::uint64_t>& c, std::size_t faltan) {
    if (faltan == 0) return 0.0;
    auto desde = c.end() - static_cast<std::ptrdiff_t>(faltan);
    std::nth_element(c.begin(), desde, c.end());
    double s = 0;
    for (auto it = desde; it != c.end(); ++it) s += de_clave(*it);
    return s;
  };
  const std::size_t sobre1 = n - antes1 - h[cubo1], sobre2 = n - antes2 - h[cubo2];
  return {arriba1 + completar(c1, k1 - sobre1), arriba2 + completar(c2, k2 - sobre2)};
}

double suma_en_orden(std::span<const double> t) {
  double s = 0;
  for (double x : t) s += x;
  return s;
}

}  // namespace

std::optional<Estadisticas> fps_estadisticas(std::span<const double> t) {
  const std::size_t n = t.size();
  if (n == 0) return std::nullopt;
  const double s = suma_en_orden(t);
  const auto k_de = [n](double parte) {
    const auto k = static_cast<std::size_t>(std::ceil(parte * static_cast<double>(n)));
    return std::min(std::max<std::size_t>(k, 1), n);
  };
  const std::size_t k1 = k_de(0.01), k01 = k_de(0.001);
  // A low is 1000 / the mean of the k slowest frames.
  const auto [lentos1, lentos01] = suma_de_los_mayores(t, k1, k01);
  const double media1 = lentos1 / static_cast<double>(k1), media01 = lentos01 / static_cast<double>(k01);
  return Estadisticas{static_cast<double>(n) * 1000.0 / s, 1000.0 / media1, 1000.0 / media01};
}

Tirones fps_tirones(std::span<const double> t) {
  Tirones r;
  const std::size_t n = t.size();
  if (n == 0) return r;
  // The median is the value at index n / 2 of the increasing order.
  const double m = rango(t, n / 2);
  r.mediana = m;
  const double umbral = std::max(m + 8.0, 2.5 * m);
  double acumulado = 0, acumulado_previo = 0;
  for (std::size_t i = 0; i < n; ++i) {
    acumulado += t[i];
    if (!(t[i] > umbral)) continue;
    if (!r.posiciones.empty() && acumulado - acumulado_previo < 300.0) {
      // Within 300 ms of the previous stutter: one entry, the worst of the run.
      if (t[i] > t[r.posiciones.back()]) r.posiciones.back() = i;
    } else {
      r.posiciones.push_back(i);
    }
    acumulado_previo = acumulado;
  }
  return r;
}

std::vector<float> fps_grafico(std::span<const double> t) {
  constexpr std::size_t CUBOS = 300;
  const double s = suma_en_orden(t);
  if (t.empty() || !(s > 0)) return {};
  std::vector<float> cubos(CUBOS, 0.0f);
  // The bucket of a frame is floor(elapsed before it / s × 300); frames come
  // in order, so the maximum of the current bucket is kept in hand and
  // stored when the bucket changes.
  std::size_t actual = 0;
  float maximo = 0.0f;
  double transcurrido = 0;
  // While the elapsed time only grows (no negative or NaN frame so far) and
  // stays clearly below the next bucket's start, the bucket cannot change:
  // the exact division is done only near a boundary.
  double limite = -1;  // the first frame computes its bucket
  bool creciente = true;
  const auto bucket = [&](double e) {
    const double pos = std::floor(e / s * static_cast<double>(CUBOS));
    if (!(pos > 0)) return std::size_t{0};
    return pos >= static_cast<double>(CUBOS - 1) ? CUBOS - 1 : static_cast<std::size_t>(pos);
  };
  for (double x : t) {
    if (!creciente || !(transcurrido < limite)) {
      const std::size_t i = bucket(transcurrido);
      if (i != actual) {
        cubos[actual] = maximo;
        actual = i;
        maximo = cubos[i];
      }
      limite = i + 1 < CUBOS ? static_cast<double>(i + 1) * s / static_cast<double>(CUBOS) * (1 - 1e-9)
                             : std::numeric_limits<double>::infinity();
    }
    const float v = static_cast<float>(x);
    if (v > maximo) maximo = v;  // a NaN leaves the bucket as it was
    if (!(x >= 0)) creciente = false;
    transcurrido += x;
  }
  cubos[actual] = maximo;
  for (std::size_t i = 1; i < CUBOS; ++i)
    if (cubos[i] == 0.0f) cubos[i] = cubos[i - 1];
  for (float& v : cubos) v = std::round(v * 10.0f) / 10.0f;
  return cubos;
}

namespace {

// The walk of fps_resumen keeps, every BLOQUE frames, the running sum at the
// block's end and the block's slowest frame; the graph and the stutters then
// look only at the blocks they need instead of walking every frame again
// (that second walk, one long chain of additions, cost more than the rest).
constexpr std::size_t BLOQUE = 64;
constexpr std::size_t CUBOS_GRAFICO = 300;

// The graph bucket of a frame that began at elapsed time e: floor(e / s ×
// 300) limited to 0..299, the same expression as fps_grafico.
std::size_t cubo_grafico(double e, double s) {
  const double pos = std::floor(e / s * static_cast<double>(CUBOS_GRAFICO));
  if (!(pos > 0)) return 0;
  return pos >= static_cast<double>(CUBOS_GRAFICO - 1) ? CUBOS_GRAFICO - 1 : static_cast<std::size_t>(pos);
}

// A bucket keeps the largest frame time as a 32-bit float; a NaN or a frame
// not above the bucket's value leaves it as it was.
void subir(float& cubo, double x) {
  const float v = static_cast<float>(x);
  if (v > cubo) cubo = v;
}

// The value of rank r (0-based, increasing) among the keys of bucket `cubo`
// in a gathered list: a second histogram over the next 11 bits finds the
// small group that holds it, and only that group is ordered. Any exact
// selection gives the same value.
std::uint64_t rango_en_cubo(std::span<const std::uint64_t> claves, std::uint64_t cubo, std::size_t r) {
  constexpr unsigned BITS2 = 11;
  constexpr unsigned CORRIMIENTO = 64 - BITS - BITS2;
  constexpr std::uint64_t MASCARA = (std::uint64_t{1} << BITS2) - 1;
  std::vector<std::uint32_t> h(MASCARA + 1, 0);
  // Keys of other buckets count as 0 (no branch: which bucket is random).
  for (std::uint64_t k : claves) h[(k >> CORRIMIENTO) & MASCARA] += (k >> (64 - BITS)) == cubo;
  std::size_t antes = 0, sub = 0;
  while (antes + h[sub] <= r) antes += h[sub++];
  const std::uint64_t buscado = (cubo << BITS2) | sub;  // the key's top BITS + BITS2 bits
  std::vector<std::uint64_t> g;
  g.reserve(h[sub]);
  for (std::uint64_t k : claves)
    if ((k >> CORRIMIENTO) == buscado) g.push_back(k);
  auto it = g.begin() + static_cast<std::ptrdiff_t>(r - antes);
  std::nth_element(g.begin(), it, g.end());
  return *it;
}

// The keys that the selections need, gathered during a walk: those of the
// buckets from `mediana_desde` to `mediana_hasta` (where the median's bucket
// should be) and those of every bucket from `lentos_desde` up (where the
// buckets of the lows should be, and all frames above them, whose sum the
// lows need in arrival order).
struct Rangos {
  std::uint64_t mediana_desde, mediana_hasta, lentos_desde;
  std::size_t esperadas;  // about how many frames fall in them
  bool cubren(std::uint64_t cm, std::uint64_t c1) const {
    return mediana_desde <= cm && cm <= mediana_hasta && lentos_desde <= c1;
  }
};

// Without branches: the bucket of a frame is close to random, a branch on it
// would be mispredicted often. The key is written at the end of the list
// always and the end moves on only for the frames wanted.
struct Reunion {
  explicit Reunion(Rangos rangos) : r(rangos) {}
  Rangos r;
  // Not zeroed: only the places written are touched, so a fresh block of
  // memory costs the pages it fills and no more.
  std::unique_ptr<std::uint64_t[]> claves;
  std::size_t capacidad = 0, cuantas = 0;
  void tomar(std::uint64_t k) {
    const auto cubo = k >> (64 - BITS);
    claves[cuantas] = k;
    cuantas += (cubo - r.mediana_desde <= r.mediana_hasta - r.mediana_desde) | (cubo >= r.lentos_desde);
  }
  // Room for the next m writes.
  void lugar(std::size_t m) {
    if (capacidad >= cuantas + m) return;
    capacidad = std::max(capacidad * 2, cuantas + m);
    auto nuevas = std::make_unique_for_overwrite<std::uint64_t[]>(capacidad);
    std::copy_n(claves.get(), cuantas, nuevas.get());
    claves = std::move(nuevas);
  }
  std::span<std::uint64_t> lista() { return {claves.get(), cuantas}; }
};

// Where the buckets of the median and of the 1 % low will fall, guessed from
// every 64th frame: the sample's ranks, widened by five standard deviations
// of a sample quantile (and a few more), so the guess nearly always holds;
// when it does not, fps_resumen walks the frames again with the true
// buckets. Small measurements gather everything.
Rangos adivinar(std::span<const double> t, std::size_t k1) {
  constexpr std::size_t PASO = 64;
  const std::size_t m = t.size() / PASO;
  if (m < 256) return {0, CUBOS_CLAVE - 1, 0, t.size()};
  std::vector<std::uint64_t> muestra(m);
  for (std::size_t i = 0; i < m; ++i) muestra[i] = clave(t[i * PASO]);
  const auto holgura = [m](double p) {
    return static_cast<std::size_t>(5.0 * std::sqrt(static_cast<double>(m) * p * (1 - p))) + 4;
  };
  const double p1 = static_cast<double>(k1) / static_cast<double>(t.size());
  const std::size_t arriba1 = static_cast<std::size_t>(std::ceil(p1 * static_cast<double>(m))) + holgura(p1);
  const std::size_t r_lentos = arriba1 < m ? m - arriba1 : 0;
  const std::size_t r_hasta = std::min(m - 1, m / 2 + holgura(0.5));
  const std::size_t r_desde = m / 2 > holgura(0.5) ? m / 2 - holgura(0.5) : 0;
  // Three selections, each inside the part below the one before.
  auto fin = muestra.end();
  const auto elegir = [&](std::size_t r) {
    auto it = muestra.begin() + static_cast<std::ptrdiff_t>(r);
    std::nth_element(muestra.begin(), it, fin);
    fin = it + 1;
    return *it >> (64 - BITS);
  };
  const auto lentos = elegir(r_lentos), hasta = elegir(std::min(r_hasta, r_lentos)),
             desde = elegir(std::min(r_desde, r_hasta));
  // The list is sized from the sample, with a quarter more: growing it would
  // copy it and touch fresh memory, and every fresh page costs a fault.
  std::size_t dentro = 0;
  for (std::uint64_t k : muestra) {
    const auto cubo = k >> (64 - BITS);
    dentro += (cubo - desde <= hasta - desde) | (cubo >= lentos);
  }
  return {desde, hasta, lentos, std::min(t.size(), dentro * PASO + dentro * PASO / 4 + 4096)};
}

// The first walk of fps_resumen: the sum of all frames in order, the key
// histogram, the keys of the guessed buckets, and per block the running sum
// at its end and its slowest frame (the larger of 0 and its frames, NaN
// skipped). Whether every frame is >= 0 tells whether the elapsed time only
// grows, which the graph relies on. The sum is one chain of additions in
// order that no reordering may shorten (it must keep its bits); the other
// work of the walk runs beside it.
// The walks are functions of their own so that their accumulators live in
// registers: in the long function they were kept on the stack (all vector
// registers are lost across the calls that follow), which put a store and a
// load into the chain of additions of every frame.
struct PrimerRecorrido {
  std::vector<std::uint32_t> h;
  std::vector<double> fin, mayor;
  Reunion reunion;
  double s;
  bool creciente;
};
[[gnu::noinline]] PrimerRecorrido primer_recorrido(std::span<const double> t, Rangos rangos) {
  const std::size_t n = t.size();
  const std::size_t bloques = (n + BLOQUE - 1) / BLOQUE;
  std::vector<double> fin(bloques), mayor(bloques);
  // Two interleaved counters per bucket, as in histograma().
  std::vector<std::uint32_t> h(CUBOS_CLAVE, 0), h2(CUBOS_CLAVE, 0);
  Reunion reunion{rangos};
  reunion.lugar(rangos.esperadas + BLOQUE);
  double s = 0;
  bool creciente = true;
  for (std::size_t b = 0, i = 0; b < bloques; ++b) {
    const std::size_t hasta = std::min(i + BLOQUE, n);
    reunion.lugar(BLOQUE);
    // Two maxima, for even and odd frames, so that neither waits on the other.
    double m0 = 0, m1 = 0;
    bool malo = false;
    for (; i + 1 < hasta; i += 2) {
      const double x0 = t[i], x1 = t[i + 1];
      const auto k0 = clave(x0), k1 = clave(x1);
      ++h[k0 >> (64 - BITS)];
      ++h2[k1 >> (64 - BITS)];
      reunion.tomar(k0);
      reunion.tomar(k1);
      s += x0;
      s += x1;
      m0 = x0 > m0 ? x0 : m0;
      m1 = x1 > m1 ? x1 : m1;
      malo |= !(x0 >= 0) | !(x1 >= 0);
    }
    if (i < hasta) {
      const double x = t[i++];
      const auto k = clave(x);
      ++h[k >> (64 - BITS)];
      reunion.tomar(k);
      s += x;
      m0 = x > m0 ? x : m0;
      malo |= !(x >= 0);
    }
    fin[b] = s;
    mayor[b] = m1 > m0 ? m1 : m0;
    creciente &= !malo;
  }
  for (std::size_t c = 0; c < CUBOS_CLAVE; ++c) h[c] += h2[c];
  return {std::move(h), std::move(fin), std::move(mayor), std::move(reunion), s, creciente};
}

// When the guess missed: a walk that gathers the true buckets.
[[gnu::noinline]] Reunion reunir(std::span<const double> t, Rangos rangos) {
  Reunion reunion{rangos};
  reunion.lugar(t.size() + 1);
  for (double x : t) reunion.tomar(clave(x));
  return reunion;
}

// From the gathered keys, in arrival order: the sums of the frames above the
// buckets of the lows, and the keys of the 0.1 % bucket. The sums branch,
// since fewer than 1 % of the frames lie above the 1 % bucket: a branch that
// is nearly always right costs less than adding zeros, which would chain
// every key to the one before. The keys are gathered without branches (one
// spare place takes the writes of keys from other buckets).
struct Arriba {
  double arriba1 = 0, arriba01 = 0;
  std::vector<std::uint64_t> low01;
};
Arriba sumar_arriba(std::span<const std::uint64_t> claves, std::uint64_t c1, std::uint64_t c01, std::size_t en_c01) {
  Arriba a;
  a.low01.resize(en_c01 + 1);
  std::size_t n01 = 0;
  double arriba1 = 0, arriba01 = 0;
  for (const std::uint64_t k : claves) {
    const auto cubo = k >> (64 - BITS);
    a.low01[n01] = k;
    n01 += cubo == c01;
    if (cubo > c1) {
      arriba1 += de_clave(k);
      if (cubo > c01) arriba01 += de_clave(k);  // c01 >= c1: the 0.1 % are among the 1 %
    }
  }
  a.low01.pop_back();
  a.arriba1 = arriba1;
  a.arriba01 = arriba01;
  return a;
}

// The keys of one bucket moved, in their order, to the front of the list
// (the list is not needed afterwards): no copy of a bucket that may hold a
// tenth of the frames.
std::span<std::uint64_t> quedarse_con(std::span<std::uint64_t> claves, std::uint64_t cubo) {
  std::size_t w = 0;
  for (const std::uint64_t k : claves) {
    claves[w] = k;
    w += (k >> (64 - BITS)) == cubo;
  }
  return claves.first(w);
}

// Stutters: only blocks whose slowest frame is above the threshold can hold
// one (the block maximum is at least 0, so a negative threshold visits every
// block); inside them the cumulative time after each frame is rebuilt from
// the running sum at the block's start with the same additions in the same
// order as the first walk, so it has the same bits.
[[gnu::noinline]] std::vector<std::size_t> tirones_por_bloques(std::span<const double> t, std::span<const double> fin,
                                                               std::span<const double> mayor, double umbral) {
  std::vector<std::size_t> posiciones;
  double previo = 0;
  for (std::size_t b = 0; b < fin.size(); ++b) {
    if (!(mayor[b] > umbral)) continue;
    double acumulado = b == 0 ? 0.0 : fin[b - 1];
    for (std::size_t i = b * BLOQUE, hasta = std::min(i + BLOQUE, t.size()); i < hasta; ++i) {
      acumulado += t[i];
      if (!(t[i] > umbral)) continue;
      if (!posiciones.empty() && acumulado - previo < 300.0) {
        // Within 300 ms of the previous stutter: one entry, the worst of the run.
        if (t[i] > t[posiciones.back()]) posiciones.back() = i;
      } else {
        posiciones.push_back(i);
      }
      previo = acumulado;
    }
  }
  return posiciones;
}

// The graph (s > 0): each bucket keeps the slowest frame that began in it.
[[gnu::noinline]] std::vector<float> grafico_por_bloques(std::span<const double> t, std::span<const double> fin,
                                                         std::span<const double> mayor, double s, bool creciente) {
  std::vector<float> cubos(CUBOS_GRAFICO, 0.0f);
  if (creciente) {
    // The elapsed time only grows, so the bucket of a frame never falls:
    // when the frame after a block begins in the bucket of the block's
    // first frame, the whole block lies in it and its maximum is enough.
    // Only the few blocks that cross a boundary go frame by frame.
    std::size_t primero = 0;  // the bucket of the block's first frame
    for (std::size_t b = 0; b < fin.size(); ++b) {
      const std::size_t siguiente = cubo_grafico(fin[b], s);
      if (siguiente == primero) {
        subir(cubos[primero], mayor[b]);
        continue;
      }
      double e = b == 0 ? 0.0 : fin[b - 1];
      for (std::size_t i = b * BLOQUE, hasta = std::min(i + BLOQUE, t.size()); i < hasta; ++i) {
        subir(cubos[cubo_grafico(e, s)], t[i]);
        e += t[i];
      }
      primero = siguiente;
    }
  } else {
    // A negative or NaN frame: the elapsed time may go back, every frame
    // computes its bucket.
    double e = 0;
    for (double x : t) {
      subir(cubos[cubo_grafico(e, s)], x);
      e += x;
    }
  }
  for (std::size_t i = 1; i < CUBOS_GRAFICO; ++i)
    if (cubos[i] == 0.0f) cubos[i] = cubos[i - 1];
  for (float& v : cubos) v = std::round(v * 10.0f) / 10.0f;
  return cubos;
}

}  // namespace

std::optional<Resumen> fps_resumen(std::span<const double> t) {
  const std::size_t n = t.size();
  if (n == 0) return std::nullopt;
  const auto k_de = [n](double parte) {
    const auto k = static_cast<std::size_t>(std::ceil(parte * static_cast<double>(n)));
    return std::min(std::max<std::size_t>(k, 1), n);
  };
  const std::size_t k1 = k_de(0.01), k01 = k_de(0.001);

  auto [h, fin, mayor, reunion, s, creciente] = primer_recorrido(t, adivinar(t, k1));
  const auto [cm, antes_m] = cubo_de(h, n / 2);
  const auto [c1, antes1] = cubo_de(h, n - k1);
  const auto [c01, antes01] = cubo_de(h, n - k01);
  if (!reunion.r.cubren(cm, c1)) reunion = reunir(t, {cm, cm, c1, n});
  auto [arriba1, arriba01, v01] = sumar_arriba(reunion.lista(), c1, c01, h[c01]);
  // The median is the value at index n / 2 of the increasing order.
  const double m = de_clave(rango_en_cubo(reunion.lista(), cm, n / 2 - antes_m));
  // Inside a bucket of the lows: the largest ones that make up k, selected
  // and summed as fps_estadisticas does (the same keys in the same order),
  // so that both give the same bits.
  const auto completar = [](std::span<std::uint64_t> c, std::size_t faltan) {
    if (faltan == 0) return 0.0;
    auto desde = c.end() - static_cast<std::ptrdiff_t>(faltan);
    std::nth_element(c.begin(), desde, c.end());
    double suma = 0;
    for (auto it = desde; it != c.end(); ++it) suma += de_clave(*it);
    return suma;
  };
  const double lentos01 = arriba01 + completar(v01, k01 - (n - antes01 - h[c01]));
  const double lentos1 = arriba1 + completar(quedarse_con(reunion.lista(), c1), k1 - (n - antes1 - h[c1]));
  Resumen r;
  r.estadisticas = {static_cast<double>(n) * 1000.0 / s, 1000.0 / (lentos1 / static_cast<double>(k1)),
                    1000.0 / (lentos01 / static_cast<double>(k01))};
  r.tirones.mediana = m;

  r.tirones.posiciones = tirones_por_bloques(t, fin, mayor, std::max(m + 8.0, 2.5 * m));
  if (s > 0) r.grafico = grafico_por_bloques(t, fin, mayor, s, creciente);
  return r;
}

bool fps_estable(std::span<const double> anillo) {
  if (anillo.size() < 10) return false;
  std::vector<double> c(anillo.begin(), anillo.end());
  std::sort(c.begin(), c.end(), menor_total);
  const double m = c[c.size() / 2];
  if (!(m >= 15.0)) return false;
  return std::all_of(c.begin(), c.end(), [m](double v) { return std::fabs(v - m) <= 0.2 * m; });
}

std::optional<std::string> fps_culpable_elegir(std::span<const MuestraProcesos> muestras, Instante instante) {
  auto it = std::find_if(muestras.begin(), muestras.end(),
                         [&](const MuestraProcesos& m) { return m.instante >= instante; });
  if (it == muestras.end() || it->procesos.empty()) return std::nullopt;
  const CargaProceso* elegido = nullptr;
  for (const auto& p : it->procesos) {
    if (!(p.cpu >= 3.0f || p.io >= 10.0f)) continue;
    // Of equal scores the later one in the list.
    if (!elegido || !(p.puntaje() < elegido->puntaje())) elegido = &p;
  }
  if (!elegido) return std::nullopt;
  return elegido->nombre;
}

std::vector<Tiron> fps_tirones_armar(std::span<const std::size_t> posiciones, std::span<const double> acumulados,
                                     std::span<const double> t, std::span<const Instante> instantes,
                                     std::span<const MuestraProcesos> muestras) {
  std::vector<Tiron> salida;
  salida.reserve(posiciones.size());
  for (std::size_t i : posiciones) {
    if (i >= t.size() || i >= acumulados.size() || i >= instantes.size()) continue;
    salida.push_back({static_cast<float>(acumulados[i] / 1000.0), static_cast<float>(t[i]),
                      fps_culpable_elegir(muestras, instantes[i])});
  }
  return salida;
}

std::optional<CargaProceso> fps_muestra_calcular(std::optional<ValoresProceso> previo, const ClaveProceso& clave,
                                                 ValoresProceso actual, double intervalo_s, unsigned procesadores) {
  if (!previo) return std::nullopt;
  const std::uint64_t d_cpu = actual.cpu > previo->cpu ? actual.cpu - previo->cpu : 0;
  const std::uint64_t d_bytes = actual.bytes > previo->bytes ? actual.bytes - previo->bytes : 0;
  const double p = procesadores > 0 ? procesadores : 1;
  const double cpu = static_cast<double>(d_cpu) / 10'000'000.0 / intervalo_s / p * 100.0;
  const double io = static_cast<double>(d_bytes) / 1'048'576.0 / intervalo_s;
  const float cpu32 = static_cast<float>(cpu), io32 = static_cast<float>(io);
  if (!(cpu32 >= 0.5f || io32 >= 1.0f)) return std::nullopt;
  return CargaProceso{clave.nombre, cpu32, io32};
}

}  // namespace lumo
