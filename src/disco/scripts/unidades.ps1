# The local fixed drives with their size and free space, always as an array.
$lista = @(Get-CimInstance -ClassName Win32_LogicalDisk -Filter 'DriveType=3' | ForEach-Object {
  [ordered]@{ letra = [string]$_.DeviceID; total = [int64]$_.Size; libre = [int64]$_.FreeSpace }
})
ConvertTo-Json -InputObject $lista -Compress -Depth 3
