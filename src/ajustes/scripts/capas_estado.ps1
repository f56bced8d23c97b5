# Whether the executable's layer list holds the full-screen optimisations layer.
$k = Get-Item -LiteralPath $arg.ruta -ErrorAction SilentlyContinue
$texto = ''
if ($k) {
  $v = $k.GetValue([string]$arg.nombre)
  if ($null -ne $v) { $texto = [string]$v }
}
$tokens = $texto -split '\s+'
$activa = 0
if ($tokens -contains 'DISABLEDXMAXIMIZEDWINDOWEDMODE') { $activa = 1 }
@{existe=$true; valor=$activa} | ConvertTo-Json
