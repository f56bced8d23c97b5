# Whether this Windows is the maker's own edition, or another modified one
# (an AME playbook leaves HKLM:\SOFTWARE\AME and its name in the OEM data).
$propio = $null
try { $propio = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Ombrevale\OmbrevaleOS' -ErrorAction Stop } catch { $propio = $null }
$so = $null
try { $so = Get-CimInstance -ClassName Win32_OperatingSystem -ErrorAction Stop } catch { $so = $null }
$oem = $null
try { $oem = Get-ItemProperty -LiteralPath 'HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\OEMInformation' -ErrorAction Stop } catch { $oem = $null }
$ame = Test-Path -LiteralPath 'HKLM:\SOFTWARE\AME'

$instalado = $false
$version = $null
$edicion = $null
if ($null -ne $propio) {
  try { $instalado = ([int]$propio.Installed) -eq 1 } catch { $instalado = $false }
  $version = [string]$propio.Version
  $edicion = [string]$propio.Edition
}
$otro = $null
if ($ame -and -not $instalado) {
  $otro = ''
  if ($null -ne $oem) {
    $otro = ([string]$oem.Model).Trim()
    if ($otro -eq '') { $otro = ([string]$oem.Manufacturer).Trim() }
  }
  if ($otro -eq '') { $otro = 'un Windows modificado' }
}
$windows = ''
$build = ''
if ($null -ne $so) {
  $windows = ([string]$so.Caption).Trim()
  $build = [string]$so.BuildNumber
}
[ordered]@{ instalado = $instalado; version = $version; edicion = $edicion; windows = $windows; build = $build; otro = $otro } | ConvertTo-Json -Compress
