# lumo-plazo: 600
# Fills in what the list lacks for a batch of apps: their icons ($arg.que
# "iconos"), or the size and date of their install folders. An item whose
# detail cannot be read only lacks that key.
Add-Type -AssemblyName System.Drawing -ErrorAction SilentlyContinue

function Png($imagen) {
  $m = New-Object IO.MemoryStream
  $imagen.Save($m, [Drawing.Imaging.ImageFormat]::Png)
  'data:image/png;base64,' + [Convert]::ToBase64String($m.ToArray())
}

function IconoArchivo([string]$icono, [string]$ruta) {
  $archivo = $null
  if ($icono -and (Test-Path -LiteralPath $icono -PathType Leaf)) {
    $archivo = $icono
  } elseif ($ruta -and (Test-Path -LiteralPath $ruta -PathType Container)) {
    $archivo = Get-ChildItem -LiteralPath $ruta -Filter '*.exe' -File -ErrorAction SilentlyContinue |
      Where-Object { $_.Name -notmatch '(?i)unins|setup|update|crash|helper|install' } |
      Sort-Object -Property Length -Descending | Select-Object -First 1 | ForEach-Object { $_.FullName }
  }
  if (-not $archivo) { return $null }
  if ($archivo -match '(?i)\.png$') { return 'data:image/png;base64,' + [Convert]::ToBase64String([IO.File]::ReadAllBytes($archivo)) }
  $i = [Drawing.Icon]::ExtractAssociatedIcon($archivo)
  if (-not $i) { return $null }
  Png $i.ToBitmap()
}

function LogoAppx([string]$ruta) {
  $manifiesto = Join-Path $ruta 'AppxManifest.xml'
  if (-not (Test-Path -LiteralPath $manifiesto -PathType Leaf)) { return $null }
  [xml]$m = Get-Content -LiteralPath $manifiesto -Raw
  $logo = [string]$m.Package.Properties.Logo
  if (-not $logo) { return $null }
  $completo = Join-Path $ruta $logo
  $carpeta = Split-Path -Path $completo -Parent
  $base = [IO.Path]::GetFileNameWithoutExtension($completo)
  $ext = [IO.Path]::GetExtension($completo)
  # The small size first (100 % scale or 48-pixel target), then the shortest file.
  $candidatos = @(Get-ChildItem -LiteralPath $carpeta -File -ErrorAction SilentlyContinue |
      Where-Object { $_.Name -like "$base*$ext" } | ForEach-Object {
        $rango = 2
        if ($_.Name -match 'scale-100|targetsize-48') {
          $rango = 0
        } elseif ($_.Name -match 'scale-200|targetsize-64') {
          $rango = 1
        }
        [pscustomobject]@{ rango = $rango; largo = $_.Length; ruta = $_.FullName }
      })
  $elegido = $candidatos | Sort-Object -Property @('rango', 'largo') | Select-Object -First 1
  if (-not $elegido) { return $null }
  'data:image/png;base64,' + [Convert]::ToBase64String([IO.File]::ReadAllBytes($elegido.ruta))
}

$respuesta = [ordered]@{}
$items = @()
if ($null -ne $arg.items) { $items = @($arg.items) }
foreach ($a in $items) {
  $d = [ordered]@{}
  try {
    if ([string]$arg.que -ieq 'iconos') {
      if ([string]$a.tipo -eq 'store') { $d.icono = LogoAppx ([string]$a.ruta) } else { $d.icono = IconoArchivo ([string]$a.icono) ([string]$a.ruta) }
    } elseif ($a.ruta -and (Test-Path -LiteralPath ([string]$a.ruta) -PathType Container)) {
      if ($a.sinTamano -eq $true) {
        $suma = (Get-ChildItem -LiteralPath ([string]$a.ruta) -Recurse -File -Force -ErrorAction SilentlyContinue |
            Measure-Object -Property Length -Sum).Sum
        $d.tamano = [long]$suma
      }
      if ($a.sinFecha -eq $true) { $d.fecha = (Get-Item -LiteralPath ([string]$a.ruta)).CreationTime.ToString('yyyy-MM-dd') }
    }
  } catch {}
  $respuesta[[string]$a.id] = [pscustomobject]$d
}
ConvertTo-Json -InputObject ([pscustomobject]$respuesta) -Depth 3 -Compress
