// The /proc files that the live metrics read about once a second
// (/proc/stat, /proc/meminfo): each one is opened once and read again from
// its start with pread, which makes the kernel write it anew, so a reading
// costs one system call and no path lookup, no open and no close; and their
// text is read in place, without streams or maps.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumo::plataforma::linux_ {

class ArchivoProc {
 public:
  explicit constexpr ArchivoProc(const char* ruta) : ruta_(ruta) {}
  ArchivoProc(const ArchivoProc&) = delete;
  ArchivoProc& operator=(const ArchivoProc&) = delete;
  // The file's first bytes (at most the buffer's size) as it is now; nothing
  // when it cannot be opened or read. Safe from any thread.
  std::optional<std::string_view> leer(std::span<char> buf);

 private:
  const char* ruta_;
  std::atomic<int> fd_{-1};
};

// The "<name>: <n> [kB]" figure of a /proc/meminfo text, in bytes (a figure
// without the unit is taken as it is); nothing when the name is not there.
std::optional<std::uint64_t> meminfo_campo(std::string_view texto, std::string_view nombre);

// The first line of /proc/stat, "cpu  user nice system idle iowait irq
// softirq steal ...": its first eight figures in clock ticks (a missing or
// unreadable one and those after it are 0); nothing when the text does not
// start with "cpu ".
std::optional<std::array<std::uint64_t, 8>> stat_cpu(std::string_view texto);

}  // namespace lumo::plataforma::linux_
