// The battery through SetupAPI's battery device interfaces and the battery
// class driver's I/O controls.
#include "plataforma/bateria.hpp"

#include <windows.h>
#include <setupapi.h>

#include <vector>

namespace lumo::plataforma {
namespace {

// {72631E54-78A4-11D0-BCF7-00AA00B7B32A}: the battery device interface class.
constexpr GUID CLASE_BATERIA = {0x72631e54, 0x78a4, 0x11d0, {0xbc, 0xf7, 0x00, 0xaa, 0x00, 0xb7, 0xb3, 0x2a}};
constexpr DWORD IOCTL_CONSULTAR_ETIQUETA = 0x294040;      // IOCTL_BATTERY_QUERY_TAG
constexpr DWORD IOCTL_CONSULTAR_INFORMACION = 0x294044;  // IOCTL_BATTERY_QUERY_INFORMATION
constexpr std::uint32_t NIVEL_INFORMACION = 0, NIVEL_NOMBRE = 4, NIVEL_FABRICANTE = 6;
constexpr std::uint32_t CAPACIDAD_RELATIVA = 0x40000000;

// The query input: tag, level, at-rate 0 (12 bytes).
struct Consulta {
  std::uint32_t etiqueta;
  std::uint32_t nivel;
  std::uint32_t tasa;
};
// The driver reads this struct as raw bytes, so padding would shift its fields.
static_assert(sizeof(Consulta) == 12);

// Asks the driver for one of the battery's strings. The tag must come from a tag query on the same
// handle; a refused query gives an empty string. Only the n bytes that the driver wrote are
// decoded.
std::string texto(HANDLE h, std::uint32_t etiqueta, std::uint32_t nivel) {
  Consulta c{etiqueta, nivel, 0};
  std::uint8_t b[256] = {};
  DWORD n = 0;
  if (!DeviceIoControl(h, IOCTL_CONSULTAR_INFORMACION, &c, sizeof(c), b, sizeof(b), &n, nullptr)) return {};
  return bateria_texto_de(std::span<const std::uint8_t>(b, std::min<DWORD>(n, sizeof(b))));
}

// One battery's data, or nothing when it does not answer usefully.
std::optional<DatosBateria> consultar(const std::wstring& ruta) {
  HANDLE h = CreateFileW(ruta.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<DatosBateria> r;
  // espera is the wait in milliseconds that the tag query takes: 0 makes it answer at once when
  // the bay holds no battery. The tag it returns identifies the battery in all later queries, and
  // 0 means there is none.
  std::uint32_t espera = 0, etiqueta = 0;
  DWORD n = 0;
  if (DeviceIoControl(h, IOCTL_CONSULTAR_ETIQUETA, &espera, sizeof(espera), &etiqueta, sizeof(etiqueta), &n,
                      nullptr) &&
      etiqueta != 0) {
    Consulta c{etiqueta, NIVEL_INFORMACION, 0};
    std::uint8_t info[36] = {};
    if (DeviceIoControl(h, IOCTL_CONSULTAR_INFORMACION, &c, sizeof(c), info, sizeof(info), &n, nullptr)) {
      auto d = bateria_decodificar(std::span<const std::uint8_t>(info, std::min<DWORD>(n, sizeof(info))));
      // A battery that reports a zero design or current capacity is treated as not answering, so
      // the search moves on to the next interface. The two strings are asked for only once the
      // figures have passed.
      if (d && d->diseno != 0 && d->actual != 0) {
        r = DatosBateria{texto(h, etiqueta, NIVEL_FABRICANTE), texto(h, etiqueta, NIVEL_NOMBRE), d->quimica,
                         d->diseno, d->actual, d->ciclos, (d->capacidades & CAPACIDAD_RELATIVA) != 0};
      }
    }
  }
  CloseHandle(h);
  return r;
}

}  // namespace

// Returns the first battery that answers usefully, trying at most eight interfaces; later ones are
// not queried. No value covers both a failed listing and the absence of a usable battery.
std::optional<DatosBateria> bateria_listar() {
  HDEVINFO lista = SetupDiGetClassDevsW(&CLASE_BATERIA, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (lista == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<DatosBateria> r;
  for (DWORD i = 0; i < 8 && !r; ++i) {
    SP_DEVICE_INTERFACE_DATA interfaz{};
    interfaz.cbSize = sizeof(interfaz);
    if (!SetupDiEnumDeviceInterfaces(lista, nullptr, &CLASE_BATERIA, i, &interfaz)) break;
    DWORD necesario = 0;
    // This first call is expected to fail: without a buffer it only reports the size needed.
    SetupDiGetDeviceInterfaceDetailW(lista, &interfaz, nullptr, 0, &necesario, nullptr);
    if (necesario == 0) continue;
    // Room for the record, kept 4-byte aligned.
    std::vector<std::uint32_t> memoria((necesario + 3) / 4 + 1, 0);
    // The vector counts 32-bit words, rounded up plus one spare: 10 bytes needed give (10 + 3) / 4
    // + 1 = 4 words, or 16 bytes.
    auto* detalle = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(memoria.data());
    // cbSize is the size of the fixed structure, not of the buffer; SetupAPI rejects the call with
    // any other value.
    detalle->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(lista, &interfaz, detalle, necesario, &necesario, nullptr)) continue;
    // DevicePath points into memoria, so it must be used before this iteration ends.
    r = consultar(detalle->DevicePath);
  }
  SetupDiDestroyDeviceInfoList(lista);
  return r;
}

}  // namespace lumo::plataforma
