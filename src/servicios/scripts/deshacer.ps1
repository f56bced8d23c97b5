# Sets the start type of services (and DelayedAutostart for automatic start),
# each with its per-user copies (<name>_<code>). Answers the values each base
# key had before (`previos`, itself a valid `cambios` list) and one text per
# service that failed (`errores`).
$base = 'HKLM:\SYSTEM\CurrentControlSet\Services'
$todas = @(Get-ChildItem -LiteralPath $base -ErrorAction SilentlyContinue | ForEach-Object { $_.PSChildName })
$modos = @{ 2 = 'auto'; 3 = 'demand'; 4 = 'disabled' }
$cambios = @()
if ($null -ne $arg.cambios) { $cambios = @($arg.cambios) }
$previos = @()
$errores = @()
foreach ($c in $cambios) {
  $n = [string]$c.nombre
  if ($n -notmatch '^[A-Za-z0-9_]+$') { continue }
  $p = Get-ItemProperty -LiteralPath "$base\$n" -ErrorAction SilentlyContinue
  if (-not $p -or $null -eq $p.Start) { continue }
  $claves = @($todas | Where-Object { $_ -ieq $n -or $_ -ilike "$($n)_*" })
  try {
    # Only automatic, manual and disabled: 0 and 1 are for the drivers that
    # Windows loads itself at boot.
    if ([string]$c.start -notmatch '^[234]$') { throw 'Tipo de inicio inválido.' }
    $start = [int]$c.start
    $delayed = [int][bool]$c.delayed
    if ($start -eq 4) {
      foreach ($k in $claves) {
        try {
          Get-Service -Name $k -ErrorAction SilentlyContinue | Where-Object { $_.Status -eq 'Running' } |
            Stop-Service -Force -ErrorAction SilentlyContinue
        } catch {}
      }
    }
    foreach ($k in $claves) {
      try {
        Set-ItemProperty -LiteralPath "$base\$k" -Name Start -Value $start -Type DWord
        if ($start -eq 2) { Set-ItemProperty -LiteralPath "$base\$k" -Name DelayedAutostart -Value $delayed -Type DWord }
      } catch {
        $modo = $modos[$start]
        if ($start -eq 2 -and $delayed -eq 1) { $modo = 'delayed-auto' }
        $r = Nativo 'sc.exe' @('config', $k, 'start=', $modo)
        if ($r.codigo -ne 0) { throw "Windows no dejó cambiarlo (código $($r.codigo))." }
      }
    }
    $previos += [pscustomobject]@{ nombre = $n; start = [int]$p.Start; delayed = ($p.DelayedAutostart -eq 1) }
  } catch {
    $errores += "$($n): $($_.Exception.Message)"
  }
}
ConvertTo-Json -InputObject ([pscustomobject]@{ previos = @($previos); errores = @($errores) }) -Compress -Depth 4
