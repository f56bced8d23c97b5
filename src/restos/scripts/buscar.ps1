# lumo-plazo: 600
# Looks for what a program left behind: folders, shortcuts, registry keys,
# start-up entries, scheduled tasks and services, each marked safe (it
# certainly is the program's) or not (only similar). Only one or two levels
# below each root are read, and every read error is silenced.
$pista = $arg.pista
$forzado = [bool]$arg.forzado

# Name keys: the program's name without parenthesised parts, version and
# architecture words; and its Uninstall key's name.
$base = ([string]$pista.nombre) -replace '\(.*?\)', ''
$base = $base -replace '\s+v?\d+(\.\d+)+.*\z', ''
$base = $base -replace '\b(x64|x86|64-bit|32-bit)\b', ''
$claves = @()
foreach ($c in @((Normal $base), (Normal $pista.nombreClave))) {
  if ($c.Length -ge 3 -and $claves -notcontains $c) { $claves += $c }
}
$editor = Normal (([string]$pista.editor) -replace ',?\s*\b(inc|corp|corporation|llc|ltd|limited|gmbh|co|s\.?a|s\.?r\.?l)\b\.?', '')
$exactas = @($claves)
if ($editor.Length -ge 3) {
  foreach ($c in $claves) {
    if ($exactas -notcontains ($editor + $c)) { $exactas += ($editor + $c) }
  }
}
# The program's own folders, only those inside a root: the hint comes from
# the page, and a folder such as a drive root would mark everything.
$carpetas = @(@($pista.carpetas) | Where-Object { $null -ne $_ -and (DentroDeRaiz $_) } | ForEach-Object { ([string]$_).TrimEnd('\') })
$marcas = @($carpetas | ForEach-Object { $_.ToLowerInvariant() + '\' })

$desinstalar = @(
  'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*',
  'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\*',
  'HKCU:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*'
)
$partes = @()
foreach ($c in $desinstalar) {
  foreach ($p in @(Get-ItemProperty -Path $c -ErrorAction SilentlyContinue)) {
    if ([string]$p.PSPath -ieq [string]$pista.claveDesinstalar) { continue }
    $partes += ([string]$p.InstallLocation + '|' + [string]$p.DisplayIcon + '|' + [string]$p.UninstallString)
  }
}
$otros = ($partes -join '|').ToLowerInvariant()

# 2: the same name; 1: similar; 0: unrelated.
function Coincide {
  param($nombre)
  if (Intocable $nombre) { return 0 }
  $x = Normal $nombre
  if ($x.Length -lt 3) { return 0 }
  if ($exactas -contains $x) { return 2 }
  if ($x.Length -ge 5) {
    foreach ($c in $claves) {
      if ($c.Length -ge 5 -and ($c.Contains($x) -or $x.Contains($c))) { return 1 }
    }
  }
  return 0
}

function EnCarpeta {
  param($texto)
  $x = ([string]$texto).ToLowerInvariant().Replace('"', '')
  foreach ($m in $marcas) {
    if ($x.Contains($m)) { return $true }
  }
  return $false
}

function Tamano {
  param($carpeta)
  $suma = [long]0
  foreach ($f in @(Get-ChildItem -LiteralPath $carpeta -Recurse -Force -File -ErrorAction SilentlyContinue)) { $suma += $f.Length }
  if ($suma -ge 1048576) { return ('{0:N1} MB' -f ($suma / 1048576)) }
  return ('{0:N0} KB' -f ($suma / 1024))
}

$restos = New-Object System.Collections.ArrayList
$vistos = @{}
function Agregar {
  param($tipo, $ruta, $seguro, $detalle)
  $ruta = [string]$ruta
  if ($vistos.ContainsKey($ruta)) { return }
  $vistos[$ruta] = $true
  $detalle = [string]$detalle
  if ($tipo -eq 'carpeta' -and $otros.Contains($ruta.TrimEnd('\').ToLowerInvariant() + '\')) {
    $seguro = $false
    $detalle = $detalle + ' · la usa otro programa instalado'
  }
  [void]$restos.Add([pscustomobject]@{ tipo = $tipo; ruta = $ruta; seguro = [bool]$seguro; detalle = $detalle.Trim(' ·'.ToCharArray()) })
}

# 1. The program's folders.
foreach ($c in $carpetas) {
  if (Test-Path -LiteralPath $c -PathType Container) { Agregar 'carpeta' $c $true ('Carpeta del programa · ' + (Tamano $c)) }
}
# 2. Folders named after the program, and inside the publisher's folder.
foreach ($r in $raices) {
  foreach ($d in @(Get-ChildItem -LiteralPath $r -Directory -Force -ErrorAction SilentlyContinue)) {
    $m = Coincide $d.Name
    if ($m -gt 0) {
      Agregar 'carpeta' $d.FullName ($m -eq 2) (Tamano $d.FullName)
      continue
    }
    if ($editor.Length -ge 3 -and (Normal $d.Name) -eq $editor -and -not (Intocable $d.Name)) {
      foreach ($s in @(Get-ChildItem -LiteralPath $d.FullName -Directory -Force -ErrorAction SilentlyContinue)) {
        $m = Coincide $s.Name
        if ($m -gt 0) { Agregar 'carpeta' $s.FullName ($m -eq 2) (Tamano $s.FullName) }
      }
    }
  }
}
# 3. Shortcuts in the Start menu and on the desktops.
foreach ($carpeta in @($menus + $escritorios)) {
  if ([string]$carpeta -eq '' -or -not (Test-Path -LiteralPath $carpeta)) { continue }
  foreach ($i in @(Get-ChildItem -LiteralPath $carpeta -Force -ErrorAction SilentlyContinue)) {
    if ($i.PSIsContainer) {
      $nombre = $i.Name
      $tipo = 'carpeta'
    } elseif ($i.Extension -eq '.lnk' -or $i.Extension -eq '.url') {
      $nombre = $i.BaseName
      $tipo = 'archivo'
    } else {
      continue
    }
    $m = Coincide $nombre
    if ($m -gt 0) { Agregar $tipo $i.FullName ($m -eq 2) 'Acceso directo' }
  }
}
# 4. Registry keys named after the program, and inside the publisher's key.
foreach ($base in @('HKCU:\Software', 'HKLM:\SOFTWARE', 'HKLM:\SOFTWARE\WOW6432Node')) {
  foreach ($k in @(Get-ChildItem -LiteralPath $base -ErrorAction SilentlyContinue)) {
    $m = Coincide $k.PSChildName
    if ($m -gt 0) {
      Agregar 'registro' $k.Name ($m -eq 2) ''
      continue
    }
    if ($editor.Length -ge 3 -and (Normal $k.PSChildName) -eq $editor -and -not (Intocable $k.PSChildName)) {
      foreach ($s in @(Get-ChildItem -LiteralPath $k.PSPath -ErrorAction SilentlyContinue)) {
        $m = Coincide $s.PSChildName
        if ($m -gt 0) { Agregar 'registro' $s.Name ($m -eq 2) '' }
      }
    }
  }
}
# 5. A forced uninstall also removes the program's Uninstall entry.
if ($forzado) {
  $clave = [string]$pista.claveDesinstalar
  $valida = $true
  try { ValidarClave $clave } catch { $valida = $false }
  if ($valida) {
    $k = Get-Item -LiteralPath $clave -ErrorAction SilentlyContinue
    if ($null -ne $k) { Agregar 'registro' $k.Name $true 'Entrada de desinstalación' }
  }
}
# 6. Start-up entries. The values are read by their names in the key, so
# that a program whose value begins with "PS" is not taken for one of the
# provider's own properties.
$runs = @(
  'HKCU:\Software\Microsoft\Windows\CurrentVersion\Run',
  'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Run',
  'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Run'
)
foreach ($run in $runs) {
  $k = Get-Item -LiteralPath $run -ErrorAction SilentlyContinue
  if ($null -eq $k) { continue }
  foreach ($v in @($k.GetValueNames())) {
    if ([string]$v -eq '') { continue }
    $dato = [string]$k.GetValue($v)
    $m = Coincide $v
    $en = EnCarpeta $dato
    if ($m -gt 0 -or $en) { Agregar 'inicio' ($k.Name + '|' + $v) ($en -or $m -eq 2) 'Arranca con Windows' }
  }
}
# 7. Scheduled tasks, outside Microsoft's own folder.
foreach ($t in @(Get-ScheduledTask -ErrorAction SilentlyContinue)) {
  if ([string]$t.TaskPath -like '\Microsoft\*') { continue }
  $programas = @(@($t.Actions) | ForEach-Object { [string]$_.Execute }) -join ' '
  $m = Coincide $t.TaskName
  $en = EnCarpeta $programas
  if ($m -gt 0 -or $en) { Agregar 'tarea' ([string]$t.TaskPath + [string]$t.TaskName) ($en -or $m -eq 2) 'Tarea programada' }
}
# 8. Services that run from the program's folders.
if ($marcas.Count -gt 0) {
  foreach ($s in @(Get-CimInstance -ClassName Win32_Service -ErrorAction SilentlyContinue)) {
    if (EnCarpeta $s.PathName) { Agregar 'servicio' ([string]$s.Name) $true ([string]$s.DisplayName) }
  }
}

# Removing a safe folder takes along what lies inside it.
$seguras = @($restos | Where-Object { $_.tipo -eq 'carpeta' -and $_.seguro } | ForEach-Object { $_.ruta.TrimEnd('\') + '\' })
$final = @($restos | Where-Object {
    $f = $_
    if ($f.tipo -ne 'carpeta' -and $f.tipo -ne 'archivo') { return $true }
    foreach ($s in $seguras) {
      if ($f.ruta.StartsWith($s, [StringComparison]::OrdinalIgnoreCase)) { return $false }
    }
    return $true
  })
ConvertTo-Json -InputObject @($final) -Depth 3 -Compress
