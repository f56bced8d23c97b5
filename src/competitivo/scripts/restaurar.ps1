# Puts back what a session changed (its Previo). Each step traps its own
# errors and the answer says which failed and what is still to restore, so
# the program keeps that part for the next try. Values are checked again
# here: the file they come from is writable by the user.
$previo = $arg
$fallos = @()
$pendiente = [ordered]@{ plan = $null; servicios = @(); ifeo = $null; gpu = $null; exe = [string]$previo.exe }

$plan = [string]$previo.plan
if ($plan -ne '') {
  try {
    if ($plan -notmatch '^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$') { throw 'GUID inválido' }
    $r = Nativo 'powercfg' @('/setactive', $plan)
    if ($r.codigo -ne 0) { throw $r.salida }
  } catch {
    $fallos += 'No se pudo volver al plan de energía que tenías.'
    $pendiente.plan = $plan
  }
}

foreach ($nombre in @($previo.servicios)) {
  $nombre = [string]$nombre
  if ($nombre -eq '') { continue }
  try {
    if ($nombre -notmatch '^[A-Za-z0-9_.-]{1,80}$') { throw 'nombre inválido' }
    Start-Service -Name $nombre -ErrorAction Stop
  } catch {
    $fallos += "No se pudo volver a iniciar el servicio $nombre."
    $pendiente.servicios += $nombre
  }
}

$ifeo = $previo.ifeo
if ($ifeo) {
  try {
    $raiz = 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\'
    $base = [string]$ifeo.base
    $resto = ''
    if ($base.StartsWith($raiz, [StringComparison]::OrdinalIgnoreCase)) { $resto = $base.Substring($raiz.Length) }
    if ($resto -notmatch '^[^\\/:*?\[\]"<>|]+\.exe$' -or $resto -eq '..exe') { throw 'ruta inválida' }
    $perf = $base + '\PerfOptions'
    if ($ifeo.existiaPerf -ne $true) {
      if (Test-Path -LiteralPath $perf) { Remove-Item -LiteralPath $perf -Recurse -Force }
    } else {
      foreach ($par in @(@('CpuPriorityClass', $ifeo.cpu), @('IoPriority', $ifeo.es))) {
        if ($null -ne $par[1]) {
          New-ItemProperty -LiteralPath $perf -Name $par[0] -PropertyType DWord -Value ([int]$par[1]) -Force | Out-Null
        } elseif ((Get-Item -LiteralPath $perf).GetValueNames() -contains $par[0]) {
          Remove-ItemProperty -LiteralPath $perf -Name $par[0]
        }
      }
    }
    if ($ifeo.existiaBase -ne $true -and (Test-Path -LiteralPath $base)) {
      $clave = Get-Item -LiteralPath $base
      if ($clave.SubKeyCount -eq 0 -and $clave.ValueCount -eq 0) { Remove-Item -LiteralPath $base -Force }
    }
  } catch {
    $fallos += 'No se pudo devolver la prioridad del juego a como estaba (hace falta abrir la app como administrador).'
    $pendiente.ifeo = $ifeo
  }
}

$gpu = $previo.gpu
$exe = [string]$previo.exe
if ($gpu -and $exe -ne '') {
  try {
    $clave = 'HKCU:\Software\Microsoft\DirectX\UserGpuPreferences'
    $valor = [string]$gpu.valor
    if ($valor -ne '') {
      if (-not (Test-Path -LiteralPath $clave)) { New-Item -Path $clave -Force | Out-Null }
      New-ItemProperty -LiteralPath $clave -Name $exe -PropertyType String -Value $valor -Force | Out-Null
    } elseif ((Test-Path -LiteralPath $clave) -and ((Get-Item -LiteralPath $clave).GetValueNames() -contains $exe)) {
      Remove-ItemProperty -LiteralPath $clave -Name $exe
    }
  } catch {
    $fallos += 'No se pudo devolver la placa de video del juego a como estaba.'
    $pendiente.gpu = $gpu
  }
}

[ordered]@{ ok = ($fallos.Count -eq 0); fallos = $fallos; pendiente = $pendiente } | ConvertTo-Json -Compress -Depth 4
