# lumo-plazo: 3600
# Uninstalls one app: a Store app by its package name ("appx:<Name>"), or a
# desktop program by its Uninstall key ("win32:<PSPath>"), whose uninstaller
# runs with its own window. Runs after the leftover script head (ValidarClave,
# PistaPrograma), so the hint of where the program was is taken before
# anything is removed.
$id = [string]$arg.id
if ($id.StartsWith('appx:')) {
  $nombre = $id.Substring(5)
  # A literal package name: Get-AppxPackage -Name would take a wildcard.
  if ($nombre -notmatch '^[A-Za-z0-9._-]+$') { throw 'App inválida.' }
  $paquetes = @(Get-AppxPackage -Name $nombre -ErrorAction SilentlyContinue | Where-Object { $_.Name -eq $nombre })
  if ($paquetes.Count -eq 0) { throw 'La app ya no está instalada.' }
  foreach ($p in $paquetes) { Remove-AppxPackage -Package $p.PackageFullName }
  # So that Windows does not install it again for new accounts (needs administrator rights).
  try {
    Get-AppxProvisionedPackage -Online -ErrorAction SilentlyContinue | Where-Object { $_.DisplayName -eq $nombre } |
      ForEach-Object { Remove-AppxProvisionedPackage -Online -PackageName $_.PackageName -ErrorAction SilentlyContinue | Out-Null }
  } catch {}
  @{ ok = $true; sigue = $false; pista = $null } | ConvertTo-Json -Compress
} elseif ($id.StartsWith('win32:')) {
  $ruta = $id.Substring(6)
  ValidarClave $ruta
  $pista = PistaPrograma $ruta
  $p = Get-ItemProperty -LiteralPath $ruta
  $cadena = [string]$p.UninstallString
  if ($p.QuietUninstallString) { $cadena = [string]$p.QuietUninstallString }
  $programa = $cadena
  $argumentos = ''
  if ($cadena -match '(?i)msiexec' -and $cadena -match '\{[0-9A-Fa-f-]{36}\}') {
    $programa = 'msiexec.exe'
    $argumentos = '/x ' + $Matches[0] + ' /qb /norestart'
  } elseif ($cadena -match '^\s*"([^"]*)"\s*(.*)$') {
    $programa = $Matches[1]
    $argumentos = $Matches[2]
  } elseif ($cadena -match '^(.+?\.exe)\s*(.*)$') {
    $programa = $Matches[1]
    $argumentos = $Matches[2]
  }
  if ($cadena -match '(?i)steam://uninstall/\d+') {
    # The Steam client takes the request and asks the user in its own window.
    if ($argumentos) { Start-Process -FilePath $programa -ArgumentList $argumentos } else { Start-Process -FilePath $programa }
    $limite = (Get-Date).AddMinutes(3)
    while ((Test-Path -LiteralPath $ruta) -and (Get-Date) -lt $limite) { Start-Sleep -Milliseconds 500 }
  } elseif ($argumentos) {
    Start-Process -FilePath $programa -ArgumentList $argumentos -Wait
  } else {
    Start-Process -FilePath $programa -Wait
  }
  @{ ok = $true; sigue = [bool](Test-Path -LiteralPath $ruta); pista = $pista } | ConvertTo-Json -Depth 4 -Compress
} else {
  throw 'App inválida.'
}
