
# Registry library placed in front of every tweak script: Leer answers the
# state of one value, Escribir establishes a target value (or deletes it).
# A spec is @{ruta = 'HKCU:\...'; nombre = '...'}; '' names the default value.
function Leer($s) {
  if (-not (Test-Path -LiteralPath $s.ruta)) { return @{ existe = $false } }
  $k = Get-Item -LiteralPath $s.ruta
  if (-not ($k.GetValueNames() -contains [string]$s.nombre)) { return @{ existe = $false; clave = $true } }
  return @{
    existe = $true
    clave = $true
    valor = $k.GetValue([string]$s.nombre)
    tipo = $k.GetValueKind([string]$s.nombre).ToString()
  }
}
function Escribir($s, $v) {
  if ($v.existe) {
    if (-not (Test-Path -LiteralPath $s.ruta)) { New-Item -Path $s.ruta -Force | Out-Null }
    $k = Get-Item -LiteralPath $s.ruta
    $dato = $v.valor
    if ($v.tipo -eq 'DWord') { $dato = [int]$v.valor }
    # Undo data comes back from ConvertFrom-Json as Object[], which SetValue
    # refuses for these two kinds: give it the arrays the kinds take.
    if ($v.tipo -eq 'Binary') { $dato = [byte[]]@($v.valor) }
    if ($v.tipo -eq 'MultiString') {
      foreach ($x in @($v.valor)) {
        if (-not ($x -is [string])) { throw 'Un valor MultiString solo puede tener textos.' }
      }
      $dato = [string[]]@($v.valor)
    }
    $h = $k.OpenSubKey('', $true)
    try { $h.SetValue([string]$s.nombre, $dato, [Microsoft.Win32.RegistryValueKind]$v.tipo) }
    finally { $h.Dispose() }
  } elseif (Test-Path -LiteralPath $s.ruta) {
    $k = Get-Item -LiteralPath $s.ruta
    $h = $k.OpenSubKey('', $true)
    try { $h.DeleteValue([string]$s.nombre, $false) }
    finally { $h.Dispose() }
    $k = Get-Item -LiteralPath $s.ruta
    if ($v.clave -ne $true -and $k.GetValueNames().Count -eq 0 -and $k.SubKeyCount -eq 0) {
      Remove-Item -LiteralPath $s.ruta
    }
  }
}
