# Raises the game's CPU and GPU priority and chooses its cores as the
# session's settings ask, on the process the session found: its id, checked
# against its name, so that a game that closed meanwhile (or an id that
# another program took since) is left alone. Answers the process id (null
# when it is no longer the game) and the warnings of the steps the game
# refused.
# lumo-plazo: 60
$id = [int]$arg.pid
$proceso = [string]$arg.proceso
$config = $arg.config
# Compared as a name, as the session found it: -eq ignores case.
$juego = Get-Process -Id $id -ErrorAction SilentlyContinue | Where-Object { $_.ProcessName -eq $proceso } | Select-Object -First 1
if (-not $juego) {
  [ordered]@{ pid = $null; avisos = @() } | ConvertTo-Json -Compress
} else {
  $avisos = @()

  try {
    if ($config.prioridadCpu -eq 'alta') { $juego.PriorityClass = 'High' }
    elseif ($config.prioridadCpu -eq 'arriba') { $juego.PriorityClass = 'AboveNormal' }
  } catch {
    $avisos += 'El juego (o su anticheat) no dejó cambiar la prioridad.'
  }

  if ($null -ne $config.prioridadGpu -and $config.prioridadGpu -ne 'normal') {
    try {
      Add-Type -TypeDefinition @'
using System;
using System.Runtime.InteropServices;
public static class GpuLumo {
  [DllImport("gdi32.dll")]
  public static extern int D3DKMTSetProcessSchedulingPriorityClass(IntPtr proceso, int clase);
}
'@
      $clase = 3
      if ($config.prioridadGpu -eq 'alta') { $clase = 4 }
      $estado = [GpuLumo]::D3DKMTSetProcessSchedulingPriorityClass($juego.Handle, $clase)
      if ($estado -ne 0) { $avisos += 'Windows no dejó cambiar la prioridad de la placa de video (hace falta administrador).' }
    } catch {
      $avisos += 'El juego (o su anticheat) no dejó cambiar la prioridad de la placa de video.'
    }
  }

  if ($config.nucleos -ne 'todos') {
    $hilos = [Environment]::ProcessorCount
    $nucleos = 0
    foreach ($p in @(Get-CimInstance -ClassName Win32_Processor)) { $nucleos += [int]$p.NumberOfCores }
    $smt = $hilos -gt $nucleos
    [uint64]$todos = 0
    for ($b = 0; $b -lt $hilos; $b++) { $todos = $todos -bor ([uint64]1 -shl $b) }
    $mascara = $todos
    if ($config.nucleos -eq 'sin0') {
      if ($smt) { $mascara = $todos -band (-bnot [uint64]3) } else { $mascara = $todos -band (-bnot [uint64]1) }
    } elseif ($config.nucleos -eq 'fisicos' -and $smt) {
      [uint64]$mascara = 0
      for ($b = 0; $b -lt $hilos; $b += 2) { $mascara = $mascara -bor ([uint64]1 -shl $b) }
    }
    try {
      $juego.ProcessorAffinity = [IntPtr][int64]$mascara
    } catch {
      $avisos += 'El juego (o su anticheat) no dejó elegir los núcleos.'
    }
  }

  [ordered]@{ pid = $juego.Id; avisos = $avisos } | ConvertTo-Json -Compress
}
