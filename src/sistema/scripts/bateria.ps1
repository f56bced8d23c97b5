# The battery's capacities when the driver gave nothing usable: Windows'
# battery report first, then the driver's WMI classes.
$baterias = @()
try { $baterias = @(Get-CimInstance -ClassName Win32_Battery -ErrorAction Stop) } catch { $baterias = @() }
if ($baterias.Count -eq 0) {
  @{ hay = $false } | ConvertTo-Json -Compress
  return
}
$archivo = Join-Path $env:TEMP 'ombrevale-lumo-bateria.xml'
$bateria = $null
try {
  if (Test-Path -LiteralPath $archivo) { Remove-Item -LiteralPath $archivo -Force }
  Nativo 'powercfg' @('/batteryreport', '/xml', '/output', $archivo) | Out-Null
  if (Test-Path -LiteralPath $archivo) {
    [xml]$informe = Get-Content -LiteralPath $archivo -Raw
    $bateria = @($informe.BatteryReport.Batteries.Battery)[0]
  }
} catch {
  # The report fails where Windows' diagnostic service is off (0x422).
  $bateria = $null
} finally {
  Remove-Item -LiteralPath $archivo -Force -ErrorAction SilentlyContinue
}
if ($null -ne $bateria -and [int64]$bateria.DesignCapacity -gt 0) {
  [ordered]@{
    hay = $true; fabricante = [string]$bateria.Manufacturer; modelo = [string]$bateria.Id
    quimica = [string]$bateria.Chemistry; diseno = [int64]$bateria.DesignCapacity
    actual = [int64]$bateria.FullChargeCapacity; ciclos = [int]$bateria.CycleCount
  } | ConvertTo-Json -Compress
  return
}
$estatica = $null
$carga = $null
$ciclos = $null
try { $estatica = Get-CimInstance -Namespace 'root\wmi' -ClassName BatteryStaticData -ErrorAction Stop | Select-Object -First 1 } catch { $estatica = $null }
try { $carga = Get-CimInstance -Namespace 'root\wmi' -ClassName BatteryFullChargedCapacity -ErrorAction Stop | Select-Object -First 1 } catch { $carga = $null }
try { $ciclos = Get-CimInstance -Namespace 'root\wmi' -ClassName BatteryCycleCount -ErrorAction Stop | Select-Object -First 1 } catch { $ciclos = $null }
$diseno = 0
$actual = 0
if ($null -ne $estatica) { $diseno = [int64]$estatica.DesignedCapacity }
if ($null -ne $carga) { $actual = [int64]$carga.FullChargedCapacity }
if ($diseno -le 0 -or $actual -le 0) {
  throw 'Windows no está dando los datos de la batería en esta notebook (el informe de energía falla y el driver no informa la capacidad). Probá actualizar el driver de la batería o el BIOS desde la página del fabricante.'
}
$nCiclos = 0
if ($null -ne $ciclos) { $nCiclos = [int]$ciclos.CycleCount }
[ordered]@{
  hay = $true; fabricante = [string]$estatica.ManufactureName; modelo = [string]$estatica.DeviceName
  quimica = ''; diseno = $diseno; actual = $actual; ciclos = $nCiclos
} | ConvertTo-Json -Compress
