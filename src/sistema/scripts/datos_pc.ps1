# The machine data: processor, video cards (memory sizes from the registry:
# Win32_VideoController stops at 4 GB), memory, board, BIOS, Windows and disks.
$GB = 1073741824
$cpu = Get-CimInstance -ClassName Win32_Processor -Property @('Name', 'NumberOfCores', 'NumberOfLogicalProcessors', 'MaxClockSpeed') | Select-Object -First 1
$so = Get-CimInstance -ClassName Win32_OperatingSystem
$equipo = Get-CimInstance -ClassName Win32_ComputerSystem
$placa = Get-CimInstance -ClassName Win32_BaseBoard | Select-Object -First 1
$bios = Get-CimInstance -ClassName Win32_BIOS | Select-Object -First 1
$presentes = @(Get-CimInstance -ClassName Win32_VideoController | ForEach-Object { [string]$_.Name })
$modulos = @(Get-CimInstance -ClassName Win32_PhysicalMemory)

$gpus = @()
$vistos = @{}
$clase = 'HKLM:\SYSTEM\CurrentControlSet\Control\Class\{4d36e968-e325-11ce-bfc1-08002be10318}'
$subclaves = @()
try { $subclaves = @(Get-ChildItem -LiteralPath $clase -ErrorAction Stop | Where-Object { $_.PSChildName -match '^\d{4}$' }) } catch { $subclaves = @() }
foreach ($s in $subclaves) {
  $v = $null
  try { $v = Get-ItemProperty -LiteralPath $s.PSPath -ErrorAction Stop } catch { $v = $null }
  if ($null -eq $v) { continue }
  $desc = [string]$v.DriverDesc
  if ($desc -eq '' -or -not ($presentes -contains $desc)) { continue }
  if ($vistos.ContainsKey($desc)) { continue }
  $tam = $v.'HardwareInformation.qwMemorySize'
  if ($null -eq $tam) { $tam = $v.'HardwareInformation.MemorySize' }
  if ($tam -is [byte[]]) { $tam = [BitConverter]::ToUInt32($tam, 0) }
  $vram = $null
  if ($null -ne $tam) { $vram = [int][math]::Round([double]$tam / $GB) }
  $vistos[$desc] = $true
  $gpus += [ordered]@{ nombre = $desc; vramGb = $vram; driver = [string]$v.DriverVersion }
}
if ($gpus.Count -eq 0) {
  $gpus = @($presentes | ForEach-Object { [ordered]@{ nombre = $_; vramGb = $null; driver = $null } })
}

$tipos = @{ 20 = 'DDR'; 21 = 'DDR2'; 24 = 'DDR3'; 26 = 'DDR4'; 30 = 'LPDDR4'; 34 = 'DDR5'; 35 = 'LPDDR5' }
$tipo = $null
if ($modulos.Count -gt 0) {
  $codigo = [int]$modulos[0].SMBIOSMemoryType
  if ($tipos.ContainsKey($codigo)) { $tipo = $tipos[$codigo] }
}
$velocidad = 0
foreach ($m in $modulos) { if ([int]$m.ConfiguredClockSpeed -gt $velocidad) { $velocidad = [int]$m.ConfiguredClockSpeed } }
$grupos = @($modulos | Group-Object { [int][math]::Round($_.Capacity / $GB) } | ForEach-Object { "$($_.Count) × $($_.Name) GB" })
$ram = [ordered]@{
  totalGb = [int][math]::Round($equipo.TotalPhysicalMemory / $GB)
  velocidad = $velocidad
  tipo = $tipo
  modulos = ($grupos -join ' + ')
}

$espacio = 'root\Microsoft\Windows\Storage'
$particiones = @()
$volumenes = @{}
$fisicos = @()
try { $particiones = @(Get-CimInstance -Namespace $espacio -ClassName MSFT_Partition -ErrorAction Stop | Where-Object { [int]$_.DriveLetter -ne 0 }) } catch { $particiones = @() }
try {
  Get-CimInstance -Namespace $espacio -ClassName MSFT_Volume -ErrorAction Stop | Where-Object { [int]$_.DriveLetter -ne 0 } | ForEach-Object { $volumenes[[string]$_.DriveLetter] = $_ }
} catch { $volumenes = @{} }
try { $fisicos = @(Get-CimInstance -Namespace $espacio -ClassName MSFT_PhysicalDisk -ErrorAction Stop | Sort-Object { [int]$_.DeviceId }) } catch { $fisicos = @() }
$discos = @(foreach ($d in $fisicos) {
  $bus = [string]$d.BusType
  $medio = [string]$d.MediaType
  $t = 'Disco'
  if ($bus -eq 'NVMe' -or $bus -eq '17') { $t = 'NVMe SSD' }
  elseif ($medio -eq 'SSD' -or $medio -eq '4') { $t = 'SSD SATA' }
  elseif ($medio -eq 'HDD' -or $medio -eq '3') { $t = 'HDD' }
  elseif ($bus -eq 'USB' -or $bus -eq '7') { $t = 'USB' }
  $propias = @($particiones | Where-Object { [string]$_.DiskNumber -eq [string]$d.DeviceId } | Sort-Object { [string]$_.DriveLetter })
  $vols = @(foreach ($p in $propias) {
    $v = $volumenes[[string]$p.DriveLetter]
    if ($null -ne $v -and [double]$v.Size -ge $GB) {
      [ordered]@{ letra = "$($p.DriveLetter):"; totalGb = [int][math]::Round($v.Size / $GB); libreGb = [int][math]::Round($v.SizeRemaining / $GB) }
    }
  })
  [ordered]@{ nombre = ([string]$d.FriendlyName).Trim(); tipo = $t; totalGb = [int][math]::Round($d.Size / $GB); volumenes = $vols }
})

$fechaBios = $null
if ($bios.ReleaseDate) { $fechaBios = $bios.ReleaseDate.ToString('yyyy-MM-dd') }
[ordered]@{
  equipo = [string]$env:COMPUTERNAME
  cpu = ([string]$cpu.Name).Trim()
  nucleos = [int]$cpu.NumberOfCores
  hilos = [int]$cpu.NumberOfLogicalProcessors
  ghz = [math]::Round($cpu.MaxClockSpeed / 1000, 1)
  gpus = $gpus
  ram = $ram
  placa = ([string]$placa.Manufacturer + ' ' + [string]$placa.Product).Trim()
  bios = [ordered]@{ version = [string]$bios.SMBIOSBIOSVersion; fecha = $fechaBios }
  windows = [string]$so.Caption
  version = [string]$so.Version
  discos = $discos
} | ConvertTo-Json -Compress -Depth 4
