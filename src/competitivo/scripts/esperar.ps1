# Waits up to three minutes for the game's process, then raises its CPU and
# GPU priority and chooses its cores as the session's settings ask. Answers
# the process id and the warnings of the steps the game refused.
# lumo-plazo: 240
$proceso = [string]$arg.proceso
$config = $arg.config
if ($proceso -eq '') { throw 'No se sabe qué proceso es el juego.' }
$juego = $null
for ($i = 0; $i -lt 180; $i++) {
  # Compared as a name: Get-Process -Name would read a "*", "?" or "[" of the
  # game's entry as a pattern and take whatever process matched.
  $juego = Get-Process -ErrorAction SilentlyContinue | Where-Object { $_.ProcessName -eq $proceso } | Select-Object -First 1
  if ($juego) { break }
  Start-Sleep -Seconds 1
}
if (-not $juego) { throw 'El juego no se abrió en 3 minutos; se dejó todo como estaba.' }
Start-Sleep -Seconds 3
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
