# Switches hibernation, fast start-up and the Sleep menu item together
# ($arg.valor '0' or '1'), or puts back a state the query took
# ($arg.restaurar, $arg.previo). Runs behind the registry library.
function Power([string[]]$a) {
  $r = Nativo 'powercfg.exe' $a
  if ($r.codigo -ne 0) { throw ('powercfg: ' + $r.salida + ' (código ' + $r.codigo + ')') }
}
$power = 'HKLM:\SYSTEM\CurrentControlSet\Control\Power'
# Only these five values are ever written; a backup gives their states by position.
$specs = @(
  @{ ruta = $power; nombre = 'HibernateEnabled' },
  @{ ruta = $power; nombre = 'HiberFileType' },
  @{ ruta = $power; nombre = 'HiberFileSizePercent' },
  @{ ruta = 'HKLM:\SYSTEM\CurrentControlSet\Control\Session Manager\Power'; nombre = 'HiberbootEnabled' },
  @{ ruta = 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\FlyoutMenuSettings'; nombre = 'ShowSleepOption' }
)
if ($arg.restaurar -eq $true) {
  $p = $arg.previo
  if ($p.habilitada -eq $true) {
    Power @('/hibernate', 'on')
    Power @('/hibernate', '/size', '0')
    $t = 'full'
    if ($p.tipo -eq 0) { $t = 'reduced' }
    Power @('/hibernate', '/type', $t)
    if ($null -ne $p.porcentaje -and $p.porcentaje -ge 40 -and $p.porcentaje -le 100 -and $p.tipo -eq 1) {
      Power @('/hibernate', '/size', [string][int]$p.porcentaje)
    }
  } else {
    Power @('/hibernate', 'off')
  }
  $items = @($p.items)
  for ($i = 0; $i -lt $specs.Count; $i++) { Escribir $specs[$i] $items[$i].previo }
  for ($i = 0; $i -lt $specs.Count; $i++) {
    $r = Leer $specs[$i]
    $q = $items[$i].previo
    if ($r.existe -ne $q.existe -or ($r.existe -and [string]$r.valor -ne [string]$q.valor)) {
      throw 'La restauración de energía no se pudo verificar.'
    }
  }
  @{ ok = $true } | ConvertTo-Json
} else {
  $v = [string]$arg.valor
  if ($v -eq '1') {
    Power @('/hibernate', 'on')
    Power @('/hibernate', '/type', 'full')
  } elseif ($v -eq '0') {
    Power @('/hibernate', 'off')
  } else {
    throw 'Perfil de energía inválido.'
  }
  foreach ($s in @($specs[3], $specs[4])) {
    Escribir $s @{ existe = $true; valor = [int]$v; tipo = 'DWord' }
    $r = Leer $s
    if ($r.existe -ne $true -or [string]$r.valor -ne $v) { throw 'Windows no conservó el perfil de energía.' }
  }
  $h = Leer $specs[0]
  if ($h.existe -ne $true -or [string]$h.valor -ne $v) { throw 'Windows no conservó el estado de hibernación.' }
  @{ ok = $true } | ConvertTo-Json
}
