# Whether System Restore is on (Windows lists the drives where it is on in
# this value) and the restore points, newest first. Points that cannot be
# read give an empty list.
$clave = 'HKLM:\SOFTWARE\Microsoft\Windows NT\CurrentVersion\SPP\Clients'
$nombre = '{09F7EDC5-294E-4180-AF6A-FB0E6A0E9513}'
$activa = $false
$propiedades = Get-ItemProperty -LiteralPath $clave -ErrorAction SilentlyContinue
if ($null -ne $propiedades) {
  $valor = $propiedades.$nombre
  if ($null -ne $valor -and (@($valor) -join '') -ne '') { $activa = $true }
}
$puntos = @()
try {
  foreach ($p in @(Get-ComputerRestorePoint)) {
    $fecha = [Management.ManagementDateTimeConverter]::ToDateTime([string]$p.CreationTime).ToString('o')
    $puntos += [pscustomobject]@{ numero = [int]$p.SequenceNumber; descripcion = [string]$p.Description; fecha = $fecha }
  }
} catch {
  $puntos = @()
}
$puntos = @($puntos | Sort-Object -Property fecha -Descending)
ConvertTo-Json -InputObject @{ activa = $activa; puntos = @($puntos) } -Depth 4 -Compress
