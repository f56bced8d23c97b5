# Saves a power plan to a .pow file, replacing a file already there.
$guid = [string]$arg.guid
$ruta = [string]$arg.ruta
if ($guid -notmatch '^[0-9a-fA-F-]{36}$') { throw 'Plan de energía inválido.' }
if ($ruta -notmatch '(?i)\.pow$') { throw 'El archivo tiene que terminar en .pow' }
# A Windows path holds no double quote; one would split powercfg's arguments.
if ($ruta.Contains('"') -or -not [IO.Path]::IsPathRooted($ruta)) { throw 'Elegí dónde guardar el plan (.pow).' }
if (Test-Path -LiteralPath $ruta -PathType Leaf) { Remove-Item -LiteralPath $ruta -Force }
$r = Nativo 'powercfg' @('/export', $ruta, $guid)
if ($r.codigo -ne 0 -or -not (Test-Path -LiteralPath $ruta -PathType Leaf)) {
  throw "No se pudo exportar el plan. $($r.salida)"
}
@{ ok = $true } | ConvertTo-Json -Compress
