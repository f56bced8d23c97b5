# Lists the programs Windows starts at sign-in: the Run keys, the Startup
# folders, the start-up tasks of Store apps and the scheduled tasks with a
# sign-in trigger, each with its on/off state, program file, icon and maker.
# Nothing here fails for one place: what cannot be read is left out.
$aprobado = 'Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved'
$appx = 'HKCU:\Software\Classes\Local Settings\Software\Microsoft\Windows\CurrentVersion\AppModel\SystemAppData'
$lista = New-Object System.Collections.ArrayList
Add-Type -AssemblyName System.Drawing -ErrorAction SilentlyContinue

function ArchivoDe([string]$linea) {
  $l = [Environment]::ExpandEnvironmentVariables([string]$linea).Trim()
  if (-not $l) { return '' }
  if ($l.StartsWith('"')) {
    $fin = $l.IndexOf('"', 1)
    if ($fin -gt 0) { $f = $l.Substring(1, $fin - 1) } else { $f = $l.Replace('"', '') }
  } elseif ($l -match '^(.+?\.(exe|bat|cmd|com|lnk|vbs))(\s|$)') {
    $f = $Matches[1]
  } else {
    $f = ($l -split '\s+')[0]
  }
  if ($f -and -not [IO.Path]::IsPathRooted($f)) {
    $c = Get-Command -Name $f -CommandType Application -ErrorAction SilentlyContinue | Select-Object -First 1
    if ($c) { $f = $c.Source }
  }
  return $f
}

function Png($imagen) {
  $m = New-Object IO.MemoryStream
  $imagen.Save($m, [Drawing.Imaging.ImageFormat]::Png)
  'data:image/png;base64,' + [Convert]::ToBase64String($m.ToArray())
}

function IconoDe([string]$archivo) {
  try {
    if ($archivo -match '(?i)\.png$') {
      return 'data:image/png;base64,' + [Convert]::ToBase64String([IO.File]::ReadAllBytes($archivo))
    }
    $i = [Drawing.Icon]::ExtractAssociatedIcon($archivo)
    if (-not $i) { return $null }
    return Png $i.ToBitmap()
  } catch {
    return $null
  }
}

# No mark, or an empty one, means on; otherwise an even first byte is on.
function Encendido([string]$lugar, [string]$nombre) {
  $v = $null
  try {
    $k = Get-Item -LiteralPath $lugar -ErrorAction SilentlyContinue
    if ($k) { $v = $k.GetValue($nombre) }
  } catch {}
  $b = @($v)
  ($null -eq $v) -or ($b.Count -eq 0) -or (([int]$b[0] % 2) -eq 0)
}

function Agregar([string]$tipo, [string]$ambito, [string]$clave, [string]$nombre, [string]$comando, [string]$exe,
    [string]$origen, [bool]$activo, $extra) {
  $existe = [bool]($exe -and (Test-Path -LiteralPath $exe -PathType Leaf))
  $descripcion = ''
  $fabricante = ''
  $icono = $null
  if ($existe) {
    try {
      $info = [Diagnostics.FileVersionInfo]::GetVersionInfo($exe)
      $descripcion = [string]$info.FileDescription
      $fabricante = [string]$info.CompanyName
    } catch {}
    $icono = IconoDe $exe
  }
  $e = [ordered]@{
    id = "$($tipo):$($ambito):$($clave)"; tipo = $tipo; ambito = $ambito; clave = $clave; nombre = $nombre
    descripcion = $descripcion; fabricante = $fabricante; comando = $comando; exe = $exe; origen = $origen
    activo = $activo; existe = $existe; microsoft = $false; propio = ("$nombre $exe" -match '(?i)ombrevale'); icono = $icono
  }
  if ($extra) { foreach ($k in $extra.Keys) { $e[$k] = $extra[$k] } }
  [void]$lista.Add([pscustomobject]$e)
}

# Run keys. The value names come from the key itself: reading them as the
# provider's properties would mix in its own PSPath, PSChildName and the rest.
$run = @(
  @('HKCU', 'HKCU:\Software\Microsoft\Windows\CurrentVersion\Run', "HKCU:\$aprobado\Run", 'Registro (tu usuario)'),
  @('HKLM', 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Run', "HKLM:\$aprobado\Run", 'Registro (todos los usuarios)'),
  @('HKLM32', 'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Run', "HKLM:\$aprobado\Run32", 'Registro (todos, 32 bits)')
)
foreach ($r in $run) {
  try {
    $k = Get-Item -LiteralPath $r[1] -ErrorAction SilentlyContinue
    if (-not $k) { continue }
    foreach ($n in $k.GetValueNames()) {
      if (-not $n) { continue }
      try {
        $comando = [string]$k.GetValue($n)
        Agregar 'reg' $r[0] $n $n $comando (ArchivoDe $comando) $r[3] (Encendido $r[2] $n) $null
      } catch {}
    }
  } catch {}
}

# Startup folders.
$shell = $null
try { $shell = New-Object -ComObject WScript.Shell } catch {}
$carpetas = @(
  @('HKCU', [Environment]::GetFolderPath('Startup'), "HKCU:\$aprobado\StartupFolder", 'Carpeta Inicio (tu usuario)'),
  @('HKLM', [Environment]::GetFolderPath('CommonStartup'), "HKLM:\$aprobado\StartupFolder", 'Carpeta Inicio (todos)')
)
foreach ($c in $carpetas) {
  try {
    if (-not $c[1] -or -not (Test-Path -LiteralPath $c[1] -PathType Container)) { continue }
    foreach ($f in @(Get-ChildItem -LiteralPath $c[1] -File -Force -ErrorAction SilentlyContinue)) {
      if ($f.Name -ieq 'desktop.ini') { continue }
      try {
        $exe = $f.FullName
        $comando = $f.FullName
        if ($f.Extension -ieq '.lnk' -and $shell) {
          try {
            $l = $shell.CreateShortcut($f.FullName)
            if ($l.TargetPath) {
              $exe = [string]$l.TargetPath
              $comando = ('"' + $l.TargetPath + '" ' + $l.Arguments).Trim()
            }
          } catch {}
        }
        Agregar 'carpeta' $c[0] $f.Name $f.BaseName $comando $exe $c[3] (Encendido $c[2] $f.Name) @{ archivo = $f.FullName }
      } catch {}
    }
  } catch {}
}

# Start-up tasks of Store apps.
if (Test-Path -LiteralPath $appx) {
  $paquetes = @{}
  try { foreach ($p in @(Get-AppxPackage -ErrorAction SilentlyContinue)) { $paquetes[$p.PackageFamilyName] = $p } } catch {}
  foreach ($pk in @(Get-ChildItem -LiteralPath $appx -ErrorAction SilentlyContinue)) {
    foreach ($t in @(Get-ChildItem -LiteralPath $pk.PSPath -ErrorAction SilentlyContinue)) {
      try {
        $estado = $t.GetValue('State')
        if ($null -eq $estado) { continue }
        $estado = [int]$estado
        $familia = $pk.PSChildName
        $nombre = (($familia -split '_')[0] -split '\.')[-1] -creplace '([a-z])([A-Z])', '$1 $2'
        $exe = ''
        $p = $paquetes[$familia]
        if ($p -and $p.InstallLocation) {
          try {
            [xml]$m = Get-Content -LiteralPath (Join-Path $p.InstallLocation 'AppxManifest.xml') -Raw
            $dn = [string]$m.Package.Properties.DisplayName
            if ($dn -and -not $dn.StartsWith('ms-resource:')) { $nombre = $dn }
            $x = [string]@($m.Package.Applications.Application)[0].Executable
            if ($x) { $exe = Join-Path $p.InstallLocation $x }
          } catch {}
        }
        Agregar 'appx' 'HKCU' "$familia\$($t.PSChildName)" $nombre '' $exe 'Microsoft Store' ($estado -eq 2 -or $estado -eq 5) @{ bloqueado = ($estado -eq 4) }
      } catch {}
    }
  }
}

# Scheduled tasks with an enabled sign-in trigger.
foreach ($t in @(Get-ScheduledTask -ErrorAction SilentlyContinue)) {
  try {
    $inicio = @($t.Triggers | Where-Object {
        $_.CimClass.CimClassName -eq 'MSFT_TaskLogonTrigger' -and $_.Enabled -ne $false
      })
    if ($inicio.Count -eq 0) { continue }
    $accion = @($t.Actions | Where-Object { $_.CimClass.CimClassName -eq 'MSFT_TaskExecAction' }) | Select-Object -First 1
    $exe = ''
    $comando = ''
    if ($accion) {
      $programa = ([string]$accion.Execute).Replace('"', '')
      $exe = ArchivoDe ('"' + $programa + '"')
      $comando = ("$($accion.Execute) $($accion.Arguments)").Trim()
    }
    $microsoft = ([string]$t.TaskPath).StartsWith('\Microsoft\', [StringComparison]::OrdinalIgnoreCase) -or
      ([string]$t.Author -match '^(?i)Microsoft')
    Agregar 'tarea' 'HKLM' "$($t.TaskPath)$($t.TaskName)" $t.TaskName $comando $exe 'Tarea programada' ([string]$t.State -ne 'Disabled') @{ microsoft = $microsoft }
  } catch {}
}

ConvertTo-Json -InputObject $lista.ToArray() -Depth 3 -Compress
