# Reads how the listed services start: for each name its Start value,
# whether it starts delayed (DelayedAutostart 1) and whether it or one of its
# per-user copies (<name>_<code>) runs; null for a name without a service key
# or without Start. Also whether the Xbox services' games are installed.
$base = 'HKLM:\SYSTEM\CurrentControlSet\Services'
$nombres = @()
if ($null -ne $arg.nombres) { $nombres = @($arg.nombres) }
$servicios = [ordered]@{}
foreach ($n in $nombres) {
  $n = [string]$n
  $p = Get-ItemProperty -LiteralPath "$base\$n" -ErrorAction SilentlyContinue
  if (-not $p -or $null -eq $p.Start) {
    $servicios[$n] = $null
    continue
  }
  $corriendo = @(Get-Service -Name @($n, "$($n)_*") -ErrorAction SilentlyContinue |
      Where-Object { $_.Status -eq 'Running' }).Count -gt 0
  $servicios[$n] = [pscustomobject]@{ start = [int]$p.Start; delayed = ($p.DelayedAutostart -eq 1); corriendo = $corriendo }
}
$xbox = $false
if (Get-AppxPackage -Name 'Microsoft.GamingServices' -ErrorAction SilentlyContinue) {
  $xbox = $true
} else {
  foreach ($d in @(Get-PSDrive -PSProvider FileSystem -ErrorAction SilentlyContinue)) {
    if ($d.Root -and (Test-Path -LiteralPath (Join-Path $d.Root 'XboxGames'))) {
      $xbox = $true
      break
    }
  }
}
ConvertTo-Json -InputObject ([pscustomobject]@{ servicios = $servicios; xbox = $xbox }) -Compress -Depth 4
