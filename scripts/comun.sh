# Shared by scripts/run and scripts/test: installs what is missing.
set -euo pipefail
RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

instalar_paquetes() {
  local faltan=()
  while read -r p; do
    p="${p%%#*}"; p="${p// /}"
    [ -z "$p" ] && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
  done < "$RAIZ/scripts/paquetes-debian.txt"
  # Node.js with its npm is part of the machine; Debian's own only when absent
  # (the two npm packagings conflict with each other).
  command -v node >/dev/null && command -v npm >/dev/null || faltan+=(nodejs npm)
  if [ ${#faltan[@]} -gt 0 ]; then
    echo "Instalando: ${faltan[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "${faltan[@]}"
  fi
}

# A folder's npm packages, installed again only when its package-lock.json
# changed since the last install (a copy of it is kept in node_modules).
instalar_npm() {
  local dir="$1"
  local sello="$dir/node_modules/.lumo-lock"
  if [ ! -f "$sello" ] || ! cmp -s "$dir/package-lock.json" "$sello"; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    cp "$dir/package-lock.json" "$sello"
  fi
}

instalar_web() {
  if [ -f "$RAIZ/web/package-lock.json" ]; then
    instalar_npm "$RAIZ/web"
  fi
}

# The local backend (backend/: the stand-in for the hosted backend, its own packages).
instalar_backend() { instalar_npm "$RAIZ/backend"; }

# The grammar check of the PowerShell scripts that the tests send
# (herramientas/revisar-ps, its own packages).
instalar_revisar_ps() { instalar_npm "$RAIZ/herramientas/revisar-ps"; }

compilar() {  # compilar linux|windows [extra cmake args]
  local preset="$1"; shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "${LUMO_TAREAS:-$(nproc)}"
}
