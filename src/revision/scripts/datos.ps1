# The review's snapshot of the PC: memory, video cards, disks, Game Mode,
# power plan, page file, batteries, logged hardware events and total memory.
$GB = 1073741824
$memoria = @(Get-CimInstance -ClassName Win32_PhysicalMemory | ForEach-Object {
  [ordered]@{
    parte = ([string]$_.PartNumber).Trim()
    fabricante = ([string]$_.Manufacturer).Trim()
    velocidad = [int]$_.Speed
    configurada = [int]$_.ConfiguredClockSpeed
    tipo = [int]$_.SMBIOSMemoryType
    ranura = ([string]$_.BankLabel + ' ' + [string]$_.DeviceLocator).Trim()
    gb = [int][math]::Round($_.Capacity / $GB)
  }
})

$placas = @(Get-CimInstance -ClassName Win32_VideoController | ForEach-Object {
  $ancho = $null
  $anchoMax = $null
  try {
    $p = Get-PnpDeviceProperty -InstanceId $_.PNPDeviceID -KeyName 'DEVPKEY_PciDevice_CurrentLinkWidth' -ErrorAction Stop
    $ancho = $p.Data
  } catch { $ancho = $null }
  try {
    $p = Get-PnpDeviceProperty -InstanceId $_.PNPDeviceID -KeyName 'DEVPKEY_PciDevice_MaxLinkWidth' -ErrorAction Stop
    $anchoMax = $p.Data
  } catch { $anchoMax = $null }
  $fecha = $null
  if ($_.DriverDate) { $fecha = $_.DriverDate.ToString('yyyy-MM-dd') }
  [ordered]@{ nombre = [string]$_.Name; driverFecha = $fecha; driver = [string]$_.DriverVersion; ancho = $ancho; anchoMax = $anchoMax }
})

$particiones = @()
$fisicos = @()
try { $particiones = @(Get-CimInstance -Namespace 'root\Microsoft\Windows\Storage' -ClassName MSFT_Partition -ErrorAction Stop) } catch { $particiones = @() }
try { $fisicos = @(Get-CimInstance -Namespace 'root\Microsoft\Windows\Storage' -ClassName MSFT_PhysicalDisk -ErrorAction Stop) } catch { $fisicos = @() }

function EntradaDisco {
  param([string]$letra)
  $logico = Get-CimInstance -ClassName Win32_LogicalDisk -Filter "DeviceID='$($letra):'"
  $medio = ''
  $particion = $particiones | Where-Object { [string]$_.DriveLetter -eq $letra } | Select-Object -First 1
  if ($particion) {
    $fisico = $fisicos | Where-Object { [string]$_.DeviceId -eq [string]$particion.DiskNumber } | Select-Object -First 1
    if ($fisico) {
      if ([string]$fisico.BusType -eq 'NVMe' -or [string]$fisico.BusType -eq '17') { $medio = 'NVMe' }
      elseif ([string]$fisico.MediaType -eq 'SSD' -or [string]$fisico.MediaType -eq '4') { $medio = 'SSD' }
      elseif ([string]$fisico.MediaType -eq 'HDD' -or [string]$fisico.MediaType -eq '3') { $medio = 'HDD' }
    }
  }
  [ordered]@{ letra = "$($letra):"; libre = [int64]$logico.FreeSpace; total = [int64]$logico.Size; medio = $medio }
}

$sistema = ([string]$env:SystemDrive).TrimEnd(':')
$disco = EntradaDisco $sistema
$discosJuegos = @(@($arg.letras) | Where-Object { [string]$_ -cmatch '^[A-Z]$' } | ForEach-Object { EntradaDisco ([string]$_) })

$modoJuego = $null
try {
  $v = Get-ItemProperty -LiteralPath 'HKCU:\Software\Microsoft\GameBar' -Name 'AutoGameModeEnabled' -ErrorAction Stop
  $modoJuego = [int]$v.AutoGameModeEnabled
} catch { $modoJuego = $null }
$plan = ''
try {
  $v = Get-ItemProperty -LiteralPath 'HKLM:\SYSTEM\CurrentControlSet\Control\Power\User\PowerSchemes' -Name 'ActivePowerScheme' -ErrorAction Stop
  $plan = [string]$v.ActivePowerScheme
} catch { $plan = '' }

$equipo = Get-CimInstance -ClassName Win32_ComputerSystem
$configurados = @(Get-CimInstance -ClassName Win32_PageFileSetting -ErrorAction SilentlyContinue)
$enUso = @(Get-CimInstance -ClassName Win32_PageFileUsage -ErrorAction SilentlyContinue)
$paginacion = [bool]$equipo.AutomaticManagedPagefile -or $configurados.Count -gt 0 -or $enUso.Count -gt 0

$baterias = @(Get-CimInstance -ClassName Win32_Battery -ErrorAction SilentlyContinue)
$enBateria = @($baterias | Where-Object { $_.BatteryStatus -eq 1 }).Count -gt 0

$desde = (Get-Date).AddDays(-14)
function ContarEventos {
  param([string]$proveedor, [int[]]$ids)
  try {
    $filtro = @{ LogName = 'System'; ProviderName = $proveedor; Id = $ids; StartTime = $desde }
    return @(Get-WinEvent -FilterHashtable $filtro -MaxEvents 200 -ErrorAction Stop).Count
  } catch {
    return 0
  }
}
$eventos = [ordered]@{
  limitado = ContarEventos 'Microsoft-Windows-Kernel-Processor-Power' @(37)
  hardware = ContarEventos 'Microsoft-Windows-WHEA-Logger' @(18, 19, 47)
  video = ContarEventos 'Display' @(4101)
  apagones = ContarEventos 'Microsoft-Windows-Kernel-Power' @(41)
}

[ordered]@{
  memoria = $memoria
  placas = $placas
  bateria = $baterias.Count -gt 0
  enBateria = $enBateria
  disco = $disco
  discosJuegos = $discosJuegos
  modoJuego = $modoJuego
  plan = $plan
  paginacion = $paginacion
  ramGb = [int][math]::Round($equipo.TotalPhysicalMemory / $GB)
  eventos = $eventos
} | ConvertTo-Json -Compress -Depth 4
