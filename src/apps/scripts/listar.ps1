# lumo-plazo: 180
# Lists the current user's Store apps and the desktop programs of the three
# Uninstall keys, sorted by name. Icons, folder sizes and dates that the
# registry does not give are fetched afterwards (apps/detalles).
$sugeridas = @('Clipchamp.Clipchamp', 'Microsoft.BingNews', 'Microsoft.BingWeather', 'Microsoft.BingSearch',
  'Microsoft.GetHelp', 'Microsoft.Getstarted', 'Microsoft.MicrosoftSolitaireCollection', 'Microsoft.People',
  'Microsoft.PowerAutomateDesktop', 'Microsoft.Todos', 'Microsoft.WindowsFeedbackHub', 'Microsoft.MicrosoftOfficeHub',
  'Microsoft.549981C3F5F10', 'Microsoft.WindowsMaps', 'Microsoft.ZuneVideo', 'Microsoft.MicrosoftStickyNotes',
  'Microsoft.OutlookForWindows', 'MicrosoftCorporationII.MicrosoftFamily', 'MicrosoftCorporationII.QuickAssist',
  'Microsoft.Copilot', 'MSTeams', 'Microsoft.WindowsSoundRecorder', 'Microsoft.WindowsAlarms',
  'Microsoft.Windows.DevHome', 'Microsoft.YourPhone')
# The Store, the package installer and Windows Security are never offered.
$protegidas = @('Microsoft.WindowsStore', 'Microsoft.DesktopAppInstaller', 'Microsoft.SecHealthUI',
  'Microsoft.StorePurchaseApp', 'Microsoft.Winget.Source')
$desinstalar = @('HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*',
  'HKLM:\SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\*',
  'HKCU:\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\*')

$menu = @{}
foreach ($s in @(Get-StartApps -ErrorAction SilentlyContinue)) {
  if ([string]$s.AppID -match '^(.+)!') { $menu[$Matches[1]] = [string]$s.Name }
}

$lista = New-Object System.Collections.ArrayList
$store = @(Get-AppxPackage -ErrorAction SilentlyContinue | Where-Object {
    -not $_.IsFramework -and -not $_.IsResourcePackage -and -not $_.NonRemovable -and
    [string]$_.SignatureKind -ne 'System' -and $protegidas -notcontains $_.Name
  } | Group-Object -Property Name | ForEach-Object { $_.Group[0] })
foreach ($p in $store) {
  $nombre = $menu[[string]$p.PackageFamilyName]
  if (-not $nombre) { $nombre = ([string]$p.Name -replace '^Microsoft\.', '') -creplace '([a-z])([A-Z])', '$1 $2' }
  $editor = [string]$p.Publisher
  if ($editor.StartsWith('CN=')) { $editor = ($editor.Substring(3) -split ',')[0] }
  if ($editor -match '^[0-9A-Fa-f-]{36}$') { $editor = 'Microsoft Store' }
  [void]$lista.Add([pscustomobject][ordered]@{
      id = 'appx:' + $p.Name; nombre = $nombre; editor = $editor; tipo = 'store'
      sugerida = ($sugeridas -contains $p.Name); version = [string]$p.Version; ruta = [string]$p.InstallLocation
      icono = ''; tamano = $null; fecha = $null
    })
}

$programas = @(Get-ItemProperty -Path $desinstalar -ErrorAction SilentlyContinue | Where-Object {
    $_.DisplayName -and $_.UninstallString -and $_.SystemComponent -ne 1 -and -not $_.ParentKeyName -and
    [string]$_.DisplayName -notmatch '(?i)WebView2|Ombrevale Lumo'
  } | Group-Object -Property DisplayName | ForEach-Object { $_.Group[0] })
foreach ($p in $programas) {
  $fecha = $null
  $d = [string]$p.InstallDate
  if ($d -match '^(\d{4})(\d{2})(\d{2})$') {
    $mes = [int]$Matches[2]
    $dia = [int]$Matches[3]
    if ($mes -ge 1 -and $mes -le 12 -and $dia -ge 1 -and $dia -le 31) { $fecha = "$($Matches[1])-$($Matches[2])-$($Matches[3])" }
  }
  $tamano = $null
  if ($p.EstimatedSize) { $tamano = [long]$p.EstimatedSize * 1024 }
  $ruta = ([string]$p.InstallLocation).Trim(' ', '"').TrimEnd('\')
  $icono = (([string]$p.DisplayIcon) -replace ',\s*-?\d+$', '').Trim(' ', '"')
  [void]$lista.Add([pscustomobject][ordered]@{
      id = 'win32:' + $p.PSPath; nombre = [string]$p.DisplayName; editor = $p.Publisher; tipo = 'programa'
      sugerida = $false; version = [string]$p.DisplayVersion; ruta = $ruta; icono = $icono; tamano = $tamano; fecha = $fecha
    })
}
ConvertTo-Json -InputObject @($lista | Sort-Object -Property nombre) -Depth 3 -Compress
