# lumo-plazo: 7200
# Runs one step of the Windows repair and answers its exit code with the
# last three meaningful lines of its output. The step is compared exactly,
# as the command compares it for its history entry.
$paso = [string]$arg.paso
if ($paso -ceq 'dism') {
  $r = Nativo 'DISM.exe' @('/Online', '/Cleanup-Image', '/RestoreHealth')
} elseif ($paso -ceq 'sfc') {
  $r = Nativo 'sfc.exe' @('/scannow')
} else {
  throw 'Paso desconocido.'
}
# SFC writes a NUL between the letters of its output; progress bars are
# lines like "[====   45.0%   ]".
$lineas = @(([string]$r.salida).Replace([string][char]0, '') -split "\r?\n" | ForEach-Object { $_.Trim() } | Where-Object { $_ -ne '' -and $_ -notmatch '^\[=*\s*\d' })
$ultimas = @($lineas | Select-Object -Last 3)
ConvertTo-Json -InputObject @{ codigo = [int]$r.codigo; resumen = ($ultimas -join ' ') } -Compress
