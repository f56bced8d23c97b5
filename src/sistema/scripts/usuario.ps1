# The Windows account's name (its full name, else the user name) and its
# picture as a data URL (null without one).
$sid = [System.Security.Principal.WindowsIdentity]::GetCurrent().User.Value
$foto = $null
try {
  $clave = Get-ItemProperty -LiteralPath "HKLM:\SOFTWARE\Microsoft\Windows\CurrentVersion\AccountPicture\Users\$sid" -ErrorAction Stop
  foreach ($nombre in @('Image96', 'Image192')) {
    $ruta = [string]$clave.$nombre
    if ($ruta -and (Test-Path -LiteralPath $ruta -PathType Leaf)) {
      $foto = 'data:image/jpeg;base64,' + [Convert]::ToBase64String([System.IO.File]::ReadAllBytes($ruta))
      break
    }
  }
} catch { $foto = $null }
$cuenta = $null
try {
  # The name is compared here, never written into the query text.
  $cuenta = Get-CimInstance -ClassName Win32_UserAccount -Filter 'LocalAccount=True' -ErrorAction Stop | Where-Object { [string]$_.Name -eq [string]$env:USERNAME } | Select-Object -First 1
} catch { $cuenta = $null }
$nombre = [string]$env:USERNAME
if ($cuenta -and -not [string]::IsNullOrEmpty([string]$cuenta.FullName)) { $nombre = [string]$cuenta.FullName }
[ordered]@{ nombre = $nombre; foto = $foto } | ConvertTo-Json -Compress
