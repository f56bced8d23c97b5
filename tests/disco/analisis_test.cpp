// The analysis over a listing the test controls: order, sizes, links,
// unreadable folders and the bound on the workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "disco/disco.hpp"

namespace lumo {
namespace {

using plataforma::EntradaCarpeta;

// Directory listings built in memory are handed to the analysis as a callable, and its JSON answer
// is compared with sums worked out by hand. Small helpers make the entries and a tree looks them
// up by path, where a path can list, fail or throw. The last test replaces the tree with a
// function that counts how many listings run at once. Listings may be requested from several
// threads, so the callables have to tolerate that.
EntradaCarpeta archivo(std::string n, std::uint64_t b) { return {std::move(n), false, false, b}; }
EntradaCarpeta carpeta(std::string n) { return {std::move(n), true, false, 0}; }
EntradaCarpeta enlace(std::string n, bool a_carpeta) { return {std::move(n), a_carpeta, true, 0}; }

// A tree by path; a path that is missing cannot be opened.
struct Arbol {
  // Keys must match the path text the analysis builds, such as "D:\\r\\A\\sub" with no trailing
  // backslash. An empty list is a folder that opens and has nothing in it, unlike a missing key.
  std::map<std::string, std::vector<EntradaCarpeta>> carpetas;
  std::vector<std::string> lanzan;  // listing these throws
  Resultado<std::vector<EntradaCarpeta>> operator()(std::string_view r) const {
    // Checked before the lookup, so a path present in both places throws. The method just reads,
    // which lets several workers share one tree without a lock.
    if (std::find(lanzan.begin(), lanzan.end(), r) != lanzan.end()) throw std::runtime_error("roto");
    auto it = carpetas.find(std::string(r));
    if (it == carpetas.end()) return fallo("Acceso denegado.");
    return it->second;
  }
};

// A drive root and an empty path have no parent. A trailing or doubled backslash does not add a
// level, and a first-level folder keeps the root's backslash: "C:\\Juegos" gives "C:\\", not "C:".
TEST(Disco, PadreYUnion) {
  struct Caso {
    const char* ruta;
    std::optional<std::string> padre;
  };
  const Caso casos[] = {
      {"C:\\", std::nullopt},     {"C:", std::nullopt},          {"C:\\Juegos", "C:\\"},
      {"C:\\a\\b", "C:\\a"},      {"C:\\a\\b\\", "C:\\a"},       {"D:\\x\\\\y", "D:\\x"},
      {"", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(disco_padre(c.ruta), c.padre) << c.ruta;
  // The root already ends in a backslash, so a second one must not be added.
  EXPECT_EQ(disco_unir("C:\\", "a"), "C:\\a");
  EXPECT_EQ(disco_unir("C:\\x", "a"), "C:\\x\\a");
}

TEST(Disco, ElementosOrdenadosEnlacesFueraYCarpetaIlegibleEnCero) {
  Arbol a;
  a.carpetas["D:\\r"] = {archivo("f1", 10), carpeta("A"), enlace("atajo", true), archivo("vacio", 0),
                         carpeta("Vacia"), carpeta("B"), enlace("link.txt", false)};
  a.carpetas["D:\\r\\A"] = {archivo("x", 5), carpeta("sub"), enlace("afuera", true)};
  a.carpetas["D:\\r\\A\\sub"] = {archivo("y", 7)};
  a.carpetas["D:\\r\\A\\afuera"] = {archivo("enorme", 1000000)};  // only reachable through the link
  a.carpetas["D:\\r\\Vacia"] = {};
  // D:\r\B cannot be opened: it is listed with 0 bytes.
  auto r = disco_analizar_con("D:\\r", std::cref(a), 3);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["ruta"], "D:\\r");
  EXPECT_EQ((*r)["padre"], "D:\\");
  // f1 gives 10 and A gives 5 plus 7 from sub. The million bytes behind the link are left out.
  EXPECT_EQ((*r)["total"], 22u);
  std::vector<std::string> nombres;
  for (const auto& e : (*r)["elementos"]) nombres.push_back(e["nombre"]);
  // Equal sizes keep files before folders, each in the listing's order.
  EXPECT_EQ(nombres, (std::vector<std::string>{"A", "f1", "vacio", "Vacia", "B"}));
  const Json& A = (*r)["elementos"][0];
  EXPECT_EQ(A, (Json{{"nombre", "A"}, {"ruta", "D:\\r\\A"}, {"bytes", 12}, {"carpeta", true}}));
  EXPECT_EQ((*r)["elementos"][4]["bytes"], 0u);
  EXPECT_EQ((*r)["elementos"][2]["carpeta"], false);
}

TEST(Disco, CarpetaVaciaYRaizQueNoAbre) {
  Arbol a;
  a.carpetas["C:\\"] = {};
  auto r = disco_analizar_con("C:\\", std::cref(a));
  ASSERT_TRUE(r) << r.error();
  // A drive root answers null, as there is nowhere to go up to.
  EXPECT_EQ((*r)["padre"], nullptr);
  EXPECT_EQ((*r)["total"], 0u);
  EXPECT_EQ((*r)["elementos"], Json::array());

  // The starting folder has to open: unlike an unreadable subfolder, which counts as 0, its
  // failure ends the analysis.
  auto f = disco_analizar_con("C:\\Falta", std::cref(a));
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "No se pudo abrir C:\\Falta: Acceso denegado.");
}

TEST(Disco, UnaMedicionQueSeRompeCuentaCeroYLasDemasSiguen) {
  Arbol a;
  a.carpetas["E:\\"] = {carpeta("rota"), carpeta("sana")};
  a.carpetas["E:\\rota"] = {archivo("a", 3)};
  a.carpetas["E:\\sana"] = {archivo("b", 4)};
  a.lanzan = {"E:\\rota"};
  auto r = disco_analizar_con("E:\\", std::cref(a), 2);
  ASSERT_TRUE(r) << r.error();
  // The listing put rota first, but its 3 bytes are lost to the exception, so 4 against 0 turns
  // the order round.
  EXPECT_EQ((*r)["elementos"][0]["nombre"], "sana");
  EXPECT_EQ((*r)["elementos"][1], (Json{{"nombre", "rota"}, {"ruta", "E:\\rota"}, {"bytes", 0}, {"carpeta", true}}));
}

// Many subfolders, a slow listing: never more measurements at once than the
// bound, every folder measured once, and the result in the listing's order
// for folders of equal size.
TEST(Disco, LosTrabajadoresNoPasanDelTope) {
  for (unsigned tope : {0u, 1u, 2u, 4u}) {
    // 0: as many as the processors.
    const unsigned limite = tope ? tope : std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int> en_curso{0}, maximo{0};
    std::mutex m;
    std::map<std::string, int> vistas;
    std::vector<EntradaCarpeta> raiz;
    for (int i = 0; i < 24; ++i) raiz.push_back(carpeta("c" + std::to_string(i)));
    auto listar = [&](std::string_view r) -> Resultado<std::vector<EntradaCarpeta>> {
      if (r == "F:\\") return raiz;
      const int ahora = ++en_curso;
      int visto = maximo.load();
      // Raises the recorded peak without a lock. When another thread gets in first, the exchange
      // reloads visto, and the loop ends once the stored peak is at least ahora.
      while (ahora > visto && !maximo.compare_exchange_weak(visto, ahora)) {
      }
      // Keeps each listing open long enough for others to overlap it; instant ones could hide a
      // broken bound.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      {
        // The map is shared by the workers and needs the lock, unlike the atomic counters.
        std::lock_guard l(m);
        ++vistas[std::string(r)];
      }
      --en_curso;
      return std::vector<EntradaCarpeta>{archivo("x", 1)};
    };
    auto r = disco_analizar_con("F:\\", listar, tope);
    ASSERT_TRUE(r) << r.error();
    // An upper limit alone: reaching it depends on scheduling and is not required.
    EXPECT_LE(maximo.load(), static_cast<int>(limite));
    EXPECT_EQ(vistas.size(), 24u);
    for (const auto& [k, n] : vistas) EXPECT_EQ(n, 1) << k;
    ASSERT_EQ((*r)["elementos"].size(), 24u);
    // The folders weigh 1 byte each, so their order cannot come from size or from which worker
    // finished first.
    for (int i = 0; i < 24; ++i) EXPECT_EQ((*r)["elementos"][i]["nombre"], "c" + std::to_string(i));
    EXPECT_EQ((*r)["total"], 24u);
  }
}

}  // namespace
}  // namespace lumo
