# Active audio endpoints that expose configurable effects, with the state of
# their "all enhancements off" flag. Runs behind the registry library.
$lista = @()
foreach ($flujo in @('Render', 'Capture')) {
  $base = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\MMDevices\Audio\' + $flujo
  if (-not (Test-Path -LiteralPath $base)) { continue }
  foreach ($k in @(Get-ChildItem -LiteralPath $base)) {
    $clave = $k.PSChildName
    if ($k.GetValue('DeviceState') -ne 1) { continue }
    $fx = $base + '\' + $clave + '\FxProperties'
    if (-not (Test-Path -LiteralPath $fx)) { continue }
    $estado = Leer @{ ruta = $fx; nombre = '{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5' }
    if ($estado.existe -and ($estado.tipo -ne 'DWord' -or ($estado.valor -ne 0 -and $estado.valor -ne 1))) {
      $estado = @{ error = $true; motivo = 'El controlador usa un formato de efectos no reconocido.' }
    }
    $nombre = $null
    $props = $base + '\' + $clave + '\Properties'
    if (Test-Path -LiteralPath $props) {
      $p = Get-Item -LiteralPath $props
      $nombre = $p.GetValue('{a45c254e-df1c-4efd-8020-67d146a850e0},14')
      if (-not $nombre) { $nombre = $p.GetValue('{a45c254e-df1c-4efd-8020-67d146a850e0},2') }
    }
    if (-not $nombre) { $nombre = $clave }
    $lista += @{ id = ($flujo + '/' + $clave); nombre = [string]$nombre; flujo = $flujo; estado = $estado }
  }
}
ConvertTo-Json -InputObject $lista -Depth 7 -Compress
