# Deletes a power plan. Windows does not delete the active plan, so Balanced
# is activated first when it is.
$guid = [string]$arg.guid
if ($guid -notmatch '^[0-9a-fA-F-]{36}$') { throw 'Plan de energía inválido.' }
$activo = @(PlanesEnergia | Where-Object { $_.activo -and $_.guid -eq $guid.ToLowerInvariant() })
if ($activo.Count -gt 0) { Nativo 'powercfg' @('/setactive', '381b4222-f694-41f0-9685-ff5bb260df2e') | Out-Null }
$r = Nativo 'powercfg' @('-delete', $guid)
if ($r.codigo -ne 0) { throw "Windows no permitió borrar el plan. $($r.salida)" }
@{ ok = $true } | ConvertTo-Json -Compress
