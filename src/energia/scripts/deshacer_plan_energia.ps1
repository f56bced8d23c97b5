# Activates a power plan; answers the plan that was active before.
$guid = [string]$arg.guid
if ($guid -notmatch '^[0-9a-fA-F-]{36}$') { throw 'Plan de energía inválido.' }
$antes = PlanesEnergia | Where-Object { $_.activo } | Select-Object -First 1
$r = Nativo 'powercfg' @('/setactive', $guid)
if ($r.codigo -ne 0) { throw "Windows no permitió activar el plan. $($r.salida)" }
$anterior = $null
$anteriorNombre = $null
if ($antes) { $anterior = $antes.guid; $anteriorNombre = $antes.nombre }
@{ anterior = $anterior; anteriorNombre = $anteriorNombre } | ConvertTo-Json -Compress
