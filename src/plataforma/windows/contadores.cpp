// GetSystemTimes and PDH queries.
#include "plataforma/contadores.hpp"

#include <windows.h>
#include <pdh.h>
#include <pdhmsg.h>

#include <cstdio>

#include "plataforma/windows/utf16.hpp"

namespace lumo::plataforma {
namespace {

// Joins the two halves into one count of 100 ns units.
std::uint64_t de(const FILETIME& f) {
  return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

std::string codigo_texto(PDH_STATUS s) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(s));
  return buf;
}

}  // namespace

// The times are running totals, so a load figure needs the difference of two readings. Windows
// counts idle time inside kernel time: the total is nucleo + usuario, and the busy part is that
// minus inactivo.
std::optional<TiemposSistema> tiempos_sistema() {
  FILETIME inactivo{}, nucleo{}, usuario{};
  if (!GetSystemTimes(&inactivo, &nucleo, &usuario)) return std::nullopt;
  return TiemposSistema{de(inactivo), de(nucleo), de(usuario)};
}

// Closing the query also frees its counter, so contador needs no release of its own.
struct ConsultaContador::Datos {
  PDH_HQUERY consulta = nullptr;
  PDH_HCOUNTER contador = nullptr;
  ~Datos() {
    if (consulta) PdhCloseQuery(consulta);
  }
};

// The constructors and destructor are defined here because unique_ptr needs the complete Datos
// type to delete it.
ConsultaContador::ConsultaContador(std::unique_ptr<Datos> d) : datos_(std::move(d)) {}
ConsultaContador::ConsultaContador(ConsultaContador&&) noexcept = default;
ConsultaContador& ConsultaContador::operator=(ConsultaContador&&) noexcept = default;
ConsultaContador::~ConsultaContador() = default;

// Takes one sample. Rate counters are computed from two samples, so they need a second call before
// items() has a value for them.
bool ConsultaContador::recolectar() { return datos_ && PdhCollectQueryData(datos_->consulta) == ERROR_SUCCESS; }

std::optional<std::vector<ItemContador>> ConsultaContador::items() {
  if (!datos_) return std::nullopt;
  DWORD tamano = 0, cuantos = 0;
  PDH_STATUS s = PdhGetFormattedCounterArrayW(datos_->contador, PDH_FMT_DOUBLE, &tamano, &cuantos, nullptr);
  // With no buffer, PDH_MORE_DATA is the expected answer and brings the size; anything else means
  // there is nothing to read.
  if (s != static_cast<PDH_STATUS>(PDH_MORE_DATA) || tamano == 0) return std::nullopt;
  // Rounded down to whole 8-byte words, plus one: the items hold doubles.
  std::vector<std::uint64_t> buf(tamano / 8 + 1, 0);
  // The capacity offered is the rounded one: a size of 100 gives 100 / 8 + 1 = 13 words, so 104
  // bytes.
  DWORD bytes = static_cast<DWORD>(buf.size() * 8);
  auto* items = reinterpret_cast<PDH_FMT_COUNTERVALUE_ITEM_W*>(buf.data());
  s = PdhGetFormattedCounterArrayW(datos_->contador, PDH_FMT_DOUBLE, &bytes, &cuantos, items);
  if (s != ERROR_SUCCESS) return std::nullopt;
  std::vector<ItemContador> r;
  r.reserve(cuantos);
  for (DWORD i = 0; i < cuantos; ++i) {
    ItemContador item;
    // szName points into buf, so the name is copied out as UTF-8 before the buffer goes.
    if (items[i].szName) item.instancia = win::a_utf8(items[i].szName);
    item.valor = items[i].FmtValue.doubleValue;
    // Items are passed on whatever their status; the caller must check estado before using valor.
    item.estado = static_cast<std::uint32_t>(items[i].FmtValue.CStatus);
    r.push_back(std::move(item));
  }
  return r;
}

Resultado<ConsultaContador> contador_abrir(std::string_view ruta) {
  auto d = std::make_unique<ConsultaContador::Datos>();
  PDH_STATUS s = PdhOpenQueryW(nullptr, 0, &d->consulta);
  if (s != ERROR_SUCCESS) {
    d->consulta = nullptr;
    return fallo("No se pudo abrir la consulta de contadores (código " + codigo_texto(s) + ").");
  }
  const std::wstring w = win::a_utf16(ruta);
  // The English variant takes the same path on a Windows of any display language.
  s = PdhAddEnglishCounterW(d->consulta, w.c_str(), 0, &d->contador);
  if (s != ERROR_SUCCESS) return fallo("No se pudo agregar el contador (código " + codigo_texto(s) + ").");
  return ConsultaContador(std::move(d));
}

}  // namespace lumo::plataforma
