# lumo-plazo: 900
# Placed after comun.ps1 (categories, Medir, MedirPapelera, Recorrer, Usable).
# Anything written (files) or created (folders) within the last hour stays:
# an installer or an open program may be using it.
$limite = (Get-Date).AddHours(-1)
$total = [long]0
$detalle = @()
foreach ($pedido in @($arg.ids)) {
  $id = [string]$pedido
  if (-not ($ids -ccontains $id)) { continue }
  if ($id -eq 'papelera') {
    $antes = MedirPapelera
    try {
      Clear-RecycleBin -Force -ErrorAction SilentlyContinue
    } catch {
    }
    $despues = MedirPapelera
  } else {
    $antes = Medir $categorias[$id]
    if ($id -eq 'entrega') {
      try {
        Delete-DeliveryOptimizationCache -Force -ErrorAction SilentlyContinue
      } catch {
      }
    }
    foreach ($c in @($categorias[$id])) {
      if (-not (Usable $c)) { continue }
      try {
        $arbol = Recorrer $c
        # Age is judged file by file: a folder in use has a recent date even
        # when everything in it is old.
        foreach ($a in $arbol.archivos) {
          if ($a.LastWriteTime -lt $limite) {
            Remove-Item -LiteralPath $a.FullName -Force -ErrorAction SilentlyContinue
          }
        }
        # Deepest first; only folders that hold nothing at all, never the
        # category's own folder.
        $viejas = @($arbol.carpetas | Where-Object { $_.CreationTime -lt $limite } | Sort-Object { $_.FullName.Length } -Descending)
        foreach ($d in $viejas) {
          $dentro = @(Get-ChildItem -LiteralPath $d.FullName -Force -ErrorAction SilentlyContinue)
          if ($dentro.Count -eq 0) {
            Remove-Item -LiteralPath $d.FullName -Force -ErrorAction SilentlyContinue
          }
        }
      } catch {
      }
    }
    $despues = Medir $categorias[$id]
  }
  $libre = [long]$antes.bytes - [long]$despues.bytes
  if ($libre -lt 0) { $libre = [long]0 }
  $total += $libre
  $detalle += [pscustomobject]@{ id = $id; liberado = $libre; quedan = [long]$despues.bytes }
}
[pscustomobject]@{ liberado = $total; detalle = @($detalle) } | ConvertTo-Json -Depth 3 -Compress
