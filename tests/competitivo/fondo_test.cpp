// Background throttling of real child processes (nice values and the
// simulated efficiency flag on Linux, the Win32 calls under Wine): what a
// pass changes, what the restore gives back, and a leftover fondo.json.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

#include "comun/carpeta_datos.hpp"
#include "competitivo/fondo.hpp"
#include "competitivo/prefs.hpp"
#include "plataforma/procesos.hpp"
#include "plataforma/procesos_hijo.hpp"

namespace lumo {
namespace {

namespace fs = std::filesystem;
namespace pl = plataforma;
using C = pl::ClasePrioridad;
constexpr std::uint32_t NORMAL = static_cast<std::uint32_t>(C::normal);

class Fondo : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    fondo_restaurar();  // nothing of an earlier test stays recorded
    fondo_filtro_pruebas([this](std::uint32_t pid) { return propios_.contains(pid); });
  }
  void TearDown() override {
    fondo_restaurar();
    fondo_filtro_pruebas(nullptr);
    hijos_.clear();
    EnCarpetaDatos::TearDown();
  }

  prueba::HijoDormido& hijo(const std::string& nombre) {
    hijos_.push_back(std::make_unique<prueba::HijoDormido>(carpeta / ("bin" + std::to_string(hijos_.size())), nombre));
    propios_.insert(hijos_.back()->pid());
    return *hijos_.back();
  }
  static std::uint32_t clase(std::uint32_t pid) {
    auto p = pl::proceso_abrir(pid);
    if (!p) return 0;
    auto c = p->prioridad();
    return c ? *c : 0;
  }
  static void fijar(std::uint32_t pid, C c) {
    auto p = pl::proceso_abrir(pid);
    ASSERT_TRUE(p) << p.error();
    ASSERT_TRUE(p->prioridad_fijar(c));
  }
  static bool eficiente(std::uint32_t pid) { return pl::proceso_eficiencia(pid).value_or(false); }
  // Whether this system lets us put a process into efficiency mode at all
  // (Wine may not implement it); the tests that need it skip otherwise.
  bool hay_eficiencia() {
    auto& h = hijo("prueba.exe");
    auto p = pl::proceso_abrir(h.pid());
    return p && p->eficiencia_fijar(true) && p->eficiencia_fijar(false);
  }
  // Starts throttling as the thread does when it sees its session playing.
  static std::size_t activar_y_frenar() {
    fondo_hilo(
        1, [veces = 0]() mutable { return veces++ == 0; }, [](auto) { return true; });
    return fondo_frenados().size();
  }
  fs::path archivo() const { return datos / "fondo.json"; }

  std::vector<std::unique_ptr<prueba::HijoDormido>> hijos_;
  std::set<std::uint32_t> propios_;
};

TEST(FondoCandidatos, SoloLosNombresDeLaLista) {
  struct Caso {
    const char* nombre;
    bool candidato;
  };
  const Caso casos[] = {
      {"chrome", true},       {"steamwebhelper", true}, {"steam", false},     {"battle.net", true},
      {"opera_gx", true},     {"googledrivefs", true},  {"discord", false},   {"obs64", false},
      {"chrome.exe", false},  {"Chrome", false},        {"", false},          {"msteams", true},
      {"ms-teams", true},     {"explorer", false},      {"upc", true},        {"chromium", false},
  };
  for (const auto& c : casos) EXPECT_EQ(fondo_es_candidato(c.nombre), c.candidato) << c.nombre;
}

TEST_F(Fondo, ElListadoBajaLasMayusculasYQuitaTodosLosExe) {
  auto& a = hijo("CHROME.EXE");
  auto& b = hijo("Firefox.exe.exe");
  auto lista = fondo_procesos_listar();
  std::map<std::uint32_t, std::string> por_pid(lista.begin(), lista.end());
  EXPECT_EQ(por_pid[a.pid()], "chrome");
  EXPECT_EQ(por_pid[b.pid()], "firefox");
}

TEST_F(Fondo, UnNavegadorNormalQuedaFrenadoYVuelveAlFinal) {
  if (!hay_eficiencia()) GTEST_SKIP() << "Este sistema no deja poner procesos en modo de eficiencia.";
  auto& nav = hijo("chrome.exe");
  auto& otro = hijo("discord.exe");
  auto& steam = hijo("steam.exe");
  ASSERT_EQ(activar_y_frenar(), 1u);
  EXPECT_EQ(clase(nav.pid()), static_cast<std::uint32_t>(C::debajo_normal));
  EXPECT_TRUE(eficiente(nav.pid()));
  for (auto pid : {otro.pid(), steam.pid()}) {
    EXPECT_EQ(clase(pid), NORMAL);
    EXPECT_FALSE(eficiente(pid));
  }
  // The record on disk names the process and its previous class.
  auto p = pl::proceso_abrir(nav.pid());
  ASSERT_TRUE(p);
  auto t = p->tiempos();
  ASSERT_TRUE(t);
  EXPECT_EQ(leer(archivo()), "[{\"pid\":" + std::to_string(nav.pid()) + ",\"creado\":" + std::to_string(t->creado) +
                                 ",\"prioridad\":32}]");
  fondo_restaurar();
  EXPECT_EQ(clase(nav.pid()), NORMAL);
  EXPECT_FALSE(eficiente(nav.pid()));
  EXPECT_FALSE(fs::exists(archivo()));
  EXPECT_TRUE(fondo_frenados().empty());
}

TEST_F(Fondo, OtraClaseSoloRecibeEficienciaYLaConserva) {
  if (!hay_eficiencia()) GTEST_SKIP() << "Este sistema no deja poner procesos en modo de eficiencia.";
  auto& alta = hijo("slack.exe");
  auto& inactiva = hijo("dropbox.exe");
  fijar(alta.pid(), C::alta);
  fijar(inactiva.pid(), C::inactiva);
  ASSERT_EQ(activar_y_frenar(), 2u);
  EXPECT_EQ(clase(alta.pid()), static_cast<std::uint32_t>(C::alta));
  EXPECT_EQ(clase(inactiva.pid()), static_cast<std::uint32_t>(C::inactiva));
  EXPECT_TRUE(eficiente(alta.pid()));
  fondo_restaurar();
  EXPECT_EQ(clase(alta.pid()), static_cast<std::uint32_t>(C::alta));
  EXPECT_EQ(clase(inactiva.pid()), static_cast<std::uint32_t>(C::inactiva));
  EXPECT_FALSE(eficiente(alta.pid()));
  EXPECT_FALSE(eficiente(inactiva.pid()));
  fijar(alta.pid(), C::normal);
}

TEST_F(Fondo, UnaClaseCambiadaDuranteElJuegoSeRespeta) {
  if (!hay_eficiencia()) GTEST_SKIP() << "Este sistema no deja poner procesos en modo de eficiencia.";
  auto& subido = hijo("telegram.exe");
  auto& arriba = hijo("brave.exe");
  ASSERT_EQ(activar_y_frenar(), 2u);
  fijar(subido.pid(), C::normal);       // the user put it back by hand
  fijar(arriba.pid(), C::arriba_normal);  // or somewhere else
  fondo_restaurar();
  EXPECT_EQ(clase(subido.pid()), NORMAL);
  EXPECT_EQ(clase(arriba.pid()), static_cast<std::uint32_t>(C::arriba_normal));
  EXPECT_FALSE(eficiente(subido.pid()));
  EXPECT_FALSE(eficiente(arriba.pid()));
  fijar(arriba.pid(), C::normal);
}

TEST_F(Fondo, ElHiloFrenaCadaMinutoLoNuevoYTerminaConLaSesion) {
  if (!hay_eficiencia()) GTEST_SKIP() << "Este sistema no deja poner procesos en modo de eficiencia.";
  auto& primero = hijo("msedge.exe");
  std::uint32_t nuevo = 0;
  int dormidas = 0;
  int pruebas = 0;
  std::size_t tras_la_primera = 0;
  fondo_hilo(
      7,
      [&] {
        ++pruebas;
        return dormidas < 45;  // the session plays for 90 s
      },
      [&](std::chrono::milliseconds ms) {
        EXPECT_EQ(ms, std::chrono::seconds(2));
        if (++dormidas == 15) {  // 30 s into play a new browser starts
          tras_la_primera = fondo_frenados().size();
          nuevo = hijo("vivaldi.exe").pid();
        }
        return true;
      });
  EXPECT_EQ(tras_la_primera, 1u);
  EXPECT_EQ(dormidas, 45);
  ASSERT_NE(nuevo, 0u);
  // The 60 s pass took it, and did not record the first one twice.
  auto lista = fondo_frenados();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].pid, primero.pid());
  EXPECT_EQ(lista[1].pid, nuevo);
  EXPECT_EQ(clase(nuevo), static_cast<std::uint32_t>(C::debajo_normal));
}

TEST_F(Fondo, SinSesionJugandoNoFrenaNada) {
  auto& nav = hijo("chrome.exe");
  // Not started by a playing session: a pass does nothing.
  EXPECT_EQ(fondo_frenar(), 0u);
  fondo_hilo(
      3, [] { return false; }, [](auto) { return true; });
  EXPECT_EQ(fondo_frenar(), 0u);
  EXPECT_EQ(clase(nav.pid()), NORMAL);
  EXPECT_FALSE(fs::exists(archivo()));
}

TEST_F(Fondo, ElHiloSeDetieneCuandoLoPiden) {
  int dormidas = 0;
  fondo_hilo(
      3, [] { return true; },
      [&](auto) {
        ++dormidas;
        return dormidas < 3;
      });
  EXPECT_EQ(dormidas, 3);
}

TEST_F(Fondo, TrasUnCorteSeRestauraLoQueSigueSiendoElMismoProceso) {
  // Where the system has no efficiency mode (Wine) the priorities alone are
  // checked.
  const bool eco = hay_eficiencia();
  auto& vivo = hijo("onedrive.exe");
  auto& reusado = hijo("firefox.exe");
  // What the run that crashed left: both throttled, the records only on disk.
  std::vector<Frenado> registros;
  for (auto pid : {vivo.pid(), reusado.pid()}) {
    auto p = pl::proceso_abrir(pid);
    ASSERT_TRUE(p);
    auto t = p->tiempos();
    ASSERT_TRUE(t);
    if (eco) {
      ASSERT_TRUE(p->eficiencia_fijar(true));
    }
    ASSERT_TRUE(p->prioridad_fijar(C::debajo_normal));
    registros.push_back({pid, t->creado, NORMAL});
  }
  // The second id now belongs to another process: its creation time differs.
  registros[1].creado += 1;
  ASSERT_TRUE(fondo_frenados().empty());
  escribir(archivo(), "[" + frenado_a_json(registros[0]).dump() + "," + frenado_a_json(registros[1]).dump() + "]");
  fondo_restaurar();
  EXPECT_EQ(clase(vivo.pid()), NORMAL);
  if (eco) {
    EXPECT_FALSE(eficiente(vivo.pid()));
    EXPECT_TRUE(eficiente(reusado.pid()));
  }
  EXPECT_EQ(clase(reusado.pid()), static_cast<std::uint32_t>(C::debajo_normal));
  EXPECT_FALSE(fs::exists(archivo()));
  fijar(reusado.pid(), C::normal);
}

TEST_F(Fondo, UnArchivoDanadoNoRestauraNadaYSeBorra) {
  auto& nav = hijo("chrome.exe");
  fijar(nav.pid(), C::debajo_normal);
  auto p = pl::proceso_abrir(nav.pid());
  ASSERT_TRUE(p);
  auto t = p->tiempos();
  ASSERT_TRUE(t);
  const std::string pid = std::to_string(nav.pid());
  const std::string creado = std::to_string(t->creado);
  const std::string bueno = "{\"pid\":" + pid + ",\"creado\":" + creado + ",\"prioridad\":32}";
  const std::string malos[] = {
      "{}",
      "no es json",
      "[" + bueno + ",{\"pid\":1}]",                                          // one element short of keys
      "[" + bueno + ",{\"pid\":-1,\"creado\":1,\"prioridad\":32}]",           // negative
      "[" + bueno + ",{\"pid\":\"1\",\"creado\":1,\"prioridad\":32}]",        // a text
      "[" + bueno + ",{\"pid\":4294967296,\"creado\":1,\"prioridad\":32}]",   // beyond 32 bits
      "[" + bueno + ",{\"pid\":1,\"creado\":1.5,\"prioridad\":32}]",          // not whole
      "[" + bueno + ",{\"pid\":1,\"creado\":1,\"prioridad\":31}]",            // no priority class
      "[{\"pid\":" + pid + ",\"pid\":1,\"creado\":" + creado + ",\"prioridad\":32}]",  // repeated key
      "[" + bueno + ",null]",
  };
  for (const auto& m : malos) {
    escribir(archivo(), m);
    fondo_restaurar();
    EXPECT_EQ(clase(nav.pid()), static_cast<std::uint32_t>(C::debajo_normal)) << m;
    EXPECT_FALSE(fs::exists(archivo())) << m;
  }
  // The good record alone restores it.
  escribir(archivo(), "[" + bueno + "]");
  fondo_restaurar();
  EXPECT_EQ(clase(nav.pid()), NORMAL);
}

TEST_F(Fondo, ProcesosAbiertosPorNombreComparable) {
  auto& h = hijo("JavaW.EXE");
  auto abiertos = competitivo_procesos_abiertos();
  EXPECT_TRUE(abiertos.contains("javaw"));
  EXPECT_FALSE(abiertos.contains("JavaW.EXE"));
  h.terminar();
}

}  // namespace
}  // namespace lumo
