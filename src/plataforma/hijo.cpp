// The line reader over a child's pipe (the same on both targets).
#include "plataforma/hijo.hpp"

#include <cstring>

namespace lumo::plataforma {

// A capacity of 0 becomes 1, since a zero-length read could not be told from the end of the
// output.
LectorLineas::LectorLineas(Fuente fuente, std::size_t capacidad)
    : fuente_(std::move(fuente)), buf_(capacidad > 0 ? capacidad : 1) {}

LectorLineas::LectorLineas(LecturaTubo tubo, std::size_t capacidad)
    : tubo_(std::make_shared<LecturaTubo>(std::move(tubo))), buf_(capacidad > 0 ? capacidad : 1) {
  // The pipe is move-only but std::function needs a copyable callable, so the lambda holds a
  // shared pointer to it.
  fuente_ = [t = tubo_](char* d, std::size_t n) { return t->leer(d, n); };
}

bool LectorLineas::llenar() {
  if (terminado_) return false;
  auto n = fuente_(buf_.data(), buf_.size());
  if (!n) {
    terminado_ = fallo_ = true;
    linea_.clear();
    return false;
  }
  if (*n == 0) {
    terminado_ = true;
    return false;
  }
  ini_ = 0;
  fin_ = *n;
  return true;
}

std::optional<std::string_view> LectorLineas::siguiente() {
  // Reusing linea_ and the buffer is what invalidates the view returned by the previous call.
  linea_.clear();
  for (;;) {
    if (ini_ == fin_ && !llenar()) {
      // End of the output: a last line without "\n" still counts.
      if (fallo_ || linea_.empty()) return std::nullopt;
      if (linea_.back() == '\r') linea_.pop_back();
      return std::string_view(linea_);
    }
    const char* base = buf_.data() + ini_;
    const void* nl = std::memchr(base, '\n', fin_ - ini_);
    if (!nl) {
      // The unfinished piece is saved before llenar overwrites the buffer: "ab" then "c\n" yields
      // "abc".
      linea_.append(base, fin_ - ini_);
      ini_ = fin_;
      continue;
    }
    const std::size_t largo = static_cast<std::size_t>(static_cast<const char*>(nl) - base);
    ini_ += largo + 1;
    std::string_view vista;
    if (linea_.empty()) {
      vista = std::string_view(base, largo);  // the whole line is in the buffer
    } else {
      linea_.append(base, largo);
      vista = linea_;
    }
    // Checked on the joined line, so a "\r" that ended one read and its "\n" that began the next
    // are both removed.
    if (!vista.empty() && vista.back() == '\r') vista.remove_suffix(1);
    return vista;
  }
}

}  // namespace lumo::plataforma
