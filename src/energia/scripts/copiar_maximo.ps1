# Adds a visible copy of the Ultimate Performance plan, which Windows keeps
# hidden, under the program's own GUID for it ($arg.guid).
$guid = [string]$arg.guid
if ($guid -notmatch '^[0-9a-f-]{36}$') { throw 'Plan de energía inválido.' }
if (@(PlanesEnergia | Where-Object { $_.guid -eq $guid }).Count -gt 0) {
  throw 'El plan Máximo rendimiento ya está agregado.'
}
$r = Nativo 'powercfg' @('-duplicatescheme', 'e9a42b02-d5df-448d-aa00-03f14749eb61', $guid)
if ($r.codigo -ne 0) { throw "Windows no permitió agregar el plan. $($r.salida)" }
@{ guid = $guid } | ConvertTo-Json -Compress
