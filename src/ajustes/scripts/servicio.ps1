# One of the two services a tweak switches: {nombre, consultar} answers its
# state; {nombre, estado: {start, corriendo, delayed}} establishes it and
# checks that Windows kept it.
$n = [string]$arg.nombre
if ($n -cne 'SysMain' -and $n -cne 'WSearch') { throw 'Servicio no permitido.' }
$ruta = 'HKLM:\SYSTEM\CurrentControlSet\Services\' + $n
$svc = Get-Service -Name $n -ErrorAction Stop
$demorado = @{ ruta = $ruta; nombre = 'DelayedAutoStart' }
if ($arg.consultar) {
  $start = [int](Get-ItemProperty -LiteralPath $ruta -Name Start).Start
  $r = @{
    existe = $true
    valor = $(if ($start -ne 4) { 1 } else { 0 })
    start = $start
    corriendo = ($svc.Status -eq 'Running')
    delayed = (Leer $demorado)
  }
  ConvertTo-Json -InputObject $r -Depth 6 -Compress
} else {
  $e = $arg.estado
  $start = [int]$e.start
  if (@(2, 3, 4) -notcontains $start) { throw 'Modo de inicio no permitido.' }
  $correr = [bool]$e.corriendo
  if (-not $correr -and $svc.Status -ne 'Stopped') {
    Stop-Service -Name $n -Force
    try { $svc.WaitForStatus('Stopped', [TimeSpan]::FromSeconds(15)) } catch {}
  }
  $modo = @{ 2 = 'Automatic'; 3 = 'Manual'; 4 = 'Disabled' }[$start]
  Set-Service -Name $n -StartupType $modo
  Escribir $demorado $e.delayed
  if ($correr) {
    Start-Service -Name $n
    try { $svc.WaitForStatus('Running', [TimeSpan]::FromSeconds(15)) } catch {}
  }
  $svc.Refresh()
  $real = [int](Get-ItemProperty -LiteralPath $ruta -Name Start).Start
  if ($real -ne $start -or (($svc.Status -eq 'Running') -ne $correr)) {
    throw 'Windows no conservó el estado del servicio.'
  }
  @{ ok = $true } | ConvertTo-Json -Compress
}
