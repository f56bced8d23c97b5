# lumo-plazo: 900
# Placed after comun.ps1 (categories, Medir, MedirPapelera, Recorrer, Usable).
$lista = @()
foreach ($id in $ids) {
  if ($id -eq 'papelera') {
    $m = MedirPapelera
  } else {
    $m = Medir $categorias[$id]
  }
  $lista += [pscustomobject]@{ id = $id; bytes = [long]$m.bytes; archivos = [long]$m.archivos }
}
ConvertTo-Json -InputObject @($lista) -Compress
