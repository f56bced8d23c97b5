# lumo-plazo: 300
# Finds the games installed from every store, from the programs list and
# among the executables added by hand ($arg.manuales). One unreadable entry
# is skipped and the rest go on. Answers the games sorted by name.
Add-Type -AssemblyName System.Drawing

$filtroNoJuego = 'Redistributable|Proton|Steam Linux Runtime|Steamworks|SteamVR|Soundtrack|Dedicated Server|SDK|Wallpaper Engine'
$filtroExe = '(?i)unins|crash|redist|setup|report|helper|vcredist|dxsetup|install|update|launcher|console|benchmark'
$filtroImagen = '(?i)splash|banner|header|hero|cover|keyart|key_art|capsule|background|wallpaper|loading'
$filtroMinecraft = '(?i)minecraft|tlauncher|prism|lunar|badlion'
$procesosSteam = @{
  '730' = 'cs2'; '1422450' = 'deadlock'; '570' = 'dota2'; '578080' = 'TslGame'; '1172470' = 'r5apex'
  '252490' = 'RustClient'; '359550' = 'RainbowSix'; '271590' = 'GTA5'; '1085660' = 'destiny2'
  '2357570' = 'Overwatch'; '440' = 'tf_win64'; '1938090' = 'cod'; '2767030' = 'MarvelRivals-Win64-Shipping'
  '1203220' = 'NarakaBladepoint'
}
$procesosEpic = @{ 'Fortnite' = 'FortniteClient-Win64-Shipping' }
$productosRiot = @(
  @{ id = 'valorant'; nombre = 'VALORANT'; proceso = 'VALORANT-Win64-Shipping'; exe = 'VALORANT.exe' },
  @{ id = 'league_of_legends'; nombre = 'League of Legends'; proceso = 'League of Legends'; exe = 'LeagueClient.exe' }
)
$conocidos = @(
  @('^Minecraft Launcher', 'Minecraft', 'javaw'),
  @('^TLauncher', 'Minecraft (TLauncher)', 'javaw'),
  @('^Prism Launcher', 'Minecraft (Prism Launcher)', 'javaw'),
  @('^Lunar Client', 'Minecraft (Lunar Client)', 'javaw'),
  @('^Badlion Client', 'Minecraft (Badlion Client)', 'javaw'),
  @('^Hytale', 'Hytale', 'HytaleClient'),
  @('^Roblox Player', 'Roblox', 'RobloxPlayerBeta'),
  @('^osu!', 'osu!', 'osu!'),
  @('^Overwatch', 'Overwatch 2', 'Overwatch'),
  @('^Call of Duty', 'Call of Duty', 'cod'),
  @('^Diablo IV', 'Diablo IV', 'Diablo IV'),
  @('^World of Warcraft', 'World of Warcraft', 'Wow'),
  @('^Genshin Impact', 'Genshin Impact', 'GenshinImpact'),
  @('^Honkai: Star Rail', 'Honkai: Star Rail', 'StarRail'),
  @('^Zenless Zone Zero', 'Zenless Zone Zero', 'ZenlessZoneZero'),
  @('^Wuthering Waves', 'Wuthering Waves', 'Client-Win64-Shipping'),
  @('^Escape From Tarkov', 'Escape from Tarkov', 'EscapeFromTarkov'),
  @('^War Thunder', 'War Thunder', 'aces'),
  @('^World of Tanks', 'World of Tanks', 'WorldOfTanks'),
  @('^Albion Online', 'Albion Online', 'Albion-Online')
)
$paquetesTienda = @(
  @('Microsoft.4297127D64EC6', 'Minecraft', 'javaw'),
  @('Microsoft.MinecraftUWP', 'Minecraft Bedrock', 'Minecraft.Windows')
)

$juegos = New-Object System.Collections.ArrayList
$claves = @{}
$ids = @{}

function Clave([string]$texto) {
  return ($texto.ToLowerInvariant() -replace '[^a-z0-9]', '')
}

function ExePrincipal([string]$carpeta) {
  if (-not $carpeta -or -not (Test-Path -LiteralPath $carpeta -PathType Container)) { return $null }
  $mejor = Get-ChildItem -LiteralPath $carpeta -Filter '*.exe' -File -Recurse -Depth 4 -ErrorAction SilentlyContinue |
    Where-Object { $_.Name -notmatch $filtroExe } |
    Sort-Object -Property Length -Descending |
    Select-Object -First 1
  if ($mejor) { return $mejor.FullName }
  return $null
}

function ImagenBase64([string]$archivo, [string]$tipo) {
  return 'data:image/' + $tipo + ';base64,' + [Convert]::ToBase64String([IO.File]::ReadAllBytes($archivo))
}

function IconoArchivo([string]$archivo) {
  if (-not $archivo -or -not (Test-Path -LiteralPath $archivo -PathType Leaf)) { return $null }
  try {
    if ($archivo -match '(?i)\.png$') { return ImagenBase64 $archivo 'png' }
    $icono = [Drawing.Icon]::ExtractAssociatedIcon($archivo)
    if (-not $icono) { return $null }
    $mapa = $icono.ToBitmap()
    $memoria = New-Object IO.MemoryStream
    $mapa.Save($memoria, [Drawing.Imaging.ImageFormat]::Png)
    $texto = 'data:image/png;base64,' + [Convert]::ToBase64String($memoria.ToArray())
    $mapa.Dispose()
    $icono.Dispose()
    return $texto
  } catch {
    return $null
  }
}

function ImagenAchicada([string]$archivo, [int]$ancho) {
  try {
    $original = [Drawing.Image]::FromFile($archivo)
    try {
      $w = [Math]::Min($ancho, $original.Width)
      $h = [int][Math]::Round($original.Height * $w / $original.Width, [MidpointRounding]::ToEven)
      $nuevo = New-Object Drawing.Bitmap($w, $h)
      $g = [Drawing.Graphics]::FromImage($nuevo)
      $g.InterpolationMode = [Drawing.Drawing2D.InterpolationMode]::HighQualityBicubic
      $g.DrawImage($original, 0, 0, $w, $h)
      $g.Dispose()
      $memoria = New-Object IO.MemoryStream
      $nuevo.Save($memoria, [Drawing.Imaging.ImageFormat]::Jpeg)
      $nuevo.Dispose()
      return 'data:image/jpeg;base64,' + [Convert]::ToBase64String($memoria.ToArray())
    } finally {
      $original.Dispose()
    }
  } catch {
    return $null
  }
}

function PortadaCarpeta([string]$carpeta) {
  if (-not $carpeta -or -not (Test-Path -LiteralPath $carpeta -PathType Container)) { return $null }
  $candidatas = Get-ChildItem -LiteralPath $carpeta -File -Recurse -Depth 4 -ErrorAction SilentlyContinue |
    Where-Object { $_.Extension -match '(?i)^\.(png|jpg|jpeg|bmp)$' -and $_.BaseName -match $filtroImagen -and $_.Length -gt 20480 -and $_.Length -lt 15728640 } |
    Select-Object -First 40
  $mejor = $null
  $area = 0
  foreach ($c in $candidatas) {
    try {
      $flujo = [IO.File]::OpenRead($c.FullName)
      try {
        $img = [Drawing.Image]::FromStream($flujo, $false, $false)
        $w = $img.Width
        $h = $img.Height
        $img.Dispose()
      } finally {
        $flujo.Dispose()
      }
      if ($w -ge 480 -and $h -gt 0) {
        $razon = $w / $h
        if ($razon -ge 1.3 -and $razon -le 3.6 -and ($w * $h) -gt $area) {
          $area = $w * $h
          $mejor = $c.FullName
        }
      }
    } catch {
      continue
    }
  }
  if ($mejor) { return ImagenAchicada $mejor 1280 }
  return $null
}

$familias = $null
function LanzarAppx([string]$familia) {
  if ($null -eq $script:familias) {
    $script:familias = @{}
    try {
      foreach ($app in @(Get-StartApps)) {
        $id = [string]$app.AppID
        $corte = $id.IndexOf('!')
        if ($corte -gt 0) { $script:familias[$id.Substring(0, $corte).ToLowerInvariant()] = $id }
      }
    } catch {
      $script:familias = @{}
    }
  }
  $clave = $familia.ToLowerInvariant()
  if ($script:familias.ContainsKey($clave)) {
    return @{ tipo = 'appx'; valor = ('shell:AppsFolder\' + $script:familias[$clave]); args = '' }
  }
  return $null
}

function Agregar($entrada) {
  [void]$juegos.Add($entrada)
  $claves[(Clave $entrada.nombre)] = $true
  $ids[$entrada.id] = $true
}

function AgregarJuego($id, $nombre, $tienda, $proceso, $carpeta, $exe, $lanzar) {
  if ($claves.ContainsKey((Clave $nombre))) { return }
  if (-not $proceso -and $exe) { $proceso = [IO.Path]::GetFileNameWithoutExtension($exe) }
  $icono = $null
  if ($exe -and (Test-Path -LiteralPath $exe -PathType Leaf)) { $icono = IconoArchivo $exe }
  Agregar @{
    id = $id; nombre = $nombre; tienda = $tienda; proceso = [string]$proceso; carpeta = [string]$carpeta
    exe = [string]$exe; tamano = $null; lanzar = $lanzar; portada = (PortadaCarpeta $carpeta); heroe = $null
    icono = $icono
  }
}

function CampoAcf([string]$texto, [string]$campo) {
  if ($texto -match ('"' + $campo + '"\s+"([^"]*)"')) { return $Matches[1] }
  return $null
}

$programData = $env:ProgramData

# 1. Steam
try {
  $steam = (Get-ItemProperty -LiteralPath 'HKCU:\Software\Valve\Steam' -Name SteamPath -ErrorAction Stop).SteamPath
} catch {
  $steam = $null
}
if ($steam) {
  $steam = $steam -replace '/', '\'
  $bibliotecas = New-Object System.Collections.ArrayList
  [void]$bibliotecas.Add($steam)
  $vdf = Join-Path $steam 'steamapps\libraryfolders.vdf'
  if (Test-Path -LiteralPath $vdf) {
    try {
      $texto = Get-Content -LiteralPath $vdf -Raw
      foreach ($m in [regex]::Matches($texto, '"path"\s+"([^"]*)"')) {
        $p = $m.Groups[1].Value -replace '\\\\', '\'
        if (-not ($bibliotecas -contains $p)) { [void]$bibliotecas.Add($p) }
      }
    } catch {
      $null = $_
    }
  }
  $cache = Join-Path $steam 'appcache\librarycache'
  foreach ($biblioteca in $bibliotecas) {
    $apps = Join-Path $biblioteca 'steamapps'
    if (-not (Test-Path -LiteralPath $apps)) { continue }
    foreach ($acf in @(Get-ChildItem -LiteralPath $apps -Filter 'appmanifest_*.acf' -File -ErrorAction SilentlyContinue)) {
      try {
        $texto = Get-Content -LiteralPath $acf.FullName -Raw
        $appid = CampoAcf $texto 'appid'
        $nombre = CampoAcf $texto 'name'
        $dir = CampoAcf $texto 'installdir'
        $tamano = CampoAcf $texto 'SizeOnDisk'
        if (-not $appid -or ($nombre -match $filtroNoJuego) -or $ids.ContainsKey('steam:' + $appid)) { continue }
        if (-not $dir) { continue }
        $carpeta = Join-Path (Join-Path $apps 'common') $dir
        if (-not (Test-Path -LiteralPath $carpeta -PathType Container)) { continue }
        $exe = ExePrincipal $carpeta
        $proceso = ''
        if ($procesosSteam.ContainsKey($appid)) { $proceso = $procesosSteam[$appid] }
        elseif ($exe) { $proceso = [IO.Path]::GetFileNameWithoutExtension($exe) }
        $buscar = @()
        $sub = Join-Path $cache $appid
        if (Test-Path -LiteralPath $sub -PathType Container) {
          $buscar += $sub
          $buscar += @(Get-ChildItem -LiteralPath $sub -Directory -ErrorAction SilentlyContinue | ForEach-Object { $_.FullName })
        }
        $portada = $null
        $heroe = $null
        $logo = $null
        foreach ($d in $buscar) {
          if (-not $portada) {
            foreach ($n in @('header.jpg', 'library_header.jpg')) {
              $f = Join-Path $d $n
              if (-not $portada -and (Test-Path -LiteralPath $f -PathType Leaf)) { $portada = ImagenBase64 $f 'jpeg' }
            }
          }
          if (-not $heroe) {
            $f = Join-Path $d 'library_hero.jpg'
            if (Test-Path -LiteralPath $f -PathType Leaf) { $heroe = ImagenAchicada $f 1280 }
          }
          if (-not $logo) {
            $f = Join-Path $d 'logo.png'
            if ((Test-Path -LiteralPath $f -PathType Leaf) -and (Get-Item -LiteralPath $f).Length -lt 614400) { $logo = ImagenBase64 $f 'png' }
          }
        }
        if (-not $portada) {
          $f = Join-Path $cache ($appid + '_header.jpg')
          if (Test-Path -LiteralPath $f -PathType Leaf) { $portada = ImagenBase64 $f 'jpeg' }
        }
        if (-not $heroe) {
          $f = Join-Path $cache ($appid + '_library_hero.jpg')
          if (Test-Path -LiteralPath $f -PathType Leaf) { $heroe = ImagenAchicada $f 1280 }
        }
        $icono = $null
        if (-not $portada -and $exe) { $icono = IconoArchivo $exe }
        $bytes = $null
        if ($tamano -match '^\d+$') { $bytes = [long]$tamano }
        Agregar @{
          id = ('steam:' + $appid); nombre = $nombre; tienda = 'Steam'; proceso = $proceso; carpeta = $carpeta
          exe = [string]$exe; tamano = $bytes
          lanzar = @{ tipo = 'url'; valor = ('steam://rungameid/' + $appid); args = '' }
          portada = $portada; heroe = $heroe; logo = $logo; icono = $icono
        }
      } catch {
        continue
      }
    }
  }
}

# 2. Epic
function EnlaceEpic([string]$espacio, [string]$item, [string]$app) {
  return 'com.epicgames.launcher://apps/' + $espacio + '%3A' + $item + '%3A' + $app + '?action=launch&silent=true'
}
function CampoEpic([string]$texto, [string]$campo) {
  if ($texto -match ('"' + $campo + '"\s*:\s*"((?:[^"\\]|\\.)*)"')) { return ($Matches[1] -replace '\\\\', '\' -replace '\\/', '/') }
  return $null
}
$datosEpic = @()
if ($programData) { $datosEpic += (Join-Path $programData 'Epic\EpicGamesLauncher\Data') }
try {
  $d = (Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\WOW6432Node\Epic Games\EpicGamesLauncher' -Name AppDataPath -ErrorAction Stop).AppDataPath
  if ($d) { $datosEpic += ($d -replace '\\$', '') }
} catch {
  $null = $_
}
foreach ($datos in $datosEpic) {
  $manifiestos = Join-Path $datos 'Manifests'
  if (-not (Test-Path -LiteralPath $manifiestos)) { continue }
  foreach ($item in @(Get-ChildItem -LiteralPath $manifiestos -Filter '*.item' -File -ErrorAction SilentlyContinue)) {
    try {
      $texto = Get-Content -LiteralPath $item.FullName -Raw
      $m = $null
      try {
        $m = $texto | ConvertFrom-Json
      } catch {
        $m = [pscustomobject]@{
          AppName = (CampoEpic $texto 'AppName'); DisplayName = (CampoEpic $texto 'DisplayName')
          InstallLocation = (CampoEpic $texto 'InstallLocation'); LaunchExecutable = (CampoEpic $texto 'LaunchExecutable')
          CatalogNamespace = (CampoEpic $texto 'CatalogNamespace'); CatalogItemId = (CampoEpic $texto 'CatalogItemId')
          InstallSize = $(if ($texto -match '"InstallSize"\s*:\s*(\d+)') { [long]$Matches[1] } else { $null })
        }
      }
      $app = [string]$m.AppName
      $carpeta = [string]$m.InstallLocation
      if (-not $app -or -not $carpeta -or -not (Test-Path -LiteralPath $carpeta -PathType Container) -or $ids.ContainsKey('epic:' + $app)) { continue }
      $exe = $null
      if ($m.LaunchExecutable) { $exe = Join-Path $carpeta ([string]$m.LaunchExecutable) } else { $exe = ExePrincipal $carpeta }
      $proceso = ''
      if ($procesosEpic.ContainsKey($app)) { $proceso = $procesosEpic[$app] }
      elseif ($exe) { $proceso = [IO.Path]::GetFileNameWithoutExtension($exe) }
      $nombre = if ($m.DisplayName) { [string]$m.DisplayName } else { $app }
      $icono = $null
      if ($exe -and (Test-Path -LiteralPath $exe -PathType Leaf)) { $icono = IconoArchivo $exe }
      $tamano = $null
      if ($null -ne $m.InstallSize) { $tamano = [long]$m.InstallSize }
      Agregar @{
        id = ('epic:' + $app); nombre = $nombre; tienda = 'Epic'; proceso = $proceso; carpeta = $carpeta; exe = [string]$exe
        tamano = $tamano; lanzar = @{ tipo = 'url'; valor = (EnlaceEpic ([string]$m.CatalogNamespace) ([string]$m.CatalogItemId) $app); args = '' }
        portada = (PortadaCarpeta $carpeta); heroe = $null; icono = $icono
      }
    } catch {
      continue
    }
  }
}
$instalados = @()
foreach ($datos in $datosEpic) {
  $padre = Split-Path -Parent $datos
  if ($padre) { $instalados += [IO.Path]::GetFullPath((Join-Path $padre '..\UnrealEngineLauncher\LauncherInstalled.dat')) }
}
if ($programData) { $instalados += (Join-Path $programData 'Epic\UnrealEngineLauncher\LauncherInstalled.dat') }
$vistos = @{}
foreach ($dat in $instalados) {
  $k = $dat.ToLowerInvariant()
  if ($vistos.ContainsKey($k)) { continue }
  $vistos[$k] = $true
  if (-not (Test-Path -LiteralPath $dat -PathType Leaf)) { continue }
  try {
    $lista = (Get-Content -LiteralPath $dat -Raw | ConvertFrom-Json).InstallationList
  } catch {
    continue
  }
  foreach ($e in @($lista)) {
    try {
      $app = [string]$e.AppName
      $carpeta = [string]$e.InstallLocation
      if (-not $app -or -not $carpeta -or -not (Test-Path -LiteralPath $carpeta -PathType Container) -or $ids.ContainsKey('epic:' + $app)) { continue }
      $exe = ExePrincipal $carpeta
      if (-not $exe) { continue }
      $nombre = if ($app -eq 'Fortnite') { 'Fortnite' } else { Split-Path -Leaf $carpeta }
      $proceso = if ($procesosEpic.ContainsKey($app)) { $procesosEpic[$app] } else { [IO.Path]::GetFileNameWithoutExtension($exe) }
      Agregar @{
        id = ('epic:' + $app); nombre = $nombre; tienda = 'Epic'; proceso = $proceso; carpeta = $carpeta; exe = $exe
        tamano = $null; lanzar = @{ tipo = 'url'; valor = (EnlaceEpic ([string]$e.NamespaceId) ([string]$e.ItemId) $app); args = '' }
        portada = (PortadaCarpeta $carpeta); heroe = $null; icono = (IconoArchivo $exe)
      }
    } catch {
      continue
    }
  }
}

# 3. Riot
if ($programData) {
  $riot = Join-Path $programData 'Riot Games'
  $cliente = $null
  try {
    $inst = Get-Content -LiteralPath (Join-Path $riot 'RiotClientInstalls.json') -Raw | ConvertFrom-Json
    if ($inst.rc_default) { $cliente = [string]$inst.rc_default } elseif ($inst.rc_live) { $cliente = [string]$inst.rc_live }
  } catch {
    $cliente = $null
  }
  foreach ($p in $productosRiot) {
    try {
      $ajustes = Join-Path $riot ('Metadata\' + $p.id + '.live\' + $p.id + '.live.product_settings.yaml')
      if (-not $cliente -or -not (Test-Path -LiteralPath $ajustes -PathType Leaf)) { continue }
      $texto = Get-Content -LiteralPath $ajustes -Raw
      if ($texto -notmatch '(?m)^\s*product_install_full_path:\s*(.+?)\s*$') { continue }
      $carpeta = ($Matches[1] -replace '"', '') -replace '/', '\'
      if (-not $carpeta) { continue }
      $exe = $null
      if (Test-Path -LiteralPath $carpeta -PathType Container) {
        $f = Get-ChildItem -LiteralPath $carpeta -Filter $p.exe -File -Recurse -Depth 2 -ErrorAction SilentlyContinue | Select-Object -First 1
        if ($f) { $exe = $f.FullName }
      }
      $icono = $null
      if ($exe) { $icono = IconoArchivo $exe }
      Agregar @{
        id = ('riot:' + $p.id); nombre = $p.nombre; tienda = 'Riot'; proceso = $p.proceso; carpeta = $carpeta; exe = [string]$exe
        tamano = $null; lanzar = @{ tipo = 'exe'; valor = ($cliente -replace '/', '\'); args = ('--launch-product=' + $p.id + ' --launch-patchline=live') }
        portada = (PortadaCarpeta $carpeta); heroe = $null; icono = $icono
      }
    } catch {
      continue
    }
  }
}

# 4. GOG
$gog = 'HKLM:\SOFTWARE\WOW6432Node\GOG.com\Games'
if (Test-Path -LiteralPath $gog) {
  foreach ($k in @(Get-ChildItem -LiteralPath $gog -ErrorAction SilentlyContinue)) {
    try {
      $nombre = $k.GetValue('gameName')
      $exe = $k.GetValue('exe')
      if (-not $nombre -or -not $exe -or -not (Test-Path -LiteralPath $exe -PathType Leaf)) { continue }
      AgregarJuego ('gog:' + $k.PSChildName) ([string]$nombre) 'GOG' '' ([string]$k.GetValue('path')) ([string]$exe) @{ tipo = 'exe'; valor = [string]$exe; args = '' }
    } catch {
      continue
    }
  }
}

# 5. Ubisoft Connect
$ubi = 'HKLM:\SOFTWARE\WOW6432Node\Ubisoft\Launcher\Installs'
if (Test-Path -LiteralPath $ubi) {
  foreach ($k in @(Get-ChildItem -LiteralPath $ubi -ErrorAction SilentlyContinue)) {
    try {
      $carpeta = [string]$k.GetValue('InstallDir')
      $carpeta = ($carpeta -replace '/', '\') -replace '\\$', ''
      if (-not $carpeta -or -not (Test-Path -LiteralPath $carpeta -PathType Container)) { continue }
      AgregarJuego ('ubisoft:' + $k.PSChildName) (Split-Path -Leaf $carpeta) 'Ubisoft' '' $carpeta (ExePrincipal $carpeta) @{ tipo = 'url'; valor = ('uplay://launch/' + $k.PSChildName + '/0'); args = '' }
    } catch {
      continue
    }
  }
}

# 6. Xbox and PC Game Pass
foreach ($unidad in @(Get-PSDrive -PSProvider FileSystem -ErrorAction SilentlyContinue)) {
  $raiz = Join-Path $unidad.Root 'XboxGames'
  if (-not (Test-Path -LiteralPath $raiz -PathType Container)) { continue }
  foreach ($d in @(Get-ChildItem -LiteralPath $raiz -Directory -ErrorAction SilentlyContinue)) {
    try {
      $contenido = Join-Path $d.FullName 'Content'
      $config = Join-Path $contenido 'MicrosoftGame.config'
      if (-not (Test-Path -LiteralPath $config -PathType Leaf)) { continue }
      [xml]$xml = Get-Content -LiteralPath $config -Raw
      $identidad = [string]$xml.Game.Identity.Name
      if (-not $identidad) { continue }
      $paquete = Get-AppxPackage -Name $identidad -ErrorAction SilentlyContinue | Select-Object -First 1
      if (-not $paquete) { continue }
      $lanzar = LanzarAppx ([string]$paquete.PackageFamilyName)
      if (-not $lanzar) { continue }
      $nombre = [string]$xml.Game.ShellVisuals.DefaultDisplayName
      if (-not $nombre -or $nombre.StartsWith('ms-resource')) { $nombre = $d.Name }
      $exe = $null
      $primero = @($xml.Game.ExecutableList.Executable) | Select-Object -First 1
      if ($primero -and $primero.Name) { $exe = Join-Path $contenido ([string]$primero.Name) }
      AgregarJuego ('xbox:' + $identidad) $nombre 'Xbox' '' $contenido $exe $lanzar
    } catch {
      continue
    }
  }
}

# 7. Known games of the installed-programs list
$programas = @()
foreach ($r in @('HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall', 'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall', 'HKCU:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall')) {
  if (-not (Test-Path -LiteralPath $r)) { continue }
  foreach ($k in @(Get-ChildItem -LiteralPath $r -ErrorAction SilentlyContinue)) {
    try {
      $n = $k.GetValue('DisplayName')
      if ($n) { $programas += @{ nombre = [string]$n; carpeta = [string]$k.GetValue('InstallLocation'); icono = [string]$k.GetValue('DisplayIcon') } }
    } catch {
      continue
    }
  }
}
foreach ($fila in $conocidos) {
  try {
    $prog = $programas | Where-Object { $_.nombre -match $fila[0] } | Select-Object -First 1
    if (-not $prog) { continue }
    $carpeta = ($prog.carpeta.Trim().Trim('"').Trim()) -replace '\\$', ''
    $ruta = (($prog.icono -replace ',\s*-?\d+\s*$', '').Trim().Trim('"').Trim())
    $exe = $null
    if ($ruta -match '(?i)\.exe$' -and (Test-Path -LiteralPath $ruta -PathType Leaf)) { $exe = $ruta }
    elseif ($carpeta -and (Test-Path -LiteralPath $carpeta -PathType Container)) { $exe = ExePrincipal $carpeta }
    if (-not $exe) { continue }
    if (-not $carpeta -or -not (Test-Path -LiteralPath $carpeta -PathType Container)) { $carpeta = Split-Path -Parent $exe }
    AgregarJuego ('otro:' + (Clave $fila[1])) $fila[1] 'Independiente' $fila[2] $carpeta $exe @{ tipo = 'exe'; valor = $exe; args = '' }
  } catch {
    continue
  }
}

# 8. Microsoft Store
foreach ($fila in $paquetesTienda) {
  try {
    $paquete = Get-AppxPackage -Name $fila[0] -ErrorAction SilentlyContinue | Select-Object -First 1
    if (-not $paquete) { continue }
    $lanzar = LanzarAppx ([string]$paquete.PackageFamilyName)
    if (-not $lanzar) { continue }
    AgregarJuego ('appx:' + $fila[0]) $fila[1] 'Microsoft Store' $fila[2] ([string]$paquete.InstallLocation) '' $lanzar
  } catch {
    continue
  }
}

# 9. Added by hand
foreach ($ruta in @($arg.manuales)) {
  try {
    $ruta = [string]$ruta
    if (-not $ruta -or $ruta -notmatch '(?i)\.exe$' -or -not (Test-Path -LiteralPath $ruta -PathType Leaf)) { continue }
    $info = (Get-Item -LiteralPath $ruta).VersionInfo
    $nombre = ''
    if ($info.FileDescription) { $nombre = $info.FileDescription.Trim() }
    if (-not $nombre -and $info.ProductName) { $nombre = $info.ProductName.Trim() }
    $base = [IO.Path]::GetFileNameWithoutExtension($ruta)
    if (-not $nombre) { $nombre = $base }
    $proceso = if ([IO.Path]::GetFileName($ruta) -match $filtroMinecraft) { 'javaw' } else { $base }
    $carpeta = Split-Path -Parent $ruta
    Agregar @{
      id = ('manual:' + $ruta); nombre = $nombre; tienda = 'Agregado'; proceso = $proceso; carpeta = $carpeta; exe = $ruta
      tamano = $null; lanzar = @{ tipo = 'exe'; valor = $ruta; args = '' }; portada = (PortadaCarpeta $carpeta); heroe = $null
      icono = (IconoArchivo $ruta)
    }
  } catch {
    continue
  }
}

$ordenados = @($juegos | Sort-Object -Property { $_.nombre })
ConvertTo-Json -InputObject $ordenados -Depth 4 -Compress
