# Game mode: AutoGameModeEnabled under GameBar set to $arg.valor (the key
# created when missing), or removed when $arg.valor is null, as it was on a
# machine that never had it. Answers the value before (null: absent).
$clave = 'HKCU:\Software\Microsoft\GameBar'
$previo = $null
$actual = Get-ItemProperty -LiteralPath $clave -Name 'AutoGameModeEnabled' -ErrorAction SilentlyContinue
if ($null -ne $actual) { $previo = [int]$actual.AutoGameModeEnabled }
if ($null -eq $arg.valor) {
  if ($null -ne $actual) { Remove-ItemProperty -LiteralPath $clave -Name 'AutoGameModeEnabled' }
} else {
  if (-not (Test-Path -LiteralPath $clave)) { New-Item -Path $clave -Force | Out-Null }
  New-ItemProperty -LiteralPath $clave -Name 'AutoGameModeEnabled' -PropertyType DWord -Value ([int]$arg.valor) -Force | Out-Null
}
@{ ok = $true; previo = $previo } | ConvertTo-Json -Compress
