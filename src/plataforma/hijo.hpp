// A long-running child whose standard output is read while it runs: started
// with its arguments and no console window, standard input from the null
// device, standard output to a pipe, standard error to a pipe or discarded.
// Windows: CreateProcessW with CREATE_NO_WINDOW and only the pipe ends
// inherited. Linux: posix_spawn. The owner asks whether it has exited without
// blocking, ends it and waits for it; every handle is closed when the objects
// are destroyed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/resultado.hpp"

namespace lumo::plataforma {

// The read end of a child's pipe. Closed when destroyed.
class LecturaTubo {
 public:
  LecturaTubo(LecturaTubo&&) noexcept = default;
  // Closes the pipe this one held before it takes the other's.
  LecturaTubo& operator=(LecturaTubo&&) noexcept = default;
  LecturaTubo(const LecturaTubo&) = delete;
  LecturaTubo& operator=(const LecturaTubo&) = delete;
  ~LecturaTubo() = default;

  // Up to `n` bytes; 0 at the end of the output (the writer closed it).
  // Failure: the system's description.
  [[nodiscard]] Resultado<std::size_t> leer(char* destino, std::size_t n);
  void cerrar() { datos_.reset(); }

  struct Datos;

 private:
  friend class Hijo;
  // Closes the pipe and frees its record; each target's hijo.cpp defines it.
  struct Cierre {
    void operator()(Datos* d) const noexcept;
  };
  explicit LecturaTubo(Datos* d) : datos_(d) {}
  std::unique_ptr<Datos, Cierre> datos_;
};

// Reads lines through a buffer of its own: a line ends at "\n", which is
// removed together with a "\r" before it; a last line without "\n" counts.
class LectorLineas {
 public:
  using Fuente = std::function<Resultado<std::size_t>(char*, std::size_t)>;
  explicit LectorLineas(Fuente fuente, std::size_t capacidad = 8192);
  explicit LectorLineas(LecturaTubo tubo, std::size_t capacidad = 8192);

  // The next line as bytes, valid until the next call; nothing at the end of
  // the output or at the first read error (whatever came before the error
  // without a line end is dropped).
  std::optional<std::string_view> siguiente();
  // Whether the reading ended on an error rather than at the end.
  bool fallo_lectura() const { return fallo_; }

 private:
  bool llenar();
  Fuente fuente_;
  std::shared_ptr<LecturaTubo> tubo_;
  std::vector<char> buf_;
  std::size_t ini_ = 0, fin_ = 0;
  std::string linea_;
  bool terminado_ = false, fallo_ = false;
};

struct OrdenHijo {
  std::string programa;  // a path (or, on Linux, a name looked up on the search path)
  std::vector<std::string> argumentos;
  bool salida_a_tubo = true;   // else discarded
  bool error_a_tubo = false;   // else discarded
};

class Hijo {
 public:
  // Failure: the system's description of the error.
  [[nodiscard]] static Resultado<Hijo> iniciar(const OrdenHijo& orden);

  Hijo(Hijo&&) noexcept;
  Hijo& operator=(Hijo&&) noexcept;
  Hijo(const Hijo&) = delete;
  Hijo& operator=(const Hijo&) = delete;
  // Closes every handle; does not end the child (on Linux a child still
  // running is reaped in the background when it ends).
  ~Hijo();

  // The read ends, once each; nothing when not a pipe or already taken.
  std::optional<LecturaTubo> tomar_salida();
  std::optional<LecturaTubo> tomar_error();

  std::uint32_t pid() const;
  // Non-blocking: whether the child has exited.
  bool termino();
  // Asks the system to end the child at once (TerminateProcess / SIGKILL).
  // Failure: the system's description; a child that already ended is no
  // failure.
  [[nodiscard]] Resultado<void> terminar();
  // Waits until the child has exited.
  void esperar();

  struct Datos;

 private:
  explicit Hijo(std::unique_ptr<Datos> d);
  std::unique_ptr<Datos> datos_;
};

}  // namespace lumo::plataforma
