// Restore points on the simulated Windows: the state, switching System
// Restore on, and the creation with Windows' 24-hour limit.
#include <gtest/gtest.h>

#include <chrono>

#include "comun/carpeta_datos.hpp"
#include "historial/historial.hpp"
#include "plataforma/linux/windows_simulado.hpp"
#include "restauracion/restauracion.hpp"

namespace lumo {
namespace {

const std::string kClientes = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SPP\\Clients";
// System Restore counts as on when this value under kClientes holds a list that is not empty. A
// missing value and an empty list both mean off.
const std::string kMarca = "{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}";

// Milliseconds since the Unix epoch on the calendar clock, the unit of "ms" in the points of the
// simulated machine.
long long ahora_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

class Restauracion : public prueba::EnCarpetaDatos {
 protected:
  void SetUp() override {
    EnCarpetaDatos::SetUp();
    plataforma::entorno_poner("LUMO_POWERSHELL", LUMO_SIMULADOR);
  }
  // Builds the state without storing it, so that a test can change it further before it calls
  // maquina(). With `activa` false the registry value is simply not written.
  Json base(bool activa, Json puntos = Json::array()) {
    Json e = simulado::estado_por_defecto();
    if (activa) simulado::reg_poner(e, kClientes, kMarca, "MultiString", Json::array({"C:"}));
    e["restauracion"] = {{"puntos", std::move(puntos)}};
    return e;
  }
  void maquina(const Json& e) { ASSERT_TRUE(simulado::guardar(e)); }
  // Asks again on each call, so it shows what the machine holds at that moment, after any creation
  // or activation before it.
  Json estado() {
    auto r = tareas::esperar(restauracion_estado());
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json::object();
  }
};

TEST_F(Restauracion, PuntosDelMasNuevoAlMasViejo) {
  // 2026-01-02 and 2026-03-04, listed oldest first.
  maquina(base(true, {{{"numero", 3}, {"descripcion", "Windows Update"}, {"ms", 1767312000000LL}},
                      {{"numero", 4}, {"descripcion", "Ombrevale Lumo"}, {"ms", 1772582400500LL}}}));
  const Json r = estado();
  EXPECT_EQ(r["activa"], true);
  // The order is reversed from the stored one, and 500 ms becomes ".5000000": the dates carry
  // seven decimals and a UTC offset.
  EXPECT_EQ(r["puntos"],
            (Json{{{"numero", 4}, {"descripcion", "Ombrevale Lumo"}, {"fecha", "2026-03-04T00:00:00.5000000+00:00"}},
                  {{"numero", 3}, {"descripcion", "Windows Update"}, {"fecha", "2026-01-02T00:00:00.0000000+00:00"}}}));
}

TEST_F(Restauracion, ApagadaOSinPoderLeerLosPuntos) {
  Json e = base(false, {{{"numero", 1}, {"descripcion", "Viejo"}, {"ms", 1767312000000LL}}});
  maquina(e);
  EXPECT_EQ(estado()["activa"], false);
  // Points made earlier are still listed while System Restore is off.
  EXPECT_EQ(estado()["puntos"].size(), 1u);
  simulado::reg_poner(e, kClientes, kMarca, "MultiString", Json::array());  // present but empty
  // The stored point is still in the state, so the empty list below comes from the failed read,
  // which is answered as "no points" and not as an error.
  e["restauracion"]["lecturaFalla"] = true;
  maquina(e);
  EXPECT_EQ(estado(), (Json{{"activa", false}, {"puntos", Json::array()}}));
}

TEST_F(Restauracion, ActivarDosVecesSeguidas) {
  maquina(base(false));
  // The second round finds it already on and must answer the same; switching it on leaves no
  // history entry either.
  for (int i = 0; i < 2; ++i) {
    auto r = tareas::esperar(restauracion_activar());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"ok", true}}));
  }
  EXPECT_EQ(estado()["activa"], true);
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Restauracion, SinPermisosActivarYCrearFallan) {
  // System Restore is on here, so the lack of administrator rights is what makes both calls fail.
  Json e = base(true);
  e["admin"] = false;
  maquina(e);
  EXPECT_FALSE(tareas::esperar(restauracion_activar()));
  EXPECT_FALSE(tareas::esperar(restauracion_crear()));
  EXPECT_TRUE(historial_listar().empty());
}

TEST_F(Restauracion, CrearUnoYElSegundoDentroDeLas24Horas) {
  maquina(base(true));
  auto primero = tareas::esperar(restauracion_crear());
  ASSERT_TRUE(primero) << primero.error();
  EXPECT_EQ(*primero, (Json{{"creado", true}, {"aviso", ""}}));
  const Json puntos = estado()["puntos"];
  ASSERT_EQ(puntos.size(), 1u);
  EXPECT_EQ(puntos[0]["descripcion"], "Ombrevale Lumo");

  // Windows' limit is not an error: the call succeeds with "creado" false and a notice that says
  // why. No point is added and the history keeps just the first entry.
  auto segundo = tareas::esperar(restauracion_crear());
  ASSERT_TRUE(segundo) << segundo.error();
  EXPECT_EQ((*segundo)["creado"], false);
  EXPECT_FALSE((*segundo)["aviso"].get<std::string>().empty());
  EXPECT_EQ(estado()["puntos"].size(), 1u);

  const auto h = historial_listar();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].tipo, "punto");
  EXPECT_EQ(h[0].descripcion, "Creaste un punto de restauración");
  EXPECT_TRUE(h[0].deshacer.is_null());
}

TEST_F(Restauracion, UnPuntoDeHaceMasDeUnDiaNoFrenaElNuevo) {
  // 25 hours are 90,000,000 ms, past the 86,400,000 of the limit, so this point does not hold back
  // the next one.
  maquina(base(true, {{{"numero", 7}, {"descripcion", "Ayer"}, {"ms", ahora_ms() - 25LL * 3600 * 1000}}}));
  auto r = tareas::esperar(restauracion_crear());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["creado"], true);
  const Json puntos = estado()["puntos"];
  ASSERT_EQ(puntos.size(), 2u);
  // The new point takes the number after 7 and, being the newest, comes first.
  EXPECT_EQ(puntos[0]["numero"], 8);
}

TEST_F(Restauracion, ApagadaNoCreaNiAnota) {
  // Creating does not switch System Restore on by itself: it fails with a message that names the
  // cause and leaves no entry.
  maquina(base(false));
  auto r = tareas::esperar(restauracion_crear());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se puede crear el punto de restauración: Restaurar sistema está desactivado.");
  EXPECT_TRUE(historial_listar().empty());
}

}  // namespace
}  // namespace lumo
