# Hibernation, fast start-up and the Sleep menu item, with the five values
# that a restore puts back. Runs behind the registry library.
$power = 'HKLM:\SYSTEM\CurrentControlSet\Control\Power'
$specs = @(
  @{ ruta = $power; nombre = 'HibernateEnabled' },
  @{ ruta = $power; nombre = 'HiberFileType' },
  @{ ruta = $power; nombre = 'HiberFileSizePercent' },
  @{ ruta = 'HKLM:\SYSTEM\CurrentControlSet\Control\Session Manager\Power'; nombre = 'HiberbootEnabled' },
  @{ ruta = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\FlyoutMenuSettings'; nombre = 'ShowSleepOption' }
)
$items = @($specs | ForEach-Object { @{ spec = $_; previo = (Leer $_) } })
function EsNumero($e, $n) { return ($e.existe -eq $true) -and ($e.valor -is [int]) -and ($e.valor -eq $n) }
$hib = $items[0].previo
if ($hib.existe -ne $true) { throw 'No se pudo consultar el estado de hibernación de este equipo.' }
if (-not ((EsNumero $hib 0) -or (EsNumero $hib 1))) { throw 'Estado de hibernación no reconocido.' }
$on = EsNumero $hib 1
$tipo = $null
if ($items[1].previo.existe -eq $true) { $tipo = $items[1].previo.valor }
if ($on -and -not ((EsNumero $items[1].previo 0) -or (EsNumero $items[1].previo 1))) { throw 'No se pudo respaldar el tipo de hibernación.' }
$porcentaje = $null
if ($items[2].previo.existe -eq $true) { $porcentaje = $items[2].previo.valor }
$boot = $items[3].previo
$menu = $items[4].previo
$valor = 2
if ($on -and (EsNumero $boot 1) -and (EsNumero $menu 1)) { $valor = 1 }
if (-not $on -and (EsNumero $boot 0) -and (EsNumero $menu 0)) { $valor = 0 }
@{ existe = $true; valor = $valor; habilitada = $on; tipo = $tipo; porcentaje = $porcentaje; items = $items } | ConvertTo-Json -Depth 8 -Compress
