// A real child process for the process tests: a copy of the test child
// (plataforma-eco) under the name the test wants ("chrome.exe"), which reads
// its standard input until the test lets it go, so it keeps running for as
// long as the test needs it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lumo::prueba {

class HijoDormido {
 public:
  HijoDormido(const std::filesystem::path& carpeta, const std::string& nombre) {
    std::filesystem::create_directories(carpeta);
    ruta_ = carpeta / nombre;
    std::filesystem::copy_file(LUMO_ECO, ruta_, std::filesystem::copy_options::overwrite_existing);
#ifdef _WIN32
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE leer = nullptr;
    if (!CreatePipe(&leer, &escribir_, &sa, 0)) return;
    SetHandleInformation(escribir_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = leer;
    HANDLE nulo = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    si.hStdOutput = nulo;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring linea = L"\"" + ruta_.wstring() + L"\"";
    if (CreateProcessW(ruta_.wstring().c_str(), linea.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &si, &pi)) {
      proceso_ = pi.hProcess;
      CloseHandle(pi.hThread);
      pid_ = pi.dwProcessId;
    }
    CloseHandle(leer);
    if (nulo != INVALID_HANDLE_VALUE) CloseHandle(nulo);
#else
    int tubo[2], exec_hecho[2];
    // Close-on-exec: a later child must not hold this one's input open.
    if (pipe2(tubo, O_CLOEXEC) != 0) return;
    if (pipe2(exec_hecho, O_CLOEXEC) != 0) {
      close(tubo[0]);
      close(tubo[1]);
      return;
    }
    const std::string r = ruta_.string();
    pid_t p = fork();
    if (p == 0) {
      dup2(tubo[0], 0);
      if (int nulo = open("/dev/null", O_WRONLY); nulo >= 0) dup2(nulo, 1);
      close(tubo[0]);
      close(tubo[1]);
      close(exec_hecho[0]);
      execl(r.c_str(), r.c_str(), static_cast<char*>(nullptr));
      const char fallo = 1;
      (void)!write(exec_hecho[1], &fallo, 1);
      _exit(127);
    }
    close(tubo[0]);
    close(exec_hecho[1]);
    escribir_ = tubo[1];
    if (p > 0) {
      // Until execl has replaced the fork, the child still carries this test
      // program's name and image: the tests look for it by the new name, so
      // wait for the exec (the end of the close-on-exec pipe) before going on.
      char c = 0;
      ssize_t n;
      while ((n = read(exec_hecho[0], &c, 1)) < 0 && errno == EINTR) {
      }
      pid_ = static_cast<std::uint32_t>(p);
      if (n != 0) {  // the exec failed: the child ended with 127
        waitpid(p, nullptr, 0);
        esperado_ = true;
        pid_ = 0;
      }
    }
    close(exec_hecho[0]);
#endif
  }
  ~HijoDormido() { terminar(); }
  HijoDormido(const HijoDormido&) = delete;
  HijoDormido& operator=(const HijoDormido&) = delete;

  std::uint32_t pid() const { return pid_; }

  // Closes its input, so it ends, and waits for it.
  void terminar() {
#ifdef _WIN32
    if (escribir_) CloseHandle(escribir_), escribir_ = nullptr;
    if (proceso_) {
      if (WaitForSingleObject(proceso_, 10000) != WAIT_OBJECT_0) TerminateProcess(proceso_, 1);
      CloseHandle(proceso_);
      proceso_ = nullptr;
    }
#else
    if (escribir_ >= 0) close(escribir_), escribir_ = -1;
    if (pid_ != 0 && !esperado_) {
      int estado = 0;
      waitpid(static_cast<pid_t>(pid_), &estado, 0);
      esperado_ = true;
    }
#endif
  }

 private:
  std::filesystem::path ruta_;
  std::uint32_t pid_ = 0;
#ifdef _WIN32
  HANDLE escribir_ = nullptr;
  HANDLE proceso_ = nullptr;
#else
  int escribir_ = -1;
  bool esperado_ = false;
#endif
};

}  // namespace lumo::prueba
