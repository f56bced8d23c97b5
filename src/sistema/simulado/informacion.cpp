// Simulated Windows for the machine and account information and the battery
// script. The account is "identidad" ("DOMINIO\\usuario"); the rest is the
// area "equipo":
//   {"nombre": COMPUTERNAME, "nombreCompleto": the account's FullName,
//    "sid": the account's SID, "sistema": {"Caption", "Version", "BuildNumber"},
//    "cpu": {"Name", "NumberOfCores", "NumberOfLogicalProcessors", "MaxClockSpeed"},
//    "placas": [{"nombre"}] (the video controllers), "memoria": [{"gb",
//    "tipo", "configurada"}], "ramGb", "placaBase": {"Manufacturer", "Product"},
//    "bios": {"SMBIOSBIOSVersion", "fecha"}, "discosFisicos": [{"DeviceId",
//    "FriendlyName", "BusType", "MediaType", "Size", "volumenes": [{"letra",
//    "Size", "SizeRemaining"}]}], "sinAlmacenamiento": bool,
//    "cimFallido": text (the mandatory CIM queries fail with it),
//    "baterias": [{"BatteryStatus"}], "informeBateria": {"Manufacturer", "Id",
//    "Chemistry", "DesignCapacity", "FullChargeCapacity", "CycleCount"} (the
//    XML report; missing: powercfg fails), "wmiBateria": {"DesignedCapacity",
//    "FullChargedCapacity", "CycleCount", "ManufactureName", "DeviceName"}}
// Registry values (account pictures, the maker's key, OEM data, the video
// class keys) live in the simulated registry; picture files are real files.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "plataforma/archivos.hpp"
#include "plataforma/linux/simulado/simulado.hpp"
#include "plataforma/rutas.hpp"
#include "sistema/scripts.hpp"

namespace lumo::sim {
namespace {

namespace sc = scripts::sistema;

std::string texto_de(const Json& o, std::string_view k) { return ps_texto(miembro(o, k)); }

// Only the ends are trimmed; inner blanks stay. A text made of blanks alone gives "", which
// callers use to test for a missing value.
std::string recortado(std::string s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

const Json& equipo(const Json& estado) { return miembro(estado, "equipo"); }

// Throws the configured text as the script's failure. It has to run before a query's answer is
// built; datos_pc calls it first.
void cim_obligatorio(const Json& estado) {
  const Json& f = miembro(equipo(estado), "cimFallido");
  if (f.is_string()) throw Error(f.get<std::string>());
}

std::string usuario_de(const Json& estado) {
  const Json& i = miembro(estado, "identidad");
  std::string id = i.is_string() ? i.get<std::string>() : "OMBREVALE-PC\\jugador";
  const auto barra = id.rfind('\\');
  return barra == std::string::npos ? id : id.substr(barra + 1);
}

// Turns each three bytes into four characters of six bits: "Man" is 0x4D616E and gives "TWFu". The
// loop stops with zero, one or two bytes left, and the branches after it pad those to a full
// group.
std::string base64(const std::string& bytes) {
  static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts to unsigned char matter: where char is signed, a byte from 0x80 up would spread
    // its sign bit over v, and v >> 18 would index outside the alphabet.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    r += A[v >> 18];
    r += A[(v >> 12) & 63];
    r += A[(v >> 6) & 63];
    r += A[v & 63];
  }
  // One byte left fills two characters ("M" gives "TQ=="), two bytes fill three ("Ma" gives
  // "TWE="). Empty input reaches neither branch and gives "".
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    r += A[v >> 18];
    r += A[(v >> 12) & 63];
    r += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    r += A[v >> 18];
    r += A[(v >> 12) & 63];
    r += A[(v >> 6) & 63];
    r += '=';
  }
  return r;
}

// [math]::Round(x) with halves to the even neighbour.
long long redondear(double x) { return static_cast<long long>(std::nearbyint(x)); }

Json usuario(Entorno& e) {
  const Json& eq = equipo(e.estado);
  Json foto = nullptr;
  const std::string clave =
      "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AccountPicture\\Users\\" + texto_de(eq, "sid");
  // The order is the preference: Image96 wins when both can be read. A missing value, an empty
  // path or an unreadable file only moves on to the next name, and foto stays null when neither
  // works.
  for (const char* nombre : {"Image96", "Image192"}) {
    const Json* v = simulado::reg_valor(e.estado, clave, nombre);
    if (!v) continue;
    const std::string ruta = ps_texto((*v)["valor"]);
    if (ruta.empty()) continue;
    auto bytes = plataforma::leer_archivo(plataforma::texto_a_ruta(ruta));
    if (!bytes) continue;
    foto = "data:image/jpeg;base64," + base64(*bytes);
    break;
  }
  // The account's short name is the fallback; a non-empty full name replaces it.
  std::string nombre = usuario_de(e.estado);
  if (const std::string completo = texto_de(eq, "nombreCompleto"); !completo.empty()) nombre = completo;
  return {{"nombre", nombre}, {"foto", foto}};
}

// Gives the name alone, as the script does; the command of the same name adds the hardware id
// afterwards.
Json pc_id(Entorno& e) {
  const std::string n = texto_de(equipo(e.estado), "nombre");
  return {{"nombre", n.empty() ? "OMBREVALE-PC" : n}};
}

// Fills the gaps in a copy, so the simulated state is not changed. Each field is defaulted on its
// own, and a key that is present keeps its value, even null.
Json sistema_operativo(const Json& estado) {
  Json s = miembro(equipo(estado), "sistema");
  if (!s.is_object()) s = Json::object();
  if (!s.contains("Caption")) s["Caption"] = "Microsoft Windows 11 Pro";
  if (!s.contains("Version")) s["Version"] = "10.0.22631";
  if (!s.contains("BuildNumber")) s["BuildNumber"] = "22631";
  return s;
}

Json ombrevaleos(Entorno& e) {
  const std::string propia = "HKLM\\SOFTWARE\\Ombrevale\\OmbrevaleOS";
  const bool hay_propia = simulado::reg_existe(e.estado, propia);
  // A missing registry value becomes null here, so callers need no check of their own.
  auto valor = [&](const std::string& clave, const char* nombre) -> Json {
    const Json* v = simulado::reg_valor(e.estado, clave, nombre);
    return v ? (*v)["valor"] : Json(nullptr);
  };
  bool instalado = false;
  Json version = nullptr, edicion = nullptr;
  if (hay_propia) {
    // An Installed value that ps_int32 rejects counts as not installed instead of failing the
    // whole answer; version and edition are still read after it.
    try {
      instalado = ps_int32(valor(propia, "Installed")) == 1;
    } catch (const Error&) {
      instalado = false;
    }
    version = ps_texto(valor(propia, "Version"));
    edicion = ps_texto(valor(propia, "Edition"));
  }
  Json otro = nullptr;
  // Another modified Windows is reported only when its key exists and the own system is not
  // installed. The name is the OEM model, then the manufacturer when the model is blank, then a
  // fixed text.
  if (simulado::reg_existe(e.estado, "HKLM\\SOFTWARE\\AME") && !instalado) {
    const std::string oem = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OEMInformation";
    std::string t = recortado(ps_texto(valor(oem, "Model")));
    if (t.empty()) t = recortado(ps_texto(valor(oem, "Manufacturer")));
    otro = t.empty() ? "un Windows modificado" : t;
  }
  const Json so = sistema_operativo(e.estado);
  return {{"instalado", instalado}, {"version", version},
          {"edicion", edicion},     {"windows", recortado(ps_texto(so["Caption"]))},
          {"build", ps_texto(so["BuildNumber"])}, {"otro", otro}};
}

// Joins two sources by name: the list of controllers says which cards are present, and the video
// class keys of the registry give their memory and driver version.
Json gpus(const Json& estado) {
  std::vector<std::string> presentes;
  for (const auto& p : ps_lista(miembro(equipo(estado), "placas"))) presentes.push_back(texto_de(p, "nombre"));
  const std::string clase = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
  Json r = Json::array();
  std::map<std::string, bool> vistos;
  for (const auto& sub : simulado::reg_subclaves(estado, clase)) {
    // Only subkeys of four digits, such as "0000", describe an adapter; others are passed over.
    if (sub.size() != 4 || sub.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string clave = clase + "\\" + sub;
    auto valor = [&](const char* n) -> const Json* { return simulado::reg_valor(estado, clave, n); };
    const std::string desc = valor("DriverDesc") ? ps_texto((*valor("DriverDesc"))["valor"]) : "";
    // The description must equal a present controller's name exactly, which drops the keys that a
    // removed card left behind.
    if (desc.empty() || std::find(presentes.begin(), presentes.end(), desc) == presentes.end()) continue;
    // Two subkeys with the same description give one entry, and the first subkey supplies its
    // memory and driver.
    if (vistos[desc]) continue;
    vistos[desc] = true;
    // The 64-bit value goes first because the older 32-bit one cannot express 4 GB or more. With
    // neither, vramGb stays null.
    const Json* tam = valor("HardwareInformation.qwMemorySize");
    if (!tam) tam = valor("HardwareInformation.MemorySize");
    Json vram = nullptr;
    if (tam) {
      double bytes = 0;
      const Json& v = (*tam)["valor"];
      if (v.is_array()) {  // REG_BINARY: little-endian 32-bit from the first four bytes
        // The bytes 00 00 00 80 read as 0x80000000, which is 2147483648 bytes or 2 GB. Fewer than
        // four bytes throw, and nothing in gpus catches it, so the whole answer fails.
        const Json b = ps_bytes(v);
        if (b.size() < 4) throw Error("El índice estaba fuera de los límites de la matriz.");
        bytes = static_cast<double>(b[0].get<unsigned>() | b[1].get<unsigned>() << 8 | b[2].get<unsigned>() << 16 |
                                    static_cast<std::uint32_t>(b[3].get<unsigned>()) << 24);
      } else {
        bytes = static_cast<double>(ps_entero(v));
      }
      // Halves go to the even neighbour: 1610612736 bytes are 1.5 and give 2, and 2684354560 bytes
      // are 2.5 and give 2 as well.
      vram = redondear(bytes / 1073741824.0);
    }
    r.push_back({{"nombre", desc}, {"vramGb", vram},
                 {"driver", valor("DriverVersion") ? ps_texto((*valor("DriverVersion"))["valor"]) : ""}});
  }
  // When no class key matches, the controllers are still listed by name, with null memory and
  // driver. Repeated names are kept in this case.
  if (r.empty())
    for (const auto& n : presentes) r.push_back({{"nombre", n}, {"vramGb", nullptr}, {"driver", nullptr}});
  return r;
}

Json memoria(const Json& estado) {
  static const std::map<long long, const char*> TIPOS = {{20, "DDR"},    {21, "DDR2"}, {24, "DDR3"}, {26, "DDR4"},
                                                         {30, "LPDDR4"}, {34, "DDR5"}, {35, "LPDDR5"}};
  const Json modulos = ps_lista(miembro(equipo(estado), "memoria"));
  // The first module decides the type for the whole machine. It stays null without modules or with
  // a code that the table lacks.
  Json tipo = nullptr;
  if (!modulos.empty())
    if (auto it = TIPOS.find(ps_entero(miembro(modulos[0], "tipo"))); it != TIPOS.end()) tipo = it->second;
  // Ends as the highest configured speed of the modules, or 0 when there are none.
  long long velocidad = 0;
  // Group-Object keeps the order in which each size first appears.
  std::vector<std::pair<long long, int>> grupos;
  for (const auto& m : modulos) {
    velocidad = std::max(velocidad, ps_entero(miembro(m, "configurada")));
    const long long gb = ps_entero(miembro(m, "gb"));
    // A search in a vector keeps the order of first appearance, where a map would sort by size.
    // Modules of 16, 8 and 16 GB become "2 × 16 GB + 1 × 8 GB".
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& x) { return x.first == gb; });
    if (g == grupos.end())
      grupos.emplace_back(gb, 1);
    else
      ++g->second;
  }
  std::string texto;
  for (const auto& [gb, n] : grupos) {
    if (!texto.empty()) texto += " + ";
    texto += std::to_string(n) + " × " + std::to_string(gb) + " GB";
  }
  // The total is its own field of the state, not the sum of the modules, so a test that changes
  // one has to change the other to keep them in agreement.
  return {{"totalGb", ps_entero(miembro(equipo(estado), "ramGb"))},
          {"velocidad", velocidad},
          {"tipo", tipo},
          {"modulos", texto}};
}

Json discos(const Json& estado) {
  Json r = Json::array();
  if (ps_verdadero(miembro(equipo(estado), "sinAlmacenamiento"))) return r;
  Json fisicos = ps_lista(miembro(equipo(estado), "discosFisicos"));
  std::vector<Json> orden(fisicos.begin(), fisicos.end());
  // Ids are compared as numbers, so disk 10 comes after disk 2, which text order would reverse.
  // Equal ids keep the order of the state.
  std::stable_sort(orden.begin(), orden.end(), [](const Json& a, const Json& b) {
    return ps_entero(miembro(a, "DeviceId")) < ps_entero(miembro(b, "DeviceId"));
  });
  constexpr double GB = 1073741824.0;
  for (const auto& d : orden) {
    // Both fields are accepted as a name or as its number. The order of the tests decides: an NVMe
    // bus wins over the medium, and the medium wins over USB, so "USB" is left for disks whose
    // medium is neither SSD nor HDD.
    const std::string bus = texto_de(d, "BusType"), medio = texto_de(d, "MediaType");
    std::string tipo = "Disco";
    if (bus == "NVMe" || bus == "17")
      tipo = "NVMe SSD";
    else if (medio == "SSD" || medio == "4")
      tipo = "SSD SATA";
    else if (medio == "HDD" || medio == "3")
      tipo = "HDD";
    else if (bus == "USB" || bus == "7")
      tipo = "USB";
    std::vector<Json> vols;
    for (const auto& v : ps_lista(miembro(d, "volumenes"))) vols.push_back(v);
    std::stable_sort(vols.begin(), vols.end(),
                     [](const Json& a, const Json& b) { return texto_de(a, "letra") < texto_de(b, "letra"); });
    Json volumenes = Json::array();
    for (const auto& v : vols) {
      const double tam = static_cast<double>(ps_entero(miembro(v, "Size")));
      // Leaves out small volumes such as a 100 MB boot partition. A volume of exactly 1073741824
      // bytes stays.
      if (tam < GB) continue;
      volumenes.push_back({{"letra", texto_de(v, "letra") + ":"},
                           {"totalGb", redondear(tam / GB)},
                           {"libreGb", redondear(static_cast<double>(ps_entero(miembro(v, "SizeRemaining"))) / GB)}});
    }
    // Sizes are divided by 2^30, so a disk sold as 1 TB, with 1000204886016 bytes, is 931.5 and
    // shows as 932.
    r.push_back({{"nombre", recortado(texto_de(d, "FriendlyName"))},
                 {"tipo", tipo},
                 {"totalGb", redondear(static_cast<double>(ps_entero(miembro(d, "Size"))) / GB)},
                 {"volumenes", volumenes}});
  }
  return r;
}

Json datos_pc(Entorno& e) {
  // Comes first so that a configured failure wins over any other error that building the answer
  // could raise.
  cim_obligatorio(e.estado);
  const Json& eq = equipo(e.estado);
  const Json& cpu = miembro(eq, "cpu");
  const Json& placa = miembro(eq, "placaBase");
  const Json& bios = miembro(eq, "bios");
  const Json so = sistema_operativo(e.estado);
  // The speed is rounded to tenths of a GHz, halves to even: 4491 MHz is 44.91, then 45, and gives
  // 4.5, while 3650 MHz is 36.5, then 36, and gives 3.6.
  const double mhz = static_cast<double>(ps_entero(miembro(cpu, "MaxClockSpeed")));
  const std::string nombre = texto_de(eq, "nombre");
  return {{"equipo", nombre.empty() ? "OMBREVALE-PC" : nombre},
          {"cpu", recortado(texto_de(cpu, "Name"))},
          {"nucleos", ps_entero(miembro(cpu, "NumberOfCores"))},
          {"hilos", ps_entero(miembro(cpu, "NumberOfLogicalProcessors"))},
          {"ghz", std::nearbyint(mhz / 100.0) / 10.0},
          {"gpus", gpus(e.estado)},
          {"ram", memoria(e.estado)},
          {"placa", recortado(texto_de(placa, "Manufacturer") + " " + texto_de(placa, "Product"))},
          {"bios", {{"version", texto_de(bios, "SMBIOSBIOSVersion")},
                    {"fecha", miembro(bios, "fecha").is_string() ? miembro(bios, "fecha") : Json(nullptr)}}},
          {"windows", ps_texto(so["Caption"])},
          {"version", ps_texto(so["Version"])},
          {"discos", discos(e.estado)}};
}

// Tries the sources in order: the energy report, then the driver's WMI data, and throws when
// neither gives a capacity.
Json bateria(Entorno& e) {
  const Json& eq = equipo(e.estado);
  // Without a battery the answer comes before the counter below moves, so a run is counted only
  // when a battery is present.
  if (ps_lista(miembro(eq, "baterias")).empty()) return {{"hay", false}};
  // powercfg ran (its file is gone again, whatever it did).
  Json& informes = area_objeto(e.estado, "bateriaInformes");
  informes["corridas"] = ps_entero(miembro(informes, "corridas")) + 1;
  e.cambiado = true;
  const Json& inf = miembro(eq, "informeBateria");
  // A report without a positive design capacity is ignored whole, and the WMI data takes over;
  // fields of the two are not mixed.
  if (inf.is_object() && ps_entero(miembro(inf, "DesignCapacity")) > 0)
    return {{"hay", true},
            {"fabricante", texto_de(inf, "Manufacturer")},
            {"modelo", texto_de(inf, "Id")},
            {"quimica", texto_de(inf, "Chemistry")},
            {"diseno", ps_entero(miembro(inf, "DesignCapacity"))},
            {"actual", ps_entero(miembro(inf, "FullChargeCapacity"))},
            {"ciclos", ps_entero(miembro(inf, "CycleCount"))}};
  const Json& wmi = miembro(eq, "wmiBateria");
  const long long diseno = ps_entero(miembro(wmi, "DesignedCapacity"));
  const long long actual = ps_entero(miembro(wmi, "FullChargedCapacity"));
  // Both capacities must be positive here, unlike the report, where only the design capacity is
  // tested.
  if (diseno <= 0 || actual <= 0)
    throw Error(
        "Windows no está dando los datos de la batería en esta notebook (el informe de energía falla y el driver no "
        "informa la capacidad). Probá actualizar el driver de la batería o el BIOS desde la página del fabricante.");
  // The chemistry is empty because the WMI area has no field for it; the key is kept so that both
  // sources answer with the same shape.
  return {{"hay", true},
          {"fabricante", texto_de(wmi, "ManufactureName")},
          {"modelo", texto_de(wmi, "DeviceName")},
          {"quimica", ""},
          {"diseno", diseno},
          {"actual", actual},
          {"ciclos", ps_entero(miembro(wmi, "CycleCount"))}};
}

}  // namespace

// The names come from the same script constants that the commands pass to ps_ejecutar_async, so a
// renamed script keeps its simulated answer.
void registrar_sistema_informacion(Tabla& t) {
  t.agregar(sc::usuario.nombre, usuario);
  t.agregar(sc::pc_id.nombre, pc_id);
  t.agregar(sc::ombrevaleos_estado.nombre, ombrevaleos);
  t.agregar(sc::datos_pc.nombre, datos_pc);
  t.agregar(sc::bateria.nombre, bateria);
}

}  // namespace lumo::sim
