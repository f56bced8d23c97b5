# Placed in front of importar.ps1 and deshacer_plan_importar.ps1: loading a
# power plan from a .pow file. Windows gives the imported plan a new GUID; it
# is found by comparing the plan lists. The path goes to powercfg as one
# argument, so it may hold no double quote.
function ImportarPlan([string]$ruta) {
  if ($ruta -notmatch '(?i)\.pow$' -or $ruta.Contains('"') -or -not (Test-Path -LiteralPath $ruta -PathType Leaf)) {
    throw 'Elegí un archivo de plan de energía (.pow).'
  }
  $antes = @(PlanesEnergia | ForEach-Object { $_.guid })
  $r = Nativo 'powercfg' @('/import', $ruta)
  if ($r.codigo -ne 0) { throw "Windows no pudo importar el plan. $($r.salida)" }
  $nuevo = PlanesEnergia | Where-Object { $antes -notcontains $_.guid } | Select-Object -First 1
  if (-not $nuevo) { throw 'Se importó el archivo pero no apareció ningún plan nuevo.' }
  @{ guid = $nuevo.guid; nombre = $nuevo.nombre } | ConvertTo-Json -Compress
}
