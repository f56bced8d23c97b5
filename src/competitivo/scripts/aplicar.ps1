# Puts Windows into the gaming state for one game and answers what it
# changed (Previo): power plan, background services, image-file execution
# options of the game's executable, its GPU preference, the standby memory.
# Each part traps its own errors: a part that fails adds its warning and
# what earlier parts changed stays recorded.
$config = $arg.config
$exe = [string]$arg.juego.exe
$proceso = [string]$arg.juego.proceso
$previo = [ordered]@{ plan = $null; servicios = @(); ifeo = $null; gpu = $null; exe = $exe; avisos = @() }

if ($config.planJuego -eq $true) {
  try {
    $planes = PlanesEnergia
    $activo = $planes | Where-Object { $_.activo } | Select-Object -First 1
    $pedido = ([string]$config.planJuegoGuid).ToLower()
    $destino = $null
    if ($pedido -ne '') { $destino = $planes | Where-Object { $_.guid -eq $pedido } | Select-Object -First 1 }
    if (-not $destino) { $destino = $planes | Where-Object { $_.nombre -match 'Ombrevale Competitivo' } | Select-Object -First 1 }
    if (-not $destino) { $destino = $planes | Where-Object { $_.nombre -match 'Máximo rendimiento|Ultimate' } | Select-Object -First 1 }
    if (-not $destino) { $destino = [pscustomobject]@{ guid = '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c' } }
    if ($activo -and $destino.guid -ne $activo.guid) {
      $previo.plan = $activo.guid
      Nativo 'powercfg' @('/setactive', $destino.guid) | Out-Null
    }
  } catch {
    $previo.avisos += 'No se pudo cambiar el plan de energía.'
  }
}

$candidatos = @()
if ($config.pausarServicios -eq $true) { $candidatos += @('DiagTrack', 'SysMain', 'MapsBroker', 'WerSvc', 'Spooler', 'PcaSvc', 'DoSvc') }
if ($config.pausarBusqueda -eq $true) { $candidatos += 'WSearch' }
foreach ($nombre in $candidatos) {
  try {
    $servicio = Get-Service -Name $nombre -ErrorAction SilentlyContinue
    if ($servicio -and $servicio.Status -eq 'Running') {
      Stop-Service -Name $nombre -Force -ErrorAction Stop
      $previo.servicios += $nombre
    }
  } catch {
  }
}

# The process name reaches a registry path: only a plain file-name stem.
$nombreSeguro = ($proceso -ne '') -and ($proceso -notmatch '[\\/:*?\[\]"<>|]') -and ($proceso -ne '.') -and ($proceso -ne '..')
if ($nombreSeguro -and ($config.prioridadCpu -ne 'normal' -or $config.prioridadEs -ne 'normal')) {
  try {
    $base = 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\' + $proceso + '.exe'
    $perf = $base + '\PerfOptions'
    $existiaBase = Test-Path -LiteralPath $base
    $existiaPerf = Test-Path -LiteralPath $perf
    $cpu = $null
    $es = $null
    if ($existiaPerf) {
      $valores = Get-ItemProperty -LiteralPath $perf
      if ($null -ne $valores.CpuPriorityClass) { $cpu = [int]$valores.CpuPriorityClass }
      if ($null -ne $valores.IoPriority) { $es = [int]$valores.IoPriority }
    }
    $previo.ifeo = [ordered]@{ base = $base; existiaBase = $existiaBase; existiaPerf = $existiaPerf; cpu = $cpu; es = $es }
    if (-not $existiaBase) { New-Item -Path $base | Out-Null }
    if (-not $existiaPerf) { New-Item -Path $perf | Out-Null }
    if ($config.prioridadCpu -ne 'normal') {
      $clase = 6
      if ($config.prioridadCpu -eq 'alta') { $clase = 3 }
      New-ItemProperty -LiteralPath $perf -Name 'CpuPriorityClass' -PropertyType DWord -Value $clase -Force | Out-Null
    }
    if ($config.prioridadEs -eq 'alta') {
      New-ItemProperty -LiteralPath $perf -Name 'IoPriority' -PropertyType DWord -Value 3 -Force | Out-Null
    }
  } catch {
    $previo.avisos += 'No se pudo dejar la prioridad fija (hace falta abrir la app como administrador).'
  }
}

if ($config.gpuAlta -eq $true -and $exe -ne '') {
  try {
    $clave = 'HKCU:\Software\Microsoft\DirectX\UserGpuPreferences'
    if (-not (Test-Path -LiteralPath $clave)) { New-Item -Path $clave -Force | Out-Null }
    $actual = (Get-Item -LiteralPath $clave).GetValue($exe)
    $previo.gpu = [ordered]@{ valor = $actual }
    New-ItemProperty -LiteralPath $clave -Name $exe -PropertyType String -Value 'GpuPreference=2;' -Force | Out-Null
  } catch {
    $previo.avisos += 'No se pudo elegir la placa de video.'
  }
}

if ($config.liberarMemoria -eq $true) {
  try {
    Add-Type -TypeDefinition @'
using System;
using System.Runtime.InteropServices;
public static class MemoriaLumo {
  [StructLayout(LayoutKind.Sequential, Pack = 1)]
  struct Privilegio { public int Cuenta; public long Luid; public int Atributos; }
  [DllImport("advapi32.dll", SetLastError = true)]
  static extern bool OpenProcessToken(IntPtr proceso, int acceso, out IntPtr token);
  [DllImport("advapi32.dll", SetLastError = true)]
  static extern bool LookupPrivilegeValue(string sistema, string nombre, out long luid);
  [DllImport("advapi32.dll", SetLastError = true)]
  static extern bool AdjustTokenPrivileges(IntPtr token, bool todos, ref Privilegio nuevo, int largo, IntPtr previo, IntPtr largoPrevio);
  [DllImport("kernel32.dll")]
  static extern IntPtr GetCurrentProcess();
  [DllImport("kernel32.dll")]
  static extern bool CloseHandle(IntPtr h);
  [DllImport("ntdll.dll")]
  static extern int NtSetSystemInformation(int clase, ref int dato, int largo);
  public static int Purgar() {
    IntPtr token;
    if (OpenProcessToken(GetCurrentProcess(), 0x28, out token)) {
      Privilegio p = new Privilegio();
      p.Cuenta = 1;
      p.Atributos = 2;
      LookupPrivilegeValue(null, "SeProfileSingleProcessPrivilege", out p.Luid);
      AdjustTokenPrivileges(token, false, ref p, 0, IntPtr.Zero, IntPtr.Zero);
      CloseHandle(token);
    }
    int orden = 4;
    return NtSetSystemInformation(80, ref orden, 4);
  }
}
'@
    $estado = [MemoriaLumo]::Purgar()
    if ($estado -ne 0) { $previo.avisos += 'Windows no dejó liberar la memoria (hace falta administrador).' }
  } catch {
    $previo.avisos += 'No se pudo liberar la memoria.'
  }
}

$previo | ConvertTo-Json -Compress -Depth 4
