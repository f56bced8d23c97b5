# Definitions shared by analizar.ps1 and borrar.ps1, placed in front of them:
# the cleanup categories, their folders and how they are measured.
function Bajo($base, $resto) {
  # A folder under an environment folder, or '' when the variable is empty
  # (never a path relative to the drive's root).
  if ([string]::IsNullOrEmpty($base)) { return '' }
  return [IO.Path]::Combine([string]$base, [string]$resto)
}

function EsEnlace($item) {
  return (($item.Attributes -band [IO.FileAttributes]::ReparsePoint) -ne 0)
}

function Protegida($ruta) {
  # A category folder that is (or holds) a drive root, the profile or a system
  # folder is never measured nor cleaned, also when a link leads there.
  try {
    $llena = [IO.Path]::GetFullPath([string]$ruta).TrimEnd('\')
  } catch {
    return $true
  }
  $item = Get-Item -LiteralPath $llena -Force -ErrorAction SilentlyContinue
  if ($item -and (EsEnlace $item)) {
    $destino = @($item.Target) | Select-Object -First 1
    if (-not $destino) { return $true }
    try {
      $llena = [IO.Path]::GetFullPath([IO.Path]::Combine([IO.Path]::GetDirectoryName($llena), [string]$destino)).TrimEnd('\')
    } catch {
      return $true
    }
  }
  $raiz = [IO.Path]::GetPathRoot($llena)
  if ($llena.Length -le 3 -or ($raiz -and $llena -eq $raiz.TrimEnd('\'))) { return $true }
  foreach ($p in @($env:USERPROFILE, $env:LOCALAPPDATA, $env:APPDATA, $env:SystemRoot, $env:ProgramData, $env:ProgramFiles, $env:PUBLIC)) {
    if ([string]::IsNullOrEmpty($p)) { continue }
    $q = [IO.Path]::GetFullPath([string]$p).TrimEnd('\')
    if ($q -eq $llena -or $q.StartsWith($llena + '\', [StringComparison]::OrdinalIgnoreCase)) { return $true }
  }
  return $false
}

function Recorrer($carpeta) {
  # Every file and folder below $carpeta. Links and junctions are neither
  # entered nor listed: what they point to lies outside the category.
  $archivos = New-Object System.Collections.ArrayList
  $carpetas = New-Object System.Collections.ArrayList
  $pendientes = New-Object System.Collections.Stack
  $pendientes.Push([string]$carpeta)
  while ($pendientes.Count -gt 0) {
    $actual = $pendientes.Pop()
    foreach ($h in @(Get-ChildItem -LiteralPath $actual -Force -ErrorAction SilentlyContinue)) {
      if (EsEnlace $h) { continue }
      if ($h.PSIsContainer) {
        [void]$carpetas.Add($h)
        $pendientes.Push($h.FullName)
      } else {
        [void]$archivos.Add($h)
      }
    }
  }
  return [pscustomobject]@{ archivos = $archivos; carpetas = $carpetas }
}

function Usable($carpeta) {
  if ([string]::IsNullOrEmpty($carpeta)) { return $false }
  if (-not (Test-Path -LiteralPath $carpeta -PathType Container)) { return $false }
  return (-not (Protegida $carpeta))
}

function Medir($carpetas) {
  $bytes = [long]0
  $cuantos = 0
  foreach ($c in @($carpetas)) {
    if (-not (Usable $c)) { continue }
    foreach ($a in (Recorrer $c).archivos) {
      $bytes += [long]$a.Length
      $cuantos++
    }
  }
  return [pscustomobject]@{ bytes = $bytes; archivos = $cuantos }
}

function MedirPapelera {
  $bytes = [long]0
  $cuantos = 0
  $shell = New-Object -ComObject Shell.Application
  foreach ($i in @($shell.Namespace(10).Items())) {
    $bytes += [long]$i.ExtendedProperty('Size')
    $cuantos++
  }
  return [pscustomobject]@{ bytes = $bytes; archivos = $cuantos }
}

$navegadores = @()
foreach ($datos in @(
    (Bajo $env:LOCALAPPDATA 'Google\Chrome\User Data'),
    (Bajo $env:LOCALAPPDATA 'Microsoft\Edge\User Data'),
    (Bajo $env:LOCALAPPDATA 'BraveSoftware\Brave-Browser\User Data'),
    (Bajo $env:LOCALAPPDATA 'Vivaldi\User Data'))) {
  if (-not (Usable $datos)) { continue }
  foreach ($perfil in @(Get-ChildItem -LiteralPath $datos -Directory -Force -ErrorAction SilentlyContinue)) {
    if (EsEnlace $perfil) { continue }
    if ($perfil.Name -ceq 'Default' -or $perfil.Name -clike 'Profile *') {
      foreach ($cache in @('Cache', 'Code Cache', 'GPUCache')) {
        $navegadores += (Bajo $perfil.FullName $cache)
      }
    }
  }
}

$categorias = [ordered]@{
  temp = @((Bajo $env:TEMP ''))
  tempWindows = @((Bajo $env:SystemRoot 'Temp'))
  update = @((Bajo $env:SystemRoot 'SoftwareDistribution\Download'))
  shaders = @((Bajo $env:LOCALAPPDATA 'D3DSCache'), (Bajo $env:LOCALAPPDATA 'NVIDIA\DXCache'), (Bajo $env:LOCALAPPDATA 'NVIDIA\GLCache'), (Bajo $env:USERPROFILE 'AppData\LocalLow\NVIDIA\PerDriverVersion\DXCache'), (Bajo $env:LOCALAPPDATA 'AMD\DxCache'), (Bajo $env:LOCALAPPDATA 'AMD\DxcCache'), (Bajo $env:LOCALAPPDATA 'AMD\GLCache'))
  errores = @((Bajo $env:ProgramData 'Microsoft\Windows\WER\ReportArchive'), (Bajo $env:ProgramData 'Microsoft\Windows\WER\ReportQueue'), (Bajo $env:LOCALAPPDATA 'CrashDumps'))
  entrega = @((Bajo $env:SystemRoot 'ServiceProfiles\NetworkService\AppData\Local\Microsoft\Windows\DeliveryOptimization\Cache'))
  navegadores = $navegadores
  papelera = @()
}
$ids = @($categorias.Keys)
