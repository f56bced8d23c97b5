# The head of the uninstaller's scripts: where they may look and what they
# may never touch. Placed in front of them, it answers nothing of its own.
$raices = @()
foreach ($variable in @('ProgramFiles', 'ProgramFiles(x86)', 'ProgramData', 'APPDATA', 'LOCALAPPDATA')) {
  $raices += [string][Environment]::GetEnvironmentVariable($variable)
}
$local = [string][Environment]::GetEnvironmentVariable('LOCALAPPDATA')
if ($local -ne '') { $raices += (Join-Path $local 'Programs') }
$raices = @($raices | Where-Object { $_ -ne '' -and (Test-Path -LiteralPath $_) } | Select-Object -Unique)
$menus = @()
foreach ($variable in @('APPDATA', 'ProgramData')) {
  $base = [string][Environment]::GetEnvironmentVariable($variable)
  if ($base -ne '') { $menus += (Join-Path $base 'Microsoft\Windows\Start Menu\Programs') }
}
$escritorios = @([string][Environment]::GetFolderPath('Desktop'), [string][Environment]::GetFolderPath('CommonDesktopDirectory'))
$intocables = @('Microsoft', 'Windows', 'Windows NT', 'Windows Defender', 'Common Files', 'WindowsApps', 'Packages', 'Temp',
  'Microsoft.NET', 'dotnet', 'Package Cache', 'Installer', 'Programs', 'Start Menu', 'Classes', 'Policies', 'Clients',
  'RegisteredApplications', 'WOW6432Node', 'Ombrevale Lumo', 'com.ombrevale.lumo')

function Normal {
  param($t)
  return (([string]$t).ToLowerInvariant() -replace '[^a-z0-9]', '')
}

function Intocable {
  param($nombre)
  return ($intocables -contains [string]$nombre)
}

# Whether a path may be searched or removed: an absolute path on a drive,
# strictly inside a search root, Start-menu folder or desktop, through no
# untouchable folder. A root itself, or a folder above one, never is.
function DentroDeRaiz {
  param($ruta)
  $texto = [string]$ruta
  if ($texto -notmatch '^[A-Za-z]:\\') { return $false }
  try {
    $completa = ([IO.Path]::GetFullPath($texto)).TrimEnd('\')
  } catch {
    return $false
  }
  foreach ($r in @($menus + $escritorios + $raices)) {
    if ([string]$r -eq '') { continue }
    $raiz = ([string]$r).TrimEnd('\')
    if ($raiz -ieq $completa -or $raiz.StartsWith($completa + '\', [StringComparison]::OrdinalIgnoreCase)) { return $false }
    if (-not $completa.StartsWith($raiz + '\', [StringComparison]::OrdinalIgnoreCase)) { continue }
    $tocada = $false
    foreach ($segmento in @($completa.Substring($raiz.Length + 1) -split '\\')) {
      if (Intocable $segmento) { $tocada = $true }
    }
    if (-not $tocada) { return $true }
  }
  return $false
}

# Only a direct subkey of one of the three Uninstall keys, by its
# registry-provider path; a name made only of dots is no key name.
function ValidarClave {
  param($ruta)
  $texto = [string]$ruta
  if ($texto -notmatch '^Microsoft\.PowerShell\.Core\\Registry::HKEY_(LOCAL_MACHINE|CURRENT_USER)\\SOFTWARE\\(WOW6432Node\\)?Microsoft\\Windows\\CurrentVersion\\Uninstall\\[^\\\x00-\x1f]+\z' -or $texto -match '\\\.+\z') {
    throw 'Programa inválido.'
  }
}

function SinIndice {
  param($t)
  return (([string]$t) -replace ',\s*-?\d+\s*\z', '').Trim(' "'.ToCharArray())
}

function PistaPrograma {
  param($ruta)
  $p = Get-ItemProperty -LiteralPath $ruta
  $candidatas = @(([string]$p.InstallLocation).Trim(' "'.ToCharArray()))
  $icono = SinIndice $p.DisplayIcon
  if ($icono -ne '') {
    try { $candidatas += (Split-Path -Path $icono -Parent) } catch {}
  }
  $desinstalar = [string]$p.UninstallString
  if ($desinstalar -ne '' -and $desinstalar -notmatch 'msiexec|rundll32') {
    $programa = ''
    if ($desinstalar -match '^\s*"([^"]+)"') {
      $programa = $Matches[1]
    } elseif ($desinstalar -match '^(.+?\.exe)') {
      $programa = $Matches[1]
    }
    if ($programa -ne '') {
      try { $candidatas += (Split-Path -Path $programa -Parent) } catch {}
    }
  }
  $carpetas = @()
  foreach ($c in $candidatas) {
    $c = ([string]$c).TrimEnd('\')
    if ($c -eq '' -or $c -match '(^|\\)(Package Cache|Installer)(\\|\z)') { continue }
    if (-not (DentroDeRaiz $c)) { continue }
    if (@($carpetas | Where-Object { $_ -ieq $c }).Count -eq 0) { $carpetas += $c }
  }
  $hoja = $ruta.Substring($ruta.LastIndexOf('\') + 1)
  $nombreClave = ($hoja -replace '_is1\z', '') -replace '\{[0-9A-Fa-f-]{36}\}', ''
  return [pscustomobject]@{
    nombre = [string]$p.DisplayName
    editor = [string]$p.Publisher
    carpetas = @($carpetas)
    claveDesinstalar = $ruta
    nombreClave = $nombreClave
  }
}
