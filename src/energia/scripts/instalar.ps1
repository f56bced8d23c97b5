# Creates (when missing) or updates one of the program's own power plans from
# its definition ($arg.plan: guid, base, nombre, descripcion, ajustes) and,
# with $arg.activar, activates it. Settings that this machine lacks only
# count as failed (`fallidos`).
$p = $arg.plan
$guid = [string]$p.guid
$base = [string]$p.base
if ($guid -cnotmatch '^[0-9a-f-]{36}$' -or $base -cnotmatch '^[0-9a-f-]{36}$') { throw 'Plan inválido.' }
# Windows PowerShell passes a double quote inside an argument to a native
# program unescaped, which would split it into other arguments.
$nombre = [string]$p.nombre
$descripcion = [string]$p.descripcion
if ($nombre.Contains('"') -or $descripcion.Contains('"')) { throw 'Plan inválido.' }
$planes = @(PlanesEnergia)
$existia = @($planes | Where-Object { $_.guid -eq $guid }).Count -gt 0
if (-not $existia) {
  $r = Nativo 'powercfg' @('-duplicatescheme', $base, $guid)
  if ($r.codigo -ne 0) {
    $r = Nativo 'powercfg' @('-duplicatescheme', '8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c', $guid)
    if ($r.codigo -ne 0) { throw "Windows no permitió crear el plan. $($r.salida)" }
  }
}
Nativo 'powercfg' @('/changename', $guid, $nombre, $descripcion) | Out-Null
$fallidos = 0
$ajustes = @()
if ($null -ne $p.ajustes) { $ajustes = @($p.ajustes) }
foreach ($a in $ajustes) {
  $sub = [string]$a.sub
  $ajuste = [string]$a.ajuste
  if ("$sub|$ajuste" -notmatch '^[\w-]+\|[\w-]+$') { throw 'Ajuste inválido.' }
  # A setting's value is a whole number (an index or an amount).
  foreach ($v in @($a.ac, $a.dc)) {
    if ($null -ne $v -and [string]$v -notmatch '^[0-9]+$') { throw 'Ajuste inválido.' }
  }
  if ($null -ne $a.ac) {
    $r = Nativo 'powercfg' @('/setacvalueindex', $guid, $sub, $ajuste, [string]$a.ac)
    if ($r.codigo -ne 0) { $fallidos++ }
  }
  if ($null -ne $a.dc) {
    $r = Nativo 'powercfg' @('/setdcvalueindex', $guid, $sub, $ajuste, [string]$a.dc)
    if ($r.codigo -ne 0) { $fallidos++ }
  }
}
$anterior = $planes | Where-Object { $_.activo } | Select-Object -First 1
if ($arg.activar -eq $true) {
  $r = Nativo 'powercfg' @('/setactive', $guid)
  if ($r.codigo -ne 0) { throw "Windows no permitió activar el plan. $($r.salida)" }
} elseif ($anterior -and $anterior.guid -eq $guid) {
  # The active plan takes up its new settings only when activated again.
  Nativo 'powercfg' @('/setactive', $guid) | Out-Null
}
$anteriorGuid = $null
$anteriorNombre = $null
if ($anterior) {
  $anteriorGuid = $anterior.guid
  $anteriorNombre = $anterior.nombre
}
@{ existia = $existia; anterior = $anteriorGuid; anteriorNombre = $anteriorNombre; fallidos = $fallidos } | ConvertTo-Json -Compress
